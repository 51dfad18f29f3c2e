// skribo-convert: turns a log into the page the viewer shows, without a window.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/TTerminalProgress.h"
#include "common/TextCodec.h"
#include "common/u_ResourceString.h"
#include "host/uMisc.h"
#include "log/Emoticons.h"
#include "log/uLogProcess.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/PathNames.h"
#include "prefs/OptionsIni.h"
#include "resources/EmbeddedResources.h"
#include "version/Version.h"

namespace skribo {

namespace {

constexpr const char* Usage =
    "Usage: skribo-convert [--ini FILE] [--language-file FILE] [--exe-name NAME] [--standalone]\n"
    "                      [-o OUT] LOG\n"
    "Writes the page that Velmora Skribo shows for the log LOG, as UTF-8, to OUT or to standard\n"
    "output.\n"
    "  --ini FILE            options from section \"preferences\" of FILE (default: the defaults)\n"
    "  --language-file FILE  the Velmora language file that gives the name-change wording\n"
    "                        (default: Velmora's current one, as the viewer finds it through the\n"
    "                        registry in $XDG_CONFIG_HOME/skribo/registry)\n"
    "  --exe-name NAME       program name in the emoticon image addresses (default: skribo)\n"
    "  --standalone          put the emoticon images into the page itself, each once\n"
    "  -o OUT                write to OUT instead of standard output\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "Exit status: 0 done, 1 error, 2 the file is not a Velmora log.\n";

struct TArguments {
  std::optional<std::string> Ini, LanguageFile, ExeName, Out;
  bool Standalone = false;
  std::vector<std::string> Logs;
};

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TArguments ParseArguments(int argc, char** argv, bool* help, bool* version) {
  TArguments args;
  bool optionsEnded = false;
  std::vector<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      args.Logs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return args;
    }
    if (arg == "--version") {
      *version = true;
      return args;
    }
    if (std::find(seen.begin(), seen.end(), arg) != seen.end())
      throw TUsageError("option " + arg + " given more than once");
    seen.push_back(arg);
    if (arg == "--standalone") {
      args.Standalone = true;
      continue;
    }
    std::optional<std::string>* value = arg == "--ini"             ? &args.Ini
                                        : arg == "--language-file" ? &args.LanguageFile
                                        : arg == "--exe-name"      ? &args.ExeName
                                        : arg == "-o"              ? &args.Out
                                                                   : nullptr;
    if (!value) throw TUsageError("unknown option " + arg);
    if (i + 1 >= argc) throw TUsageError("option " + arg + " needs a value");
    *value = argv[++i];
  }
  if (args.Logs.size() != 1)
    throw TUsageError(args.Logs.empty() ? "no log file given" : "more than one log file given");
  return args;
}

void RequireFile(const std::string& path, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw TFailure("cannot open " + what + " \"" + path + "\": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw TFailure("cannot open " + what + " \"" + path + "\": " + std::strerror(EISDIR));
}

std::string Base64(std::string_view bytes) {
  static constexpr char Alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(Alphabet[v >> 18 & 63]);
    out.push_back(Alphabet[v >> 12 & 63]);
    out.push_back(i + 1 < bytes.size() ? Alphabet[v >> 6 & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? Alphabet[v & 63] : '=');
  }
  return out;
}

// A standalone page holds each image it shows once: a rule of its style sheet gives every image
// tag of that number its picture as CSS content, and the body stays the plain page's. Chromium and
// Firefox both show an image so. Only the image tags have "src", and the address ends with the
// image's number.
using TUsedImages = std::bitset<EmoticonImageCount + 1>;

void NoteImages(std::string_view piece, const std::string& exeName, TUsedImages& used) {
  const std::string head = "src=\"res://" + exeName + "/GIF/";
  for (size_t p = piece.find(head); p != std::string::npos; p = piece.find(head, p + 1)) {
    size_t digits = p + head.size(), end = digits;
    while (end < piece.size() && end - digits < 3 && piece[end] >= '0' && piece[end] <= '9')
      ++end;
    int n = end > digits ? std::stoi(std::string(piece.substr(digits, end - digits))) : 0;
    if (n >= 1 && n <= EmoticonImageCount && end < piece.size() && piece[end] == '"')
      used.set(static_cast<size_t>(n));
  }
}

std::string ImageRules(const TUsedImages& used) {
  std::string rules;
  for (int n = 1; n <= EmoticonImageCount; ++n) {
    if (!used.test(static_cast<size_t>(n))) continue;
    rules += "img[src$=\"/GIF/" + std::to_string(n) + "\"] { content: url(data:image/gif;base64,";
    rules += Base64(EmoticonGif(n)) + "); }\r\n";
  }
  return rules;
}

