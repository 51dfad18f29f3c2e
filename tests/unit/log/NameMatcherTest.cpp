// The names automaton must give what searching for one name after another gives.
#include <gtest/gtest.h>

#include <random>

#include "common/TextCodec.h"
#include "log/NameMatcher.h"

namespace skribo {
namespace {

using TNames = std::vector<std::u16string>;
constexpr size_t None = TNameMatcher::None;

// The searches the automaton stands in for, one name at a time.
TNameMatcher::TMatch NaiveFirst(const TNames& names, std::u16string_view text) {
  TNameMatcher::TMatch best;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) continue;
    const size_t p = text.find(names[k]);
    if (p != std::u16string_view::npos && (best.Start == None || p < best.Start)) best = {k, p};
  }
  return best;
}

size_t NaiveEqual(const TNames& names, std::u16string_view text) {
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] == text) return k;
  return None;
}

size_t NaiveLowestOccurring(const TNames& names, std::u16string_view text) {
  for (size_t k = 0; k < names.size(); ++k)
    if (!names[k].empty() && text.find(names[k]) != std::u16string_view::npos) return k;
  return None;
}

std::string Describe(const TNames& names, std::u16string_view text) {
  std::string s = "names:";
  for (const std::u16string& n : names)
    s += " [" + EncodeUtf8(n) + "]";
  return s + " text: [" + EncodeUtf8(text) + "]";
}

void ExpectAsNaive(const TNames& names, std::u16string_view text) {
  TNameMatcher matcher;
  matcher.Build(names);
  const TNameMatcher::TMatch got = matcher.First(text), want = NaiveFirst(names, text);
  EXPECT_EQ(got.Index, want.Index) << Describe(names, text);
  EXPECT_EQ(got.Start, want.Start) << Describe(names, text);
  EXPECT_EQ(matcher.Equal(text), NaiveEqual(names, text)) << Describe(names, text);
  EXPECT_EQ(matcher.LowestOccurring(text), NaiveLowestOccurring(names, text))
      << Describe(names, text);
}

TEST(NameMatcher, AgreesWithOneSearchPerName) {
  const std::u16string pair = u"\U0001F600";  // one code point, two units
  const struct {
    TNames Names;
    std::u16string Text;
    size_t Index, Start;  // what First must give
  } cases[] = {
      {{}, u"Ann: hi", None, None},
      {{u"Ann", u"Anna"}, u"Anna: hi", 0, 0},  // equal starts: the lower index
      {{u"Anna", u"Ann"}, u"Anna: hi", 0, 0},
      {{u"Anna", u"Ann"}, u"Ann: hi", 1, 0},
      {{u"bcd", u"abcde"}, u"abcde", 1, 0},  // found later, starts earlier
      {{u"cd", u"bcd", u"abcd"}, u"xabcd", 2, 1},
      {{u"nna", u"Anna"}, u"Anna", 1, 0},   // a suffix of another name
      {{u"aba", u"bab"}, u"ababab", 0, 0},  // overlapping occurrences
      {{u"x", u"y", u"x"}, u"yx", 1, 0},    // repeated names
      {{u"y", u"x", u"x"}, u"x", 1, 0},
      {{u"", u"Bo"}, u"Bo", 1, 0},  // empty names occur nowhere
      {{u"", u""}, u"", None, None},
      {{u"Zed"}, u"Ze", None, None},
      {{pair, u"a" + pair}, u"a" + pair, 1, 0},
      {{std::u16string(1, pair[0])}, u"x" + pair, 0, 1},  // half a pair is a unit like any other
      {{std::u16string(1, pair[1]), pair}, pair, 1, 0},
      {{u"[1", u"1] A"}, u"[1] A", 0, 0},
  };
  for (const auto& c : cases) {
    TNameMatcher matcher;
    matcher.Build(c.Names);
    const TNameMatcher::TMatch got = matcher.First(c.Text);
    EXPECT_EQ(got.Index, c.Index) << Describe(c.Names, c.Text);
    EXPECT_EQ(got.Start, c.Start) << Describe(c.Names, c.Text);
    ExpectAsNaive(c.Names, c.Text);
  }
}

TEST(NameMatcher, EqualAndOccurringPickTheLowestIndex) {
  TNameMatcher matcher;
  matcher.Build({u"Bea", u"", u"Ann", u"Ann", u"nn", u""});
  EXPECT_EQ(matcher.Equal(u"Ann"), 2u);
  EXPECT_EQ(matcher.Equal(u""), 1u);
  EXPECT_EQ(matcher.Equal(u"An"), None);  // a prefix of a name is not a name
  EXPECT_EQ(matcher.Equal(u"Annx"), None);
  EXPECT_EQ(matcher.LowestOccurring(u"Bnn"), 4u);
  EXPECT_EQ(matcher.LowestOccurring(u"xAnnBea"), 0u);
  EXPECT_EQ(matcher.LowestOccurring(u"xyz"), None);
  // Searches after one another see nothing of the one before.
  EXPECT_EQ(matcher.LowestOccurring(u"Ann"), 2u);
  EXPECT_EQ(matcher.LowestOccurring(u"nn"), 4u);
}

// Small alphabets make names that are prefixes, suffixes and repeats of one another.
TEST(NameMatcher, RandomNamesAgreeWithOneSearchPerName) {
  std::mt19937 random(9);
  const std::u16string alphabet = u"ab\U0001F600";
  auto randomText = [&](size_t maxLength) {
    std::u16string s(random() % (maxLength + 1), u'a');
    for (char16_t& c : s)
      c = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    TNames names(random() % 8);
    for (std::u16string& name : names)
      name = randomText(5);
    const std::u16string text = round % 3 == 0 && !names.empty()
                                    ? randomText(6) + names[random() % names.size()]
                                    : randomText(24);
    ExpectAsNaive(names, text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace skribo
