// The viewer's load: every stage over the whole log in turn, with its status text and its share
// of the bar, while the log itself goes from stage to stage a chunk of lines at a time through
// stores, so that the memory a load takes does not grow with the log.
#include "common/Misc.h"
#include "common/WorkPoll.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LineStore.h"
#include "log/LogLineReader.h"
#include "log/PageWriter.h"
#include "log/ProgressAccumulator.h"
#include "log/SharedLineWork.h"
#include "log/uLogProcess.h"

namespace skribo {

namespace {

constexpr int EmoticonRows = EmoticonImageCount;

// The file's bytes go back to the system in steps of this many once read.
constexpr size_t ReleaseStep = size_t{16} << 20;

// Gives the pages of a mapped file back behind a reader, so that reading a big log never holds
// it whole.
class TReleaseBehind {
 public:
  TReleaseBehind(TFileBytes* file, const TLogLineReader& reader) : File(file), Reader(reader) {}
  ~TReleaseBehind() {
    if (File) File->Release(Reader.ConsumedBytes());
  }
  void Step() {
    if (File && Reader.ConsumedBytes() >= Released + ReleaseStep) {
      Released = Reader.ConsumedBytes();
      File->Release(Released);
    }
  }

 private:
  TFileBytes* File;
  const TLogLineReader& Reader;
  size_t Released = 0;
};

}  // namespace

bool TLogProcessor::ConvertStaged(std::string_view bytes, TFileBytes* file, const TPageSink& sink) {
  TLogLineReader reader(bytes);
  std::u16string line;
  if (!reader.Next(line) || line.empty() || line.front() != u'.') {
    Host.ShowWarning(std::u16string(SInvalidLogFile));
    return false;
  }
  Walk = {};
  TStoreBudget budget{StoreBudget};

  // Preprocessing reads the log through and counts its lines as they are joined, which the
  // shares of the later stages need; the lines themselves are joined and encoded as the format
  // stage reads them again. A cancelled stage leaves nothing to the next, which still announces
  // itself and stops at its first report, up to the format applied.
  SetStatusText(std::u16string(SProcessingLogPreprocessing));
  bool going = ReportProgress(0);
  size_t count = 1;  // the first line, read above
  if (going) {
    TReleaseBehind release(file, reader);
    while (reader.Next(line)) {
      if (!IsContinuationLine(line)) ++count;
      release.Step();
    }
    going = ReportProgress(50) && ReportProgress(50);
  }

  TLineStore formatted(budget);
  TLineClasses classes;
  going = FormatStage(bytes, file, count, formatted, classes);
  SetStatusText(std::u16string(SProcessingLogApplyingFormat));
  if (!ReportProgress(0) || !going || !ReportProgress(50)) return false;

  TLineStore withImages(budget);
  TLineStore* lines = &formatted;
  // A byte a line: 0 where the emoticon stage found that the link stage has nothing to do.
  std::vector<uint8_t> mayLink;
  if (Options.ShowEmoticons) {
    SetStatusText(std::u16string(SProcessingLogEmoticons));
    if (!ReportProgress(0)) return false;
    // Over the lines the format stage kept: a file written between the two reads may hold
    // another number of lines than were counted.
    if (!EmoticonStage(formatted, classes.size(), withImages, mayLink)) return false;
    lines = &withImages;
  }
  Host.SetProgressPosition(850);

  TPageWriter page(sink, Options, PieceUnits);
  if (Options.ConvertURLsToLinks) {
    // The links are found as the blocks are written: the page goes out during this stage, which
    // ends its share of the bar once the last block is written.
    SetStatusText(std::u16string(SProcessingLogLinks));
    if (!ReportProgress(0)) return false;
    if (!WriteStage(*lines, classes, &mayLink, page)) return false;
    if (!ReportProgress(100)) return false;
    Host.SetProgressPosition(950);
  } else {
    Host.SetProgressPosition(950);
    if (!WriteStage(*lines, classes, nullptr, page)) return false;
  }
  page.Finish();
  return true;
}

// Joins, encodes and formats the lines a chunk at a time; the walk goes on from chunk to chunk,
// and the bar takes 300 over all count lines.
bool TLogProcessor::FormatStage(std::string_view bytes, TFileBytes* file, size_t count,
                                TLineStore& out, TLineClasses& classes) {
  SetStatusText(std::u16string(SProcessingLogDetectingFormat));
  if (!ReportProgress(0)) return false;
  TProgressAccumulator progress(*this);
  const long double share = 300.0L / static_cast<long double>(count);
  classes.reserve(count);

  TJoinedLineReader reader(bytes);
  TReleaseBehind release(file, reader.Lines());
  TLines lines;
  size_t units = 0;
  for (std::u16string line; reader.Next(line);) {
    release.Step();
    units += line.size() + 1;
    lines.push_back(std::move(line));
    if (reader.More() && units < StageChunkLimit) continue;
    units = 0;

    EncodeLines(lines);
    if (!FormatLines(lines, classes, progress, share)) return false;
    out.Put(lines);
    lines.clear();
  }
  Host.SetProgressPosition(400);
  return true;
}

// The rows of the emoticon table pace the progress over the whole log: each row's report comes
// once the lines before its share are done, by either thread, as it came before that share on
// one thread.
bool TLogProcessor::EmoticonStage(TLineStore& in, size_t count, TLineStore& out,
                                  std::vector<uint8_t>& mayLink) {
  mayLink.assign(count, 1);
  TEmoticonReplacer replacer(ProgramFileName, Options.ConvertURLsToLinks);
  TEmoticonReplacer workerReplacer = replacer;  // each thread has a replacer of its own
  TProgressAccumulator progress(*this);
  int row = 0;
  size_t first = 0;  // of the chunk, in the whole log
  for (size_t k = 0; k < in.Chunks(); ++k) {
    TLines lines = in.Take(k);
    TSharedLineWork work(
        lines.size(),
        [&](size_t i, bool onWorker) {
          mayLink[first + i] = (onWorker ? workerReplacer : replacer).ReplaceInLine(lines[i]);
          TWorkPoll::Tick(lines[i].size());
        },
        SharedStages);
    const bool done = work.Run([&](size_t chunkDone) {
      for (; row < EmoticonRows && count * row / EmoticonRows <= first + chunkDone; ++row)
        if (!progress.Add(200.0L / 39.0L)) return false;
      return true;
    });
    if (!done) return false;
    first += lines.size();
    out.Put(lines);
  }
  return true;
}

// Writes every line's block, with its links first where mayLink is given: every line the emoticon
// stage did not rule out (all of them without that stage). Pieces go out as they are written, so
// a cancel is looked for between chunks as well.
bool TLogProcessor::WriteStage(TLineStore& in, const TLineClasses& classes,
                               const std::vector<uint8_t>* mayLink, TPageWriter& page) {
  size_t first = 0;
  for (size_t k = 0; k < in.Chunks(); ++k) {
    TLines lines = in.Take(k);
    if (mayLink) {
      TSharedLineWork work(
          lines.size(),
          [&](size_t i, bool) {
            if (mayLink->empty() || (*mayLink)[first + i]) ConvertLinksInLine(lines[i], u"_blank");
            TWorkPoll::Tick(lines[i].size());
          },
          SharedStages);
      if (!work.Run([](size_t) { return true; })) return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      page.AddBlock(ElementOfDigit(classes[first + i]), lines[i]);
      TWorkPoll::Tick(lines[i].size());
    }
    first += lines.size();
    if (State.CancelLoad) {
      Host.ClearView();
      return false;
    }
  }
  return true;
}

}  // namespace skribo
