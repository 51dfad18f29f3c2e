/*
 * Checks the link helpers one layer at a time: which characters may stand at a link's edge, which
 * words count as email addresses, how a line splits into tokens, which of those tokens become
 * links, and how lines and whole texts are rewritten with anchors. Tags and entity references are
 * already in the text when these helpers run, so several cases check that they stay whole and that
 * anchors already made are not linked a second time.
 */
#include <gtest/gtest.h>

#include "common/Misc.h"
#include "common/TextCodec.h"

namespace skribo {
namespace {

TEST(Links, EdgeCharacters) {
  // The accepted set includes a lone high surrogate and U+0080, while U+0081 is in the refused set
  // below; int(c) is printed because a char16_t does not print as text.
  for (char16_t c : std::u16string(u"/09?AZaz\\\u00C0\u00FF\u4E2D\u0080\xD83D"))
    EXPECT_TRUE(IsLinkEdgeChar(c)) << int(c);
  for (char16_t c : std::u16string(u" .,:;()<>&\"'-_@[]{}\t\u00A0\u00BF\u20AC\u0081"))
    EXPECT_FALSE(IsLinkEdgeChar(c)) << int(c);
}

// By these cases a dot must appear somewhere (a@b fails, b.@x passes), the word may not start with
// @ or a dot nor end with either, a leading tab is ignored, and a URL holding @ also counts.
TEST(Links, EmailAddresses) {
  struct TCase {
    std::u16string Word;
    bool Email;
  } cases[] = {
      {u"bob@x.com", true},
      {u"@home", false},
      {u"a@b", false},
      {u"bob@x.", false},
      {u"bob.x@", false},
      {u"b.@x", true},
      {u"x.y@z", true},
      {u"", false},
      {u"\tb@x.c", true},
      {u".a@b.c", false},
      {u"http://u@h.com/", true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsEmailAddress(c.Word), c.Email) << c.Word.size();
}

TEST(Links, TokensKeepEntityReferencesWhole) {
  using TViews = std::vector<std::u16string_view>;
  // Each blank is a token of its own, so two spaces give two tokens.
  EXPECT_EQ(SplitLinkTokens(u"(see  www.x.com)."),
            (TViews{u"(", u"see", u" ", u" ", u"www.x.com", u")", u"."}));
  EXPECT_EQ(SplitLinkTokens(u"&lt;bob@x.com&gt;"), (TViews{u"&lt;", u"bob@x.com", u"&gt;"}));
  EXPECT_EQ(SplitLinkTokens(u"caf&eacute;&amp;"), (TViews{u"caf&eacute;", u"&amp;"}));
  EXPECT_EQ(SplitLinkTokens(u"&Agrave;b"), TViews{u"&Agrave;b"});
  // The reference kept whole in "caf&eacute;" is not kept whole in "a&b;": here the split falls
  // before the semicolon.
  EXPECT_EQ(SplitLinkTokens(u"a&b;"), (TViews{u"a&b", u";"}));
}

// The page's own tags never join a word, and an anchor already made is one token.
TEST(Links, TagsAndAnchorsAreTokensOfTheirOwn) {
  using TViews = std::vector<std::u16string_view>;
  // Bold tags split off even with no blank beside them, so the address between them is a word of
  // its own.
  EXPECT_EQ(SplitLinkTokens(u"<b>x@y.z</b>: hi"),
            (TViews{u"<b>", u"x@y.z", u"</b>", u":", u" ", u"hi"}));
  // An image tag right after a URL is its own token, so the URL ends before the tag.
  EXPECT_EQ(SplitLinkTokens(u"http://x/<img src=\"res://s/GIF/14\">)"),
            (TViews{u"http://x/", u"<img src=\"res://s/GIF/14\">", u")"}));
  // The whole anchor, tags and text, is one token, so its text cannot be linked again.
  EXPECT_EQ(SplitLinkTokens(u"(<a href=\"mailto:a@b.c\">a@b.c</a>) x"),
            (TViews{u"(", u"<a href=\"mailto:a@b.c\">a@b.c</a>", u")", u" ", u"x"}));
  // A tag left open runs to the end of the line rather than joining the text after it.
  EXPECT_EQ(SplitLinkTokens(u"a <a href=x"), (TViews{u"a", u" ", u"<a href=x"}));
  // The same holds for a tag other than an anchor.
  EXPECT_EQ(SplitLinkTokens(u"a <b x"), (TViews{u"a", u" ", u"<b x"}));
}

// Ranges index into the line, so each is cut from it as a view to compare the words themselves.
TEST(Links, LinkWordsAreTheTokensThatBecomeLinks) {
  struct TCase {
    std::u16string Line;
    std::vector<std::u16string_view> Words;
  } cases[] = {
      {u"see http://x.com/(a)", {u"http://x.com/(a"}},
      {u"mailto:dana@x.com", {u"mailto:dana@x.com"}},
      {u"a@b.c:) :)www.x.com", {u"a@b.c", u"www.x.com"}},
      {u"<b>x@y.z</b>: HTTP://x <a href=\"mailto:a@b.c\">a@b.c</a>", {u"x@y.z"}},
      {u"no links here", {}},
  };
  for (const TCase& c : cases) {
    std::vector<std::u16string_view> words;
    for (const TTextRange& r : FindLinkWords(c.Line))
      words.push_back(std::u16string_view(c.Line).substr(r.Start, r.Length));
    // EncodeUtf8 makes the failing line readable.
    EXPECT_EQ(words, c.Words) << EncodeUtf8(c.Line);
  }
}

TEST(Links, LineConversion) {
  struct TCase {
    std::u16string Line, Expected;
  } cases[] = {
      {u"go www.x.com.", u"go <a href=\"http://www.x.com\" target=\"_blank\">www.x.com</a>."},
      {u"(http://x.com/a?)",
       u"(<a href=\"http://x.com/a?\" target=\"_blank\">http://x.com/a?</a>)"},
      {u"HTTP://x.com WWW.x.com", u"HTTP://x.com WWW.x.com"},
      {u"&lt;bob@x.com&gt;", u"&lt;<a href=\"mailto:bob@x.com\">bob@x.com</a>&gt;"},
      {u"&quot;www.x.com&quot;",
       u"&quot;<a href=\"http://www.x.com\" target=\"_blank\">www.x.com</a>&quot;"},
      {u"mailto:bo@x.com", u"<a href=\"mailto:bo@x.com\">mailto:bo@x.com</a>"},
      {u"http://u@h.com", u"<a href=\"mailto:http://u@h.com\">http://u@h.com</a>"},
      {u"ftp.x.org irc.y.net gopher.z",
       u"<a href=\"ftp://ftp.x.org\" target=\"_blank\">ftp.x.org</a> "
       u"<a href=\"irc://irc.y.net\" target=\"_blank\">irc.y.net</a> "
       u"<a href=\"gopher://gopher.z\" target=\"_blank\">gopher.z</a>"},
      {u"a@b @home no.links", u"a@b @home no.links"},
      {u"<b>x@y.z</b>: x", u"<b><a href=\"mailto:x@y.z\">x@y.z</a></b>: x"},
      {u"<b> x@y.z</b>:", u"<b> <a href=\"mailto:x@y.z\">x@y.z</a></b>:"},
      {u"a@b.c<img src=\"res://s/GIF/1\">",
       u"<a href=\"mailto:a@b.c\">a@b.c</a><img src=\"res://s/GIF/1\">"},
      {u"<img src=\"res://s/GIF/1\">www.x.com",
       u"<img src=\"res://s/GIF/1\"><a href=\"http://www.x.com\" target=\"_blank\">www.x.com</a>"},
  };
  for (const TCase& c : cases) {
    std::u16string line = c.Line;
    // The second argument becomes the target attribute of web links; mailto anchors get none.
    ConvertLinksInLine(line, u"_blank");
    EXPECT_EQ(line, c.Expected);
  }
  // Across a whole text a lone LF comes out as CRLF, an existing CRLF is kept, and the target is
  // taken from the argument.
  EXPECT_EQ(ConvertLinks(u"a www.b.c\r\nd\n", u"t"),
            u"a <a href=\"http://www.b.c\" target=\"t\">www.b.c</a>\r\nd\r\n");
}

}  // namespace
}  // namespace skribo
