// Turning a log file into the page that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/TPipelineHost.h"
#include "prefs/uPreferences.h"

namespace skribo {

// A text is held as its lines; the text of a list is every line followed by CR LF.
using TLines = std::vector<std::u16string>;

// One character per line: the line's style element as an upper-case hexadecimal digit.
using TLineClasses = std::string;

// The state of the latest load, shared with the window that drives it.
struct TLoadState {
  std::u16string CurrentLogPath;
  bool LoadInProgress = false;
  bool CancelLoad = false;
  int32_t LastLoadTime = -1;
};

// Raised when a log file exists but cannot be read.
class TFileOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a file, mapped into memory where the system allows it.
class TFileBytes {
 public:
  TFileBytes() = default;
  TFileBytes(TFileBytes&& other) noexcept { *this = std::move(other); }
  TFileBytes& operator=(TFileBytes&& other) noexcept;
  ~TFileBytes();

  std::string_view View() const { return {Data, Size}; }
  // Gives the memory of the first bytes back to the system where the file is mapped (whole
  // pages only); reading them again brings them back from the file.
  void Release(size_t bytes);

 private:
  friend TFileBytes ReadLogFile(const std::u16string& path, bool populate);
  char* Data = nullptr;
  size_t Size = 0;
  bool Mapped = false;
};

// The whole content of a file; raises TFileOpenError when it cannot be read. Mapped, its pages
// come in at once where populate is set, else as they are read.
TFileBytes ReadLogFile(const std::u16string& path, bool populate = true);
// Decodes a file's bytes by their byte-order mark and splits them into lines.
TLines SplitLogBytes(std::string_view bytes);

// A line that continues the one before it, and how it is appended to that one.
bool IsContinuationLine(std::u16string_view line);
void AppendContinuationLine(std::u16string& line, std::u16string_view continuation);
std::u16string EncodeEntities(std::u16string_view text);
// Whether EncodeEntities would change text.
bool HoldsEncodedUnit(std::u16string_view text);
std::u16string DecodeEntities(std::u16string_view text);

// Position (1-based) of the character before the last "(", or the length without one.
size_t ParticipantNameEnd(std::u16string_view line);
bool HasTimestamp(std::u16string_view line);

// The image tag of emoticon n (1 to 79) for a program file name.
std::u16string EmoticonImageTag(int n, std::u16string_view programFileName);

std::u16string BuildStyleSheet(const TRecOptions& options);
std::u16string BuildDocumentTail();

// format with its first "%s" replaced by the file-name part of path: how status texts name a log.
std::u16string WithFileName(std::u16string_view format, std::u16string_view path);

class TLineStore;
class TPageWriter;
class TProgressAccumulator;

class TLogProcessor {
 public:
  TLogProcessor(TPipelineHost& host, const TRecOptions& options);

  // The host add-on's wording of a name change ("%s is now known as %s"), as its language file
  // gives it; empty for none, and then name changes are not recognised.
  void SetNameChangePattern(std::u16string pattern) { NameChangePattern = std::move(pattern); }
  void SetProgramFileName(std::u16string name) { ProgramFileName = std::move(name); }

  // A piece of body ends with the first whole line that brings it to this many UTF-16 units, so
  // that a large page need not be held whole; tests make it small to cut between most lines.
  static constexpr size_t PagePieceUnits = size_t{1} << 18;
  void SetPieceUnits(size_t units) { PieceUnits = units; }
  // Within a long step the window gets its turn after this many milliseconds; tests make it 0.
  void SetPollInterval(uint32_t milliseconds) { PollIntervalMs = milliseconds; }

  // The whole page in UTF-8, handed to sink in pieces of whole lines: the style sheet comes with
  // the first piece, the tail is the last. Nothing is handed over, and the result is false, when
  // the file is not a log or the load was cancelled before the page went out; a cancel seen
  // while it goes out stops it, with a false result too. The status texts name the file at path,
  // which becomes State.CurrentLogPath. Raises TFileOpenError for a file that cannot be read, and
  // std::system_error when the lines cannot be kept between the stages (see SetStoreBudget).
  using TPageSink = std::function<void(std::string_view)>;
  bool ConvertLogToPageUtf8(const std::u16string& path, const TPageSink& sink);
  // The same for the bytes of a log file already in memory; the status texts name no file.
  bool ConvertLogBytesToPageUtf8(std::string_view fileBytes, const TPageSink& sink);

