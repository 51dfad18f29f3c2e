/*
 * Builds the preferences dialog by hand at a fixed size: a header picture, a tab widget holding
 * the General and Log appearance pages, and a footer with Restore defaults, OK and Cancel. Each
 * editing control gets an integer tag and is routed to ComponentClick, which passes the tag on to
 * Logic only while Logic has switched the handlers on through ConnectHandlers. The dialog is also
 * Logic's view: the TPreferencesControls overrides read and write controls by tag, and
 * RefreshPreview rebuilds the style preview. The first show hands the live options to Logic, and
 * OK saves Logic's working copy and then copies it over the live options.
 */
#include "app/fPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "app/FontComboBox.h"
#include "app/Pictures.h"
#include "app/UpDownButtons.h"
#include "common/u_ResourceString.h"
#include "controls/MyDialogs.h"
#include "controls/RynColorComboBox.h"
#include "controls/RynEdit.h"
#include "platform/qt/THtmlView.h"
#include "prefs/StylePreview.h"
#include "settings/ApplyPreferences.h"
#include "settings/OptionsPersistence.h"

namespace skribo {

namespace {

// Every absolute geometry below is derived from these values; the tab widget takes what is left
// between header and footer, 441 - 48 - 44 - 8 = 341 pixels high.
constexpr int ClientWidth = 511, ClientHeight = 441;
constexpr int HeaderHeight = 48, FooterHeight = 44;

// Builds the QString from the view's pointer and length, so the view needs no terminating zero.
QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), s.size());
}

// The object name is set from a Latin-1 literal so each group can be found by name like the other
// controls.
QGroupBox* Group(QWidget* parent, const char* name, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

// Creates the layout already installed on owner, with 5 pixel side margins, 2 pixel top and bottom
// margins and 2 pixel spacing, so the dense pages fit the fixed client area.
template <typename TLayout>
TLayout* Tight(QWidget* owner) {
  auto* layout = new TLayout(owner);
  layout->setContentsMargins(5, 2, 5, 2);
  layout->setSpacing(2);
  return layout;
}

// The width of all screens together, which the preview's table takes as a log page does.
int DesktopWidth() {
  // The rectangle starts null, and uniting a null rectangle with a screen yields that screen, so
  // the first screen seeds the union; two 1920 pixel screens side by side give 3840, and no
  // screens at all give 0.
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens())
    desktop = desktop.united(screen->geometry());
  return desktop.width();
}

// The namespace-qualified call reaches the app's image loader rather than this helper of the same
// name; scaled contents make the image stretch to whatever geometry the caller sets.
QLabel* Picture(QWidget* parent, const char* name, const char* file) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setPixmap(QPixmap::fromImage(skribo::Picture(QString::fromLatin1(file))));
  label->setScaledContents(true);
  return label;
}

}  // namespace

// Logic is given the dialog and the shell-extension check before any control exists; it is first
// asked to load the controls from TntFormShow on the first show.
TfrmPreferences::TfrmPreferences(QWidget* owner, TRecOptions& liveOptions,
                                 const TProgramPaths& paths)
    : QDialog(owner),
      LiveOptions(liveOptions),
      ProgramPaths(paths),
      Logic(*this, ShellExtensionPresent(paths)) {
  setObjectName(QStringLiteral("frmPreferences"));
  setWindowTitle(QStringLiteral("Preferences"));
  // A fixed size keeps the hand-placed header, tab widget and footer from overlapping, since they
  // use absolute geometry rather than a layout.
  setFixedSize(ClientWidth, ClientHeight);
  // The dialog's controls fill its fixed client area at the small size of a classic dialog font.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  // Always on top like the main window; set before the window exists, so that it never has to
  // be made again while shown.
  setWindowFlag(Qt::WindowStaysOnTopHint, LiveOptions.AlwaysOnTop);
  // Only the title bar's context help button is removed; the other window flags are kept.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* header = Picture(this, "imgHeader", "prefsHeader");
  header->setGeometry(0, 0, ClientWidth, HeaderHeight);
  pcPages = new QTabWidget(this);
  pcPages->setObjectName(QStringLiteral("pcPages"));
  // Six pixels in from each side and four below the header: 6, 52, 499 wide, 341 high.
  pcPages->setGeometry(6, HeaderHeight + 4, ClientWidth - 12,
                       ClientHeight - HeaderHeight - FooterHeight - 8);
  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("tsGeneral"));
  auto* appearance = new QWidget;
  appearance->setObjectName(QStringLiteral("tsLogAppearance"));
  pcPages->addTab(general, QStringLiteral("&General"));
  pcPages->addTab(appearance, QStringLiteral("Log a&ppearance"));
  // The pages are added to the tab widget before they are filled, so each builder installs its own
  // layout on a page already owned by pcPages.
  BuildGeneralPage(general);
  BuildLogAppearancePage(appearance);
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("pnlFooter"));
  footer->setGeometry(0, ClientHeight - FooterHeight, ClientWidth, FooterHeight);
  BuildFooter(footer);
  // Runs last because it clears the preview and paints the pages, which must all exist by now.
  TntFormCreate();
}

