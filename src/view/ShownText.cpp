#include "view/ShownText.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "common/CaseFold.h"
#include "common/EntityTable.h"
#include "common/TextCodec.h"

namespace skribo {

namespace {

// "amp" -> "&" and so on for the entities the page is written with; a no-break space reads as
// a blank.
const std::unordered_map<std::string, std::string>& EntityTexts() {
  static const auto table = [] {
    std::unordered_map<std::string, std::string> map;
    for (const TEntity& entity : EntityTable) {
      std::u16string_view name = entity.Reference.substr(1, entity.Reference.size() - 2);
      const char16_t shown = entity.Char == 0xA0 ? u' ' : entity.Char;
      map.emplace(Utf16ToUtf8(name), Utf16ToUtf8(std::u16string_view(&shown, 1)));
    }
    return map;
  }();
  return table;
}

std::string_view WithoutLineEnd(std::string_view block) {
  while (!block.empty() && (block.back() == '\n' || block.back() == '\r'))
    block.remove_suffix(1);
  return block;
}

// The text of the entity named name, or null for a name the page is not written with. The page's
// own blank pairs and the log's markup characters come first, without a look-up.
const std::string* EntityText(std::string_view name) {
  static const std::string Blank = " ", Ampersand = "&", Less = "<", Greater = ">", Quote = "\"";
  if (name == "nbsp") return &Blank;
  if (name == "amp") return &Ampersand;
  if (name == "lt") return &Less;
  if (name == "gt") return &Greater;
  if (name == "quot") return &Quote;
  const auto& entities = EntityTexts();
  const auto found = entities.find(std::string(name));
  return found == entities.end() ? nullptr : &found->second;
}

// Decodes block into out; firstPlain and lastPlain, when given, get the positions in out of the
// first and the last blank that stood as a plain space (the only ones a browser may collapse).
// Runs of plain characters are copied whole.
void Decode(std::string_view block, std::string& out, size_t* firstPlain, size_t* lastPlain) {
  block = WithoutLineEnd(block);
  const bool blanks = firstPlain != nullptr;
  size_t i = 0;
  bool any = false;
  while (i < block.size()) {
    size_t run = i;
    while (run < block.size() && block[run] != '<' && block[run] != '&' &&
           !(blanks && block[run] == ' '))
      ++run;
    if (run > i) {
      out.append(block, i, run - i);
      any = true;
      i = run;
      if (i == block.size()) break;
    }
    const char c = block[i];
    if (c == '<') {
      const size_t close = block.find('>', i);
      if (close == std::string_view::npos) break;
      i = close + 1;
      continue;
    }
    if (c == '&') {
      const size_t semicolon = block.find(';', i);
      if (semicolon != std::string_view::npos && semicolon - i <= 8) {
        if (const std::string* text = EntityText(block.substr(i + 1, semicolon - i - 1))) {
          out += *text;
          any = true;
          i = semicolon + 1;
          continue;
        }
      }
    }
    if (c == ' ' && blanks) {
      if (!any) *firstPlain = out.size();
      *lastPlain = out.size();
    }
    out += c;
    any = true;
    ++i;
  }
}

// The length of the UTF-8 sequence that starts with lead, 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 1;
}

constexpr char32_t NoCodePoint = 0xFFFFFFFF;

// The code point of one whole UTF-8 sequence, or NoCodePoint.
char32_t CodePointOf(std::string_view sequence) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(sequence[k]); };
  const size_t length = sequence.size();
  if (length < 2 || length != SequenceLength(byte(0))) return NoCodePoint;
  char32_t c = byte(0) & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return NoCodePoint;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  return c;
}

// Writes c as UTF-8 into out and gives its length.
size_t EncodeCodePoint(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

void AppendShownText(std::string_view block, std::string& out) {
  Decode(block, out, nullptr, nullptr);
}

void AppendCopiedText(std::string_view block, std::string& out) {
  const size_t start = out.size();
  size_t firstPlain = std::string::npos, lastPlain = std::string::npos;
  Decode(block, out, &firstPlain, &lastPlain);
  if (lastPlain != std::string::npos && lastPlain + 1 == out.size() && lastPlain != firstPlain)
    out.pop_back();
  if (firstPlain == start) out.erase(start, 1);
}

// A sequence is replaced only by one of its own length, so the folded text is as long as the
// text and is written in place.
void AppendFolded(std::string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + text.size());
  char* to = out.data() + start;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      to[i] = lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead + ('a' - 'A')) : text[i];
      ++i;
      continue;
    }
    const size_t length = std::min(SequenceLength(lead), text.size() - i);
    const std::string_view sequence = text.substr(i, length);
    char encoded[4];
    const char32_t c = CodePointOf(sequence);
    if (c != NoCodePoint && EncodeCodePoint(SimpleFold(c), encoded) == length)
      std::memcpy(to + i, encoded, length);
    else
      std::memcpy(to + i, sequence.data(), length);
    i += length;
  }
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace skribo
