/*
 * Sends the path to the plain or the encrypted loader by its extension and reports the result in
 * the status bar. lastLoadTime is the only signal that a log was shown.
 */
#include <string>

#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/u_ResourceString.h"
#include "log/uLogProcess.h"
#include "open/uOpenFile.h"
#include "platform/PathNames.h"

namespace skribo {

void OpenLog(const std::u16string& path, int32_t& lastLoadTime, TOpenLogHost& host) {
  // Reset before anything else, so that a missing file, or an encrypted log that never reaches
  // ProcessLog, leaves -1 and clears the status text below.
  lastLoadTime = -1;
  if (!FileExists(path)) {
    host.ShowError(std::u16string(SFileDoesNotExist));
    return;
  }
  if (ExtractFileExt(path) != u".ple") {
    host.SetStatusText(WithFileName(SLoadingLog, path));
    host.ProcessLog(path);
  } else {
    host.SetStatusText(WithFileName(SLoadingEncryptedLog, path));
    host.OpenEncryptedLog(path);
  }
  if (lastLoadTime > -1)
    host.SetStatusText(
        ReplaceText(SLogLoaded, u"%d", Utf8ToUtf16(std::to_string(lastLoadTime)), 0));
  else
    host.SetStatusText({});
}

}  // namespace skribo
