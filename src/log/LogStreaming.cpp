// The conversion a chunk of lines at a time, for a memory bounded by the chunk, not the log.
#include <deque>
#include <memory>

#include "common/Misc.h"
#include "common/WorkPoll.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LineClaims.h"
#include "log/LineInParts.h"
#include "log/LogLineReader.h"
#include "log/OrderedWorker.h"
#include "log/PageWriter.h"
#include "log/ProgressAccumulator.h"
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
  explicit TStreamChunk(TLines lines) : Lines(std::move(lines)), Markup(Lines.size()) {}

  TLines Lines;
  TLineClasses Classes;
  std::vector<bool> InParts;
  int Reached = 0;  // the progress (of 1000) once its blocks are handed over
  TLineClaims Markup;
  std::vector<std::string> Pieces;  // of the page, completed by its blocks
};

// Lines are shared out for the emoticon and link stages this many at a time.
constexpr size_t MarkupBatch = 16;

// Strings kept for reuse: at most this many, each with room for at most this many units.
constexpr size_t SpareLines = 4096;
constexpr size_t SpareUnits = 512;

// The emoticon and link stages of the lines [from, to) of a chunk, done line by line: each line
// comes out as the stages, run over all the lines, would leave it.
void MarkLines(TStreamChunk& chunk, size_t from, size_t to, TEmoticonReplacer* emoticons,
               bool links) {
  for (size_t i = from; i < to; ++i) {
    if (chunk.InParts[i]) continue;
    std::u16string& line = chunk.Lines[i];
    TWorkPoll::Tick(line.size());
    const bool mayLink = emoticons ? emoticons->ReplaceInLine(line) : true;
    if (links && mayLink) ConvertLinksInLine(line, u"_blank");
  }
}

