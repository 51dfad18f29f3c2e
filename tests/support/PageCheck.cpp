/*
 * Decodes the UTF-8 page to UTF-16 and walks it from one "<" to the next. The text between tags is
 * checked, each tag is tokenized by ParseTag and looked up in Elements, and its attributes are
 * matched against that element's allowed names. A stack of open element names enforces nesting and
 * closing order. One pending anchor and the offset of its text are kept, so that at "</a>" the
 * shown word can be compared with the address. The first problem found is returned, with the text
 * around its place.
 */
#include "support/PageCheck.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/TextCodec.h"

namespace skribo::test {

namespace {

struct TAttribute {
  std::u16string Name, Value;
};

struct TTag {
  bool Closing = false;
  std::u16string Name;
  std::vector<TAttribute> Attributes;
};

// Void elements have no closing tag and are never pushed on the open stack. Unused attribute slots
// are empty views; ParseTag never yields an empty attribute name, so an empty slot never matches.
struct TElementRule {
  std::u16string_view Name;
  bool Void;
  std::array<std::u16string_view, 2> Attributes;
};

// Any tag name missing from this table fails the page through RuleOf.
constexpr std::array<TElementRule, 9> Elements = {{
    {u"html", false, {}},
    {u"head", false, {}},
    {u"meta", true, {u"http-equiv", u"content"}},
    {u"style", false, {u"type"}},
    {u"body", false, {}},
    {u"div", false, {u"class"}},
    {u"img", true, {u"src"}},
    {u"a", false, {u"href", u"target"}},
    {u"b", false, {}},
}};

// The schemes of the link table, and what a link may put before the word it shows.
constexpr std::array<std::u16string_view, 11> Schemes = {
    u"mailto:", u"http://",   u"https://",  u"ftp://",  u"file://", u"news://",
    u"nntp://", u"gopher://", u"telnet://", u"wais://", u"irc://"};
constexpr std::array<std::u16string_view, 6> TargetPrefixes = {u"",       u"mailto:",   u"http://",
                                                               u"ftp://", u"gopher://", u"irc://"};

const TElementRule* RuleOf(std::u16string_view name) {
  for (const TElementRule& rule : Elements)
    if (rule.Name == name) return &rule;
  return nullptr;
}

// Only lowercase letters, digits and "-": a tag such as "<HTML>" yields an empty name and fails as
// a "<" that begins no tag.
bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// Parses the tag that starts at page[at] == '<' up to its '>'; sets end past it.
std::optional<TTag> ParseTag(std::u16string_view page, size_t at, size_t* end, std::string* why) {
  TTag tag;
  size_t p = at + 1;
  if (p < page.size() && page[p] == u'/') {
    tag.Closing = true;
    ++p;
  }
  while (p < page.size() && IsNameChar(page[p]))
    tag.Name += page[p++];
  if (tag.Name.empty()) {
    *why = "a \"<\" that begins no tag";
    return std::nullopt;
  }
  // Each attribute must follow exactly one space. A second space, a trailing space before ">" or a
  // "/" leaves an empty name and fails.
  while (p < page.size() && page[p] == u' ') {
    ++p;
    TAttribute a;
    while (p < page.size() && IsNameChar(page[p]))
      a.Name += page[p++];
    if (a.Name.empty() || page.substr(p, 2) != u"=\"") {
      *why = "an attribute that is not name=\"value\"";
      return std::nullopt;
    }
    p += 2;
    // The value runs to the next quote, with no entity handling.
    const size_t close = page.find(u'"', p);
    if (close == std::u16string_view::npos) {
      *why = "an attribute value that is never closed";
      return std::nullopt;
    }
    a.Value = page.substr(p, close - p);
    if (a.Value.find_first_of(u"<>") != std::u16string::npos) {
      *why = "a \"<\" or \">\" inside an attribute value";
      return std::nullopt;
    }
    tag.Attributes.push_back(std::move(a));
    p = close + 1;
  }
  if (p >= page.size() || page[p] != u'>') {
    *why = "a tag that is not closed by \">\"";
    return std::nullopt;
  }
  if (tag.Closing && !tag.Attributes.empty()) {
    *why = "a closing tag with attributes";
    return std::nullopt;
  }
  *end = p + 1;
  return tag;
}

const std::u16string* Attribute(const TTag& tag, std::u16string_view name) {
  for (const TAttribute& a : tag.Attributes)
    if (a.Name == name) return &a.Value;
  return nullptr;
}

bool IsImageAddress(std::u16string_view src, const TPageCheckOptions& options) {
  const std::u16string head = u"res://" + options.ProgramFileName + u"/GIF/";
  if (!src.starts_with(head)) return false;
  const std::u16string_view digits = src.substr(head.size());
  if (digits.empty() || digits.size() > 2 || digits[0] == u'0') return false;
  int n = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  return n >= 1 && n <= 79;
}

// Only the exact, case-sensitive names Style0 to Style13 pass.
bool IsStyleClass(std::u16string_view c) {
  for (int n = 0; n < 14; ++n) {
    const std::string name = "Style" + std::to_string(n);
    if (c == std::u16string(name.begin(), name.end())) return true;
  }
  return false;
}

// Body text holds no raw quote or ">": the log's own are references by now. An "&" that begins no
// reference is left alone: a browser shows it as it stands, and a name cut at a fixed column can
// end inside a reference.
std::string TextProblem(std::u16string_view text, size_t* at) {
  // On success *at is left at text.size(); otherwise it is the offset of the first offending unit.
  for (*at = 0; *at < text.size(); ++*at)
    if (text[*at] == u'>' || text[*at] == u'"') return "a raw \">\" or quote in the text";
  return "";
}

// An anchor's address is the word it shows, behind one of the prefixes the links use, and it
// names a scheme of the link table.
std::string AnchorProblem(const TTag& open, std::u16string_view shown) {
  const std::u16string* href = Attribute(open, u"href");
  if (!href) return "an anchor without an address";
  bool scheme = false;
  for (std::u16string_view s : Schemes)
    scheme = scheme || href->starts_with(s);
  if (!scheme) return "an anchor address of a scheme outside the link table";
  bool matches = false;
  for (std::u16string_view prefix : TargetPrefixes)
    matches = matches || (href->size() == prefix.size() + shown.size() &&
                          href->starts_with(prefix) && href->ends_with(shown));
  if (!matches) return "an anchor whose address is not the word it shows";
  const std::u16string* target = Attribute(open, u"target");
  // A mailto address must have no target, and every other scheme must have one.
  if (href->starts_with(u"mailto:") != (target == nullptr))
    return "a mail link with a target, or a web link without one";
  if (target && *target != u"_blank") return "an anchor target other than _blank";
  return "";
}

size_t FindStyleEnd(std::u16string_view page, size_t from) {
  for (size_t p = page.find(u"</", from); p != std::u16string_view::npos;
       p = page.find(u"</", p + 1)) {
    // Takes up to five units after "</" and lowercases ASCII, so "</STYLE" also ends the sheet, as
    // does any name that begins with "style".
    std::u16string name(page.substr(p + 2, 5));
    for (char16_t& c : name)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (name == u"style") return p;
  }
  return std::u16string_view::npos;
}

}  // namespace

std::string CheckPageStructure(std::string_view pageUtf8, const TPageCheckOptions& options) {
  const std::u16string page = DecodeUtf8(pageUtf8);
  std::vector<std::u16string> open;
  std::optional<TTag> anchor;
  size_t anchorTextStart = 0;
  bool ended = false;
  // Shows up to 60 units before the place, a "[HERE]" marker, and up to 60 units after it.
  auto where = [&](size_t at) {
    const size_t from = at > 60 ? at - 60 : 0;
    return " at unit " + std::to_string(at) + ": ..." +
           EncodeUtf8(std::u16string_view(page).substr(from, at - from)) + "[HERE]" +
           EncodeUtf8(std::u16string_view(page).substr(at, 60)) + "...";
  };
  size_t i = 0;
  while (i < page.size()) {
    const size_t lt = page.find(u'<', i);
    const std::u16string_view text =
        std::u16string_view(page).substr(i, (lt == std::u16string::npos ? page.size() : lt) - i);
    // After "</html>" only CR and LF may follow.
    if (ended && text.find_first_not_of(u"\r\n") != std::u16string_view::npos)
      return "text after the end of the page" + where(i);
    // Text is checked only while the innermost open element is neither html nor head. Style
    // contents are never seen here, because they are jumped over below.
    if (!open.empty() && open.back() != u"html" && open.back() != u"head") {
      size_t at = 0;
      if (const std::string problem = TextProblem(text, &at); !problem.empty())
        return problem + where(i + at);
    }
    if (lt == std::u16string::npos) break;
    size_t end = 0;
    std::string why;
    const std::optional<TTag> tag = ParseTag(page, lt, &end, &why);
    if (!tag) return why + where(lt);
    const TElementRule* rule = RuleOf(tag->Name);
    if (!rule) return "an element the page may not hold" + where(lt);
    if (tag->Closing) {
      // A closing tag must match the top of the stack. So a "<b>" left open inside an anchor fails
      // here, while a closed one leaves a "<" in the shown text and fails just below.
      if (open.empty() || open.back() != tag->Name) return "a closing tag out of order" + where(lt);
      open.pop_back();
      if (tag->Name == u"a") {
        // The shown word runs from just past the opening "<a ...>" to this "</a>".
        const std::u16string_view shown =
            std::u16string_view(page).substr(anchorTextStart, lt - anchorTextStart);
        if (shown.find(u'<') != std::u16string_view::npos)
          return "a tag inside an anchor" + where(lt);
        if (const std::string problem = AnchorProblem(*anchor, shown); !problem.empty())
          return problem + where(lt);
        anchor.reset();
      }
      if (tag->Name == u"html") ended = true;
    } else {
      if (ended) return "a tag after the end of the page" + where(lt);
      // An opening html is allowed only on an empty stack, and anything else only inside it. That
      // rejects both a nested html and any element before html.
      if (open.empty() != (tag->Name == u"html")) return "a page not held by html" + where(lt);
      for (const TAttribute& a : tag->Attributes)
        if (std::find(rule->Attributes.begin(), rule->Attributes.end(), a.Name) ==
            rule->Attributes.end())
          return "an attribute the element may not have" + where(lt);
      if (tag->Name == u"img") {
        const std::u16string* src = Attribute(*tag, u"src");
        if (!src || !IsImageAddress(*src, options)) return "an image from elsewhere" + where(lt);
      }
      if (tag->Name == u"div") {
        const std::u16string* c = Attribute(*tag, u"class");
        if (!c || !IsStyleClass(*c)) return "a block without a style of the page" + where(lt);
      }
      if (tag->Name == u"a") {
        if (anchor) return "an anchor inside an anchor" + where(lt);
        // The tag is kept until its "</a>"; its text starts right past the opening tag.
        anchor = tag;
        anchorTextStart = end;
      }
      if (!rule->Void) open.push_back(tag->Name);
      // The style tag is pushed first; setting end to the "</style" position lets the next pass
      // parse that closing tag and pop it.
      if (tag->Name == u"style") {
        // A browser ends the style sheet at the first "</style", whatever case.
        end = FindStyleEnd(page, end);
        if (end == std::u16string::npos) return "a style sheet that is never closed" + where(lt);
      }
    }
    i = end;
  }
  // Both a page without "</html>" and one that ends with elements still open land here, with no
  // place attached.
  if (!ended || !open.empty()) return "a page that is not closed";
  return "";
}

}  // namespace skribo::test
