#include "settings/ProgramPaths.h"

#include <filesystem>
#include <system_error>

#include "common/TextCodec.h"
#include "platform/PathNames.h"

namespace skribo {

TProgramPaths TProgramPaths::ForExecutable(const std::u16string& exeFileName) {
  TProgramPaths paths;
  paths.ExeFileName = exeFileName;
  paths.IniFileName = ChangeFileExt(exeFileName, u".ini");
  return paths;
}

TProgramPaths TProgramPaths::OfRunningProgram() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ForExecutable(ec ? u"skribo" : DecodeUtf8(exe.string()));
}

std::u16string TProgramPaths::ExeFolder() const {
  const std::u16string folder = ExtractFilePath(ExeFileName);
  return folder.empty() ? u"./" : folder;
}

std::u16string TProgramPaths::ShellExtensionFileName() const {
  return ExeFolder() + u"SkriboExt.dll";
}

}  // namespace skribo
