/*
 * Builds the main window and runs its lifecycle. A fixed-height header holds a title image, a
 * stretching grey strip and four image buttons; the HTML log view takes all spare height, and a
 * status bar sits at the bottom. The constructor lays these out, wires the view's key, link and
 * drop hooks, then calls TntFormCreate, which loads options, restores placement, shows the window
 * and opens a file named by the arguments. Resizes move the header buttons and the status bar's
 * progress bar. Closing cancels any load, saves placement and clears temporary files.
 */
#include "app/fMain.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "app/FormGeometry.h"
#include "app/Pictures.h"
#include "app/SkriboApplication.h"
#include "app/StatusBar.h"
#include "app/fSearch.h"
#include "common/u_ResourceString.h"
#include "controls/MyDialogs.h"
#include "controls/RynImgBtn.h"
#include "host/uMisc.h"
#include "platform/qt/THtmlView.h"
#include "settings/OptionsPersistence.h"

namespace skribo {

namespace {

// Copies the view's data with its explicit length, so the view need not end in a null character.
QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), s.size());
}

// The header is designed for this width. PlaceHeader offsets the strip and buttons by however much
// wider the header actually is.
constexpr int DesignClientWidth = 467;
constexpr int DesignClientHeight = 220;
constexpr int HeaderHeight = 40;
const QString PositionSection = QStringLiteral("position");

struct TButtonDesign {
  const char* Name;
  int Left, Width, Tag;
  const char* Picture;
};
// Left is the x position at design width. Tag selects the hint in ShowHint. Picture is the stem to
// which 1, 2 and 3 are appended for the button's three images. The order must match the button
// arrays in BuildHeader and PlaceHeader.
constexpr TButtonDesign ButtonDesigns[] = {
    {"btnOpen", 266, 39, 1, "btnOpen"},
    {"btnSearch", 314, 38, 2, "btnSearch"},
    {"btnOptions", 362, 41, 3, "btnOptions"},
    {"btnAbout", 410, 55, 4, "btnAbout"},
};

}  // namespace