TfrmPreferences::~TfrmPreferences() {
  // With the flag cleared, ComponentClick stops forwarding to Logic from here on, including for
  // any signal a control emits while the dialog is torn down.
  HandlersAttached = false;
}

void TfrmPreferences::BuildGeneralPage(QWidget* page) {
  auto* pageLayout = Tight<QVBoxLayout>(page);
  auto* options = Group(page, "gbOptions", QStringLiteral("Options"));
  pageLayout->addWidget(options);
  auto* optionsLayout = Tight<QVBoxLayout>(options);

  auto* interface = Group(options, "gbInterface", QStringLiteral("Interface"));
  auto* interfaceLayout = Tight<QVBoxLayout>(interface);
  auto* generalGroup = Group(interface, "gbGeneral", QStringLiteral("General"));
  auto* g = Tight<QGridLayout>(generalGroup);
  // Registers each box in CheckBoxes under its tag, which is how Checked and SetChecked find it; a
  // repeated tag would replace the earlier entry.
  auto check = [this](QWidget* parent, const char* name, const QString& caption, int tag) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", tag);
    CheckBoxes[tag] = box;
    Route(box, tag);
    return box;
  };
  // Two columns: the truncation boxes on the left, the password and where to go on the right.
  g->addWidget(check(generalGroup, "cb1AlwaysOnTop", QStringLiteral("&Always on top"), 1), 0, 0, 1,
               2);
  g->addWidget(check(generalGroup, "cb2DisableTruncateInVelmora",
                     QStringLiteral("&Disable \"truncate long contact names\" in Velmora"), 2),
               1, 0, 1, 4);
  g->addWidget(
      check(generalGroup, "cb3DontShowWarning", QStringLiteral("Don't show &warning again"), 3), 2,
      1);
  auto* remember = check(generalGroup, "cb4RememberPwd",
                         QStringLiteral("Remember password for encrypted files"), 4);
  // Starts disabled, as do the password label and edit created just below it.
  remember->setEnabled(false);
  g->addWidget(remember, 0, 2, 1, 2);
  auto* lblPwd = new QLabel(QStringLiteral("Password:"), generalGroup);
  lblPwd->setObjectName(QStringLiteral("lblPwd"));
  lblPwd->setEnabled(false);
  ed6Pwd = new TRynPasswordEdit(generalGroup);
  ed6Pwd->setObjectName(QStringLiteral("ed6Pwd"));
  ed6Pwd->setEnabled(false);
  // The password edit reports as tag 5 and is read and written through Text and SetText under
  // tagPassword.
  Route(ed6Pwd, 5);
  auto* pwdRow = new QHBoxLayout;
  // The 18 pixel indent puts the password label under the text of the Remember password box above
  // it.
  pwdRow->addSpacing(18);
  pwdRow->addWidget(lblPwd);
  pwdRow->addWidget(ed6Pwd, 1);
  g->addLayout(pwdRow, 2, 2, 1, 2);
  auto* lblGoTo = new QLabel(QStringLiteral("After opening a log, go t&o the"), generalGroup);
  cb8GoTo = new QComboBox(generalGroup);
  cb8GoTo->setObjectName(QStringLiteral("cb8GoTo"));
  // Index 0 is top and 1 is bottom; ItemIndex and SetItemIndex use these positions.
  cb8GoTo->addItems({QStringLiteral("top"), QStringLiteral("bottom")});
  lblGoTo->setBuddy(cb8GoTo);
  // Combo boxes are wired to activated, which Qt emits only for user choices, so SetItemIndex
  // never reaches ComponentClick.
  Route(cb8GoTo, 6);
  g->addWidget(lblGoTo, 3, 0, 1, 2);
  g->addWidget(cb8GoTo, 3, 2, Qt::AlignLeft);
  // Column 0 is a 14 pixel indent that puts the Don't show warning box in column 1, under the
  // Disable truncation box that spans columns 0 to 3.
  g->setColumnMinimumWidth(0, 14);
  g->setColumnStretch(3, 1);
  interfaceLayout->addWidget(generalGroup);

  // The language group stays disabled: English is the only language.
  auto* language = Group(interface, "gbLanguage", QStringLiteral("Language"));
  auto* l = Tight<QHBoxLayout>(language);
  rb1UseOriginalEnglish =
      new QRadioButton(QStringLiteral("Use original English language"), language);
  rb1UseOriginalEnglish->setObjectName(QStringLiteral("rb1UseOriginalEnglish"));
  rb1UseOriginalEnglish->setChecked(true);
  rb2UseTranslation = new QRadioButton(QStringLiteral("Use a translation:"), language);
  rb2UseTranslation->setObjectName(QStringLiteral("rb2UseTranslation"));
  lbAvailTranslations = new QListWidget(language);
  lbAvailTranslations->setObjectName(QStringLiteral("lbAvailTranslations"));
  lbAvailTranslations->setFixedHeight(22);
  // The radio buttons and the list are routed like every other control, but the disabled group
  // keeps them from being used.
  Route(rb1UseOriginalEnglish, 7);
  Route(rb2UseTranslation, 8);
  Route(lbAvailTranslations, 9);
  l->addWidget(rb1UseOriginalEnglish);
  l->addWidget(rb2UseTranslation);
  l->addWidget(lbAvailTranslations, 1);
  // Disabling the group box disables every child in it, including the radio buttons and the list.
  language->setEnabled(false);
  interfaceLayout->addWidget(language);
  optionsLayout->addWidget(interface);

  auto* shell = Group(options, "gbShellIntegration", QStringLiteral("Shell integration"));
  auto* s = Tight<QGridLayout>(shell);
  gbTxt = Group(shell, "gbTxt", QStringLiteral("Plain text logs (*.txt)"));
  auto* t = Tight<QGridLayout>(gbTxt);
  // Tags 10 to 13 cover the context-menu and default-program boxes for the two file types.
  t->addWidget(check(gbTxt, "cb1TxtContextMenu", QStringLiteral("Add Skribo to &context menu"), 10),
               0, 0, 1, 2);
  t->addWidget(check(gbTxt, "cb2TxtAsDefault", QStringLiteral("&Set as default program"), 11), 1,
               1);
  t->setColumnMinimumWidth(0, 14);
  gbPle = Group(shell, "gbPle", QStringLiteral("Encrypted logs (*.ple)"));
  auto* p = Tight<QGridLayout>(gbPle);
  p->addWidget(check(gbPle, "cb1PleContextMenu", QStringLiteral("Add Skribo to conte&xt menu"), 12),
               0, 0, 1, 2);
  p->addWidget(check(gbPle, "cb2PleAsDefault", QStringLiteral("S&et as default program"), 13), 1,
               1);
  p->setColumnMinimumWidth(0, 14);
  s->addWidget(gbTxt, 0, 0, 1, 2);
  s->addWidget(gbPle, 0, 2);
  const int iconSize = 32;
  imgShlInfo = new QLabel(shell);
  imgShlInfo->setObjectName(QStringLiteral("imgShlInfo"));
  // Both icons come from the current style at 32 pixels.
  imgShlInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize));
  imgShlWarning = new QLabel(shell);
  imgShlWarning->setObjectName(QStringLiteral("imgShlWarning"));
  imgShlWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
  // The text is replaced by ShowShellIntegration.
  lblShlInfo = new QLabel(QStringLiteral("%s"), shell);
  lblShlInfo->setObjectName(QStringLiteral("lblShlInfo"));
  lblShlInfo->setWordWrap(true);
  // The two icons share one place; only one of them is shown.
  s->addWidget(imgShlInfo, 1, 0, Qt::AlignTop);
  s->addWidget(imgShlWarning, 1, 0, Qt::AlignTop);
  s->addWidget(lblShlInfo, 1, 1, 1, 2);
  s->setColumnStretch(1, 1);
  s->setColumnStretch(2, 1);
  optionsLayout->addWidget(shell);
  optionsLayout->addStretch();
}

