// The stages of a load, their progress and their cancellation.
#include "common/Misc.h"
#include "common/WorkPoll.h"
#include "common/u_ResourceString.h"
#include "log/LoadPoll.h"
#include "log/SharedLineWork.h"
#include "log/uLogProcess.h"
#include "platform/PathNames.h"

namespace skribo {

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

// Messages are pumped before the cancel flag is read, so a cancel asked for meanwhile stops this
// report; the step still shows, and on cancel the view is cleared and false tells the stage to
// stop.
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

// Only lines holding a unit with a reference are rebuilt, so most lines cost no copy; the run's
// check always answers true, so this stage never stops early.
void TLogProcessor::EncodeLines(TLines& lines) {
  TSharedLineWork work(
      lines.size(),
      [&](size_t i, bool) {
        std::u16string& line = lines[i];
        if (HoldsEncodedUnit(line)) line = EncodeEntities(line);
        TWorkPoll::Tick(line.size());
      },
      SharedStages);
  work.Run([](size_t) { return true; });
}

bool TLogProcessor::ConvertLogToPageUtf8(const std::u16string& path, const TPageSink& sink) {
  State.CurrentLogPath = path;
  TLoadPoll poll(Host, State, PollIntervalMs);
  // Not populated: ConvertStaged gets the file and gives its pages back behind its reader.
  TFileBytes file = ReadLogFile(path, false);
  return poll.Run(sink,
                  [&](const TPageSink& out) { return ConvertStaged(file.View(), &file, out); });
}

bool TLogProcessor::ConvertLogBytesToPageUtf8(std::string_view fileBytes, const TPageSink& sink) {
  // Cleared so status texts name no earlier file; with no file passed on, nothing is given back
  // while reading.
  State.CurrentLogPath.clear();
  TLoadPoll poll(Host, State, PollIntervalMs);
  return poll.Run(sink,
                  [&](const TPageSink& out) { return ConvertStaged(fileBytes, nullptr, out); });
}

}  // namespace skribo
