#include "log/LineInParts.h"

#include <algorithm>

#include "common/LinkTokens.h"
#include "common/WorkPoll.h"

namespace skribo {

void WriteLineInParts(std::u16string_view line, TEmoticonReplacer* emoticons, bool links,
                      std::u16string_view target,
                      const std::function<void(std::u16string_view)>& write) {
  constexpr size_t None = std::u16string_view::npos;
  TEmoticonScan* scan = emoticons ? &emoticons->ScanLine(line) : nullptr;
  TEmoticonScan::TOccurrence occurrence;
  size_t nextImage = scan && scan->Next(occurrence) ? occurrence.Start : None;
  auto token = [&](std::u16string_view t) {
    TWorkPoll::Tick(t.size());
    const int row = LinkPrefixOf(t);
    if (row < 0) {
      write(t);
    } else {
      EmitAnchor(write, t, row, target);
    }
  };

  // The line as the link stage would split it once its occurrences were tags: a tag of the line
  // itself (an emphasised name) holds no code, so the two kinds of tag never nest.
  size_t nextTag = line.find(u'<');
  size_t i = 0;
  while (i < line.size()) {
    if (i == nextImage) {
      write(emoticons->Tag(occurrence.Image));
      i += occurrence.Length;
      nextImage = scan->Next(occurrence) ? occurrence.Start : None;
      continue;
    }
    if (i == nextTag) {
      const size_t n = TagLength(line.substr(i));
      write(line.substr(i, n));
      i += n;
      nextTag = line.find(u'<', i);
      // Never so: no code holds "<" or ">". Were it so, the tag would stay as the line has it.
      while (nextImage < i)
        nextImage = scan->Next(occurrence) ? occurrence.Start : None;
      continue;
    }
    const size_t before = std::min(nextTag, nextImage);
    if (!links) {
      const size_t end = std::min(before, line.size());
      TWorkPoll::Tick(end - i);
      write(line.substr(i, end - i));
      i = end;
      continue;
    }
    size_t end = line[i] == u' ' ? i + 1 : std::min(line.find(u' ', i), before);
    if (end == None) end = line.size();
    EmitPieceTokens(line.substr(i, end - i), token);
    i = end;
  }
}

}  // namespace skribo
