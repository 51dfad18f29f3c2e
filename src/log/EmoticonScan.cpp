#include "log/EmoticonScan.h"

#include <algorithm>
#include <array>

#include "common/CaseFold.h"
#include "common/Misc.h"
#include "common/UnitScan.h"
#include "common/WorkPoll.h"
#include "log/Emoticons.h"

namespace skribo {

namespace {

// For every UTF-16 unit, its simple case folding when that is ASCII, else 0: the codes are ASCII,
// so this is all matching needs, and one lookup per character of the body.
struct TAsciiFold {
  std::array<unsigned char, 0x10000> Of{};
  TAsciiFold() {
    for (char32_t c = 1; c < 0x10000; ++c) {
      char16_t f = SimpleFoldUnit(static_cast<char16_t>(c));
      Of[c] = f < 128 ? static_cast<unsigned char>(f) : 0;
    }
  }
};

const TAsciiFold& AsciiFold() {
  static const TAsciiFold table;
  return table;
}

// The units that may start a code, as far as the scan's quick skip goes: the first characters of
// the codes and anything not ASCII.
const auto MayStart = [](auto c) {
  return (c >= 128) | (c == u':') | (c == u'(') | (c == u';') | (c == u'&') | (c == u'8') |
         (c == u'^') | (c == u'+') | (c == u'*') | (c == u'|');
};

// The codes by their first two characters, in replacement order within each pair (every code has
// two at least), and for every UTF-16 unit whether it may start a code, so that the scan passes
// over the rest with one lookup each and tries only the codes that can match.
struct TFirstCharIndex {
  static constexpr size_t Pairs = 128 * 128;
  std::array<uint16_t, Pairs + 1> PairFrom{};  // the codes of pair p: PairCodes[PairFrom[p] ..
  std::array<uint32_t, EmoticonCodeCount> PairCodes{};  // .. PairFrom[p + 1])
  std::array<bool, 0x10000> UnitStarts{};
  static size_t PairOf(unsigned char first, unsigned char second) { return first * 128 + second; }
  TFirstCharIndex() {
    std::array<bool, 128> starts{};
    for (const TEmoticonCode& c : EmoticonCodes) {
      ++PairFrom[PairOf(c.Code[0], c.Code[1]) + 1];
      starts[c.Code[0]] = true;
    }
    for (size_t p = 0; p < Pairs; ++p)
      PairFrom[p + 1] += PairFrom[p];
    std::array<uint16_t, Pairs> filled{};
    for (uint32_t i = 0; i < EmoticonCodeCount; ++i) {
      const size_t p = PairOf(EmoticonCodes[i].Code[0], EmoticonCodes[i].Code[1]);
      PairCodes[PairFrom[p] + filled[p]++] = i;
    }
    const TAsciiFold& fold = AsciiFold();
    for (size_t c = 0; c < UnitStarts.size(); ++c) {
      UnitStarts[c] = fold.Of[c] != 0 && starts[fold.Of[c]];
      if (UnitStarts[c] && !MayStart(static_cast<char16_t>(c))) Prefilters = false;
    }
  }

  bool Prefilters = true;  // every unit that starts a code is one that MayStart lets through

  // The first unit from `from` on that may start a code, or the end.
  size_t NextStart(std::u16string_view line, size_t from) const {
    while (true) {
      if (Prefilters) from = std::min(FindUnit(line, from, MayStart), line.size());
      if (from == line.size() || UnitStarts[line[from]]) return from;
      ++from;
    }
  }
};

const TFirstCharIndex& FirstChars() {
  static const TFirstCharIndex index;
  return index;
}

}  // namespace

size_t MatchEmoticonCodeAt(std::u16string_view text, size_t at, std::u16string_view code) {
  if (text.size() - at < code.size()) return 0;
  const TAsciiFold& fold = AsciiFold();
  for (size_t k = 0; k < code.size(); ++k)
    if (fold.Of[text[at + k]] != code[k]) return 0;
  return code.size();
}

bool HoldsEmoticonCode(std::u16string_view text) {
  const TFirstCharIndex& index = FirstChars();
  const TAsciiFold& fold = AsciiFold();
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (!index.UnitStarts[text[i]]) continue;
    const size_t pair = TFirstCharIndex::PairOf(fold.Of[text[i]], fold.Of[text[i + 1]]);
    for (uint32_t k = index.PairFrom[pair]; k < index.PairFrom[pair + 1]; ++k)
      if (MatchEmoticonCodeAt(text, i, EmoticonCodes[index.PairCodes[k]].Code)) return true;
  }
  return false;
}

