/*
 * Builds a fixed table of character entities: the four markup characters first, then U+00A0 to
 * U+00FF by their Latin-1 names. Every reference is stored whole, with its "&" and ";". Two lazily
 * built indexes sit on that table. One maps a character below 256 to its reference. The other
 * groups entries by the first letter of their name, so that text can be matched at an "&" or back
 * from a ";". Both indexes read EntityTable, so they are built on first use, not at load.
 */
#include "common/EntityTable.h"

#include <vector>

namespace skribo {

namespace {

// Names in character order from U+00A0: entry i belongs to character 160 + i.
constexpr std::array<std::u16string_view, 96> Latin1Names = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml"};

// References are stored whole ("&name;") so that callers can compare and copy them directly.
struct TReferenceStore {
  std::array<std::u16string, EntityCount> Texts;
  TReferenceStore() {
    Texts[0] = u"&amp;";
    Texts[1] = u"&quot;";
    Texts[2] = u"&lt;";
    Texts[3] = u"&gt;";
    for (size_t i = 0; i < Latin1Names.size(); ++i)
      Texts[4 + i] = u"&" + std::u16string(Latin1Names[i]) + u";";
  }
};

// A function-local static, so the strings exist before MakeTable reads them, whatever the order of
// static initialisation.
const TReferenceStore& Store() {
  static const TReferenceStore store;
  return store;
}

std::array<TEntity, EntityCount> MakeTable() {
  std::array<TEntity, EntityCount> table{};
  const char16_t first[] = {u'&', u'"', u'<', u'>'};
  for (int i = 0; i < EntityCount; ++i) {
    // Entries 0 to 3 take the markup characters; entry 4 is U+00A0 with "&nbsp;", and entry k
    // above that is U+00A0 + k - 4.
    table[i].Char = i < 4 ? first[i] : static_cast<char16_t>(160 + i - 4);
    table[i].Reference = Store().Texts[i];
  }
  return table;
}

// Index by character: 0 for characters that are not encoded, else table index + 1.
struct TCharIndex {
  // 256 slots cover every character the table holds; 0 means none, so an entry is stored as its
  // index + 1.
  std::array<unsigned char, 256> Index{};
  TCharIndex() {
    for (int i = 0; i < EntityCount; ++i)
      Index[EntityTable[i].Char] = static_cast<unsigned char>(i + 1);
  }
};

const TCharIndex& CharIndex() {
  static const TCharIndex index;
  return index;
}

}  // namespace

const std::array<TEntity, EntityCount> EntityTable = MakeTable();

std::u16string_view EntityReferenceOf(char16_t c) {
  // Characters above 255 are never in the table and would overrun the index.
  if (c > 255) return {};
  int i = CharIndex().Index[c];
  // For '<', entry 2, the slot holds 3, so entry 2's "&lt;" is returned.
  return i ? EntityTable[i - 1].Reference : std::u16string_view();
}

namespace {

// The references by the first letter of their name.
struct TNameIndex {
  std::array<std::vector<int>, 128> ByLetter;
  TNameIndex() {
    for (int i = 0; i < EntityCount; ++i)
      ByLetter[EntityTable[i].Reference[1]].push_back(i);
  }
};

const TNameIndex& NameIndex() {
  static const TNameIndex index;
  return index;
}

}  // namespace

int MatchEntityAt(std::u16string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != u'&') return -1;
  // Names are at most six letters: the ';' that would close one is among the next seven units.
  const size_t end = text.substr(pos + 1, 7).find(u';');
  // The first unit of the name must be below 128 to index ByLetter; "&" at the end of the text
  // leaves an empty window and fails at the find.
  if (end == std::u16string_view::npos || text[pos + 1] >= 128) return -1;
  // end counts name units, so the candidate is "&", name and ";": for "&lt;x" end is 2 and the
  // candidate is the 4 units "&lt;".
  const std::u16string_view candidate = text.substr(pos, end + 2);
  for (int i : NameIndex().ByLetter[text[pos + 1]])
    if (EntityTable[i].Reference == candidate) return i;
  return -1;
}

int MatchEntityEndingAt(std::u16string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != u';') return -1;
  // Seven units back reach the "&" of the longest name.
  size_t from = pos >= 7 ? pos - 7 : 0;
  for (size_t start = pos; start-- > from;) {
    if (text[start] == u'&') return MatchEntityAt(text, start);
    // A ";" between them means the "&" found further back would belong to another reference.
    if (text[start] == u';') return -1;
  }
  return -1;
}

}  // namespace skribo
