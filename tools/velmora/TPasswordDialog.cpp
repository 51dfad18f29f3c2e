// The password dialog: reading the log, trying passwords, writing the decrypted log.
#include "TPasswordDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "LogCommand.h"
#include "PleFormat.h"
#include "platform/FileIo.h"

namespace velmora {

namespace {

// Paths and exception messages are UTF-8 and pass through here on their way into labels.
QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

}  // namespace

// OK is connected to TryPassword instead of accept, so the dialog stays up after a wrong password.
// Cancel goes to the overridden reject.
TPasswordDialog::TPasswordDialog(std::string logPath, std::string decryptedPath,
                                 const QString& title)
    : LogPath(std::move(logPath)), DecryptedPath(std::move(decryptedPath)) {
  setWindowTitle(title);
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  const QString name = Q(std::filesystem::path(LogPath).filename().string());
  layout->addWidget(new QLabel(tr("Password for %1:").arg(name), this));
  Password = new QLineEdit(this);
  Password->setEchoMode(QLineEdit::Password);
  Password->setObjectName(QStringLiteral("password"));
  layout->addWidget(Password);
  Message = new QLabel(this);
  Message->setObjectName(QStringLiteral("message"));
  Message->setWordWrap(true);
  layout->addWidget(Message);
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &TPasswordDialog::TryPassword);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TPasswordDialog::reject);
}

void TPasswordDialog::Start() {
  try {
    // File is read once here. Each TryPassword decrypts these bytes, not the file on disk again.
    if (!skribo::ReadWholeFile(LogPath, File))
      Refuse(tr("The file %1 does not exist.").arg(Q(LogPath)));
    else if (!LooksLikeEncryptedLog(File))
      Refuse(tr("%1 is not an encrypted log of Velmora.").arg(Q(LogPath)));
  } catch (const std::exception& e) {
    Refuse(tr("The file %1 cannot be read: %2").arg(Q(LogPath), Q(e.what())));
  }
  // The dialog is shown even after Refuse, with only Cancel still enabled.
  show();
}

// QDialog::reject is not called, so nothing is hidden here. Escape and the window's close button
// also end up here, and the receiver of Cancelled decides what happens to the window.
void TPasswordDialog::reject() {
  emit Cancelled();
}

void TPasswordDialog::Say(const QString& message) {
  Message->setText(message);
  emit Said(message);
}

void TPasswordDialog::Refuse(const QString& why) {
  Say(why);
  Password->setEnabled(false);
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void TPasswordDialog::TryPassword() {
  // Once Refuse has disabled the field, any further OK does nothing.
  if (!Password->isEnabled()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);  // the password hash takes a moment
  TPleResult result;
  try {
    result = DecryptLog(File, Password->text().toStdString());
  } catch (const std::exception& e) {
    // The cursor is restored on both paths before a message is shown.
    QGuiApplication::restoreOverrideCursor();
    Say(tr("The log cannot be decrypted: %1").arg(Q(e.what())));
    return;
  }
  QGuiApplication::restoreOverrideCursor();
  switch (result.Status) {
    case TPleStatus::Ok:
      break;
    // Input stays enabled and the text is selected for retyping. Damaged and NotEncryptedLog go
    // through Refuse and allow no further tries.
    case TPleStatus::WrongPassword:
      Say(tr("Wrong password. Please try again."));
      Password->selectAll();
      Password->setFocus();
      return;
    case TPleStatus::Damaged:
      Refuse(tr("%1 is damaged and cannot be decrypted.").arg(Q(LogPath)));
      return;
    case TPleStatus::NotEncryptedLog:
      Refuse(tr("%1 is not an encrypted log of Velmora.").arg(Q(LogPath)));
      return;
  }
  try {
    WriteDecryptedLog(DecryptedPath, result.Plain);
  } catch (const std::exception& e) {
    // Input stays enabled, so pressing OK again retries both the decryption and the write.
    Say(tr("The decrypted log cannot be written to %1: %2").arg(Q(DecryptedPath), Q(e.what())));
    return;
  }
  // The typed password is cleared and the dialog hidden, not closed, before Decrypted is emitted.
  Password->clear();
  hide();
  emit Decrypted(Q(DecryptedPath), QByteArray::fromStdString(result.Plain));
}

}  // namespace velmora
