// A structural check of a page: every tag is one the page may hold, every tag is closed, no link
// sits inside a link, and nothing in the body reaches beyond the images and the addresses the
// log itself named. Every raw "<" of a page is the converter's own, so a small tokenizer suffices.
#pragma once

#include <string>
#include <string_view>

namespace skribo::test {

struct TPageCheckOptions {
  // The name in the images' addresses "res://NAME/GIF/n".
  std::u16string ProgramFileName = u"skribo";
};

// What is wrong with the page, with the place; empty when nothing is.
std::string CheckPageStructure(std::string_view pageUtf8, const TPageCheckOptions& options = {});

}  // namespace skribo::test
