/*
 * Builds the HTML of a sample chat log that shows how the given options will look. It starts with
 * BuildStyleSheet's output, then puts a fixed-width header box and sample messages inside a table
 * as wide as desktopWidth. Each line is a div whose StyleN class picks a style from that sheet.
 * TFragments turns the emoticon, time-stamp, bold-name, link and truncation options into the
 * pieces that the messages repeat.
 */
#include "prefs/StylePreview.h"

#include <algorithm>
#include <string>

#include "log/uLogProcess.h"

namespace skribo {

namespace {

// Columns of the header box, matching the rule of '.', 68 dashes and '.'. The Session Start and
// Participants lines are padded to 70 as well.
constexpr int BoxWidth = 70;

// Widens each ASCII digit and minus sign from std::to_string to one UTF-16 unit.
std::u16string Number(long long n) {
  std::u16string out;
  for (char c : std::to_string(n))
    out.push_back(static_cast<char16_t>(c));
  return out;
}

// Each blank is an &nbsp; entity so that the browser keeps the run of spaces, and one entity
// counts as one column.
std::u16string Spaces(int count) {
  std::u16string out;
  for (int i = 0; i < count; ++i)
    out.append(u"&nbsp;");
  return out;
}

// A contact line of the header box: "|", four blanks, the name and address, blanks up to the
// box's width before tail.
std::u16string ContactBoxLine(std::u16string_view name, std::u16string_view address,
                              std::u16string_view tail) {
  std::u16string text = std::u16string(name) + u" (" + std::u16string(address) + u")";
  // Example: a 5-unit name and a 10-unit address make text of 18 units. With tail " |", used is
  // 1+4+18+2 = 25, so 45 blanks follow. Text wider than the box gets no padding and runs past it.
  const int used = 1 + 4 + static_cast<int>(text.size() + tail.size());
  return u"<div class=\"Style0\">|" + Spaces(4) + text + Spaces(std::max(BoxWidth - used, 0)) +
         std::u16string(tail) + u"<br></div>\r\n";
}

struct TFragments {
  std::u16string EmoticonA, EmoticonB, TimeStamp, BoldOpen, BoldClose, Site;
  // Held by reference; the f in BuildStylePreview outlives every use of it.
  const TRecOptions& Options;

  std::u16string Truncated(std::u16string_view name) const {
    // Shortens the name only when the option is on and the count is not negative, counting in
    // UTF-16 units. With a count of 5, "Participant 3" becomes "Parti".
    if (Options.ReTruncateLongContactNames && Options.ReTruncateLongContactNamesChars >= 0 &&
        name.size() > static_cast<size_t>(Options.ReTruncateLongContactNamesChars))
      return std::u16string(
          name.substr(0, static_cast<size_t>(Options.ReTruncateLongContactNamesChars)));
    return std::u16string(name);
  }
  // The time stamp, the name in bold or not, shortened or not.
  std::u16string Sender(std::u16string_view name) const {
    return TimeStamp + BoldOpen + Truncated(name) + BoldClose;
  }
};

std::u16string Message(int style, const std::u16string& sender, std::u16string_view text) {
  return u"<div class=\"Style" + Number(style) + u"\">" + sender + u": " + std::u16string(text) +
         u"<br></div>\r\n";
}

}  // namespace

std::u16string BuildStylePreview(const TRecOptions& options, int desktopWidth) {
  // Every fragment is a fixed string except Site, which wraps the host in a link that opens a new
  // window when URLs become links.
  const TFragments f{options.ShowEmoticons ? u"<img src=\"res://Skribo.exe/GIF/1\">" : u":)",
                     options.ShowEmoticons ? u"<img src=\"res://Skribo.exe/GIF/5\">" : u":P",
                     options.DontShowTimestamp ? u"" : u"[00:00:00] ",
                     options.ShowContactNamesBold ? u"<b>" : u"",
                     options.ShowContactNamesBold ? u"</b>" : u"",
                     options.ConvertURLsToLinks
                         ? u"<a href=\"" + std::u16string(PreviewSiteAddress) +
                               u"\" target=\"_blank\">" + std::u16string(PreviewSiteHost) + u"</a>"
                         : std::u16string(PreviewSiteHost),
                     options};
  const std::u16string first = f.Sender(PreviewFirstContact);
  const std::u16string second = f.Sender(PreviewSecondContact);

  std::u16string doc = BuildStyleSheet(options);
  doc += u"<table width=\"" + Number(desktopWidth) + u"\" border=\"0\"><tr><td>\r\n";

  const std::u16string rule =
      u"<div class=\"Style0\">." + std::u16string(68, u'-') + u".<br></div>\r\n";
  doc += rule;
  doc += u"<div class=\"Style0\">| Session Start: 18 May 2004" + Spaces(40) + u" |<br></div>\r\n";
  doc += u"<div class=\"Style0\">| Participants:" + Spaces(54) + u"|<br></div>\r\n";
  doc += ContactBoxLine(PreviewFirstContact, PreviewFirstAddress, u" |");
  doc += ContactBoxLine(PreviewSecondContact, PreviewSecondAddress, u"|");
  doc += rule;

  doc += Message(4, first, u"hello");
  doc += Message(5, second, u"hi, how're you doing?");
  doc += u"<div class=\"Style1\">unrecognized text sample<br></div>\r\n";
  doc += Message(4, first, u"did you download the latest Velmora?");
  doc += Message(4, first, f.Site + u" " + f.EmoticonA);
  doc += Message(5, second, u"of course I did " + f.EmoticonB);
  doc += Message(5, second, u"I gotta go, see you later");
  doc += Message(4, first, u"ok, bye");
  doc += Message(4, first, u"see you");
  doc += u"<div class=\"Style3\">" + f.TimeStamp + u"* Someone is now Offline<br></div>\r\n";
  doc += u"<div class=\"Style2\">" + f.TimeStamp +
         u"Couldn't deliver the following message to all recipients: see you<br></div>\r\n";
  doc += u"<div class=\"Style1\">***<br></div>\r\n";
  // Participants 3 to 10 use classes Style6 to Style13, so each of those classes appears once in
  // the preview.
  for (int n = 3; n <= 10; ++n)
    doc += Message(n + 3, f.Sender(u"Participant " + Number(n)),
                   u"This is how text from part. " + Number(n) + u" would look like");
  doc += u"</td></tr></table>\r\n</body>\r\n</html>";
  return doc;
}

}  // namespace skribo
