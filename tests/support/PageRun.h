// The page as the viewer and the converter receive it: the pieces one conversion hands over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "log/uLogProcess.h"

namespace skribo::test {

struct TPageRun {
  bool Converted = false;
  std::vector<std::string> Pieces;

  std::string Page() const {
    std::string page;
    for (const std::string& piece : Pieces)
      page += piece;
    return page;
  }
};

inline TPageRun ConvertFile(TLogProcessor& processor, const std::u16string& path) {
  TPageRun run;
  run.Converted = processor.ConvertLogToPageUtf8(
      path, [&](std::string_view piece) { run.Pieces.emplace_back(piece); });
  return run;
}

inline TPageRun ConvertBytes(TLogProcessor& processor, std::string_view fileBytes) {
  TPageRun run;
  run.Converted = processor.ConvertLogBytesToPageUtf8(
      fileBytes, [&](std::string_view piece) { run.Pieces.emplace_back(piece); });
  return run;
}

// The converter's way: the page streamed a chunk of lines at a time.
inline TPageRun StreamBytes(TLogProcessor& processor, std::string_view fileBytes) {
  TPageRun run;
  run.Converted = processor.StreamLogBytesToPageUtf8(
      fileBytes, [&](std::string_view piece) { run.Pieces.emplace_back(piece); });
  return run;
}

// What is wrong with the way a page was cut, or empty. The style sheet opens the first piece, the
// tail is a piece of its own, every other piece ends a line (or, where long lines may be cut,
// at least ends outside a tag: the converter's image rules rely on it), and every body piece but
// the last holds at least pieceUnits units of body.
inline std::string PieceProblem(const TPageRun& run, const TRecOptions& options, size_t pieceUnits,
                                bool linesMayBeCut = false) {
  if (!run.Converted) return run.Pieces.empty() ? "" : "pieces without a page";
  const std::string sheet = EncodeUtf8(BuildStyleSheet(options));
  if (run.Pieces.size() < 2) return "fewer than two pieces";
  if (run.Pieces.front().compare(0, sheet.size(), sheet) != 0) return "no style sheet first";
  if (run.Pieces.back() != EncodeUtf8(BuildDocumentTail())) return "no tail last";
  for (size_t i = 0; i + 1 < run.Pieces.size(); ++i) {
    const std::string& piece = run.Pieces[i];
    const std::string_view body = std::string_view(piece).substr(i == 0 ? sheet.size() : 0);
    const std::string where =
        "piece " + std::to_string(i) + " of " + std::to_string(run.Pieces.size());
    if (linesMayBeCut) {
      const size_t open = body.rfind('<'), close = body.rfind('>');
      if (open != std::string_view::npos && (close == std::string_view::npos || close < open))
        return where + " ends inside a tag";
    } else if (body.size() < 2 || body.substr(body.size() - 2) != "\r\n") {
      return where + " does not end a line";
    }
    if (i + 2 < run.Pieces.size() && DecodeUtf8(body).size() < pieceUnits)
      return where + " is smaller than " + std::to_string(pieceUnits) + " units";
  }
  return "";
}

}  // namespace skribo::test
