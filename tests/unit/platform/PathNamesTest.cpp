// Splitting path names: name, folder, extension, and replacing the extension.
#include "platform/PathNames.h"

#include <gtest/gtest.h>

#include "common/TextCodec.h"

namespace skribo {
namespace {

TEST(PathNamesTest, SplitsAtTheLastDelimiterAndTheLastDotOfTheName) {
  struct TCase {
    std::u16string_view Path, Name, Folder, Ext, WithIni;
  } cases[] = {
      {u"/logs/LOG.PLE", u"LOG.PLE", u"/logs/", u".ple", u"/logs/LOG.ini"},
      {u"/logs/Log.Ple", u"Log.Ple", u"/logs/", u".ple", u"/logs/Log.ini"},
      {u"/logs/log.ple.txt", u"log.ple.txt", u"/logs/", u".txt", u"/logs/log.ple.ini"},
      {u"/logs/log", u"log", u"/logs/", u"", u"/logs/log.ini"},
      {u"/logs/a.b/log", u"log", u"/logs/a.b/", u"", u"/logs/a.b/log.ini"},
      {u"log.", u"log.", u"", u".", u"log.ini"},
      {u"log", u"log", u"", u"", u"log.ini"},
      {u"", u"", u"", u"", u".ini"},
      {u"/logs/c:log.ple", u"c:log.ple", u"/logs/", u".ple", u"/logs/c:log.ini"},
      {u"/logs/x.\u00C4B", u"x.\u00C4B", u"/logs/", u".\u00E4b", u"/logs/x.ini"},
      {u"/logs/.ple", u".ple", u"/logs/", u".ple", u"/logs/.ini"},
      {u"/logs/a.b/", u"", u"/logs/a.b/", u"", u"/logs/a.b/.ini"},
  };
  for (const auto& c : cases) {
    // Failures are labelled with the path in UTF-8, which names the failing row.
    SCOPED_TRACE(EncodeUtf8(c.Path));
    EXPECT_EQ(ExtractFileName(c.Path), c.Name);
    EXPECT_EQ(ExtractFilePath(c.Path), c.Folder);
    EXPECT_EQ(ExtractFileExt(c.Path), c.Ext);
    EXPECT_EQ(ChangeFileExt(c.Path, u".ini"), c.WithIni);
  }
}

}  // namespace
}  // namespace skribo
