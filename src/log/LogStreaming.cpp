// The conversion a chunk of lines at a time, for a memory bounded by the chunk, not the log.
#include "common/Misc.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LineInParts.h"
#include "log/LogLineReader.h"
#include "log/OrderedWorker.h"
#include "log/PageWriter.h"
#include "log/uLogProcess.h"

namespace skribo {

namespace {

// The stages of each chunk report to no one: the load as a whole has one text and one bar.
class TSilentHost : public TPipelineHost {
 public:
  void SetStatusText(const std::u16string&) override {}
  void ProcessMessages() override {}
  void StepProgress(int) override {}
  void SetProgressPosition(int) override {}
  void ClearView() override {}
  void ShowWarning(const std::u16string&) override {}
};

// A chunk of lines on its way through the stages.
struct TStreamChunk {
  TLines Lines;
  TLineClasses Classes;
  std::vector<bool> InParts;
  bool Marked = false;  // the emoticon and link stages ran to their end
  int Reached = 0;      // the progress (of 1000) once its blocks are written
};

}  // namespace

bool TLogProcessor::StreamLogToPageUtf8(const std::u16string& path, const TPageSink& sink) {
  State.CurrentLogPath = path;
  const TFileBytes file = ReadLogFile(path);
  return StreamBytes(file.View(), sink);
}

bool TLogProcessor::StreamLogBytesToPageUtf8(std::string_view fileBytes, const TPageSink& sink) {
  State.CurrentLogPath.clear();
  return StreamBytes(fileBytes, sink);
}

// Continuation lines are joined as they are read, so a chunk ends only before a line that
// continues no other; the format detection carries its walk from chunk to chunk, and every later
// stage works line by line. Those later stages (emoticons and links) run on a second thread while
// this one reads and formats the next chunk and writes the one before: the blocks, the pieces of
// the page and the progress come here in the order and with the values of a run on one thread.
bool TLogProcessor::StreamBytes(std::string_view fileBytes, const TPageSink& sink) {
  TLogLineReader reader(fileBytes);
  std::u16string next;
  bool more = reader.Next(next);
  if (!more || next.empty() || next.front() != u'.') {
    Host.ShowWarning(std::u16string(SInvalidLogFile));
    return false;
  }
  SetStatusText(std::u16string(SProcessingLog));
  if (!ReportProgress(0)) return false;

  TSilentHost silent;
  TLogProcessor stages(silent, Options);
  stages.NameChangePattern = NameChangePattern;
  stages.ProgramFileName = ProgramFileName;
  stages.LinesJoined = true;
  // A long line goes through the emoticon and link stages as it is written; tags that the link
  // stage would not take whole keep every line on the stages' own way.
  TEmoticonReplacer emoticons(ProgramFileName, Options.ConvertURLsToLinks);
  TEmoticonReplacer* images = Options.ShowEmoticons ? &emoticons : nullptr;
  if ((images || Options.ConvertURLsToLinks) && (!images || emoticons.ScansInPlace()))
    stages.InPartsFrom = LongLineLimit;

  // The markup stages have a processor and a replacer of their own, for the thread they run on.
  TSilentHost markupSilent;
  TLogProcessor markup(markupSilent, Options);
  markup.ProgramFileName = ProgramFileName;
  TEmoticonReplacer markupEmoticons = emoticons;
  markup.ChunkEmoticons = &markupEmoticons;
  TOrderedWorker<TStreamChunk> worker([&markup](TStreamChunk& chunk) {
    markup.InParts.swap(chunk.InParts);
    chunk.Marked = markup.RunMarkupStages(chunk.Lines);
    markup.InParts.swap(chunk.InParts);
  });

  TPageWriter page(sink, Options, PieceUnits, LineCutFactor * PieceUnits);
  int shown = 0;
  // Writes the oldest chunk under way and reports the progress its reading had reached.
  auto writeOldest = [&] {
    TStreamChunk chunk = worker.Take();
    if (!chunk.Marked) return false;
    for (size_t i = 0; i < chunk.Lines.size(); ++i) {
      if (chunk.InParts[i]) {
        page.AddBlockInParts(ElementOfDigit(chunk.Classes[i]), [&](const auto& write) {
          WriteLineInParts(chunk.Lines[i], images, Options.ConvertURLsToLinks, u"_blank", write);
        });
      } else {
        page.AddBlock(ElementOfDigit(chunk.Classes[i]), chunk.Lines[i]);
      }
      std::u16string().swap(chunk.Lines[i]);
    }
    if (!ReportProgress(chunk.Reached - shown)) return false;
    shown = chunk.Reached;
    return true;
  };

  TStreamChunk chunk;
  size_t units = 0;
  while (more) {
    std::u16string line = std::move(next);
    while ((more = reader.Next(next)) && IsContinuationLine(next))
      AppendContinuationLine(line, next);
    units += line.size() + 1;
    chunk.Lines.push_back(std::move(line));
    if (more && units < ChunkUnitLimit) continue;

    if (!stages.RunLineStages(chunk.Lines, chunk.Classes)) return false;
    chunk.InParts.swap(stages.InParts);
    chunk.Reached = static_cast<int>(reader.Consumed() * 1000);
    worker.Put(std::move(chunk));
    chunk = {};
    // One chunk is marked while the next is read; a chunk with a long line is written first,
    // so that no two such are ever held at once.
    const size_t keep = units < ChunkUnits * LineCutFactor ? 1 : 0;
    units = 0;
    while (worker.InFlight() > keep)
      if (!writeOldest()) return false;
  }
  while (worker.InFlight() > 0)
    if (!writeOldest()) return false;
  page.Finish();
  return true;
}

}  // namespace skribo