void TfrmPreferences::BuildLogAppearancePage(QWidget* page) {
  auto* pageLayout = Tight<QVBoxLayout>(page);
  auto* appearance = Group(page, "gbLogAppearance", QStringLiteral("Log appearance"));
  pageLayout->addWidget(appearance);
  auto* appearanceLayout = Tight<QVBoxLayout>(appearance);

  // Unlike the General page helper, this one leaves the Tag property to Route.
  auto check = [this](QWidget* parent, const char* name, const QString& caption, int tag) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    CheckBoxes[tag] = box;
    Route(box, tag);
    return box;
  };
  auto* general = Group(appearance, "gbLogGeneral", QStringLiteral("General"));
  auto* g = Tight<QGridLayout>(general);
  // Tags 14 to 18 are the five log-wide check boxes.
  g->addWidget(check(general, "cb1ShowEmoticons", QStringLiteral("Show &emoticons"), 14), 0, 0);
  g->addWidget(check(general, "cb2DontShowTimestamp",
                     QStringLiteral("Don't show t&imestamp (if present)"), 15),
               1, 0);
  g->addWidget(
      check(general, "cb3ShowNamesBold", QStringLiteral("Show contact &names with bold font"), 16),
      2, 0);
  g->addWidget(check(general, "cb4ConvertURLsToLinks",
                     QStringLiteral("Convert Internet addresses to &links"), 17),
               0, 1);
  g->addWidget(
      check(general, "cb5RetruncateNames", QStringLiteral("Re-&truncate long contact names"), 18),
      1, 1);
  auto* retruncateRow = new QHBoxLayout;
  retruncateRow->setSpacing(2);
  retruncateRow->addSpacing(18);
  ed6RetruncateNames = new TRynNumberEdit(general);
  ed6RetruncateNames->setObjectName(QStringLiteral("ed6RetruncateNames"));
  ed6RetruncateNames->setFixedWidth(28);
  Route(ed6RetruncateNames, 19);
  // The buttons are tied to the edit with a range of 1 to 99 and report under their own tag, 20,
  // apart from the edit's 19.
  ud7RetruncateNames = new TUpDownButtons(general, ed6RetruncateNames, 1, 99);
  ud7RetruncateNames->setObjectName(QStringLiteral("ud7RetruncateNames"));
  Route(ud7RetruncateNames, 20);
  retruncateRow->addWidget(ed6RetruncateNames);
  retruncateRow->addWidget(ud7RetruncateNames);
  retruncateRow->addSpacing(4);
  retruncateRow->addWidget(new QLabel(QStringLiteral("characters"), general));
  retruncateRow->addStretch();
  g->addLayout(retruncateRow, 2, 1);
  appearanceLayout->addWidget(general);

  auto* styleGroup = Group(appearance, "gbStyle", QStringLiteral("Style"));
  auto* st = Tight<QHBoxLayout>(styleGroup);
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  auto* element = Group(styleGroup, "gbElement", QStringLiteral("Ele&ment"));
  auto* e = Tight<QVBoxLayout>(element);
  cbElement = new QComboBox(element);
  cbElement->setObjectName(QStringLiteral("cbElement"));
  cbElement->addItems({QStringLiteral("Log header"), QStringLiteral("Unrecognized text"),
                       QStringLiteral("Messenger text"), QStringLiteral("Velmora text")});
  // Four fixed elements and ten participants give 14 entries, indexes 0 to 13; ItemIndex reads
  // this box for any tag other than tagGoTo.
  for (int n = 1; n <= 10; ++n)
    cbElement->addItem(QStringLiteral("Participant %1").arg(n));
  cbElement->setCurrentIndex(0);
  Route(cbElement, 21);
  e->addWidget(cbElement);
  left->addWidget(element);

  auto* fontStyle = Group(styleGroup, "gbFontStyle", QStringLiteral("Font style"));
  auto* f = Tight<QGridLayout>(fontStyle);
  fcb1Font = new TFontComboBox(fontStyle);
  fcb1Font->setObjectName(QStringLiteral("fcb1Font"));
  Route(fcb1Font, 22);
  ccb2Color = new TRynColorComboBox(fontStyle);
  ccb2Color->setObjectName(QStringLiteral("ccb2Color"));
  // The colour dialog lives as long as the combo box and remembers the colour chosen in it.
  ccb2Color->SetColorDlgIsDynamic(false);
  // The Qt colour dialog is used instead of the platform one.
  ccb2Color->SetColorDlgOptions(QColorDialog::DontUseNativeDialog);
  Route(ccb2Color, 23);
  ed3Size = new TRynNumberEdit(fontStyle);
  ed3Size->setObjectName(QStringLiteral("ed3Size"));
  ed3Size->setFixedWidth(28);
  Route(ed3Size, 24);
  ud4Size = new TUpDownButtons(fontStyle, ed3Size, 1, 99);
  ud4Size->setObjectName(QStringLiteral("ud4Size"));
  Route(ud4Size, 25);
  auto label = [fontStyle](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, fontStyle);
    l->setBuddy(buddy);
    return l;
  };
  f->addWidget(label(QStringLiteral("F&ont:"), fcb1Font), 0, 0);
  f->addWidget(fcb1Font, 0, 1, 1, 3);
  f->addWidget(label(QStringLiteral("&Colour:"), ccb2Color), 1, 0);
  f->addWidget(ccb2Color, 1, 1, 1, 3);
  f->addWidget(label(QStringLiteral("&Size:"), ed3Size), 2, 0);
  f->addWidget(ed3Size, 2, 1);
  f->addWidget(ud4Size, 2, 2, Qt::AlignLeft);
  f->setColumnStretch(3, 1);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(check(fontStyle, "cb5Bold", QStringLiteral("&Bold"), 26));
  boxes->addWidget(check(fontStyle, "cb6Italic", QStringLiteral("It&alic"), 27));
  boxes->addWidget(check(fontStyle, "cb7Underline", QStringLiteral("&Underline"), 28));
  f->addLayout(boxes, 3, 0, 1, 4);
  // The font box gets a fixed 150 pixel width so its long font names cannot widen the style
  // column.
  fcb1Font->setFixedWidth(150);
  left->addWidget(fontStyle);
  left->addStretch();
  st->addLayout(left);

  auto* preview = Group(styleGroup, "gbPreview", QStringLiteral("Preview"));
  auto* pv = Tight<QVBoxLayout>(preview);
  wbPreview = new THtmlView(preview);
  wbPreview->setObjectName(QStringLiteral("wbPreview"));
  wbPreview->SetKeepShownWhileLoading(true);
  // Every key typed in the preview first passes through wbPreviewTranslateAccelerator.
  wbPreview->SetKeyHook([this](QKeyEvent& event) { return wbPreviewTranslateAccelerator(event); });
  // Click focus keeps Tab from stopping in the preview, and drops are refused so nothing can be
  // dragged into it.
  wbPreview->setFocusPolicy(Qt::ClickFocus);
  wbPreview->setAcceptDrops(false);
  pv->addWidget(wbPreview);
  st->addWidget(preview, 1);
  appearanceLayout->addWidget(styleGroup, 1);
}

