/*
 * Builds message dialogs by hand in the layout of the standard message boxes. Measures come from
 * the font's dialog units. The message is word-wrapped against half the screen's width. An icon,
 * the label and a centred row of buttons are placed by exact geometry inside one content widget.
 * The constructor picks a default button and an Escape button from the flags, and
 * PrepareMessageDlg then overrides the default. ShowMessageDlg and MessageDlgWithCheck run the
 * dialog modally under a holder that deletes it unless its owner already has.
 */
#include "controls/MyDialogs.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace skribo {

namespace {

// One button the row can hold: its flag bit, the modal result it closes with, its object name, and
// its caption with & marking any mnemonic.
struct TButtonKind {
  TMsgDlgButton Bit;
  int Result;
  const char* Name;
  const char* Caption;
};

// The standard order of the button row.
constexpr std::array<TButtonKind, 7> ButtonKinds{{
    {mbYes, mrYes, "Yes", "&Yes"},
    {mbNo, mrNo, "No", "&No"},
    {mbOK, mrOk, "OK", "OK"},
    {mbCancel, mrCancel, "Cancel", "Cancel"},
    {mbAbort, mrAbort, "Abort", "&Abort"},
    {mbRetry, mrRetry, "Retry", "&Retry"},
    {mbIgnore, mrIgnore, "Ignore", "&Ignore"},
}};

// Rounds to nearest by adding half the denominator before dividing: 13*7/4 gives (91+2)/4 = 23
// rather than 22.
int MulDiv(int number, int numerator, int denominator) {
  return (number * numerator + denominator / 2) / denominator;
}

// The dialog's measures come in dialog units of its font, as the standard dialogs lay out.
struct TDialogUnits {
  int X = 0;  // average character width
  int Y = 0;  // character height

  explicit TDialogUnits(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width of the 52 letters divided by 52, at least 1; a mean advance of 7 gives X = 7 and
    // Horz(8) = (8*7+2)/4 = 14 pixels.
    X = std::max(1, metrics.horizontalAdvance(letters) / static_cast<int>(letters.size()));
    Y = std::max(1, metrics.height());
  }
  int Horz(int units) const { return MulDiv(units, X, 4); }
  // A horizontal unit is a quarter of X and a vertical one an eighth of Y, so a height of 16 gives
  // Vert(8) = (8*16+4)/8 = 16.
  int Vert(int units) const { return MulDiv(units, Y, 8); }
};

QStyle::StandardPixmap IconFor(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
      return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
      return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
      return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom:
      break;
  }
  return QStyle::SP_CustomBase;
}

// Messages arrive with CR LF line breaks; the label breaks lines at LF only.
QString MessageText(const std::u16string& message) {
  QString text = QString::fromStdU16String(message);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // This runs after the CR LF pass, so a lone CR still becomes one break and CR LF does not become
  // two.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Frees the dialog however the call ends, unless its owner has taken it along already.
struct TDialogHolder {
  QPointer<TMessageForm> Dialog;
  // QPointer turns null once the dialog is destroyed elsewhere, and deleting nullptr does nothing.
  ~TDialogHolder() { delete Dialog.data(); }
};

}  // namespace

QString MessageDlgCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
      return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
      break;
  }
  return QGuiApplication::applicationDisplayName();
}

