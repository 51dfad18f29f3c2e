// skribo-pump-gaps LOG...: converts each log as the viewer does, with a window stand-in that
// notes when it gets its turn, and prints the longest time the window went without one (the
// longest an Escape would wait), with the stage it fell in, and the whole time.
#include <chrono>
#include <cstdio>
#include <string>

#include "common/TextCodec.h"
#include "log/uLogProcess.h"
#include "prefs/uPreferences.h"

namespace {

using namespace skribo;
using TClock = std::chrono::steady_clock;

class TTimingHost : public TPipelineHost {
 public:
  void SetStatusText(const std::u16string& text) override { Stage = text; }
  void ProcessMessages() override {
    const TClock::time_point now = TClock::now();
    const double gap = std::chrono::duration<double>(now - Last).count();
    if (gap > Longest) {
      Longest = gap;
      LongestStage = Stage;
    }
    Last = now;
    ++Pumps;
  }
  void StepProgress(int) override {}
  void SetProgressPosition(int) override {}
  void ClearView() override {}
  void ShowWarning(const std::u16string&) override {}

  TClock::time_point Last = TClock::now();
  double Longest = 0;
  std::u16string Stage, LongestStage;
  long Pumps = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skribo-pump-gaps LOG...\n");
    return 1;
  }
  for (int a = 1; a < argc; ++a) {
    TTimingHost host;
    TLogProcessor processor(host, DefaultOptions());
    processor.SetNameChangePattern(u"%s is now known as %s");
    const TClock::time_point start = host.Last;
    size_t bytes = 0;
    // Like the viewer, the window gets its turn after every piece of the page.
    processor.ConvertLogToPageUtf8(DecodeUtf8(argv[a]), [&](std::string_view piece) {
      bytes += piece.size();
      host.ProcessMessages();
    });
    host.ProcessMessages();  // the end of the conversion counts as a turn
    std::printf("%s: %.3f s, %zu bytes of page, %ld turns, longest gap %.3f s in \"%s\"\n", argv[a],
                std::chrono::duration<double>(TClock::now() - start).count(), bytes, host.Pumps,
                host.Longest, EncodeUtf8(host.LongestStage).c_str());
  }
  return 0;
}
