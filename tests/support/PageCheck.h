// A structural check of a page: every tag is one the page may hold, every tag is closed, no link
// sits inside a link, and nothing in the body reaches beyond the images and the addresses the
// log itself named. Every raw "<" of a page is the converter's own, so a small tokenizer suffices.
#pragma once

#include <string>
#include <string_view>

namespace skribo::test {

struct TPageCheckOptions {
  std::u16string ProgramFileName = u"skribo";
  // Images are in the page itself, as the converter's --standalone writes them.
  bool Standalone = false;
};

// What is wrong with the page, with the place; empty when nothing is.
std::string CheckPageStructure(std::string_view pageUtf8, const TPageCheckOptions& options = {});

}  // namespace skribo::test
