/*
 * A modeless find dialog over a THtmlView that deletes itself when closed. Find Next passes the
 * text, direction and case setting to View->FindText; the asynchronous result updates the match
 * count label, reports a miss in a message box, or on success asks the page for the match's
 * rectangle through JavaScript. PlaceOffMatch turns that rectangle into screen coordinates, asks
 * again while the match lies outside the view, and then moves the dialog clear of it, with
 * SearchDone reporting the outcome. The Searching flag blocks a second search while one is
 * pending, and MatchSerial drops rectangle answers that belong to an older match.
 */
#include "app/fSearch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "app/MatchClearance.h"
#include "common/u_ResourceString.h"
#include "controls/MyDialogs.h"
#include "platform/qt/THtmlView.h"

namespace skribo {

TfrmSearch::TfrmSearch(QWidget* owner, THtmlView* view) : QDialog(owner), View(view) {
  setObjectName(QStringLiteral("frmSearch"));
  setWindowTitle(QString::fromUtf16(SSearchCaption.data(), SSearchCaption.size()));
  setModal(false);
  // With WA_DeleteOnClose, Cancel's close deletes the dialog, so every asynchronous callback below
  // holds a QPointer and checks it first.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* label = new QLabel(tr("Fi&nd what:"), this);
  edFind = new QLineEdit(this);
  edFind->setObjectName(QStringLiteral("edFind"));
  label->setBuddy(edFind);
  cbMatchCase = new QCheckBox(tr("Match &case"), this);
  cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
  auto* direction = new QGroupBox(tr("Direction"), this);
  rbUp = new QRadioButton(tr("&Up"), direction);
  rbUp->setObjectName(QStringLiteral("rbUp"));
  rbDown = new QRadioButton(tr("&Down"), direction);
  rbDown->setObjectName(QStringLiteral("rbDown"));
  rbDown->setChecked(true);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(rbUp);
  directionLayout->addWidget(rbDown);

  btnFindNext = new QPushButton(tr("&Find Next"), this);
  btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
  btnFindNext->setDefault(true);
  // Find Next stays disabled until the text box has text, a rule kept by the textChanged handler
  // below.
  btnFindNext->setEnabled(false);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  lblMatches = new QLabel(this);
  lblMatches->setObjectName(QStringLiteral("lblMatches"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(edFind, 0, 1, 1, 2);
  grid->addWidget(cbMatchCase, 1, 0, 1, 2, Qt::AlignBottom);
  grid->addWidget(direction, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnFindNext);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 2, 1);
  grid->addWidget(lblMatches, 2, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(420);

  connect(edFind, &QLineEdit::textChanged, this,
          [this](const QString& text) { btnFindNext->setEnabled(!text.isEmpty()); });
  connect(btnFindNext, &QPushButton::clicked, this, &TfrmSearch::btnFindNextClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmSearch::btnFindNextClick() {
  const QString text = edFind->text();
  // Enter also reaches here, so empty text and a search still pending are refused again.
  if (text.isEmpty() || Searching) return;
  if (!View) return;
  Searching = true;
  btnFindNext->setEnabled(false);
  // The callback may run after the dialog has been closed and deleted; the guarded pointer then
  // reads null.
  QPointer<TfrmSearch> self(this);
  const bool matchCase = cbMatchCase->isChecked();
  View->FindText(text, rbUp->isChecked(), matchCase,
                 [self, text, matchCase](const THtmlView::TFindResult& result) {
                   if (!self) return;
                   self->Searching = false;
                   self->btnFindNext->setEnabled(!self->edFind->text().isEmpty());
                   self->lblMatches->setText(
                       result.Found && result.Matches > 0
                           ? tr("Match %1 of %2").arg(result.ActiveMatch).arg(result.Matches)
                           : QString());
                   if (result.Found) return self->KeepClearOfMatch(text, matchCase, result);
                   std::u16string message =
                       QString::fromUtf16(SSearchNotFound.data(), SSearchNotFound.size())
                           .arg(text)
                           .toStdU16String();
                   ShowMessageDlg(self, std::u16string(ApplicationTitle), message,
                                  TMsgDlgType::mtInformation, mbOK, mrOk);
                   // The message box is modal and the dialog can be closed meanwhile, so the
                   // pointer is checked again before emitting.
                   if (self) emit self->SearchDone(false);
                 });
}

QString TfrmSearch::MatchesText() const {
  return lblMatches->text();
}

void TfrmSearch::KeepClearOfMatch(const QString& text, bool matchCase,
                                  const THtmlView::TFindResult& result) {
  // Cleared first so no rectangle from an earlier match is left in place if this answer yields
  // none.
  LastMatchRect = QRect();
  QPointer<TfrmSearch> self(this);
  View->Page()->runJavaScript(
      result.MatchKept ? MatchRectAgainScript()
                       : MatchRectScript(text, matchCase, result.ActiveMatch),
      QWebEngineScript::ApplicationWorld,
      [self, matches = result.Matches, serial = ++MatchSerial](const QVariant& answer) {
        if (self) self->PlaceOffMatch(answer, matches, 40, serial);
      });
}

void TfrmSearch::PlaceOffMatch(const QVariant& answer, int matches, int triesLeft,
                               unsigned serial) {
  // An older match's answer, or a retry for one, stops here without moving the dialog or emitting.
  if (serial != MatchSerial) return;
  const std::optional<QRectF> css = MatchRectFrom(answer, matches);
  if (View && css) {
    const qreal zoom = View->Page()->zoomFactor();
    // CSS pixels are scaled by the zoom factor into view pixels: a 50 by 20 rectangle at 100, 200
    // with zoom 1.5 becomes 75 by 30 at 150, 300.
    const QRect inView = QRectF(css->topLeft() * zoom, css->size() * zoom).toAlignedRect();
    // A match not yet wholly inside the view, as while the page is still scrolling to it, is asked
    // for again every 25 ms, up to 40 times; after that the dialog is placed by the last rectangle
    // anyway.
    if (!View->WebView()->rect().contains(inView) && triesLeft > 0) {
      QPointer<TfrmSearch> self(this);
      QTimer::singleShot(25, this, [self, matches, triesLeft, serial] {
        if (!self || !self->View) return;
        self->View->Page()->runJavaScript(
            MatchRectAgainScript(), QWebEngineScript::ApplicationWorld,
            [self, matches, triesLeft, serial](const QVariant& again) {
              if (self) self->PlaceOffMatch(again, matches, triesLeft - 1, serial);
            });
      });
      return;
    }
    LastMatchRect = inView.translated(View->WebView()->mapToGlobal(QPoint(0, 0)));
    const QScreen* screen = QGuiApplication::screenAt(LastMatchRect.center());
    // Falls back to the dialog's own screen when the match's centre lies on no screen.
    if (!screen) screen = this->screen();
    const QPoint place = PlaceClearOf(frameGeometry(), LastMatchRect, screen->availableGeometry());
    // The dialog is moved only when the computed place differs from where its frame already is.
    if (place != frameGeometry().topLeft()) move(place);  // moves the frame
  }
  // SearchDone(true) is emitted even when no rectangle could be read and the dialog was not moved.
  emit SearchDone(true);
}

}  // namespace skribo