// Processor takes references to this window and to Options. Options is declared before it, so it
// is initialised first.
TfrmMain::TfrmMain(const TProgramPaths& paths, const QStringList& arguments, QWidget* parent)
    : QWidget(parent),
      ProgramPaths(paths),
      odOpen(this, Q(SOpenDialogFilter), QStringLiteral("txt")),
      Options(DefaultOptions()),
      Processor(*this, Options) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Q(ApplicationTitle));
  setWindowIcon(ApplicationIcon());
  setMinimumSize(DesignClientWidth, DesignClientHeight);
  resize(DesignClientWidth, DesignClientHeight);

  BuildHeader();
  wbLog = new THtmlView(this);
  wbLog->setObjectName(QStringLiteral("wbLog"));
  sbStatus = new TStatusBar(this);
  sbStatus->setObjectName(QStringLiteral("sbStatus"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlHeader);
  layout->addWidget(wbLog, 1);
  layout->addWidget(sbStatus);

  wbLog->SetKeyHook([this](QKeyEvent& event) { return wbLogTranslateAccelerator(event); });
  wbLog->SetLinkHandler([this](const QUrl& url) { wbLogLinkClick(url); });
  connect(wbLog, &THtmlView::FilesDropped, this, &TfrmMain::FileDropDrop);

  TntFormCreate(arguments);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildHeader() {
  pnlHeader = new QWidget(this);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlHeader->setFixedHeight(HeaderHeight);
  pnlHeader->setAutoFillBackground(true);
  imgGrayBg = new QLabel(pnlHeader);
  imgGrayBg->setObjectName(QStringLiteral("imgGrayBg"));
  imgGrayBg->setPixmap(QPixmap::fromImage(Picture(QStringLiteral("graybg"))));
  imgGrayBg->setScaledContents(true);
  imgTitle = new QLabel(pnlHeader);
  imgTitle->setObjectName(QStringLiteral("imgTitle"));
  imgTitle->setPixmap(QPixmap::fromImage(Picture(QStringLiteral("title"))));
  imgTitle->setGeometry(0, 0, 265, 39);
  // Pointers to the member fields let the loop store each new button into its matching field by
  // index.
  TRynImgBtn** buttons[] = {&btnOpen, &btnSearch, &btnOptions, &btnAbout};
  for (size_t i = 0; i < std::size(ButtonDesigns); ++i) {
    const TButtonDesign& design = ButtonDesigns[i];
    auto* button = new TRynImgBtn(pnlHeader);
    button->setObjectName(QString::fromLatin1(design.Name));
    button->SetAutoSize(false);
    button->SetLockPushed(false);
    button->SetStretch(false);
    button->SetTransparent(false);
    button->SetTransparentColor(Qt::black);
    button->SetTag(design.Tag);
    const QString picture = QString::fromLatin1(design.Picture);
    button->SetImg1(Picture(picture + u'1'));
    button->SetImg2(Picture(picture + u'2'));
    button->SetImg3(Picture(picture + u'3'));
    button->resize(design.Width, 39);
    connect(button, &TRynImgBtn::MouseEnter, this, [this, button] { ShowHint(button); });
    connect(button, &TRynImgBtn::MouseLeave, this, [this] { HideHint(); });
    *buttons[i] = button;
  }
  connect(btnOpen, &TRynImgBtn::Click, this, [this] { btnOpenClick(); });
  connect(btnSearch, &TRynImgBtn::Click, this, [this] { btnSearchClick(); });
  connect(btnOptions, &TRynImgBtn::Click, this, [this] { btnOptionsClick(); });
  connect(btnAbout, &TRynImgBtn::Click, this, [this] { btnAboutClick(); });
  // The filter makes PlaceHeader run on every header resize, including the first layout.
  pnlHeader->installEventFilter(this);
}

// The grey strip grows with the window and the buttons keep their distance from its right edge.
void TfrmMain::PlaceHeader() {
  // Example: at width 600, grow is 133. The strip spans x 265 to 599 (width 334), and btnAbout
  // moves to 543, keeping its design gap of 2 pixels from the right edge. The max guards against a
  // negative width.
  const int grow = pnlHeader->width() - DesignClientWidth;
  imgGrayBg->setGeometry(265, 0, std::max(201 + grow, 0), 39);
  TRynImgBtn* buttons[] = {btnOpen, btnSearch, btnOptions, btnAbout};
  for (size_t i = 0; i < std::size(ButtonDesigns); ++i)
    buttons[i]->move(ButtonDesigns[i].Left + grow, 0);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlHeader && event->type() == QEvent::Resize) PlaceHeader();
  // The event is only observed here; the base filter's result lets the header still handle it.
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::TntFormCreate(const QStringList& arguments) {
  // Owned by the status bar; it is placed over a panel only while a log loads.
  ProgressBar = new QProgressBar(sbStatus);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();
  // The colour only shows because BuildHeader turned on the header's background filling.
  QPalette header = pnlHeader->palette();
  header.setColor(QPalette::Window, QColor(190, 190, 190));
  pnlHeader->setPalette(header);
  wbLog->Clear();

  // Each step's failure is shown and the window still comes up.
  RunGuarded(this, [&] { LoadOptions(ProgramPaths, Options, *this); });
  odOpen.InitialDir = QString::fromStdU16String(GetHostLogDirectory());
  TQtFormGeometry geometry(this);
  RestoreWindowPlacement(&geometry, ProgramPaths.IniFileName, PositionSection.toStdU16String(),
                         paState | paPosition);
  // The window is shown after its placement is restored, so it appears in its saved place.
  show();

  // Only the first argument naming an existing file is opened, and the rest are ignored. This runs
  // after show, so the load's status and progress are visible.
  for (const QString& argument : arguments) {
    if (FileExists(argument.toStdU16String())) {
      OpenLogFile(argument);
      break;
    }
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // A load that is still running unwinds at its next step instead of drawing into a closed window.
  Closing = true;
  if (Processor.State.LoadInProgress) Processor.State.CancelLoad = true;
  // The search window is closed along with the main one.
  if (frmSearch) frmSearch->close();
  TntFormClose();
  event->accept();
}

void TfrmMain::TntFormClose() {
  TQtFormGeometry geometry(this);
  SaveWindowPlacement(&geometry, ProgramPaths.IniFileName, PositionSection.toStdU16String(),
                      paState | paPosition);
  CleanTempFiles();
}

void TfrmMain::CleanTempFiles() {
  skribo::CleanTempFiles(ProgramPaths.TempFolder);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  TntFormResize();
}

void TfrmMain::TntFormResize() {
  // Panel 0 gets all but the last 205 pixels, which go to the panels after it, such as panel 1
  // that the progress bar covers during a load.
  sbStatus->SetPanelWidth(0, sbStatus->width() - 205);
  // ProgressBar is checked because it is only created in TntFormCreate. In simple mode the bar is
  // hidden, so it needs no placing.
  if (!sbStatus->SimplePanel() && ProgressBar) PlaceProgressBar(ProgressBar, sbStatus, 1);
}

void TfrmMain::ShowHint(TRynImgBtn* sender) {
  // An empty simple text leaves StatusText as it was, so HideHint always brings back the last
  // status set.
  if (!sbStatus->SimpleText().isEmpty()) StatusText = sbStatus->SimpleText();
  // Tags 1 to 4 come from ButtonDesigns; any other tag leaves the status text unchanged.
  switch (sender->Tag()) {
    case 1:
      sbStatus->SetSimpleText(Q(SHintOpen));
      break;
    case 2:
      sbStatus->SetSimpleText(Q(SHintSearch));
      break;
    case 3:
      sbStatus->SetSimpleText(Q(SHintOptions));
      break;
    case 4:
      sbStatus->SetSimpleText(Q(SHintAbout));
      break;
    default:
      break;
  }
}

void TfrmMain::HideHint() {
  sbStatus->SetSimpleText(StatusText);
}

void TfrmMain::ShowError(const std::u16string& text) {
  ShowMessageDlg(this, std::u16string(ApplicationTitle), text, TMsgDlgType::mtError, mbOK, mrOk);
}

void TfrmMain::ShowWarning(const std::u16string& text) {
  ShowMessageDlg(this, std::u16string(ApplicationTitle), text, TMsgDlgType::mtWarning, mbOK, mrOk);
}

TCheckAnswer TfrmMain::AskWithCheck(const TCheckQuestion& question) {
  // dontAsk starts from the question's value and, after the call, is returned together with the
  // dialog's result.
  bool dontAsk = question.DontAsk;
  const int result = MessageDlgWithCheck(
      this, question.Caption, question.Message, question.DialogType, question.Buttons,
      question.DefaultResult, question.HelpContext, dontAsk, question.CheckCaption);
  return {result, dontAsk};
}

void TfrmMain::SetAlwaysOnTop(bool onTop) {
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  if (QWindow* window = windowHandle()) {
    // Changing the widget's flags would recreate and hide a shown window; the window system
    // window takes the change in place.
    overrideWindowFlags(flags);
    window->setFlags(flags);
  } else {
    // Before a native window exists, changing the widget's flags is enough; they apply when the
    // window is created.
    setWindowFlags(flags);
  }
}

}  // namespace skribo
