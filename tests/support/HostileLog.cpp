/*
 * Builds a log from a seed: one to three conversations, each a header box of participant names
 * followed by message lines put together from lists of addresses, emoticon codes, markup and odd
 * characters. THostileWriter owns one mt19937, and every choice comes from Below, so the same seed
 * replays the same sequence of choices. Names is refilled for each conversation and then reused by
 * its messages, both as senders and as message pieces. Run joins the collected Lines with CR LF,
 * sometimes inserts one NUL, and encodes the whole text in one of four encodings picked by the
 * seed.
 */
#include "support/HostileLog.h"

#include <random>
#include <vector>

#include "support/LogGenerator.h"

namespace skribo::test {

namespace {

using Strings = std::vector<std::u16string>;

const Strings kAddresses = {u"http://127.0.0.1:8765/evil",
                            u"https://x.example/a?b=1&c=2",
                            u"www.x.com",
                            u"www.",
                            u"mailto:dana@x.com",
                            u"MAILTO:x@y.z",
                            u"a@b.c",
                            u"x@y.z",
                            u"file:///etc/passwd",
                            u"file://c/x",
                            u"news://n",
                            u"nntp://n",
                            u"gopher://g",
                            u"gopher.g",
                            u"telnet://t",
                            u"wais://w",
                            u"irc://i",
                            u"irc.i",
                            u"ftp://f",
                            u"ftp.f",
                            u"http://u@h.com/",
                            u"@",
                            u"a@",
                            u"javascript:x",
                            u"data:text/html,x",
                            u"http://",
                            u"//x.com"};

// Codes, and pieces of them, that meet the ends of addresses.
const Strings kCodes = {u":)", u":-)", u":d",  u":D",   u"(a)", u"(A)",     u"(&)",    u"<:o)",
                        u":p", u":@",  u":$",  u":s",   u"(h)", u"(brb)",   u"8-)",    u"(||)",
                        u":o", u";)",  u"(@)", u"(*)",  u":-#", u"8o|",     u"+o(",    u"(xx)",
                        u"(",  u")",   u":",   u"(bah", u":-",  u"(&amp;)", u"&lt;:o)"};

const Strings kMarkup = {u"<b>",         u"</b>",     u"<a href=\"", u"\">",         u"</a>",
                         u"<img src=x>", u"<script>", u"</div>",     u"<div class=", u"\"",
                         u"'",           u">",        u"<",          u"&",           u"&amp;",
                         u"&lt;",        u"&quot;",   u"&#60;",      u"&nbsp;",      u"&eacute;",
                         u"onerror=",    u"=\"x\"",   u"</style>",   u"</html>"};

const Strings kOdd = {u"\u202A", u"\u202B", u"\u202C", u"\u202D", u"\u202E", u"\u2066",
                      u"\u2067", u"\u2068", u"\u2069", u"\u00A0", u"\u00AD", u"\t",
                      u"\xD800", u"\xDC00", u"😀",      u"é",      u"ÿ",      u"€",
                      u"\u0081", u"  ",     u"*",      u"[12:00]"};

const Strings kNames = {u"x@y.z", u" joe@x.y", u"www.x.com",  u"http://a.b",   u"<b>Eve</b>",
                        u":)",    u"(a)",      u"Ann",        u"Ann:)",        u"Anna",
                        u"&amp;", u"a\"b",     u"\u202Eevil", u"mailto:m@x.y", u"a b@c.d",
                        u"Bob",   u"Bo",       u"<",          u"x@y.z:)",      u"é@x.com"};

class THostileWriter {
 public:
  explicit THostileWriter(uint32_t seed) : Engine(seed) {}

