// The stages of a load, their progress and their cancellation.
#include <algorithm>

#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/WorkPoll.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LoadPoll.h"
#include "log/PageWriter.h"
#include "log/ProgressAccumulator.h"
#include "log/SharedLineWork.h"
#include "log/uLogProcess.h"
#include "platform/PathNames.h"

namespace skribo {

namespace {

constexpr int EmoticonRows = EmoticonImageCount;

// The lines are held whole until the page is written: a line the markup grew gives back the room
// its growth left over (a sixth of the marked-up lines' memory on generated logs).
void DropSlack(std::u16string& line) {
  if (line.capacity() - line.size() > line.size() / 16 + 16) line.shrink_to_fit();
}

}  // namespace

TLogProcessor::TLogProcessor(TPipelineHost& host, const TRecOptions& options)
    : Host(host), Options(options) {}

std::u16string WithFileName(std::u16string_view format, std::u16string_view path) {
  return ReplaceText(format, u"%s", ExtractFileName(path), 0);
}

void TLogProcessor::SetStatusText(const std::u16string& stageFormat) {
  SetStatusText(stageFormat, State.CurrentLogPath);
}

void TLogProcessor::SetStatusText(const std::u16string& stageFormat, std::u16string_view path) {
  Host.SetStatusText(WithFileName(stageFormat, path));
}

bool TLogProcessor::ReportProgress(int delta) {
  Host.ProcessMessages();
  TWorkPoll::GaveWay();
  Host.StepProgress(delta);
  if (State.CancelLoad) {
    Host.ClearView();
    return false;
  }
  return true;
}

TLines TLogProcessor::PreprocessLog(TLines lines) {
  SetStatusText(std::u16string(SProcessingLogPreprocessing));
  if (!ReportProgress(0)) return {};
  if (!LinesJoined) JoinContinuationLines(lines);
  if (!ReportProgress(50)) return {};
  TSharedLineWork work(
      lines.size(),
      [&](size_t i, bool) {
        std::u16string& line = lines[i];
        if (HoldsEncodedUnit(line)) line = EncodeEntities(line);
        TWorkPoll::Tick(line.size());
      },
      SharedStages);
  if (!work.Run([](size_t) { return true; })) return {};
  if (!ReportProgress(50)) return {};
  return lines;
}

// The rows of the emoticon table pace the progress: each row's report comes once the lines
// before its share are done, by either thread, as it came before that share on one thread.
bool TLogProcessor::ReplaceEmoticons(TLines& lines) {
  TEmoticonReplacer replacer(ProgramFileName, Options.ConvertURLsToLinks);
  TEmoticonReplacer workerReplacer = replacer;  // each thread has a replacer of its own
  TProgressAccumulator progress(*this);
  const size_t n = lines.size();
  TSharedLineWork work(
      n,
      [&](size_t i, bool onWorker) {
        if (InParts[i]) return;
        (onWorker ? workerReplacer : replacer).ReplaceInLine(lines[i]);
        DropSlack(lines[i]);
        TWorkPoll::Tick(lines[i].size());
      },
      SharedStages);
  int row = 0;
  return work.Run([&](size_t done) {
    for (; row < EmoticonRows && n * row / EmoticonRows <= done; ++row)
      if (!progress.Add(200.0L / 39.0L)) return false;
    return true;
  });
}

void TLogProcessor::ConvertLinks(TLines& lines, std::u16string_view target) {
  TSharedLineWork work(
      lines.size(),
      [&](size_t i, bool) {
        if (InParts[i]) return;
        ConvertLinksInLine(lines[i], target);
        DropSlack(lines[i]);
        TWorkPoll::Tick(lines[i].size());
      },
      SharedStages);
  work.Run([](size_t) { return true; });
}

bool TLogProcessor::ConvertLogToPageUtf8(const std::u16string& path, const TPageSink& sink) {
  State.CurrentLogPath = path;
  TLoadPoll poll(Host, State, PollIntervalMs);
  return poll.Run(
      sink, [&](const TPageSink& out) { return ConvertLinesToPageUtf8(LoadLogLines(path), out); });
}

bool TLogProcessor::ConvertLogBytesToPageUtf8(std::string_view fileBytes, const TPageSink& sink) {
  State.CurrentLogPath.clear();
  TLoadPoll poll(Host, State, PollIntervalMs);
  return poll.Run(sink, [&](const TPageSink& out) {
    return ConvertLinesToPageUtf8(SplitLogBytes(fileBytes), out);
  });
}

bool TLogProcessor::ConvertLinesToPageUtf8(TLines lines, const TPageSink& sink) {
  if (!IsLogText(lines)) {
    Host.ShowWarning(std::u16string(SInvalidLogFile));
    return false;
  }
  Walk = {};
  TLineClasses classes;
  if (!RunStages(lines, classes)) return false;
  TPageWriter page(sink, Options, PieceUnits);
  for (size_t i = 0; i < lines.size(); ++i) {
    page.AddBlock(ElementOfDigit(classes[i]), lines[i]);
    TWorkPoll::Tick(lines[i].size());
    std::u16string().swap(lines[i]);
  }
  page.Finish();
  return true;
}

bool TLogProcessor::RunStages(TLines& lines, TLineClasses& classes) {
  return RunLineStages(lines, classes) && RunMarkupStages(lines);
}

bool TLogProcessor::RunLineStages(TLines& lines, TLineClasses& classes) {
  lines = PreprocessLog(std::move(lines));
  classes = DetectLogFormat(lines);
  InParts.assign(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i)
    InParts[i] = lines[i].size() >= InPartsFrom;

  // The blocks themselves are written when the body is joined, at the end.
  SetStatusText(std::u16string(SProcessingLogApplyingFormat));
  if (!ReportProgress(0)) return false;
  return ReportProgress(50);
}

bool TLogProcessor::RunMarkupStages(TLines& lines) {
  if (Options.ShowEmoticons) {
    SetStatusText(std::u16string(SProcessingLogEmoticons));
    if (!ReportProgress(0)) return false;
    if (!ReplaceEmoticons(lines)) return false;
  }
  Host.SetProgressPosition(850);

  if (Options.ConvertURLsToLinks) {
    SetStatusText(std::u16string(SProcessingLogLinks));
    if (!ReportProgress(0)) return false;
    ConvertLinks(lines, u"_blank");
    if (!ReportProgress(100)) return false;
  }
  Host.SetProgressPosition(950);
  return true;
}

}  // namespace skribo