// Standard output, or a file that replaces OUT only once the page is whole, so that OUT is never
// left half-written.
class TPageOutput {
 public:
  explicit TPageOutput(const std::optional<std::string>& path) {
    if (!path) return;
    Name = "\"" + *path + "\"";
    Guarded([&] { File.emplace(std::filesystem::path(*path)); });
  }

  void Write(std::string_view data) {
    if (!File) {
      if (const int error = WriteAll(STDOUT_FILENO, data); error != 0)
        throw TFailure("cannot write " + Name + ": " + std::strerror(error));
      return;
    }
    Guarded([&] { File->Write(data); });
  }

  void Commit() {
    if (File) Guarded([&] { File->Commit(); });
  }

 private:
  template <class TStep>
  void Guarded(TStep&& step) {
    try {
      step();
    } catch (const TFileIoError& e) {
      throw TFailure("cannot write " + Name + ": " + e.what());
    }
  }

  std::string Name = "standard output";
  std::optional<TAtomicFileWriter> File;
};

int Run(int argc, char** argv) {
  bool help = false, version = false;
  TArguments args = ParseArguments(argc, argv, &help, &version);
  if (help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (version) {
    std::printf("skribo-convert %s\n", SkriboVersion);
    return 0;
  }
  const std::string& log = args.Logs.front();
  const std::u16string logPath = DecodeUtf8(log);
  const std::string exeName = args.ExeName.value_or("skribo");
  // A quote or an angle bracket would end the page's image tags early.
  if (exeName.empty() || exeName.find_first_of("/\"<>\r\n\t") != std::string::npos)
    throw TUsageError(
        "--exe-name needs a file name without \"/\", quotes, angle brackets or line breaks");

  TRecOptions options = DefaultOptions();
  if (args.Ini) {
    RequireFile(*args.Ini, "INI file");
    TRecOptions loaded;
    ReadOptionsFromIni(TIniFile(std::filesystem::path(*args.Ini)), loaded);
    options = loaded;
  }
  // Without a language file name changes go unrecognised, which is no reason to stop.
  std::u16string languageFile;
  if (args.LanguageFile) {
    RequireFile(*args.LanguageFile, "language file");
    languageFile = DecodeUtf8(*args.LanguageFile);
  } else {
    std::u16string problem;
    languageFile = GetHostLanguageFile(&problem);
    if (!problem.empty())
      std::fprintf(stderr, "skribo-convert: warning: %s\n", EncodeUtf8(problem).c_str());
  }
  RequireFile(log, "log");
  if (ExtractFileExt(logPath) == u".ple")
    throw TFailure("\"" + log + "\" is an encrypted log; encrypted logs are opened in the viewer");

  TPageOutput output(args.Out);
  TTerminalProgress progress(::isatty(STDERR_FILENO) == 1);
  const std::u16string programFileName = DecodeUtf8(exeName);
  const std::u16string nameChangePattern = GetHostNameChangePattern(languageFile);
  TLogProcessor processor(progress, options);
  processor.SetProgramFileName(programFileName);
  processor.SetNameChangePattern(nameChangePattern);

  // The images a standalone page shows are known only once its body is made: a first, silent
  // run finds them. No piece of the page ends inside a tag.
  std::string rules;
  if (args.Standalone) {
    TTerminalProgress silent(false);
    TLogProcessor scan(silent, options);
    scan.SetProgramFileName(programFileName);
    scan.SetNameChangePattern(nameChangePattern);
    TUsedImages used;
    scan.StreamLogToPageUtf8(logPath,
                             [&](std::string_view piece) { NoteImages(piece, exeName, used); });
    rules = ImageRules(used);
  }
  bool first = true;
  bool converted = processor.StreamLogToPageUtf8(logPath, [&](std::string_view piece) {
    // The first piece opens with the style sheet.
    const size_t sheetEnd = first && !rules.empty() ? piece.find("</style>") : std::string::npos;
    first = false;
    if (sheetEnd == std::string::npos) {
      output.Write(piece);
      return;
    }
    output.Write(piece.substr(0, sheetEnd));
    output.Write(rules);
    output.Write(piece.substr(sheetEnd));
  });
  progress.Finish();
  if (!converted) {
    std::fprintf(stderr, "%s\n", EncodeUtf8(progress.Warning).c_str());
    return 2;
  }
  output.Commit();
  return 0;
}

}  // namespace

}  // namespace skribo

int main(int argc, char** argv) {
  // Large blocks (a long line at some stage) go back to the system when freed. Left to itself,
  // malloc raises this bound to the largest block freed so far and then keeps such blocks in
  // its heap, where the next long line may not fit them: the peak would grow with each.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  try {
    return skribo::Run(argc, argv);
  } catch (const skribo::TUsageError& e) {
    std::fprintf(stderr, "skribo-convert: %s\nTry 'skribo-convert --help'.\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skribo-convert: %s\n", e.what());
  }
  return 1;
}
