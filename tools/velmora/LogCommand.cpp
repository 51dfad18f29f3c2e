// Parsing "/LOG:" and writing the decrypted log.
#include "LogCommand.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/FileIo.h"

namespace velmora {

std::optional<std::string> LogPathOf(const std::vector<std::string_view>& args) {
  std::string parameters;
  for (std::string_view arg : args) {
    if (!parameters.empty()) parameters += ' ';
    parameters += arg;
  }
  constexpr std::string_view Command = "/LOG:";
  if (parameters.size() <= Command.size()) return std::nullopt;
  for (size_t i = 0; i < Command.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(parameters[i])) != Command[i]) return std::nullopt;
  return parameters.substr(Command.size());
}

void WriteDecryptedLog(const std::filesystem::path& path, std::string_view plain) {
  // The temporary file is made under this mask, so the plain text is never readable by others,
  // not even for a moment. A replaced file would lend the new one its mode: an earlier decrypted
  // file goes first, and the chmod covers what is left (a link to a file elsewhere).
  std::error_code ignored;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored)))
    std::filesystem::remove(path, ignored);
  const mode_t oldMask = ::umask(077);
  try {
    skribo::TAtomicFileWriter writer(path);
    writer.Write(plain);
    writer.Commit();
  } catch (...) {
    ::umask(oldMask);
    throw;
  }
  ::umask(oldMask);
  if (::chmod(path.c_str(), 0600) != 0)
    throw skribo::TFileIoError(std::string("cannot make it private: ") + std::strerror(errno),
                               errno, path);
}

}  // namespace velmora
