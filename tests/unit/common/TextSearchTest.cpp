// The linear search must find what the library's search finds.
#include <gtest/gtest.h>

#include <random>

#include "common/TextSearch.h"

namespace skribo {
namespace {

// Two letters make long texts that almost match everywhere, the case where searches slow down.
TEST(TextSearch, FindsWhatTheLibraryFinds) {
  std::mt19937 random(5);
  for (int round = 0; round < 4000; ++round) {
    std::u16string sub(random() % 40, u'a'), s(random() % 120, u'a');
    for (char16_t& c : sub)
      c = random() % 5 == 0 ? u'b' : u'a';
    for (char16_t& c : s)
      c = random() % 5 == 0 ? u'b' : u'a';
    if (round % 4 == 0) s.insert(random() % (s.size() + 1), sub);
    const size_t from = random() % (s.size() + 2);
    ASSERT_EQ(TTextSearcher(sub).Find(s, from), std::u16string_view(s).find(sub, from))
        << "sub " << sub.size() << " text " << s.size() << " from " << from;
  }
}

}  // namespace
}  // namespace skribo
