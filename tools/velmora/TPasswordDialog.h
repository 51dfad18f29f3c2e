// The password dialog the host add-on shows for an encrypted log.
#pragma once

#include <QDialog>
#include <QString>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace velmora {

// Asks for the password of the log at logPath until it opens the log; then writes the decrypted
// log to decryptedPath, hides itself (the window stays in existence, as the viewer expects) and
// emits Decrypted. A file that is not an encrypted log, or cannot be read, is said so at once and
// only Cancel is left. Cancel, Escape and closing the window emit Cancelled.
class TPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  TPasswordDialog(std::string logPath, std::string decryptedPath, const QString& title);

  // Reads the log and shows the dialog, saying at once when the log cannot be opened.
  void Start();

  void reject() override;

 signals:
  void Decrypted(const QString& decryptedPath, const QByteArray& plain);
  void Cancelled();
  // Every message the dialog shows, as it shows it.
  void Said(const QString& message);

 private:
  void TryPassword();
  void Say(const QString& message);
  void Refuse(const QString& why);

  std::string LogPath;
  std::string DecryptedPath;
  std::string File;  // the encrypted log's bytes
  QLabel* Message = nullptr;
  QLineEdit* Password = nullptr;
  QDialogButtonBox* Buttons = nullptr;
};

}  // namespace velmora