void TfrmPreferences::BuildFooter(QWidget* footer) {
  auto* background = Picture(footer, "imgFooter", "prefsFooter");
  background->setGeometry(0, 0, ClientWidth, FooterHeight);
  btnRestoreDefaults = new QPushButton(QStringLiteral("&Restore defaults for this page"), footer);
  btnRestoreDefaults->setObjectName(QStringLiteral("btnRestoreDefaults"));
  // Only OK is the default button, so Enter presses OK wherever focus is on the footer.
  btnRestoreDefaults->setAutoDefault(false);
  btnOK = new QPushButton(QStringLiteral("OK"), footer);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), footer);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(8, 9, 8, 9);
  layout->addWidget(btnRestoreDefaults);
  layout->addStretch();
  layout->addWidget(btnOK);
  layout->addWidget(btnCancel);
  connect(btnRestoreDefaults, &QPushButton::clicked, this,
          &TfrmPreferences::btnRestoreDefaultsClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmPreferences::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmPreferences::btnCancelClick);
}

void TfrmPreferences::TntFormCreate() {
  // The preview is empty until the controls are loaded when the dialog is shown.
  wbPreview->Clear();
  // The tab pages are filled with the dialog's button colour through the Window role, so they
  // share the dialog's face colour instead of the tab widget's.
  QPalette face = pcPages->palette();
  face.setColor(QPalette::Window, palette().color(QPalette::Button));
  pcPages->setPalette(face);
  for (int i = 0; i < pcPages->count(); ++i) {
    pcPages->widget(i)->setAutoFillBackground(true);
    pcPages->widget(i)->setPalette(face);
  }
}

