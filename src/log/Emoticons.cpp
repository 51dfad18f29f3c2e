#include "log/Emoticons.h"

#include <algorithm>

#include "common/Misc.h"
#include "common/WorkPoll.h"
#include "log/uLogProcess.h"

namespace skribo {

const std::array<TEmoticonCode, EmoticonCodeCount> EmoticonCodes = {{
    {1, u":)"},    {1, u":-)"},   {2, u":d"},     {2, u":-d"},    {3, u"(&amp;)"}, {4, u"&lt;:o)"},
    {5, u":p"},    {5, u":-p"},   {6, u"(h)"},    {7, u":@"},     {7, u":-@"},     {8, u":$"},
    {8, u":-$"},   {9, u":s"},    {9, u":-s"},    {10, u":("},    {10, u":-("},    {11, u":'("},
    {12, u":|"},   {12, u":-|"},  {13, u"(6)"},   {14, u"(a)"},   {15, u"(l)"},    {16, u"(u)"},
    {17, u"(m)"},  {18, u"(@)"},  {19, u";)"},    {19, u";-)"},   {20, u"(s)"},    {21, u"(*)"},
    {22, u"(~)"},  {23, u"(8)"},  {24, u"(e)"},   {25, u"(f)"},   {26, u"(w)"},    {27, u"(o)"},
    {28, u"(k)"},  {29, u"(g)"},  {30, u"(^)"},   {31, u"(p)"},   {32, u"(i)"},    {33, u"(c)"},
    {34, u"(t)"},  {35, u"({)"},  {36, u"(})"},   {37, u"(b)"},   {38, u"(d)"},    {39, u"(z)"},
    {40, u"(x)"},  {41, u"(y)"},  {42, u"(n)"},   {43, u":["},    {43, u":-["},    {44, u"(?)"},
    {45, u"(%)"},  {46, u"(#)"},  {47, u"(r)"},   {48, u":-#"},   {49, u"8o|"},    {50, u"8-|"},
    {51, u"^o)"},  {52, u":-*"},  {53, u"+o("},   {54, u"(sn)"},  {55, u"(tu)"},   {56, u"(pl)"},
    {57, u"(||)"}, {58, u"(pi)"}, {59, u"(so)"},  {60, u"(au)"},  {61, u"(ap)"},   {62, u"(um)"},
    {63, u"(ip)"}, {64, u"(co)"}, {65, u"(mp)"},  {66, u"(brb)"}, {67, u"(st)"},   {68, u"(yn)"},
    {69, u"(h5)"}, {70, u"(mo)"}, {71, u"(bah)"}, {72, u":^)"},   {73, u"*-)"},    {74, u"(li)"},
    {75, u":o"},   {75, u":-o"},  {76, u"8-)"},   {77, u"(ci)"},  {78, u"|-)"},    {79, u"(xx)"},
}};

std::u16string EmoticonImageTag(int n, std::u16string_view programFileName) {
  std::u16string tag = u"<img src=\"res://";
  tag.append(programFileName).append(u"/GIF/");
  for (char c : std::to_string(n))
    tag.push_back(static_cast<char16_t>(c));
  tag.append(u"\">");
  return tag;
}

TEmoticonReplacer::TEmoticonReplacer(std::u16string_view programFileName, bool keepLinkWords)
    : KeepLinkWords(keepLinkWords) {
  for (int n = 1; n <= EmoticonImageCount; ++n) {
    Tags[n] = EmoticonImageTag(n, programFileName);
    std::u16string_view tag = Tags[n];
    if (tag.find_first_of(u"&;\r\n\u2028") != std::u16string_view::npos || HoldsEmoticonCode(tag))
      TagsAreInert = false;
    // The link stage and the page writer take a tag to end at its first ">".
    if (tag.find(u'>') != tag.size() - 1) TagsAreWholeTokens = false;
  }
}

bool TEmoticonReplacer::ReplaceInLine(std::u16string& line) {
  if (!TagsAreInert) {
    ReplaceByPasses(line);
    return true;
  }
  ReplaceByScan(line);
  return !TagsAreWholeTokens || Scan.MayHoldLinkWords();
}

// No code holds "<" or ">", so none can reach into a tag, and the tags hold no code: the passes
// only ever replace text of the line as it was, and an occurrence is replaced exactly when no
// earlier code took any of its characters.
void TEmoticonReplacer::ReplaceByScan(std::u16string& line) {
  Scan.Reset(line, KeepLinkWords);
  TEmoticonScan::TOccurrence o;
  if (!Scan.Next(o)) return;
  std::u16string out;
  out.reserve(line.size() + Tags[1].size());
  size_t from = 0;
  do {
    out.append(line, from, o.Start - from).append(Tags[o.Image]);
    from = o.Start + o.Length;
  } while (Scan.Next(o));
  out.append(line, from);
  line = std::move(out);
}

// Code by code over the line, for program file names that make the tags take part. The link words
// are found once, before any code is replaced, and their marks move with the text.
void TEmoticonReplacer::ReplaceByPasses(std::u16string& line) const {
  std::vector<unsigned char> kept(line.size(), 0);
  if (KeepLinkWords)
    for (const TTextRange& w : FindLinkWords(line))
      std::fill_n(kept.begin() + w.Start, w.Length, 1);
  TReferenceCuts references;
  for (const TEmoticonCode& code : EmoticonCodes) {
    references.Build(line);
    std::u16string out;
    std::vector<unsigned char> outKept;
    size_t from = 0;
    for (size_t i = 0; i < line.size();) {
      size_t n = MatchEmoticonCodeAt(line, i, code.Code);
      if (n == 0 || references.Cuts(i, n) ||
          std::any_of(kept.begin() + i, kept.begin() + i + n, [](unsigned char k) { return k; })) {
        ++i;
        continue;
      }
      out.append(line, from, i - from).append(Tags[code.Image]);
      outKept.insert(outKept.end(), kept.begin() + from, kept.begin() + i);
      outKept.insert(outKept.end(), Tags[code.Image].size(), 0);
      i = from = i + n;
    }
    if (from == 0) continue;
    out.append(line, from);
    outKept.insert(outKept.end(), kept.begin() + from, kept.end());
    line = std::move(out);
    kept = std::move(outKept);
  }
}

}  // namespace skribo
