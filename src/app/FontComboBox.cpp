/*
 * Lists the installed font families in a fixed, case-insensitive order and draws each row in the
 * face it names. FontName and SetFontName pass a family by name; a name with no row is kept as the
 * placeholder text over an empty selection.
 */
#include "app/FontComboBox.h"

#include <QFontDatabase>
#include <QListView>
#include <QStyledItemDelegate>

namespace skribo {

namespace {

class TFamilyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The row's own display text is its family, so each name is drawn in that face.
    option->font.setFamily(index.data(Qt::DisplayRole).toString());
  }
};

}  // namespace

TFontComboBox::TFontComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  auto* list = new QListView(this);
  // Rows of one height: the list measures no face it does not draw, however many are installed.
  list->setUniformItemSizes(true);
  setView(list);
  setItemDelegate(new TFamilyDelegate(this));
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  addItems(families);
  setMaxVisibleItems(16);
}

QString TFontComboBox::FontName() const {
  // With no row selected (index -1), the name that SetFontName could not find is given back from
  // the placeholder.
  return currentIndex() >= 0 ? currentText() : placeholderText();
}

void TFontComboBox::SetFontName(const QString& name) {
  const int row = findText(name, Qt::MatchFixedString);
  setPlaceholderText(row < 0 ? name : QString());
  setCurrentIndex(row);
}

}  // namespace skribo
