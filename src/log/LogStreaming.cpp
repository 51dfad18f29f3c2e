// The conversion a chunk of lines at a time, for a memory bounded by the chunk, not the log.
#include "common/Misc.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LineInParts.h"
#include "log/LogLineReader.h"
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
// stage works line by line.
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
  stages.ChunkEmoticons = &emoticons;
  if ((images || Options.ConvertURLsToLinks) && (!images || emoticons.ScansInPlace()))
    stages.InPartsFrom = LongLineLimit;
  TPageWriter page(sink, Options, PieceUnits, LineCutFactor * PieceUnits);
  TLines chunk;
  TLineClasses classes;
  size_t units = 0;
  int shown = 0;
  while (more) {
    std::u16string line = std::move(next);
    while ((more = reader.Next(next)) && IsContinuationLine(next))
      AppendContinuationLine(line, next);
    units += line.size() + 1;
    chunk.push_back(std::move(line));
    if (more && units < ChunkUnitLimit) continue;

    if (!stages.RunStages(chunk, classes)) return false;
    for (size_t i = 0; i < chunk.size(); ++i) {
      if (stages.InParts[i]) {
        page.AddBlockInParts(ElementOfDigit(classes[i]), [&](const auto& write) {
          WriteLineInParts(chunk[i], images, Options.ConvertURLsToLinks, u"_blank", write);
        });
      } else {
        page.AddBlock(ElementOfDigit(classes[i]), chunk[i]);
      }
      std::u16string().swap(chunk[i]);
    }
    chunk.clear();
    units = 0;
    const int reached = static_cast<int>(reader.Consumed() * 1000);
    if (!ReportProgress(reached - shown)) return false;
    shown = reached;
  }
  page.Finish();
  return true;
}

}  // namespace skribo