void TfrmPreferences::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent runs on every show, but the options are loaded into the controls only once.
  if (!Shown) {
    Shown = true;
    TntFormShow();
  }
}

void TfrmPreferences::TntFormShow() {
  Logic.Show(LiveOptions);
}

// The Tag property is set on every control, but only the types listed here get a signal; any other
// type is left unconnected.
void TfrmPreferences::Route(QObject* control, int tag) {
  control->setProperty("Tag", tag);
  auto fire = [this, tag] { ComponentClick(tag); };
  // Checkbox toggled also fires when SetChecked changes a box, so the HandlersAttached gate in
  // ComponentClick decides whether Logic hears it.
  if (auto* box = qobject_cast<QCheckBox*>(control))
    connect(box, &QCheckBox::toggled, this, fire);
  else if (auto* colors = qobject_cast<TRynColorComboBox*>(control))
    connect(colors, &TRynColorComboBox::Change, this, fire);
  else if (auto* combo = qobject_cast<QComboBox*>(control))
    connect(combo, &QComboBox::activated, this, fire);
  else if (auto* number = qobject_cast<TRynNumberEdit*>(control))
    connect(number, &TRynNumberEdit::Change, this, fire);
  else if (auto* password = qobject_cast<TRynPasswordEdit*>(control))
    connect(password, &TRynPasswordEdit::Change, this, fire);
  else if (auto* radio = qobject_cast<QRadioButton*>(control))
    connect(radio, &QRadioButton::clicked, this, fire);
  else if (auto* list = qobject_cast<QListWidget*>(control))
    connect(list, &QListWidget::itemClicked, this, fire);
  else if (auto* upDown = qobject_cast<TUpDownButtons*>(control))
    connect(upDown, &TUpDownButtons::Click, this, fire);
}

