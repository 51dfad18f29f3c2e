/*
 * Implements a colour drop-down whose seventeen rows hold colour texts made by FormatColor. A
 * delegate and paintEvent both draw a row as a swatch plus a fixed display name from the table.
 * Choosing a row in the list calls UserChose, which applies the table's colour or, for the last
 * row, runs a QColorDialog and stores its result. SetColorValue sets the value before calling
 * SetHTMLcolor, which calls back only when its parsed value differs, so the pair stops after one
 * round. The dialog is made once in Loaded() or once per use, depending on ColorDlgIsDynamic.
 */
#include "controls/RynColorComboBox.h"

#include <array>
#include <exception>

#include <QApplication>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "controls/MyDialogs.h"
#include "prefs/OptionValues.h"

namespace skribo {

namespace {

struct TColorRow {
  const char* Name;
  TColor Value;  // 0x00BBGGRR
};

// The last row's value only gives the custom row its initial item text, the same as White's.
constexpr std::array<TColorRow, TRynColorComboBox::RowCount> ColorRows = {{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
    {"More...", 0xFFFFFF},
}};

QString Q(const std::u16string& s) {
  return QString::fromStdU16String(s);
}

// One row: the background, a framed swatch whose right edge is the fixed x 24 within the row,
// and the row's name.
void DrawRow(QPainter& painter, const QRect& r, const QColor& background, const QColor& text,
             const QString& itemText, int row) {
  painter.save();
  painter.fillRect(r, background);
  // The swatch runs from 4 px into the row to x 23, whatever r's width; for a row at (0,0) that is
  // 16 high, it spans (4,1) to (23,14).
  const QRect swatch(QPoint(r.left() + 4, r.top() + 1), QPoint(24 - 1, r.bottom() - 1));
  painter.fillRect(swatch, TRynColorComboBox::ItemColor(itemText));
  painter.setPen(Qt::black);
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  painter.setPen(text);
  // The text starts 30 px in and shows RowName(row), not the item text, so the custom row reads
  // "More..." whatever colour it holds.
  painter.drawText(QRect(QPoint(r.left() + 30, r.top()), r.bottomRight()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   TRynColorComboBox::RowName(row));
  painter.restore();
}

class TColorRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    DrawRow(*painter, option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base),
            palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
            index.data(Qt::DisplayRole).toString(), index.row());
  }
};

}  // namespace

TRynColorComboBox::TRynColorComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setItemDelegate(new TColorRowDelegate(this));
  for (const TColorRow& row : ColorRows)
    addItem(Q(FormatColor(row.Value)));
  setCurrentIndex(0);
  resize(120, sizeHint().height());
  // Only the user's choice is a change of this control; rows selected in code are not.
  connect(this, &QComboBox::activated, this, &TRynColorComboBox::UserChose);
}

TRynColorComboBox::~TRynColorComboBox() {
  delete FColorDialog;
}

QSize TRynColorComboBox::sizeHint() const {
  return {120, QComboBox::sizeHint().height()};
}

QString TRynColorComboBox::RowName(int row) {
  if (row < 0 || row >= RowCount) return {};
  return QString::fromLatin1(ColorRows[static_cast<size_t>(row)].Name);
}

QColor TRynColorComboBox::ItemColor(const QString& itemText) {
  const auto color = ParseColor(itemText.toStdU16String());
  if (!color) return Qt::black;
  return QColor(Q(ColorToHtml(*color)));
}

void TRynColorComboBox::showEvent(QShowEvent* event) {
  if (!FLoaded) Loaded();
  QComboBox::showEvent(event);
}

void TRynColorComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // With the text cleared, the style draws only the frame and arrow, and DrawRow then paints the
  // swatch and name into the edit field.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() < 0) return;
  DrawRow(painter, field, palette().color(QPalette::Base), palette().color(QPalette::Text),
          currentText(), currentIndex());
}

void TRynColorComboBox::Loaded() {
  if (FLoaded) return;
  FLoaded = true;
  if (!FColorDlgIsDynamic) CreateColorDialog();
}

void TRynColorComboBox::SetColorDlgIsDynamic(bool value) {
  if (FLoaded) {
    ShowMessageDlg(this, {}, u"RYNCOLORCOMBOBOX: Can't modify ColorDlgIsDynamic on runtime.",
                   TMsgDlgType::mtWarning, mbOK);
    return;
  }
  FColorDlgIsDynamic = value;
}

void TRynColorComboBox::CreateColorDialog() {
  auto* dialog = new QColorDialog(this);
  dialog->setObjectName(QStringLiteral("ColorDialog"));
  // Sixteen white custom colours, as a fresh dialog of the system shows them.
  for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
    QColorDialog::setCustomColor(i, Qt::white);
  dialog->setOptions(FColorDlgOptions);
  dialog->setCurrentColor(ItemColor(currentText()));
  FColorDialog = dialog;
}

void TRynColorComboBox::SetColorValue(TColor color) {
  const TColor previous = FColorValue;
  try {
    const QString name = Q(FormatColor(color));
    int match = -1;
    // The loop keeps the last match: while the custom row still holds its initial white text,
    // white matches rows 15 and 16 and selects 16.
    for (int row = 0; row < count(); ++row)
      if (itemText(row) == name) match = row;
    if (match < 0) {
      // A colour outside the list overwrites the custom row's text, so that row holds the last
      // such colour.
      setItemText(CustomRow, name);
      match = CustomRow;
    }
    setCurrentIndex(match);
    FColorValue = color;
    SetHTMLcolor(Q(ColorToHtml(color)));
  } catch (const std::exception&) {
    FColorValue = previous;
  }
}

void TRynColorComboBox::SetHTMLcolor(const QString& text) {
  QString v = text.toUpper();
  const QString previous = FHTMLcolor;
  if (v.isEmpty()) v = QStringLiteral("#000000");
  // The digits are read in pairs from fixed places; the first character is not looked at.
  const QString hex = QStringLiteral("$00") + v.mid(5, 2) + v.mid(3, 2) + v.mid(1, 2);
  const auto value = ParseInteger(hex.toStdU16String());
  if (!value) {
    FHTMLcolor = previous;
    return;
  }
  const auto color = static_cast<TColor>(*value);
  // It calls back only when the value differs, which ends the mutual calls with SetColorValue.
  if (color != FColorValue) SetColorValue(color);
  FHTMLcolor = v;
}

void TRynColorComboBox::UserChose(int row) {
  emit Click();
  if (row == CustomRow) {
    if (FColorDlgIsDynamic) CreateColorDialog();
    if (!FColorDialog) CreateColorDialog();
    QPointer<QColorDialog> dialog = FColorDialog;
    if (dialog->exec() == QDialog::Accepted && dialog) {
      const QColor chosen =
          dialog->selectedColor().isValid() ? dialog->selectedColor() : dialog->currentColor();
      SetColorValue(
          static_cast<TColor>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    }
    if (FColorDlgIsDynamic && dialog) {
      delete dialog;
    }
  } else if (row >= 0 && row < CustomRow) {
    SetColorValue(ColorRows[static_cast<size_t>(row)].Value);
  }
  // Change is emitted even when the dialog was cancelled.
  emit Change();
}

}  // namespace skribo
