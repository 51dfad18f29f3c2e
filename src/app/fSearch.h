// The find dialog over the log view: modeless, find next upwards or downwards, match case.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include "platform/qt/THtmlView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace skribo {

class TfrmSearch : public QDialog {
  Q_OBJECT

 public:
  TfrmSearch(QWidget* owner, THtmlView* view);

  // Searches from the current match for the text in the box; a text that the log does not hold
  // is reported in a message box. A dialog that covers the match it found moves off it.
  void btnFindNextClick();
  // "Match N of M" for the last search that found its text, else empty.
  QString MatchesText() const;
  // The last match found, in screen coordinates; empty when its place is not known.
  QRect LastMatch() const { return LastMatchRect; }

 signals:
  // After every search, with whether the text was found (tests and the benchmark wait on it).
  void SearchDone(bool found);

 private:
  void KeepClearOfMatch(const QString& text, bool matchCase, const THtmlView::TFindResult& result);
  // Places the dialog off the match measured in answer. The view scrolls to its match in its own
  // time: a match measured outside the view is measured again, triesLeft more times at the most.
  // A measure that comes after the next search has started is dropped (serial is that search's).
  void PlaceOffMatch(const QVariant& answer, int matches, int triesLeft, unsigned serial);

  QPointer<THtmlView> View;
  unsigned MatchSerial = 0;
  QRect LastMatchRect;
  QLineEdit* edFind = nullptr;
  QCheckBox* cbMatchCase = nullptr;
  QRadioButton* rbUp = nullptr;
  QRadioButton* rbDown = nullptr;
  QPushButton* btnFindNext = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblMatches = nullptr;  // "Match N of M" after a search that found its text
  bool Searching = false;
};

}  // namespace skribo
