// The open dialog as the main window uses it: a file name that outlives the showing (the current
// log), an initial folder, and a Windows-style filter.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace skribo {

class TOpenDialog {
 public:
  // filter is "description|masks|description|masks..." with masks separated by ";".
  TOpenDialog(QWidget* owner, const QString& filter, const QString& defaultExt);

  QString FileName;
  QString InitialDir;

  // Shows the dialog modally; true, with FileName set, when the user chose an existing file.
  bool Execute();

  // Tests answer the next Execute here instead of a user: the file name chosen, or an empty
  // name for a dialog that was cancelled. That Execute then shows nothing.
  static void SetNextFileName(const QString& fileName);
  // True while an answer given by SetNextFileName waits for its Execute.
  static bool HasNextFileName();
  static void ClearNextFileName();

  // Qt's name filters for a Windows-style filter: the description shown as written, the masks
  // given to Qt in its own notation.
  static QStringList NameFilters(const QString& filter);

 private:
  QWidget* Owner;
  QStringList Filters;
  QString DefaultExt;
  static std::optional<QString> NextFileName;
};

}  // namespace skribo
