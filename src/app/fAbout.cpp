/*
 * Builds the fixed-size about dialog by hand: an icon, three labels with the name, version and
 * description, two link labels, a read-only change history and an OK button. Every child sits at
 * absolute coordinates inside the client area, so moving or resizing one means checking its
 * neighbours. The caller passes the main window's always-on-top choice, and the dialog follows it.
 * The OK button closes the dialog through accept.
 */
#include "app/fAbout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Pictures.h"
#include "controls/RynLabels.h"
#include "version/Version.h"

namespace skribo {

namespace {

// Client size in pixels. The memo (left 8, width 481) and the OK button (right edge 416+73=489,
// bottom 312+25=337) both leave an 8-pixel margin inside it.
constexpr int ClientWidth = 497, ClientHeight = 345;

const char* const WebSite = "https://skribo.example.org/";
const char* const MailAddress = "skribo@example.org";

// Shown as it stands in the memo. It is read with fromLatin1, so only Latin-1 characters display
// correctly.
const char* const ChangeHistory =
    "0.21 beta 2\n"
    "- The log view keeps only the part of a big log around what is shown; find walks the whole\n"
    "  log.\n"
    "- Preferences dialog: every option on two pages, with a live preview of the styles.\n"
    "- This about window.\n"
    "\n"
    "0.21 beta 1\n"
    "- Encrypted logs (.ple) open through Velmora's own password dialog.\n"
    "- Find dialog (Ctrl+F), select all and copy.\n"
    "- Always on top (Ctrl+Alt+A); window size and position remembered.\n"
    "\n"
    "0.20\n"
    "- Logs of any size load while the window stays responsive; Escape cancels.\n"
    "- Open a log from the command line, the open dialog or by dropping it on the window;\n"
    "  F5 reloads it, and Shift with the open button starts a second window.\n"
    "- Links and e-mail addresses in messages become links; unusual kinds ask first.\n"
    "\n"
    "0.10\n"
    "- The first viewer: header boxes, participants, a font and colour per participant,\n"
    "  emoticon images, bold or shortened names, hidden time stamps.\n"
    "- skribo-convert writes the page of a log without a window.\n";

// Sizes the font in pixels, not points, so the text height matches the labels' hand-placed rows 16
// pixels apart (y 8, 24, 40).
QFont Tahoma(int pixelHeight, bool bold = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner, bool onTop) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(ClientWidth, ClientHeight);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // A modal window must not hide behind a topmost main window.
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 8, 48, 48);
  Image1->setPixmap(QPixmap::fromImage(Picture(QStringLiteral("icon-48"))));

  TntLabel1 = new QLabel(QStringLiteral("Velmora Skribo"), this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntLabel1->setFont(Tahoma(13, true));
  TntLabel1->move(64, 8);
  TntLabel2 = new QLabel(QStringLiteral("version ") + QString::fromLatin1(SkriboVersion), this);
  TntLabel2->setObjectName(QStringLiteral("TntLabel2"));
  TntLabel2->move(64, 24);
  TntLabel3 = new QLabel(QStringLiteral("A viewer for the chat logs of Velmora"), this);
  TntLabel3->setObjectName(QStringLiteral("TntLabel3"));
  TntLabel3->move(64, 40);
  // Fonts are set before adjustSize so that each label is sized for its final font. In the other
  // order, a label would keep the size measured with the default font and clip its text.
  for (QLabel* label : {TntLabel2, TntLabel3})
    label->setFont(Tahoma(11));
  for (QLabel* label : {TntLabel1, TntLabel2, TntLabel3})
    label->adjustSize();

  RynLinkLabel1 = new TRynLinkLabel(this);
  RynLinkLabel1->setObjectName(QStringLiteral("RynLinkLabel1"));
  RynLinkLabel1->setText(QString::fromLatin1(WebSite));
  RynLinkLabel1->SetLinkURL(QString::fromLatin1(WebSite));
  RynLinkLabel1->SetLinkUseNewBrowserWindow(true);
  RynLinkLabel1->move(8, 64);
  RynLinkLabel2 = new TRynLinkLabel(this);
  RynLinkLabel2->setObjectName(QStringLiteral("RynLinkLabel2"));
  RynLinkLabel2->setText(QString::fromLatin1(MailAddress));
  // The label shows the bare address, while the link adds the mailto: scheme so that the desktop's
  // mail handler takes it.
  RynLinkLabel2->SetLinkURL(QStringLiteral("mailto:") + QString::fromLatin1(MailAddress));
  RynLinkLabel2->SetLinkUseNewBrowserWindow(false);
  RynLinkLabel2->move(8, 80);
  for (TRynLinkLabel* link : {RynLinkLabel1, RynLinkLabel2}) {
    link->setFont(Tahoma(11));
    // Style 0 is plain at rest, and the underline appears only while hovering.
    link->SetLinkStyle(0);
    link->SetLinkHoverStyle(lfsUnderline);
    link->SetUseWindowsHandCursor(true);
    // Reachable with Tab; Enter or Space follows the link.
    link->setFocusPolicy(Qt::TabFocus);
    link->adjustSize();
  }

  TntMemo1 = new QPlainTextEdit(this);
  TntMemo1->setObjectName(QStringLiteral("TntMemo1"));
  TntMemo1->setGeometry(8, 104, 481, 201);
  TntMemo1->setReadOnly(true);
  TntMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TntMemo1->setPlainText(QString::fromLatin1(ChangeHistory));

  TntButton1 = new QPushButton(QStringLiteral("OK"), this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  TntButton1->setGeometry(416, 312, 73, 25);
  // As the default button, OK is pressed by Enter. Giving it focus keeps the initial focus off the
  // first link, which takes Tab focus.
  TntButton1->setDefault(true);
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::accept);
  TntButton1->setFocus();
}

}  // namespace skribo
