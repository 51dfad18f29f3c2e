// The oracle's emoticon pass: 79 rows, 90 codes, each an ignore-case replace-all over the body.
#include "oracle/Oracle.h"

namespace skribo::oracle {

namespace {

// For every position, the start of the entity reference ("&" up to the next ";") that covers
// it, or npos.
std::vector<size_t> ReferenceStarts(const std::u16string& s) {
  // Positions inside no reference keep npos.
  std::vector<size_t> owner(s.size(), std::u16string::npos);
  for (size_t a = 0; a < s.size(); ++a) {
    if (s[a] != u'&') continue;
    const size_t b = s.find(u';', a + 1);
    // A "&" with no later ";" starts no reference, and no later "&" can either, since none of them
    // can find a ";".
    if (b == std::u16string::npos) break;
    for (size_t q = a; q <= b; ++q)
      owner[q] = a;
    // Skipping to the ";" means a "&" inside a reference starts nothing. In "a&lt;b", positions 1
    // to 4 all get owner 1.
    a = b;
  }
  return owner;
}

// An occurrence [s, e) may not start after a reference's "&" up to its ";", nor end from its
// "&" up to before its ";".
bool CutsReference(const std::u16string& text, const std::vector<size_t>& owner, size_t s,
                   size_t e) {
  // Starting on the "&" itself is allowed, so a code such as "&lt;:o)" may take a whole reference.
  if (owner[s] != std::u16string::npos && owner[s] < s) return true;
  const size_t last = e - 1;
  // Ending on the ";" is allowed, because then the occurrence covers the reference entirely.
  return owner[last] != std::u16string::npos && text[last] != u';';
}

// keep must be empty or as long as text. On return it is as long as the result, so it follows the
// text through every later code.
std::u16string ReplaceCode(const std::u16string& text, const std::u16string& code,
                           const std::u16string& tag, std::vector<bool>& keep) {
  // Owners are found in the unchanged text, because the filter gets positions in that text.
  const std::vector<size_t> owner = ReferenceStarts(text);
  std::vector<std::pair<size_t, size_t>> replaced;
  const std::u16string out =
      ReplaceText(text, code, tag, rfReplaceAll | rfIgnoreCase, [&](size_t s, size_t e) {
        if (CutsReference(text, owner, s, e)) return false;
        if (!keep.empty())
          for (size_t q = s; q < e; ++q)
            if (keep[q]) return false;
        replaced.emplace_back(s, e);
        return true;
      });
  // With no replacement the text keeps its length, so keep still fits it.
  if (keep.empty() || replaced.empty()) return out;
  // The tags themselves are never kept.
  std::vector<bool> moved;
  moved.reserve(out.size());
  size_t from = 0;
  for (const auto& [s, e] : replaced) {
    // Flags between occurrences are copied unchanged. For example, "x:)y" with keep 1,0,0,1 and a
    // 30-character tag becomes 1, thirty 0s, 1.
    moved.insert(moved.end(), keep.begin() + from, keep.begin() + s);
    moved.insert(moved.end(), tag.size(), false);
    from = e;
  }
  moved.insert(moved.end(), keep.begin() + from, keep.end());
  keep = std::move(moved);
  return out;
}

}  // namespace

// Row n here gives image n. Rows are replaced in order, so "&lt;:o)" in row 4 is replaced before
// ":o" in row 74 could take part of it.
const std::vector<std::vector<std::u16string>>& EmoticonTable() {
  static const std::vector<std::vector<std::u16string>> table = {
      {u":)", u":-)"}, {u":d", u":-d"}, {u"(&amp;)"},    {u"&lt;:o)"},    {u":p", u":-p"},
      {u"(h)"},        {u":@", u":-@"}, {u":$", u":-$"}, {u":s", u":-s"}, {u":(", u":-("},
      {u":'("},        {u":|", u":-|"}, {u"(6)"},        {u"(a)"},        {u"(l)"},
      {u"(u)"},        {u"(m)"},        {u"(@)"},        {u";)", u";-)"}, {u"(s)"},
      {u"(*)"},        {u"(~)"},        {u"(8)"},        {u"(e)"},        {u"(f)"},
      {u"(w)"},        {u"(o)"},        {u"(k)"},        {u"(g)"},        {u"(^)"},
      {u"(p)"},        {u"(i)"},        {u"(c)"},        {u"(t)"},        {u"({)"},
      {u"(})"},        {u"(b)"},        {u"(d)"},        {u"(z)"},        {u"(x)"},
      {u"(y)"},        {u"(n)"},        {u":[", u":-["}, {u"(?)"},        {u"(%)"},
      {u"(#)"},        {u"(r)"},        {u":-#"},        {u"8o|"},        {u"8-|"},
      {u"^o)"},        {u":-*"},        {u"+o("},        {u"(sn)"},       {u"(tu)"},
      {u"(pl)"},       {u"(||)"},       {u"(pi)"},       {u"(so)"},       {u"(au)"},
      {u"(ap)"},       {u"(um)"},       {u"(ip)"},       {u"(co)"},       {u"(mp)"},
      {u"(brb)"},      {u"(st)"},       {u"(yn)"},       {u"(h5)"},       {u"(mo)"},
      {u"(bah)"},      {u":^)"},        {u"*-)"},        {u"(li)"},       {u":o", u":-o"},
      {u"8-)"},        {u"(ci)"},       {u"|-)"},        {u"(xx)"}};
  return table;
}

std::u16string EmoticonImageTag(int n, const std::u16string& programFileName) {
  std::string number = std::to_string(n);
  return u"<img src=\"res://" + programFileName + u"/GIF/" +
         std::u16string(number.begin(), number.end()) + u"\">";
}

std::u16string ReplaceEmoticons(const std::u16string& text, const std::u16string& programFileName,
                                std::vector<bool> keep) {
  // keep is taken by value, so the caller's mask is left as passed while this copy follows the
  // text.
  std::u16string s = text;
  const auto& table = EmoticonTable();
  // Every code is matched ignoring case, so ":D" in the text is caught by ":d".
  for (size_t row = 0; row < table.size(); ++row) {
    const std::u16string tag = EmoticonImageTag(int(row + 1), programFileName);
    for (const auto& code : table[row])
      s = ReplaceCode(s, code, tag, keep);
  }
  return s;
}

}  // namespace skribo::oracle