  // The same page, for a bounded memory: every stage runs on a chunk of lines at a time, and
  // each chunk's blocks go to the sink before the next chunk is read, so a page far larger than
  // its log is never held. A piece may also end within a line once it holds LineCutFactor
  // times the piece size, though never inside a tag. The status text is the one of a whole load
  // (SProcessingLog), and the bar follows the share of the file read; the stage texts are not
  // shown. For the converter.
  bool StreamLogToPageUtf8(const std::u16string& path, const TPageSink& sink);
  bool StreamLogBytesToPageUtf8(std::string_view fileBytes, const TPageSink& sink);
  // A chunk ends with the first whole line (continuation lines joined) that brings it to this
  // many UTF-16 units, counting one more for each line; tests make it small.
  static constexpr size_t ChunkUnits = size_t{1} << 16;
  static constexpr size_t LineCutFactor = 4;
  void SetChunkUnits(size_t units) { ChunkUnitLimit = units; }
  // There, a line of at least this many units (after the format stage) goes through the emoticon
  // and link stages as it is written (WriteLineInParts), so that it is never held with its tags
  // and anchors; tests make it 0 to take every line that way.
  static constexpr size_t LongLineUnits = size_t{1} << 16;
  void SetLongLineUnits(size_t units) { LongLineLimit = units; }

  // Between two stages the lines are held in memory up to this many bytes, the rest in a
  // temporary file; the stages take this many UTF-16 units of lines at a time. Tests make both
  // small.
  static constexpr size_t StoreBudgetBytes = size_t{64} << 20;
  static constexpr size_t StageChunkUnits = size_t{1} << 20;
  void SetStoreBudget(size_t bytes) { StoreBudget = bytes; }
  void SetStageChunkUnits(size_t units) { StageChunkLimit = units; }

  // Pumps messages, steps the bar; false (and the view emptied) once a cancel was requested.
  bool ReportProgress(int delta);
  // Shows stageFormat with "%s" replaced by the file-name part of path, by default the log
  // being converted.
  void SetStatusText(const std::u16string& stageFormat);
  void SetStatusText(const std::u16string& stageFormat, std::u16string_view path);

  TLoadState State;

 private:
  // Every stage from preprocessing to links over the whole log, with their status texts and
  // progress; file, when given, holds bytes and gives its pages back as they are read.
  bool ConvertStaged(std::string_view bytes, TFileBytes* file, const TPageSink& sink);
  bool FormatStage(std::string_view bytes, TFileBytes* file, size_t count, TLineStore& out,
                   TLineClasses& classes);
  bool EmoticonStage(TLineStore& in, size_t count, TLineStore& out, std::vector<uint8_t>& mayLink);
  bool WriteStage(TLineStore& in, const TLineClasses& classes, const std::vector<uint8_t>* mayLink,
                  TPageWriter& page);
  bool StreamBytes(std::string_view fileBytes, const TPageSink& sink);
  // Entity encoding, shared with a second thread where SharedStages allows.
  void EncodeLines(TLines& lines);
  // The format of lines that follow those classes has, appended to it, carrying the walk; each
  // line adds share to progress. False when a report said to stop.
  bool FormatLines(TLines& lines, TLineClasses& classes, TProgressAccumulator& progress,
                   long double share);

  TPipelineHost& Host;
  const TRecOptions& Options;
  std::u16string NameChangePattern;
  std::u16string ProgramFileName = u"skribo";
  size_t PieceUnits = PagePieceUnits;
  size_t ChunkUnitLimit = ChunkUnits;
  size_t LongLineLimit = LongLineUnits;
  size_t StoreBudget = StoreBudgetBytes;
  size_t StageChunkLimit = StageChunkUnits;
  uint32_t PollIntervalMs = 40;
  // Whether the stages that take each line on its own share the lines with a second thread;
  // not for the streamed chunks, whose stages run beside a second thread already.
  bool SharedStages = true;

  // Where the format detection stands between two lines.
  struct TFormatWalk {
    std::vector<std::u16string> Participants;
    bool InHeaderBox = false;
    long TimestampWidth = -1;
  };
  TFormatWalk Walk;
};

}  // namespace skribo