TMessageForm::TMessageForm(QWidget* owner, const std::u16string& message, TMsgDlgType type,
                           unsigned buttons)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MessageForm"));
  setWindowTitle(MessageDlgCaption(type));
  FContent = new QWidget(this);
  FContent->setObjectName(QStringLiteral("Content"));

  const TDialogUnits units(fontMetrics());
  const int horzMargin = units.Horz(8);
  const int vertMargin = units.Vert(8);
  const int horzSpacing = units.Horz(10);
  const int vertSpacing = units.Vert(10);
  const int buttonSpacing = units.Horz(4);
  constexpr int IconSize = 32;

  const QScreen* screen = this->screen();
  // Text wraps at half the screen width but never below 200 pixels; with no screen, 800 is
  // assumed, giving 400.
  const int textLimit = std::max(200, (screen != nullptr ? screen->geometry().width() : 800) / 2);
  const QString text = MessageText(message);
  const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
  const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, textLimit, 0), textFlags, text);

  const bool hasIcon = type != TMsgDlgType::mtCustom;
  int iconTextWidth = textRect.width();
  int iconTextHeight = textRect.height();
  if (hasIcon) {
    iconTextWidth += IconSize + horzSpacing;
    iconTextHeight = std::max(iconTextHeight, IconSize);
    auto* image = new QLabel(FContent);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(IconFor(type), nullptr, this).pixmap(IconSize));
    image->setGeometry(horzMargin, vertMargin, IconSize, IconSize);
  }
  auto* label = new QLabel(FContent);
  label->setObjectName(QStringLiteral("Message"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(text);
  label->setGeometry(horzMargin + (hasIcon ? IconSize + horzSpacing : 0), vertMargin,
                     textRect.width(), textRect.height());

  int buttonWidth = units.Horz(50);
  int buttonHeight = units.Vert(14);
  for (const TButtonKind& kind : ButtonKinds) {
    if ((buttons & kind.Bit) == 0) continue;
    auto* button = new QPushButton(QString::fromLatin1(kind.Caption), FContent);
    button->setObjectName(QString::fromLatin1(kind.Name));
    // Every button gets the widest and tallest size hint among them, at least 50 by 14 dialog
    // units, so the row is uniform.
    buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    const int result = kind.Result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    FButtons.emplace_back(button, result);
  }

  // Before any caller adjusts it: OK, else Yes, else Retry is the default; Cancel, else No,
  // else OK answers Escape.
  const int builderDefault = (buttons & mbOK) ? mrOk : (buttons & mbYes) ? mrYes : mrRetry;
  // If the chosen result has no button (say only Abort and Ignore), ButtonFor returns null and no
  // button becomes the default.
  if (QPushButton* button = ButtonFor(builderDefault)) button->setDefault(true);
  // This may also be null, as with Abort, Retry and Ignore; keyPressEvent then closes with
  // mrCancel itself.
  FCancelButton = ButtonFor((buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk);

  const int count = static_cast<int>(FButtons.size());
  // Three buttons of 75 px with a spacing of 7 give 3*75 + 2*7 = 239.
  const int groupWidth = count > 0 ? buttonWidth * count + buttonSpacing * (count - 1) : 0;
  const int clientWidth = std::max(iconTextWidth, groupWidth) + horzMargin * 2;
  const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2;
  // Centres the row: with a client width of 300 and a group of 239, the first button starts at 30.
  int x = (clientWidth - groupWidth) / 2;
  for (const auto& [button, result] : FButtons) {
    button->setGeometry(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
    x += buttonWidth + buttonSpacing;
  }
  FContent->setGeometry(0, 0, clientWidth, clientHeight);
  // setFixedSize also resizes, so MessageDlgWithCheck can read size() as this client size before
  // growing it for its check box.
  SetClientSize(QSize(clientWidth, clientHeight));
}

QPushButton* TMessageForm::ButtonFor(int modalResult) const {
  for (const auto& [button, result] : FButtons)
    if (result == modalResult) return button;
  return nullptr;
}

void TMessageForm::SetClientSize(QSize size) {
  setFixedSize(size);
}

void TMessageForm::reject() {
  done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (FCancelButton != nullptr)
      FCancelButton->click();
    else
      done(mrCancel);
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(CopyText());
    return;
  }
  QDialog::keyPressEvent(event);
}

QString TMessageForm::CopyText() const {
  const QString rule = QStringLiteral("---------------------------\n");
  // For an Error box with Yes and No, the lines are: rule, Error, rule, the message, rule, "Yes
  // No   ", rule.
  QString text = rule + windowTitle() + u'\n' + rule;
  if (const auto* label = FContent->findChild<QLabel*>(QStringLiteral("Message")))
    text += label->text() + u'\n';
  text += rule;
  for (const auto& [button, result] : FButtons)
    text += QString(button->text()).remove(u'&') + QStringLiteral("   ");
  return text + u'\n' + rule;
}

void PrepareMessageDlg(TMessageForm& dialog, const std::u16string& caption, int helpContext,
                       int defaultResult) {
  if (!caption.empty()) dialog.setWindowTitle(QString::fromStdU16String(caption));
  dialog.SetHelpContext(helpContext);
  for (const auto& [button, result] : dialog.Buttons()) {
    const bool isDefault = result == defaultResult;
    button->setDefault(isDefault);
    if (isDefault) button->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* BoxOwner(QWidget* owner) {
  return owner && owner->window()->isVisible() ? owner : nullptr;
}

int MessageDlgWithCheck(QWidget* owner, const std::u16string& caption,
                        const std::u16string& message, TMsgDlgType type, unsigned buttons,
                        int defaultResult, int helpContext, bool& dontAsk,
                        const std::u16string& checkCaption) {
  if (dontAsk) return defaultResult;
  TDialogHolder holder{new TMessageForm(BoxOwner(owner), message, type, buttons)};
  TMessageForm& dialog = *holder.Dialog;
  PrepareMessageDlg(dialog, caption, helpContext, defaultResult);

  auto* box = new QCheckBox(QString::fromStdU16String(checkCaption), &dialog);
  box->setObjectName(QStringLiteral("DontAskCheck"));
  box->setChecked(false);
  const QSize client = dialog.size();
  // The box goes just below the current client area, 16 px in from each side, and the client grows
  // by its height plus 8; a 200-high dialog with a 20-high box becomes 228.
  box->setGeometry(16, client.height(), client.width() - 32, box->sizeHint().height());
  dialog.SetClientSize(QSize(client.width(), client.height() + box->height() + 8));

  QPointer<QCheckBox> boxGuard(box);
  const int result = dialog.exec();
  // The owner may have been closed while the dialog was up, taking the dialog with it.
  if (!holder.Dialog || !boxGuard) return mrCancel;
  // dontAsk is overwritten only after the dialog ran and survived; on the mrCancel path above it
  // keeps the false it had on entry.
  dontAsk = boxGuard->isChecked();
  return result;
}

int ShowMessageDlg(QWidget* owner, const std::u16string& caption, const std::u16string& message,
                   TMsgDlgType type, unsigned buttons, int defaultResult) {
  TDialogHolder holder{new TMessageForm(BoxOwner(owner), message, type, buttons)};
  // Reads the default the constructor set (OK, else Yes, else Retry); if none was set, mrNone is
  // passed on unchanged.
  if (defaultResult == mrNone) {
    for (const auto& [button, result] : holder.Dialog->Buttons())
      if (button->isDefault()) defaultResult = result;
  }
  // Also gives the default button the focus, so that Enter answers it.
  PrepareMessageDlg(*holder.Dialog, caption, 0, defaultResult);
  const int result = holder.Dialog->exec();
  // A dialog destroyed along with its owner during exec() counts as cancelled.
  return holder.Dialog ? result : mrCancel;
}

}  // namespace skribo
