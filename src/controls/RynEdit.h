// The program's single-line edits: one that reports the pointer entering and leaving, one that
// holds an integer, and one that masks what is typed.
#pragma once

#include <QLineEdit>
#include <QStringList>

namespace skribo {

class TRynCustomEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TRynCustomEdit(QWidget* parent = nullptr);

 signals:
  void MouseEnter();
  void MouseLeave();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

// Typed keys other than digits are refused. Any other change (a paste, code) that leaves a text
// which is not an integer beeps and keeps only its digits. Change is raised for every text that
// is an integer other than 0.
class TRynNumberEdit : public TRynCustomEdit {
  Q_OBJECT

 public:
  explicit TRynNumberEdit(QWidget* parent = nullptr);

 signals:
  void Change();
  // Each beep of a repaired text, for those who cannot hear it.
  void Beeped();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TextChanged(const QString& text);
};

class TRynPasswordEdit : public TRynCustomEdit {
  Q_OBJECT

 public:
  explicit TRynPasswordEdit(QWidget* parent = nullptr);

  // Takes the first of "Tahoma", "MS Sans Serif" and "Arial" that installedFamilies holds; with
  // none of them the font stays. Runs by itself when the control is first shown.
  void Loaded(const QStringList& installedFamilies);

 signals:
  void Change();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool FLoaded = false;
};

}  // namespace skribo
