/*
 * Implements three line edits on QLineEdit: a base that reports the pointer entering and leaving
 * as MouseEnter and MouseLeave, a number edit that filters keys and repairs any other text that is
 * not an integer, and a password edit that masks input and picks a font. The number edit works in
 * two stages: keyPressEvent drops typed non-digits before they reach the text, and TextChanged,
 * connected to textChanged, handles whatever arrives another way. The password edit's FLoaded lets
 * showEvent call Loaded only while nothing has called it yet.
 */
#include "controls/RynEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>

#include "prefs/OptionValues.h"

namespace skribo {

TRynCustomEdit::TRynCustomEdit(QWidget* parent) : QLineEdit(parent) {}

void TRynCustomEdit::enterEvent(QEnterEvent* event) {
  QLineEdit::enterEvent(event);
  emit MouseEnter();
}

void TRynCustomEdit::leaveEvent(QEvent* event) {
  QLineEdit::leaveEvent(event);
  emit MouseLeave();
}

TRynNumberEdit::TRynNumberEdit(QWidget* parent) : TRynCustomEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &TRynNumberEdit::TextChanged);
}

void TRynNumberEdit::keyPressEvent(QKeyEvent* event) {
  // A typed character that is not a digit never reaches the text; shortcuts (Ctrl+V, Ctrl+A)
  // and editing keys do.
  const QString typed = event->text();
  // Ctrl and Alt combinations pass through so shortcuts keep working even when their text is a
  // letter.
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
    for (QChar c : typed) {
      // One non-digit unit, such as "a" or "-", refuses the whole key; accepting the event keeps
      // it from QLineEdit.
      if (c < u'0' || c > u'9') {
        event->accept();
        return;
      }
    }
  }
  TRynCustomEdit::keyPressEvent(event);
}

void TRynNumberEdit::TextChanged(const QString& text) {
  if (const auto value = ParseInteger(text.toStdU16String())) {
    // A text of 0 is kept but raises no Change.
    if (*value != 0) emit Change();
    return;
  }
  QApplication::beep();
  emit Beeped();
  QString digits;
  for (QChar c : text)
    if (ParseInteger(std::u16string(1, c.unicode()))) digits += c;
  // Setting the same text again changes nothing and raises nothing.
  if (digits != this->text()) setText(digits);
  // setText above raises textChanged at once, so TextChanged runs again with the repaired text
  // before this line; the cursor still goes to the end when the text was left as it was.
  setCursorPosition(static_cast<int>(this->text().size()));
}

TRynPasswordEdit::TRynPasswordEdit(QWidget* parent) : TRynCustomEdit(parent) {
  setEchoMode(QLineEdit::Password);
  connect(this, &QLineEdit::textChanged, this, &TRynPasswordEdit::Change);
}

void TRynPasswordEdit::Loaded(const QStringList& installedFamilies) {
  FLoaded = true;
  // The first installed face in this order wins, and the return ends the search.
  for (const char* face : {"Tahoma", "MS Sans Serif", "Arial"}) {
    const QString name = QString::fromLatin1(face);
    if (installedFamilies.contains(name, Qt::CaseInsensitive)) {
      QFont f = font();
      f.setFamily(name);
      setFont(f);
      return;
    }
  }
}

void TRynPasswordEdit::showEvent(QShowEvent* event) {
  // Loaded sets FLoaded itself, so a choice made by an earlier call to Loaded is not redone here.
  if (!FLoaded) Loaded(QFontDatabase::families());
  TRynCustomEdit::showEvent(event);
}

}  // namespace skribo
