// Turning Internet and e-mail addresses into links, one line at a time.
#include <array>

#include "common/EntityTable.h"
#include "common/LinkTokens.h"
#include "common/Misc.h"
#include "common/TextCodec.h"
#include "common/UnitScan.h"
#include "common/WorkPoll.h"

namespace skribo {

namespace {

struct TLinkPrefix {
  std::u16string_view Prefix;
  std::u16string_view TargetPrefix;  // put before a bare host name in the link target
};

// Tried in this order for every word; "@" stands for e-mail addresses.
constexpr std::array<TLinkPrefix, 15> LinkPrefixes = {{
    {u"@", {}},
    {u"http://", {}},
    {u"www.", u"http://"},
    {u"https://", {}},
    {u"ftp://", {}},
    {u"ftp.", u"ftp://"},
    {u"file://", {}},
    {u"news://", {}},
    {u"nntp://", {}},
    {u"gopher://", {}},
    {u"gopher.", u"gopher://"},
    {u"telnet://", {}},
    {u"wais://", {}},
    {u"irc://", {}},
    {u"irc.", u"irc://"},
}};

constexpr bool IsEdgeByte(uint8_t b) {
  return b == '/' || (b >= '0' && b <= '9') || b == '?' || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z') || b == '\\' || b >= 192;
}

}  // namespace

size_t FrontCharLength(std::u16string_view s, bool* edge) {
  int e = s.front() == u'&' ? MatchEntityAt(s, 0) : -1;
  if (e >= 0) {
    *edge = IsLinkEdgeChar(EntityTable[e].Char);
    return EntityTable[e].Reference.size();
  }
  *edge = IsLinkEdgeChar(s.front());
  return 1;
}

size_t BackCharLength(std::u16string_view s, bool* edge) {
  int e = s.back() == u';' ? MatchEntityEndingAt(s, s.size() - 1) : -1;
  if (e >= 0) {
    *edge = IsLinkEdgeChar(EntityTable[e].Char);
    return EntityTable[e].Reference.size();
  }
  *edge = IsLinkEdgeChar(s.back());
  return 1;
}

size_t TagLength(std::u16string_view s) {
  const bool anchor = s.starts_with(u"<a ");
  const size_t close = anchor ? s.find(u"</a>") : s.find(u'>');
  return close == std::u16string_view::npos ? s.size() : close + (anchor ? 4 : 1);
}

int LinkPrefixOf(std::u16string_view token) {
  if (token.front() == u'<') return -1;  // a tag, or an anchor made already
  if (token.find(u'@') != std::u16string_view::npos && IsEmailAddress(token)) return 0;
  switch (token.front()) {
    case u'h':
    case u'w':
    case u'f':
    case u'n':
    case u'g':
    case u't':
    case u'i':
      break;
    default:
      return -1;  // no prefix starts with anything else
  }
  for (size_t r = 1; r < LinkPrefixes.size(); ++r)
    if (LinkPrefixes[r].Prefix.front() == token.front() &&
        token.starts_with(LinkPrefixes[r].Prefix))
      return static_cast<int>(r);
  return -1;
}

std::u16string_view LinkTargetPrefix(int row) {
  return LinkPrefixes[static_cast<size_t>(row)].TargetPrefix;
}

bool IsLinkEdgeChar(char16_t c) {
  // ASCII stands for itself in the code page, and it is nearly all a log holds.
  static constexpr auto AsciiEdges = [] {
    std::array<bool, 128> edges{};
    for (uint8_t b = 0; b < 128; ++b)
      edges[b] = IsEdgeByte(b);
    return edges;
  }();
  return c < 128 ? AsciiEdges[c] : IsEdgeByte(ToWindows1252(c));
}

bool IsEmailAddress(std::u16string_view word) {
  if (TrimControls(word).empty()) return false;
  size_t at = word.find(u'@'), dot = word.find(u'.');
  if (at == std::u16string_view::npos || at < 1 || dot == std::u16string_view::npos || dot < 1)
    return false;
  size_t last = std::max(word.rfind(u'.'), word.rfind(u'@'));
  return last != word.size() - 1;
}

// Whether any prefix occurs in the line outside its tags: an "@", a "://", or a bare-host prefix
// before a ".". A "false" spares the splitting of lines that hold only text and images.
bool MayHoldLinkWord(std::u16string_view line) {
  const auto isHint = [](auto c) { return (c == u'<') | (c == u'@') | (c == u'/') | (c == u'.'); };
  for (size_t i = 0; (i = FindUnit(line, i, isHint)) != std::u16string_view::npos; ++i) {
    switch (line[i]) {
      case u'<':  // the page's own tags hold no link word: an image's address is not one
        i += TagLength(line.substr(i)) - 1;
        break;
      case u'@':
        return true;
      case u'/':  // the first of "://": a colon is far more common than a slash
        if (i > 0 && line[i - 1] == u':' && i + 1 < line.size() && line[i + 1] == u'/') return true;
        break;
      case u'.': {
        // Most full stops end a word of no host: the last letter tells.
        const char16_t last = i > 0 ? line[i - 1] : u'.';
        if (last != u'w' && last != u'p' && last != u'r' && last != u'c') break;
        std::u16string_view before = line.substr(0, i);
        for (std::u16string_view host : {u"www", u"ftp", u"gopher", u"irc"})
          if (before.ends_with(host)) return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

std::vector<TTextRange> FindLinkWords(std::u16string_view line, bool* mayHold) {
  std::vector<TTextRange> words;
  const bool may = MayHoldLinkWord(line);
  if (mayHold) *mayHold = may;
  if (!may) return words;
  ForEachLinkToken(line, [&](std::u16string_view t) {
    TWorkPoll::Tick(t.size());
    if (LinkPrefixOf(t) >= 0)
      words.push_back({static_cast<size_t>(t.data() - line.data()), t.size()});
  });
  return words;
}

std::vector<std::u16string_view> SplitLinkTokens(std::u16string_view line) {
  std::vector<std::u16string_view> tokens;
  ForEachLinkToken(line, [&](std::u16string_view t) { tokens.push_back(t); });
  return tokens;
}

void ConvertLinksInLine(std::u16string& line, std::u16string_view target) {
  if (!MayHoldLinkWord(line)) return;
  std::u16string out;
  out.reserve(line.size() + 128);
  bool linked = false;
  ForEachLinkToken(line, [&](std::u16string_view token) {
    TWorkPoll::Tick(token.size());
    int row = LinkPrefixOf(token);
    if (row < 0) {
      out.append(token);
      return;
    }
    EmitAnchor([&](std::u16string_view part) { out.append(part); }, token, row, target);
    linked = true;
  });
  if (linked) line = std::move(out);
}

std::u16string ConvertLinks(std::u16string_view text, std::u16string_view target) {
  std::u16string out;
  out.reserve(text.size());
  for (std::u16string& line : SplitTextLines(text)) {
    ConvertLinksInLine(line, target);
    out.append(line).append(u"\r\n");
  }
  return out;
}

}  // namespace skribo
