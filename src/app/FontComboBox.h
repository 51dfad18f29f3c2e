// A drop-down list of the installed font families, sorted by name, each drawn in its own face. A
// family that is not installed is shown greyed over an empty selection.
#pragma once

#include <QComboBox>

namespace skribo {

class TFontComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TFontComboBox(QWidget* parent = nullptr);

  QString FontName() const;
  void SetFontName(const QString& name);
};

}  // namespace skribo