// Marks the lines of a chunk that no one else has claimed, from its front or its back. Claimed
// lines count as done even when a poll abandons the load meanwhile, so that no one waits on them.
void MarkClaimedLines(TStreamChunk& chunk, bool fromFront, TEmoticonReplacer* emoticons,
                      bool links) {
  size_t from, to;
  while (fromFront ? chunk.Markup.ClaimFront(MarkupBatch, from, to)
                   : chunk.Markup.ClaimBack(MarkupBatch, from, to)) {
    struct TFinish {
      TLineClaims& Claims;
      size_t Lines;
      ~TFinish() { Claims.Finished(Lines); }
    } finish{chunk.Markup, to - from};
    MarkLines(chunk, from, to, emoticons, links);
  }
}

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
// stage works line by line. A second thread takes the emoticon and link stages of each chunk and
// writes its blocks while this one reads and formats the next; when this one is ahead, it takes
// lines of the emoticon and link stages from the other end. The pieces of the page and the
// progress come here in the order and with the values of a run on one thread.
bool TLogProcessor::StreamBytes(std::string_view fileBytes, const TPageSink& sink) {
  TJoinedLineReader reader(fileBytes);
  std::u16string line;
  bool more = reader.Next(line);
  if (!more || line.empty() || line.front() != u'.') {
    Host.ShowWarning(std::u16string(SInvalidLogFile));
    return false;
  }
  SetStatusText(std::u16string(SProcessingLog));
  if (!ReportProgress(0)) return false;

  TSilentHost silent;
  TLogProcessor stages(silent, Options);
  stages.NameChangePattern = NameChangePattern;
  stages.ProgramFileName = ProgramFileName;
  stages.SharedStages = false;
  // The format reports to no one: the bar follows the share of the file read.
  TProgressAccumulator unreported(stages);
  // A long line goes through the emoticon and link stages as it is written; tags that the link
  // stage would not take whole keep every line on the stages' own way.
  TEmoticonReplacer emoticons(ProgramFileName, Options.ConvertURLsToLinks);
  const size_t inPartsFrom = (Options.ShowEmoticons || Options.ConvertURLsToLinks) &&
                                     (!Options.ShowEmoticons || emoticons.ScansInPlace())
                                 ? LongLineLimit
                                 : std::u16string::npos;
  // Each thread has a replacer of its own.
  TEmoticonReplacer workerEmoticons = emoticons;
  TEmoticonReplacer* images = Options.ShowEmoticons ? &emoticons : nullptr;
  TEmoticonReplacer* workerImages = Options.ShowEmoticons ? &workerEmoticons : nullptr;
  const bool links = Options.ConvertURLsToLinks;

  // The pieces the writer completes go with the chunk being written, and to the sink at the end.
  std::vector<std::string>* written = nullptr;
  const TPageSink collect = [&](std::string_view piece) {
    if (written) {
      written->emplace_back(piece);
    } else {
      sink(piece);
    }
  };
  TPageWriter page(collect, Options, PieceUnits, LineCutFactor * PieceUnits);
  // A line is freed once written only where it may be long: otherwise the chunk goes whole, on
  // the thread that made most of its lines.
  auto writeBlocks = [&](TStreamChunk& chunk, TEmoticonReplacer* replacer, bool freeLines) {
    for (size_t i = 0; i < chunk.Lines.size(); ++i) {
      const int element = ElementOfDigit(chunk.Classes[i]);
      if (chunk.InParts[i]) {
        page.AddBlockInParts(element, [&](const auto& write) {
          WriteLineInParts(chunk.Lines[i], replacer, links, u"_blank", write);
        });
      } else {
        page.AddBlock(element, chunk.Lines[i]);
      }
      if (freeLines) std::u16string().swap(chunk.Lines[i]);
    }
  };
  std::deque<std::unique_ptr<TStreamChunk>> inFlight;  // outlives the worker, which uses them
  TOrderedWorker<TStreamChunk*> worker([&](TStreamChunk*& chunk) {
    MarkClaimedLines(*chunk, true, workerImages, links);
    chunk->Markup.WaitAllDone();
    written = &chunk->Pieces;
    writeBlocks(*chunk, workerImages, false);
    written = nullptr;
  });

  int shown = 0;
  auto report = [&](int reached) {
    if (!ReportProgress(reached - shown)) return false;
    shown = reached;
    return true;
  };
  // The strings of short lines handed over take the next lines read, which then seldom cost an
  // allocation (and their freeing, often of another thread's memory).
  TLines spare;
  // Hands over the pieces of the oldest chunk under way and reports the progress its reading had
  // reached; meanwhile, takes its lines that the worker has not got to.
  auto handOverOldest = [&] {
    MarkClaimedLines(*inFlight.front(), false, images, links);
    TStreamChunk* chunk = worker.Take();
    for (const std::string& piece : chunk->Pieces)
      sink(piece);
    const int reached = chunk->Reached;
    for (std::u16string& used : chunk->Lines)
      if (used.capacity() <= SpareUnits && spare.size() < SpareLines)
        spare.push_back(std::move(used));
    inFlight.pop_front();
    return report(reached);
  };

  TLines lines;
  size_t units = 0;
  for (; more; more = reader.Next(line)) {
    units += line.size() + 1;
    lines.push_back(std::move(line));
    if (!spare.empty()) {
      line = std::move(spare.back());
      spare.pop_back();
    }
    if (reader.More() && units < ChunkUnitLimit) continue;

    stages.EncodeLines(lines);
    const size_t count = lines.size();
    auto chunk = std::make_unique<TStreamChunk>(std::move(lines));
    lines = {};
    lines.reserve(count);
    stages.FormatLines(chunk->Lines, chunk->Classes, unreported, 0);
    chunk->InParts.resize(count);
    for (size_t i = 0; i < count; ++i)
      chunk->InParts[i] = chunk->Lines[i].size() >= inPartsFrom;
    chunk->Reached = static_cast<int>(reader.Lines().Consumed() * 1000);
    const bool large = units >= ChunkUnits * LineCutFactor;
    units = 0;
    if (!large) {
      // One chunk is marked and written while the next is read.
      worker.Put(inFlight.emplace_back(std::move(chunk)).get());
      while (inFlight.size() > 1)
        if (!handOverOldest()) return false;
      continue;
    }
    // A chunk with a long line goes here alone, its pieces to the sink as they come, so that
    // neither two such nor the page of one are ever held at once.
    while (!inFlight.empty())
      if (!handOverOldest()) return false;
    MarkLines(*chunk, 0, chunk->Lines.size(), images, links);
    writeBlocks(*chunk, images, true);
    if (!report(chunk->Reached)) return false;
  }
  while (!inFlight.empty())
    if (!handOverOldest()) return false;
  page.Finish();
  return true;
}

}  // namespace skribo