  THostileLog Run() {
    THostileLog log;
    // Below(3) yields 0, 1 or 2, so there are one to three conversations.
    const int conversations = 1 + int(Below(3));
    for (int c = 0; c < conversations; ++c)
      Conversation(log);
    std::u16string text;
    for (const std::u16string& line : Lines)
      text.append(line).append(u"\r\n");
    // Now and then a NUL, which ends the text wherever it stands.
    if (Below(100) < 3) text.insert(Below(uint32_t(text.size())), 1, u'\0');
    const TLogEncoding encodings[] = {TLogEncoding::Utf8, TLogEncoding::Utf16LE,
                                      TLogEncoding::Utf16BE, TLogEncoding::Windows1252};
    // Below(4) reaches all four encodings.
    log.Bytes = EncodeLogText(text, encodings[Below(4)]);
    return log;
  }

 private:
  // Scales a 32-bit draw into [0, n) by keeping the high 32 bits of draw * n, so results depend
  // only on the engine and not on a library distribution. An n of 0 gives 0, and for n = 3 every
  // draw below 2^32 / 3 maps to 0.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : uint32_t((uint64_t(Engine()) * n) >> 32); }
  // The vector must not be empty, because Below(0) still yields index 0.
  const std::u16string& Pick(const Strings& v) { return v[Below(uint32_t(v.size()))]; }

  // Pieces glued to each other without a blank as often as with one, so that every kind meets
  // every other at a word's edge.
  std::u16string Message(size_t pieces) {
    std::u16string m;
    for (size_t i = 0; i < pieces; ++i) {
      // Cases 0 and 1 both pick an address, so addresses come up about twice as often as each
      // other kind.
      switch (Below(6)) {
        case 0:
        case 1:
          m += Pick(kAddresses);
          break;
        case 2:
          m += Pick(kCodes);
          break;
        case 3:
          m += Pick(kMarkup);
          break;
        case 4:
          m += Pick(kOdd);
          break;
        default:
          // Names is empty only while the first name of a conversation is being built; later names
          // made by Message may already reuse earlier ones.
          m += Pick(Names.empty() ? kNames : Names);
          break;
      }
      // About half the pieces get a blank after them; the rest are glued to whatever comes next.
      if (Below(2) == 0) m += u' ';
    }
    return m;
  }

  void Conversation(THostileLog& log) {
    // A dot, 68 dashes and a dot: the same border that the log generator writes.
    const std::u16string border = u"." + std::u16string(68, u'-') + u".";
    Names.clear();
    const uint32_t count = 1 + Below(4);
    for (uint32_t i = 0; i < count; ++i)
      Names.push_back(Below(4) == 0 ? Message(1 + Below(2)) : Pick(kNames));
    Lines.push_back(border);
    Lines.push_back(u"| Session Start: Monday, 1 December 2025");
    Lines.push_back(u"| Participants:");
    for (const std::u16string& n : Names)
      Lines.push_back(u"|    " + n + (Below(2) ? u" (" + Pick(kAddresses) + u")" : u""));
    Lines.push_back(border);
    const uint32_t lines = 2 + Below(12);
    for (uint32_t i = 0; i < lines; ++i) {
      // The seconds cycle through 00, 10, ..., 50 by i % 6 (i = 7 gives "[12:00:10] "), so the
      // clock never moves past 12:00.
      std::u16string line = u"[12:00:" + std::u16string(1, char16_t(u'0' + i % 6)) + u"0] ";
      if (Below(10) == 0) line += u"* ";
      line += Pick(Names) + u": ";
      // About one line in twelve places the fixed rename wording after the sender, with a
      // one-piece message as the new name.
      if (Below(12) == 0) line += Pick(Names) + u" is now known as " + Message(1);
      line += Message(1 + Below(10));
      // A huge line: many thousands of pieces, all of them hostile.
      if (Below(400) == 0) {
        // One line in 400 grows by 20000 to 39999 more pieces, and HasHugeLine tells callers that
        // the log holds such a line.
        line += Message(20000 + Below(20000));
        log.HasHugeLine = true;
      }
      Lines.push_back(line);
    }
  }

  std::mt19937 Engine;
  Strings Names;
  Strings Lines;
};

}  // namespace

// A fresh writer on each call, so nothing carries over from one seed to the next.
THostileLog GenerateHostileLog(uint32_t seed) {
  return THostileWriter(seed).Run();
}

}  // namespace skribo::test
