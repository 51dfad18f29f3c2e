// The stages of a load, their progress and their cancellation.
#include <algorithm>

#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/WorkPoll.h"
#include "common/u_ResourceString.h"
#include "log/Emoticons.h"
#include "log/LoadPoll.h"
#include "log/ProgressAccumulator.h"
#include "log/uLogProcess.h"
#include "platform/PathNames.h"

namespace skribo {

namespace {

constexpr int EmoticonRows = EmoticonImageCount;

// Appends "<div class="StyleN"> text </div>" and CR LF, with every pair of blanks of the block's
// text (its two framing blanks included) written as two no-break spaces, pairs taken left to
// right. The blanks keep the tags out of the first and last word, so the emoticon and link stages
// give the same result on the bare text as on the block.
void AppendBlock(std::u16string& body, int element, std::u16string_view text) {
  constexpr std::u16string_view Pair = u"&nbsp;&nbsp;";
  body.append(u"<div class=\"Style");
  if (element >= 10) body.push_back(u'1');
  body.push_back(static_cast<char16_t>(u'0' + element % 10));
  body.append(u"\">");
  if (text.empty()) {
    body.append(Pair).append(u"</div>\r\n");
    return;
  }
  if (text.front() == u' ') {
    body.append(Pair);
    text.remove_prefix(1);
  } else {
    body.push_back(u' ');
  }
  size_t from = 0;
  for (size_t p; (p = text.find(u"  ", from)) != std::u16string_view::npos; from = p + 2)
    body.append(text.substr(from, p - from)).append(Pair);
  std::u16string_view tail = text.substr(from);
  if (!tail.empty() && tail.back() == u' ') {
    body.append(tail.substr(0, tail.size() - 1)).append(Pair);
  } else {
    body.append(tail).push_back(u' ');
  }
  body.append(u"</div>\r\n");
}

int ElementOfDigit(char digit) {
  return digit <= '9' ? digit - '0' : digit - 'A' + 10;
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
  JoinContinuationLines(lines);
  if (!ReportProgress(50)) return {};
  for (std::u16string& line : lines) {
    const bool plain = std::all_of(line.begin(), line.end(), [](char16_t c) {
      return c >= 256 || (c < 160 && c != u'&' && c != u'"' && c != u'<' && c != u'>');
    });
    if (!plain) line = EncodeEntities(line);
    TWorkPoll::Tick(line.size());
  }
  if (!ReportProgress(50)) return {};
  return lines;
}

// The rows of the emoticon table pace the progress; each row's turn handles its share of lines.
bool TLogProcessor::ReplaceEmoticons(TLines& lines) {
  TEmoticonReplacer replacer(ProgramFileName, Options.ConvertURLsToLinks);
  TProgressAccumulator progress(*this);
  const size_t n = lines.size();
  for (int row = 0; row < EmoticonRows; ++row) {
    if (!progress.Add(200.0L / 39.0L)) return false;
    const size_t from = n * row / EmoticonRows, to = n * (row + 1) / EmoticonRows;
    for (size_t i = from; i < to; ++i) {
      replacer.ReplaceInLine(lines[i]);
      TWorkPoll::Tick(lines[i].size());
    }
  }
  return true;
}

void TLogProcessor::ConvertLinks(TLines& lines, std::u16string_view target) {
  for (std::u16string& line : lines) {
    ConvertLinksInLine(line, target);
    TWorkPoll::Tick(line.size());
  }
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
  lines = PreprocessLog(std::move(lines));
  const TLineClasses classes = DetectLogFormat(lines);

  // The blocks themselves are written when the body is joined, at the end.
  SetStatusText(std::u16string(SProcessingLogApplyingFormat));
  if (!ReportProgress(0)) return false;
  if (!ReportProgress(50)) return false;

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

  // Pieces end after whole blocks, so no piece splits a line, a tag, an entity or a surrogate
  // pair; each is encoded to UTF-8 as it is handed over.
  std::string out = EncodeUtf8(BuildStyleSheet(Options));
  std::u16string piece;
  piece.reserve(std::min(PieceUnits, PagePieceUnits) + 4096);
  for (size_t i = 0; i < lines.size(); ++i) {
    AppendBlock(piece, ElementOfDigit(classes[i]), lines[i]);
    TWorkPoll::Tick(lines[i].size());
    std::u16string().swap(lines[i]);
    if (piece.size() >= PieceUnits || i + 1 == lines.size()) {
      AppendUtf8(out, piece);
      sink(out);
      out.clear();
      piece.clear();
    }
  }
  sink(EncodeUtf8(BuildDocumentTail()));
  return true;
}

}  // namespace skribo