void TReferenceCuts::Build(std::u16string_view text) {
  AfterOpen.clear();
  BeforeClose.clear();
  const auto isAmpersand = [](auto c) { return c == u'&'; };
  const auto isSemicolon = [](auto c) { return c == u';'; };
  for (size_t a = FindUnit(text, 0, isAmpersand); a != std::u16string_view::npos;
       a = FindUnit(text, a + 1, isAmpersand)) {
    const size_t b = FindUnit(text, a + 1, isSemicolon);
    if (b == std::u16string_view::npos) break;
    if (AfterOpen.empty()) {
      AfterOpen.assign(text.size(), false);
      BeforeClose.assign(text.size(), false);
    }
    TWorkPoll::Tick(b - a);
    std::fill(AfterOpen.begin() + static_cast<std::ptrdiff_t>(a + 1),
              AfterOpen.begin() + static_cast<std::ptrdiff_t>(b + 1), true);
    std::fill(BeforeClose.begin() + static_cast<std::ptrdiff_t>(a),
              BeforeClose.begin() + static_cast<std::ptrdiff_t>(b), true);
    a = b;
  }
}

void TEmoticonScan::Reset(std::u16string_view line, bool keepLinkWords) {
  Line = line;
  At = 0;
  Cluster.clear();
  Settled.clear();
  SettledAt = 0;
  InLinkWord.clear();
  MayLink = true;
  if (keepLinkWords) {
    for (const TTextRange& w : FindLinkWords(line, &MayLink)) {
      if (InLinkWord.empty()) InLinkWord.assign(line.size(), false);
      std::fill_n(InLinkWord.begin() + static_cast<std::ptrdiff_t>(w.Start), w.Length, true);
    }
  }
  References.Build(line);
}

bool TEmoticonScan::Next(TOccurrence& occurrence) {
  while (SettledAt == Settled.size()) {
    Settled.clear();
    SettledAt = 0;
    // Gather the codes found from here up to the first position that none of them reaches.
    Cluster.clear();
    size_t end = 0;
    const TFirstCharIndex& index = FirstChars();
    const TAsciiFold& fold = AsciiFold();
    for (; At < Line.size(); ++At) {
      if (Cluster.empty()) {
        const size_t from = At;
        At = index.NextStart(Line, At);
        TWorkPoll::Tick(At - from);
        if (At == Line.size()) break;
      } else {
        TWorkPoll::Tick(1);
        if (At >= end) break;
        if (!index.UnitStarts[Line[At]]) continue;
      }
      if (At + 1 == Line.size()) continue;
      const size_t pair = TFirstCharIndex::PairOf(fold.Of[Line[At]], fold.Of[Line[At + 1]]);
      for (uint32_t k = index.PairFrom[pair]; k < index.PairFrom[pair + 1]; ++k)
        if (const uint32_t code = index.PairCodes[k];
            size_t n = MatchEmoticonCodeAt(Line, At, EmoticonCodes[code].Code)) {
          Cluster.push_back({code, static_cast<uint32_t>(n), At});
          end = std::max(end, At + n);
        }
    }
    if (Cluster.empty()) return false;
    SettleCluster();
  }
  const TCandidate& c = Settled[SettledAt++];
  occurrence = {c.Start, c.Length, EmoticonCodes[c.Code].Image};
  return true;
}

// The passes replace code after code, so within the cluster the earlier code, and for one code
// the earlier position, takes its characters first.
void TEmoticonScan::SettleCluster() {
  std::stable_sort(Cluster.begin(), Cluster.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.Code < b.Code; });
  size_t from = Line.size(), to = 0;
  for (const TCandidate& c : Cluster) {
    from = std::min(from, c.Start);
    to = std::max(to, c.Start + c.Length);
  }
  Taken.assign(to - from, 0);
  for (const TCandidate& c : Cluster) {
    TWorkPoll::Tick(c.Length);
    if (References.Cuts(c.Start, c.Length)) continue;
    const auto first = Taken.begin() + static_cast<std::ptrdiff_t>(c.Start - from);
    const auto last = first + c.Length;
    if (std::any_of(first, last, [](unsigned char t) { return t != 0; })) continue;
    if (!InLinkWord.empty() &&
        std::any_of(InLinkWord.begin() + static_cast<std::ptrdiff_t>(c.Start),
                    InLinkWord.begin() + static_cast<std::ptrdiff_t>(c.Start + c.Length),
                    [](bool w) { return w; }))
      continue;
    std::fill(first, last, 1);
    Settled.push_back(c);
  }
  std::sort(Settled.begin(), Settled.end(),
            [](const TCandidate& a, const TCandidate& b) { return a.Start < b.Start; });
}

}  // namespace skribo
