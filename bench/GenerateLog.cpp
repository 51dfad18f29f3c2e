// skribo-genlog SEED MEGABYTES OUT [--busy]: writes a realistic generated log (UTF-16LE) for
// benchmarks; --busy makes about one word in six an emoticon and one in sixteen a link.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/LogGenerator.h"
#include "support/TestFiles.h"

int main(int argc, char** argv) {
  const bool busy = argc == 5 && std::strcmp(argv[4], "--busy") == 0;
  if (argc != 4 && !busy) {
    std::fprintf(stderr, "usage: skribo-genlog SEED MEGABYTES OUT [--busy]\n");
    return 1;
  }
  skribo::test::TLogGenOptions options;
  options.TargetBytes = static_cast<size_t>(std::atof(argv[2]) * 1024 * 1024);
  options.RealisticOnly = true;
  options.Encoding = skribo::test::TLogEncoding::Utf16LE;
  if (busy) {
    options.EmoticonPerMille = 160;
    options.LinkPerMille = 60;
  }
  const std::string log =
      skribo::test::GenerateLog(static_cast<uint32_t>(std::atoi(argv[1])), options);
  skribo::test::WriteBytes(argv[3], log);
  std::printf("%s: %zu bytes\n", argv[3], log.size());
  return 0;
}
