// The text editor window in which the host add-on shows a decrypted log.
#pragma once

#include <QPlainTextEdit>

namespace velmora {

// Shows text under the title "<file name> - Notepad". Emits Closed when the window is closed in
// any way: by the user, or by a close request (WM_DELETE_WINDOW) from another program.
class TEditorWindow : public QPlainTextEdit {
  Q_OBJECT
 public:
  TEditorWindow(const QString& fileName, const QString& text);

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace velmora
