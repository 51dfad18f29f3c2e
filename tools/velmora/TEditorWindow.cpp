/*
 * A plain-text window titled after the file, sized 640 by 480, that emits Closed each time it
 * accepts a close event.
 */
#include "TEditorWindow.h"

#include <QCloseEvent>

namespace velmora {

TEditorWindow::TEditorWindow(const QString& fileName, const QString& text) {
  setWindowTitle(fileName + QStringLiteral(" - Notepad"));
  setPlainText(text);
  resize(640, 480);
}

void TEditorWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit Closed();
}

}  // namespace velmora
