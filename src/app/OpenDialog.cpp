/*
 * Wraps Qt's file dialog for opening one existing log, with a static test answer that can stand in
 * for the next showing. The filter is converted once, at construction. Execute uses the pending
 * answer or shows the dialog from the current FileName, else from InitialDir.
 */
#include "app/OpenDialog.h"

#include <utility>

#include <QFileDialog>
#include <QFileInfo>

namespace skribo {

TOpenDialog::TOpenDialog(QWidget* owner, const QString& filter, const QString& defaultExt)
    : Owner(owner), Filters(NameFilters(filter)), DefaultExt(defaultExt) {}

QStringList TOpenDialog::NameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList result;
  // Items are taken two by two, so a trailing description with no masks is dropped;
  // "Logs|*.txt;*.ple" gives "Logs (*.txt *.ple)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(u';', u' ');
    // With the filter details hidden, Qt shows the text before the last parenthesis only, so
    // the description keeps its own "(*.txt,*.ple)".
    result << parts[i] + QStringLiteral(" (") + masks + u')';
  }
  return result;
}

std::optional<QString> TOpenDialog::NextFileName;

void TOpenDialog::SetNextFileName(const QString& fileName) {
  NextFileName = fileName;
}

bool TOpenDialog::HasNextFileName() {
  return NextFileName.has_value();
}

void TOpenDialog::ClearNextFileName() {
  NextFileName.reset();
}

bool TOpenDialog::Execute() {
  if (NextFileName) {
    // The answer is taken out as it is used, so it serves one Execute; an empty one acts as a
    // cancel and leaves FileName unchanged.
    const QString chosen = *std::exchange(NextFileName, std::nullopt);
    if (chosen.isEmpty()) return false;
    FileName = chosen;
    return true;
  }
  // Qt's own dialog, so that it behaves alike on every desktop and tests can answer it.
  QFileDialog dialog(Owner);
  dialog.setObjectName(QStringLiteral("odOpen"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(Filters);
  dialog.setDefaultSuffix(DefaultExt);
  dialog.setSizeGripEnabled(true);
  const QFileInfo current(FileName);
  // The current file is selected again only while its folder still exists; otherwise InitialDir is
  // used when set.
  if (!FileName.isEmpty() && current.dir().exists()) {
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
  } else if (!InitialDir.isEmpty()) {
    dialog.setDirectory(InitialDir);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first();
  return true;
}

}  // namespace skribo
