// The sample page of the preferences dialog, byte for byte: the default options, and each option
// the sample can show changed on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "prefs/StylePreview.h"

namespace skribo {
namespace {

// Gives count copies of "&nbsp;"; zero or less gives an empty string.
std::u16string Nbsp(int count) {
  std::u16string out;
  while (count-- > 0)
    out += u"&nbsp;";
  return out;
}

// The document for the default options on a desktop 1280 pixels wide, written out by hand.
std::u16string DefaultDocument() {
  // Opens and closes the header box; like every Style0 line, it must be 70 characters between the
  // tag and "<br>".
  const std::u16string rule =
      u"<div class=\"Style0\">.--------------------------------------------------------------------"
      u".<br></div>\r\n";
  // The expected document uses CRLF line ends. Class StyleN carries element N's style, with
  // colours written as #RRGGBB. Element 5's TColor 0x0000FF from the dialog test appears here as
  // #FF0000, so the byte order is reversed on output. Nbsp pads each header line to 70: "|
  // Participants:" is 15 characters, and 54 spaces plus "|" make 70.
  return u"<html>\r\n"
         u"<head>\r\n"
         u"<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\r\n"
         u"<style type=\"text/css\">\r\n"
         u"body { margin-left: 0; margin-top: 0; margin-right: 0; margin-bottom: 0; }\r\n"
         u"a:link    { text-decoration: underline; color: blue; }\r\n"
         u"a:visited { text-decoration: underline; color: blue; }\r\n"
         u"a:active  { text-decoration: underline; color: blue; }\r\n"
         u"a:hover   { text-decoration: none; color: blue; }\r\n"
         u".Style0 { font-family: Courier New; font-size: 8pt; color: #008000; font-weight: bold; "
         u"}\r\n"
         u".Style1 { font-family: Tahoma; font-size: 8pt; color: #000000; font-weight: bold; "
         u"font-style: italic; }\r\n"
         u".Style2 { font-family: Tahoma; font-size: 8pt; color: #008000; font-weight: bold; "
         u"font-style: italic; }\r\n"
         u".Style3 { font-family: Tahoma; font-size: 8pt; color: #008000; font-weight: bold; "
         u"font-style: italic; }\r\n"
         u".Style4 { font-family: Tahoma; font-size: 8pt; color: #000080; }\r\n"
         u".Style5 { font-family: Tahoma; font-size: 8pt; color: #FF0000; }\r\n"
         u".Style6 { font-family: Tahoma; font-size: 8pt; color: #0000FF; }\r\n"
         u".Style7 { font-family: Tahoma; font-size: 8pt; color: #800080; }\r\n"
         u".Style8 { font-family: Tahoma; font-size: 8pt; color: #808080; }\r\n"
         u".Style9 { font-family: Tahoma; font-size: 8pt; color: #FF00FF; }\r\n"
         u".Style10 { font-family: Tahoma; font-size: 8pt; color: #C0DCC0; }\r\n"
         u".Style11 { font-family: Tahoma; font-size: 8pt; color: #A6CAF0; }\r\n"
         u".Style12 { font-family: Tahoma; font-size: 8pt; color: #008080; }\r\n"
         u".Style13 { font-family: Tahoma; font-size: 8pt; color: #800000; }\r\n"
         u"</style>\r\n"
         u"</head>\r\n"
         u"<body>\r\n"
         u"<table width=\"1280\" border=\"0\"><tr><td>\r\n" +
         rule + u"<div class=\"Style0\">| Session Start: 18 May 2004" + Nbsp(40) +
         u" |<br></div>\r\n" + u"<div class=\"Style0\">| Participants:" + Nbsp(54) +
         u"|<br></div>\r\n" + u"<div class=\"Style0\">|" + Nbsp(4) +
         u"Tamsin | testing Skribo (tamsin@example.com)" + Nbsp(19) + u" |<br></div>\r\n" +
         u"<div class=\"Style0\">|" + Nbsp(4) + u"Someone (someone@example.net)" + Nbsp(35) +
         u"|<br></div>\r\n" + rule +
         u"<div class=\"Style4\">[00:00:00] Tamsin | t: hello<br></div>\r\n"
         u"<div class=\"Style5\">[00:00:00] Someone: hi, how're you doing?<br></div>\r\n"
         u"<div class=\"Style1\">unrecognized text sample<br></div>\r\n"
         u"<div class=\"Style4\">[00:00:00] Tamsin | t: did you download the latest "
         u"Velmora?<br></div>\r\n"
         u"<div class=\"Style4\">[00:00:00] Tamsin | t: <a href=\"http://www.example.org\" "
         u"target=\"_blank\">www.example.org</a> <img src=\"res://Skribo.exe/GIF/1\"><br></div>\r\n"
         u"<div class=\"Style5\">[00:00:00] Someone: of course I did <img "
         u"src=\"res://Skribo.exe/GIF/5\"><br></div>\r\n"
         u"<div class=\"Style5\">[00:00:00] Someone: I gotta go, see you later<br></div>\r\n"
         u"<div class=\"Style4\">[00:00:00] Tamsin | t: ok, bye<br></div>\r\n"
         u"<div class=\"Style4\">[00:00:00] Tamsin | t: see you<br></div>\r\n"
         u"<div class=\"Style3\">[00:00:00] * Someone is now Offline<br></div>\r\n"
         u"<div class=\"Style2\">[00:00:00] Couldn't deliver the following message to all "
         u"recipients: see you<br></div>\r\n"
         u"<div class=\"Style1\">***<br></div>\r\n"
         u"<div class=\"Style6\">[00:00:00] Participan: This is how text from part. 3 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style7\">[00:00:00] Participan: This is how text from part. 4 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style8\">[00:00:00] Participan: This is how text from part. 5 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style9\">[00:00:00] Participan: This is how text from part. 6 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style10\">[00:00:00] Participan: This is how text from part. 7 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style11\">[00:00:00] Participan: This is how text from part. 8 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style12\">[00:00:00] Participan: This is how text from part. 9 would look "
         u"like<br></div>\r\n"
         u"<div class=\"Style13\">[00:00:00] Participan: This is how text from part. 10 would look "
         u"like<br></div>\r\n"
         u"</td></tr></table>\r\n"
         u"</body>\r\n"
         u"</html>";
}

// Every occurrence of from becomes to; the case says how many there must be.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to,
                          int& count) {
  count = 0;
  // Searching resumes just after the inserted text, so a replacement that contains from is not
  // matched again; count says how many places changed.
  for (size_t at = text.find(from); at != std::u16string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++count;
  }
  return text;
}

TEST(StylePreview, DefaultOptionsGiveTheSamplePage) {
  // 1280 is the width written into the table; the default options must give the hand-written page
  // exactly.
  EXPECT_EQ(EncodeUtf8(BuildStylePreview(DefaultOptions(), 1280)), EncodeUtf8(DefaultDocument()));
}

// The built page is measured, not the hand-written one, so the width holds for what
// BuildStylePreview produces.
TEST(StylePreview, HeaderBoxLinesAreSeventyWide) {
  std::u16string doc = BuildStylePreview(DefaultOptions(), 1280);
  int boxLines = 0;
  for (size_t at = doc.find(u"<div class=\"Style0\">"); at != std::u16string::npos;
       at = doc.find(u"<div class=\"Style0\">", at + 1)) {
    // 20 is the length of the opening Style0 tag, so the line's text runs from there to the next
    // "<br></div>".
    const size_t start = at + 20, end = doc.find(u"<br></div>", start);
    int dummy;
    // Each "&nbsp;" counts as one character once it is turned into a space.
    const std::u16string text = ReplaceAll(doc.substr(start, end - start), u"&nbsp;", u" ", dummy);
    EXPECT_EQ(text.size(), 70u) << EncodeUtf8(text);
    ++boxLines;
  }
  // Two rules and four text lines make up the header box.
  EXPECT_EQ(boxLines, 6);
}

struct TEdit {
  // One replacement on the expected document; Count is the number of places it must match.
  std::u16string From, To;
  int Count;
};

// The participants "Participant 3" to "Participant 10" shown whole in their message lines.
std::vector<TEdit> WholeNames() {
  // The sender's name, shortened to its first 10 characters in five lines by default, becomes
  // whole. The loop then gives each numbered participant line its full name, "Participant 3" to
  // "Participant 10".
  std::vector<TEdit> edits{{u"] Tamsin | t:", u"] Tamsin | testing Skribo:", 5}};
  for (int n = 3; n <= 10; ++n) {
    // to_string gives ASCII digits, which are decoded to UTF-16 so they can be joined to the
    // strings.
    const std::u16string number = DecodeUtf8(std::to_string(n));
    edits.push_back({u"] Participan: This is how text from part. " + number + u" ",
                     u"] Participant " + number + u": This is how text from part. " + number + u" ",
                     1});
  }
  return edits;
}

struct TChange {
  // Name labels the instance, Change edits a copy of DefaultOptions, and Width is the page width
  // given to BuildStylePreview.
  const char* Name;
  void (*Change)(TRecOptions&);
  int Width;
  // Edits of the default document that give the expected one, each with its number of places.
  std::vector<TEdit> Edits;
};

// Parameterised by TChange; every case runs the single test below.
class StylePreviewChange : public ::testing::TestWithParam<TChange> {};

TEST_P(StylePreviewChange, ChangesOnlyWhatTheOptionShows) {
  // The expected page is the hand-written default with the case's edits applied, so anything the
  // option changes beyond those edits fails byte for byte.
  const TChange& c = GetParam();
  TRecOptions options = DefaultOptions();
  // Change is a plain function pointer, so the cases' lambdas must capture nothing.
  c.Change(options);
  std::u16string want = DefaultDocument();
  for (const auto& edit : c.Edits) {
    int count = 0;
    want = ReplaceAll(want, edit.From, edit.To, count);
    // A wrong count stops the case, since an edit that matched too often or nowhere would make the
    // expected page wrong.
    ASSERT_EQ(count, edit.Count) << EncodeUtf8(edit.From);
  }
  EXPECT_EQ(EncodeUtf8(BuildStylePreview(options, c.Width)), EncodeUtf8(want));
}

// Worked counts: the 18 time stamps are 10 message and status lines plus 8 participant lines. Bold
// names cover 5 sender lines, 3 "Someone:" lines and 8 participant lines, while "] * Someone is
// now Offline" does not match. By default the 23-character sender name keeps 10 characters,
// "Participant 3" becomes "Participan" and "Someone" stays whole; with length 1 each keeps one
// letter. Underlining element 1 appends its text-decoration after font-style, and a width of 2960
// changes only the table. Each instance is named by its Name field.
INSTANTIATE_TEST_SUITE_P(
    Options, StylePreviewChange,
    ::testing::Values(
        TChange{"NoEmoticons",
                [](TRecOptions& o) { o.ShowEmoticons = false; },
                1280,
                {{u"<img src=\"res://Skribo.exe/GIF/1\">", u":)", 1},
                 {u"<img src=\"res://Skribo.exe/GIF/5\">", u":P", 1}}},
        // Neither the header box nor the Style1 lines carry a time stamp to lose.
        TChange{"NoTimestamp",
                [](TRecOptions& o) { o.DontShowTimestamp = true; },
                1280,
                {{u"[00:00:00] ", u"", 18}}},
        TChange{"BoldNames",
                [](TRecOptions& o) { o.ShowContactNamesBold = true; },
                1280,
                {{u"] Tamsin | t:", u"] <b>Tamsin | t</b>:", 5},
                 {u"] Someone:", u"] <b>Someone</b>:", 3},
                 {u"] Participan:", u"] <b>Participan</b>:", 8}}},
        TChange{"NoLinks",
                [](TRecOptions& o) { o.ConvertURLsToLinks = false; },
                1280,
                {{u"<a href=\"http://www.example.org\" target=\"_blank\">www.example.org</a>",
                  u"www.example.org", 1}}},
        // Names are shown whole; the header box had them whole already.
        TChange{"NoShortening", [](TRecOptions& o) { o.ReTruncateLongContactNames = false; }, 1280,
                WholeNames()},
        TChange{"LongestShortening", [](TRecOptions& o) { o.ReTruncateLongContactNamesChars = 99; },
                1280, WholeNames()},
        TChange{"ShortestShortening",
                [](TRecOptions& o) { o.ReTruncateLongContactNamesChars = 1; },
                1280,
                {{u"] Tamsin | t:", u"] T:", 5},
                 {u"] Someone:", u"] S:", 3},
                 {u"] Participan:", u"] P:", 8}}},
        TChange{"UnderlinedUnrecognized",
                [](TRecOptions& o) { o.Styles[1].FontStyle |= fsUnderline; },
                1280,
                {{u"color: #000000; font-weight: bold; font-style: italic; }",
                  u"color: #000000; font-weight: bold; font-style: italic; text-decoration: "
                  u"underline; }",
                  1}}},
        TChange{
            "SystemColourAndFont",
            [](TRecOptions& o) {
              // Only the Style4 rule changes: the expected sheet writes this system colour as
              // #000000 and takes the new font and size.
              o.Styles[4].FontColor = 0x80000008;  // clWindowText
              o.Styles[4].FontName = u"Liberation Serif";
              o.Styles[4].FontSize = 12;
            },
            1280,
            {{u".Style4 { font-family: Tahoma; font-size: 8pt; color: #000080; }",
              u".Style4 { font-family: Liberation Serif; font-size: 12pt; color: #000000; }", 1}}},
        TChange{"TwoScreensWide",
                [](TRecOptions&) {},
                2960,
                {{u"<table width=\"1280\"", u"<table width=\"2960\"", 1}}}),
    [](const ::testing::TestParamInfo<TChange>& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace skribo
