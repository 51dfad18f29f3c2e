// The structural check that the fuzz target and the random comparison rely on must itself catch
// the faults it is there for.
#include <gtest/gtest.h>

#include "common/TextCodec.h"
#include "log/uLogProcess.h"
#include "support/PageCheck.h"

namespace skribo {
namespace {

// Puts a body between the converter's own style sheet and document tail, so that each case tests
// only the markup of its body.
std::string PageWithBody(const std::string& body) {
  return EncodeUtf8(BuildStyleSheet(DefaultOptions())) + body + EncodeUtf8(BuildDocumentTail());
}

TEST(PageCheck, AcceptsThePagesTheConverterWrites) {
  // Mixes a bold mailto link, a web link with target _blank, an image from the skribo resource,
  // entities, and a mailto link whose text begins with http.
  const std::string body =
      "<div class=\"Style4\"> [12:00] <b><a href=\"mailto:x@y.z\">x@y.z</a></b>: "
      "<a href=\"http://www.x.com\" target=\"_blank\">www.x.com</a><img "
      "src=\"res://skribo/GIF/79\"> &lt;&amp;&nbsp;&eacute; </div>\r\n"
      "<div class=\"Style13\"> <a href=\"mailto:http://u@h.com\">http://u@h.com</a> </div>\r\n";
  EXPECT_EQ(test::CheckPageStructure(PageWithBody(body)), "");
  EXPECT_EQ(test::CheckPageStructure(
                PageWithBody("<div class=\"Style0\"> <img src=\"res://viewer/GIF/1\"> </div>"),
                {u"viewer"}),
            "");
}

TEST(PageCheck, FindsEachKindOfFault) {
  // Each body holds one fault: nested links, link text that differs from the href, a javascript
  // href, a target on a mailto link or none on a web link, markup inside a link, images from
  // elsewhere, number 80 where 79 passes, or an extra attribute, a script, an unknown style,
  // misnested or unclosed tags, and a bare > or quote.
  const char* bodies[] = {
      // A link that swallowed the start of an image tag, leaving the rest as text.
      "<div class=\"Style4\"> <a href=\"http://x/<img\" target=\"_blank\">http://x/<img</a> "
      "src=\"res://skribo/GIF/14\"> </div>",
      "<div class=\"Style4\"> <a href=\"http://x\" target=\"_blank\"><a href=\"mailto:a@b.c\">"
      "a@b.c</a></a> </div>",
      "<div class=\"Style4\"> <a href=\"http://x\" target=\"_blank\">http://y</a> </div>",
      "<div class=\"Style4\"> <a href=\"javascript:x\" target=\"_blank\">javascript:x</a> </div>",
      "<div class=\"Style4\"> <a href=\"mailto:a@b.c\" target=\"_blank\">a@b.c</a> </div>",
      "<div class=\"Style4\"> <a href=\"http://x\">http://x</a> </div>",
      "<div class=\"Style4\"> <a href=\"http://x\" target=\"_blank\"><b>http://x</b></a> </div>",
      "<div class=\"Style4\"> <img src=\"http://x/GIF/1\"> </div>",
      "<div class=\"Style4\"> <img src=\"res://skribo/GIF/80\"> </div>",
      "<div class=\"Style4\"> <img src=\"res://skribo/GIF/1\" onerror=\"x\"> </div>",
      "<div class=\"Style4\"> <script>x</script> </div>",
      "<div class=\"Style14\"> x </div>",
      "<div class=\"Style4\"> <b>x </div></b>",
      "<div class=\"Style4\"> x",
      "<div class=\"Style4\"> a > b </div>",
      "<div class=\"Style4\"> a \"b\" </div>",
      "<div class=\"Style4\"> <b x </div>",
  };
  for (const char* body : bodies)
    EXPECT_NE(test::CheckPageStructure(PageWithBody(body)), "") << body;
  // A block after the document tail is a fault even though its own markup is right.
  EXPECT_NE(test::CheckPageStructure(PageWithBody("") + "<div class=\"Style4\"> x </div>"), "");
  // Naming only viewer refuses images from the skribo resource.
  EXPECT_NE(test::CheckPageStructure(
                PageWithBody("<div class=\"Style4\"> <img src=\"res://skribo/GIF/1\"> </div>"),
                {u"viewer"}),
            "");
  // An image given as a data URL is refused like any other source outside the resources.
  EXPECT_NE(test::CheckPageStructure(PageWithBody("<div class=\"Style4\"> <img "
                                                  "src=\"data:image/gif;base64,R0lG\"> </div>")),
            "");
}

// A font name that ends the style sheet early breaks the page; one with other markup does not.
TEST(PageCheck, StyleSheetEndsAtItsFirstClosingTag) {
  TRecOptions options = DefaultOptions();
  // An ampersand and angle brackets in a font name stay inside the style sheet.
  options.Styles[4].FontName = u"A&B <Sans>";
  const std::string tail = EncodeUtf8(BuildDocumentTail());
  EXPECT_EQ(test::CheckPageStructure(EncodeUtf8(BuildStyleSheet(options)) + tail), "");
  // The closing style tag ends the sheet early and leaves the script tag in the page.
  options.Styles[4].FontName = u"x</STYLE><script>";
  EXPECT_NE(test::CheckPageStructure(EncodeUtf8(BuildStyleSheet(options)) + tail), "");
}

}  // namespace
}  // namespace skribo