// Calls made while handlers are off, as while the controls are being filled or during teardown,
// are dropped.
void TfrmPreferences::ComponentClick(int tag) {
  if (HandlersAttached) Logic.ComponentClick(tag);
}

void TfrmPreferences::ConnectHandlers(bool attach) {
  HandlersAttached = attach;
}

// Navigation keys return false and reach the page, so the preview can still be scrolled from the
// keyboard.
bool TfrmPreferences::wbPreviewTranslateAccelerator(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return false;
    default:
      // The page never sees the key; the dialog still does (Esc, Enter).
      event.ignore();
      return true;
  }
}

// The preview is given the combined desktop width, which DesktopWidth derives from all screens,
// and listeners are told through PreviewRebuilt.
void TfrmPreferences::RefreshPreview(const TRecOptions& options) {
  wbPreview->SetPage(BuildStylePreview(options, DesktopWidth()));
  emit PreviewRebuilt();
}

// An unknown tag reads as unchecked rather than failing.
bool TfrmPreferences::Checked(int tag) const {
  auto it = CheckBoxes.find(tag);
  return it != CheckBoxes.end() && it->second->isChecked();
}

void TfrmPreferences::SetChecked(int tag, bool checked) {
  // An unknown tag is ignored.
  if (auto it = CheckBoxes.find(tag); it != CheckBoxes.end()) it->second->setChecked(checked);
}

