// The emoticon codes and their replacement by image tags.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "log/EmoticonScan.h"

namespace skribo {

constexpr int EmoticonImageCount = 79;
constexpr int EmoticonCodeCount = 90;

struct TEmoticonCode {
  int Image;                 // 1 to 79
  std::u16string_view Code;  // lower case, as it stands after entity encoding
};

// Every code in the order the codes are replaced: image 1's codes first, a row's first code
// before its second.
extern const std::array<TEmoticonCode, EmoticonCodeCount> EmoticonCodes;

// Replaces the codes of one line of the page body as the ordered replace-all passes over the
// whole body would: an earlier code wins over a later one wherever they overlap, matching
// ignores case, and no occurrence cuts an entity reference. With keepLinkWords, no occurrence
// touches a word that the link stage will take, so that an address stays whole.
class TEmoticonReplacer {
 public:
  TEmoticonReplacer(std::u16string_view programFileName, bool keepLinkWords);

  // False where the line, its codes replaced, is known to hold no word for the link stage.
  bool ReplaceInLine(std::u16string& line);

  // Whether the occurrences of a line can be taken from a scan, each to be written as its image's
  // tag, a token of its own, without writing the line with its tags first.
  bool ScansInPlace() const { return TagsAreInert && TagsAreWholeTokens; }
  // The scan of a line's occurrences, which must outlive it; only where ScansInPlace().
  TEmoticonScan& ScanLine(std::u16string_view line) {
    Scan.Reset(line, KeepLinkWords);
    return Scan;
  }
  std::u16string_view Tag(int image) const { return Tags[image]; }

 private:
  void ReplaceByScan(std::u16string& line);
  void ReplaceByPasses(std::u16string& line) const;

  std::array<std::u16string, EmoticonImageCount + 1> Tags;
  // Tags that could themselves hold codes or references need the passes done one by one.
  bool TagsAreInert = true;
  bool TagsAreWholeTokens = true;
  bool KeepLinkWords;
  TEmoticonScan Scan;
};

}  // namespace skribo
