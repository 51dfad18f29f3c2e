// Reading a log a line at a time gives the lines of decoding the whole file and splitting it.
#include <gtest/gtest.h>

#include "log/LogLineReader.h"
#include "log/uLogProcess.h"
#include "oracle/Oracle.h"

namespace skribo {
namespace {

// Breaks next to ill-formed UTF-8, separators in every encoding, NULs, odd UTF-16 ends.
TEST(LineReader, LinesAreThoseOfTheWholeDecodedText) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "",
      ".a\r\nb\n\rc\r\r\n\nd",
      "\xEF\xBB\xBF.a\xE2\x80\xA8\xE2\x80\xA8"
      "b\r\n\xE2\x80\xA8"
      "c\n\r\xE2\x80\xA8"s,
      "\xEF\xBB\xBF.\xE2\x80\n\xE2\r\n\x80\xA8x\xF0\x9F\x98\r\xE2\x80\xE2\x80\xA8y"s,
      "\xEF\xBB\xBF.\xC3\x28\xE2\x82\xF0\x9F\x98\r\n\xFF\xFE\xED\xA0\x80 :)\xE2\x80"s,
      "\xEF\xBB\xBF.a\r\nb\0c\r\nd"s,
      ".\x85\x80\r\n\xA8\xE2\x80\xA8\0tail"s,
      "\xFF\xFE.\0\r\0\n\0(\x20\0\0x\0\x28\x20\0\0y\0z"s,
      "\xFF\xFE.\0\n\0\0\0after\0"s,
      "\xFE\xFF\0.\x20\x28\0\r\0\n\0a\xD8\0\0\r"s,
      "\xFE\xFF\0.\0\n"s,
      ".\r\n\r\n\r\n"s,
      "\0.a"s,
  };
  for (const std::string& bytes : cases) {
    const oracle::TLines expected = oracle::LoadLogLines(bytes);
    EXPECT_EQ(SplitLogBytes(bytes), expected) << testing::PrintToString(bytes);

    // The reader's own count of what it has read ends at the whole file.
    TLogLineReader reader(bytes);
    std::u16string line = u"untouched";
    size_t lines = 0;
    while (reader.Next(line))
      ++lines;
    EXPECT_EQ(lines, expected.size());
    EXPECT_EQ(line, expected.empty() ? u"untouched" : expected.back());
    EXPECT_FALSE(reader.Next(line));
  }
}

}  // namespace
}  // namespace skribo