// Only the password, retruncate and size edits have text; any other tag yields an empty string,
// and SetText ignores it.
std::u16string TfrmPreferences::Text(int tag) const {
  switch (tag) {
    case tagPassword:
      return ed6Pwd->text().toStdU16String();
    case tagRetruncateChars:
      return ed6RetruncateNames->text().toStdU16String();
    case tagSize:
      return ed3Size->text().toStdU16String();
    default:
      return {};
  }
}

void TfrmPreferences::SetText(int tag, const std::u16string& text) {
  const QString value = QString::fromStdU16String(text);
  switch (tag) {
    case tagPassword:
      ed6Pwd->setText(value);
      break;
    case tagRetruncateChars:
      ed6RetruncateNames->setText(value);
      break;
    case tagSize:
      ed3Size->setText(value);
      break;
    default:
      break;
  }
}

// Any tag other than tagGoTo is taken to mean the element box.
int TfrmPreferences::ItemIndex(int tag) const {
  return tag == tagGoTo ? cb8GoTo->currentIndex() : cbElement->currentIndex();
}

void TfrmPreferences::SetItemIndex(int tag, int index) {
  (tag == tagGoTo ? cb8GoTo : cbElement)->setCurrentIndex(index);
}

std::u16string TfrmPreferences::FontName() const {
  return fcb1Font->FontName().toStdU16String();
}

void TfrmPreferences::SetFontName(const std::u16string& name) {
  fcb1Font->SetFontName(QString::fromStdU16String(name));
}

TColor TfrmPreferences::ColorValue() const {
  return ccb2Color->ColorValue();
}

void TfrmPreferences::SetColorValue(TColor color) {
  ccb2Color->SetColorValue(color);
}

// The two icons share one cell, so exactly one of them is visible whichever way available goes.
void TfrmPreferences::ShowShellIntegration(bool available) {
  gbTxt->setEnabled(available);
  gbPle->setEnabled(available);
  imgShlInfo->setVisible(available);
  imgShlWarning->setVisible(!available);
  lblShlInfo->setText(Q(available ? SShellIntegrationInfo : SShellIntegrationMissing));
}

void TfrmPreferences::btnRestoreDefaultsClick() {
  // Any answer but Yes, including closing the message box, leaves the options untouched.
  if (ShowMessageDlg(this, std::u16string(ApplicationTitle),
                     std::u16string(SRestoreDefaultsQuestion), TMsgDlgType::mtConfirmation,
                     mbYes | mbNo) != mrYes)
    return;
  // Tab 0 is General; any other tab index is treated as Log appearance.
  Logic.RestoreDefaults(pcPages->currentIndex() == 0 ? TPreferencesPage::General
                                                     : TPreferencesPage::LogAppearance);
}

void TfrmPreferences::btnOKClick() {
  // A failure is reported by SaveOptions; the options still become live.
  SaveOptions(ProgramPaths.IniFileName, Logic.Working(), *this);
  // The working copy replaces the live options before the dialog closes with Accepted.
  LiveOptions = Logic.Working();
  accept();
}

void TfrmPreferences::btnCancelClick() {
  // LiveOptions is left as it was.
  reject();
}

void TfrmPreferences::ShowError(const std::u16string& text) {
  // Errors are shown as a modal message box over this dialog with a single OK button.
  ShowMessageDlg(this, std::u16string(ApplicationTitle), text, TMsgDlgType::mtError, mbOK, mrOk);
}

}  // namespace skribo
