// One line's body text written as the emoticon and link stages would make it, in parts.
#pragma once

#include <functional>
#include <string_view>

#include "log/Emoticons.h"

namespace skribo {

// Hands write the line as ReplaceInLine (with emoticons given) and then ConvertLinksInLine (with
// links set) would leave it, in parts, so that neither the line with its image tags nor the line
// with its anchors is ever held: each occurrence the scan finds is written as its tag, a token of
// its own as the link stage takes a tag, and each word between is linked or not by the same rules.
// Needs emoticons->ScansInPlace().
void WriteLineInParts(std::u16string_view line, TEmoticonReplacer* emoticons, bool links,
                      std::u16string_view target,
                      const std::function<void(std::u16string_view)>& write);

}  // namespace skribo
