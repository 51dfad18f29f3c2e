// Where the emoticon codes of a line are replaced, found left to right in little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skribo {

// The length of code (lower case) at text[at], matched ignoring case, or 0.
size_t MatchEmoticonCodeAt(std::u16string_view text, size_t at, std::u16string_view code);
// Whether any code matches anywhere in text.
bool HoldsEmoticonCode(std::u16string_view text);

// Every "&" of a text opens a reference that runs to the next ";" (an "&" without a ";" after it
// opens nothing). An occurrence may hold whole references but may neither start after a
// reference's "&" nor end before its ";".
class TReferenceCuts {
 public:
  void Build(std::u16string_view text);
  bool Cuts(size_t start, size_t length) const {
    return !AfterOpen.empty() && (AfterOpen[start] || BeforeClose[start + length - 1]);
  }

 private:
  // Bits per unit, empty where the text holds no reference: inside one after its "&"; inside one
  // before its ";".
  std::vector<bool> AfterOpen;
  std::vector<bool> BeforeClose;
};

// The occurrences of a line that the ordered replace-all passes replace, for tags that hold no
// code and no reference: an earlier code wins over a later one wherever they overlap, matching
// ignores case, no occurrence cuts an entity reference, and with keepLinkWords none touches a word
// the link stage takes. Two occurrences compete only when they overlap, so the codes found are
// settled one cluster of overlapping ones at a time, and the scan holds a few bits per unit of
// the line besides the cluster.
class TEmoticonScan {
 public:
  struct TOccurrence {
    size_t Start = 0;
    size_t Length = 0;
    int Image = 0;  // 1 to 79
  };

  // Starts over on line, which must outlive the scan.
  void Reset(std::u16string_view line, bool keepLinkWords);
  // The next occurrence by position; false after the last.
  bool Next(TOccurrence& occurrence);
  // With keepLinkWords: MayHoldLinkWord of the line, also once its codes are replaced by tags
  // that hold no "<" but their first and no ">" but their last (a tag keeps apart what it stands
  // between, and its own text is no link word's). True without keepLinkWords.
  bool MayHoldLinkWords() const { return MayLink; }

 private:
  struct TCandidate {
    uint32_t Code;
    uint32_t Length;
    size_t Start;
  };

  void SettleCluster();

  std::u16string_view Line;
  size_t At = 0;  // where the search for codes goes on
  bool MayLink = true;
  // A bit per unit inside a link word, empty where the line has none.
  std::vector<bool> InLinkWord;
  TReferenceCuts References;
  std::vector<TCandidate> Cluster;
  std::vector<unsigned char> Taken;  // for the cluster's span
  std::vector<TCandidate> Settled;   // the cluster's occurrences, by position
  size_t SettledAt = 0;
};

}  // namespace skribo
