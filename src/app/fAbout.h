// The about window: the program's name, version and links, and its change history.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace skribo {

class TRynLinkLabel;

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  // onTop: the main window's always-on-top option, which the about window follows.
  TfrmAbout(QWidget* owner, bool onTop);

 private:
  QLabel* Image1 = nullptr;
  QLabel* TntLabel1 = nullptr;
  QLabel* TntLabel2 = nullptr;
  QLabel* TntLabel3 = nullptr;
  TRynLinkLabel* RynLinkLabel1 = nullptr;
  TRynLinkLabel* RynLinkLabel2 = nullptr;
  QPlainTextEdit* TntMemo1 = nullptr;
  QPushButton* TntButton1 = nullptr;
};

}  // namespace skribo
