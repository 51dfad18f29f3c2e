/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of entries.
 * Every name is kept both as written and case-folded for lookup. The path-taking constructor reads
 * and decodes the whole file, and Parse fills the lists. The Read and Write methods search by
 * folded names, and UpdateFile replaces the file atomically with ToBytes' UTF-16LE text with a
 * BOM. Failures from the file layer are rethrown as the INI read or write error, with the file's
 * name in the message.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <utility>

#include "common/CaseFold.h"
#include "common/Misc.h"
#include "common/TextCodec.h"
#include "platform/FileIo.h"

namespace skribo {

namespace {

namespace fs = std::filesystem;

// U+2028 counts as a line break beside CR and LF, so writes reject it too.
constexpr char16_t LineSeparator = u'\u2028';

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n' || c == LineSeparator;
}

std::u16string FoldName(std::u16string_view name) {
  return SimpleFoldText(name);
}

std::string Quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

// Names and values are written one per line with no escaping. On the next read a line break would
// split the entry, and a NUL would cut off the rest of the file.
void CheckNoLineBreak(std::u16string_view s, const char* what) {
  for (char16_t c : s) {
    if (IsLineBreak(c) || c == u'\0') {
      throw std::invalid_argument(std::string("An INI ") + what +
                                  " cannot hold a line break or a NUL character");
    }
  }
}

void CheckKey(std::u16string_view key) {
  CheckNoLineBreak(key, "key");
  // Parse cuts a key at the first '=', so a key holding one would read back split differently.
  if (key.find(u'=') != std::u16string_view::npos) {
    throw std::invalid_argument("An INI key cannot hold \"=\"");
  }
  std::u16string_view trimmed = TrimBlanks(key);
  // The test is on the trimmed key because Parse trims before testing. A key starting with ';'
  // would read back as a comment, and one starting with '[' could read back as a section header.
  if (!trimmed.empty() && (trimmed.front() == u';' || trimmed.front() == u'[')) {
    throw std::invalid_argument("An INI key cannot start with \";\" or \"[\"");
  }
}

}  // namespace

TIniFileError::TIniFileError(const std::string& message, int errorCode,
                             std::filesystem::path fileName)
    : TStoreError(message, errorCode), FileName_(std::move(fileName)) {}

TIniFile::TIniFile(std::filesystem::path fileName) : FileName_(std::move(fileName)) {
  std::string bytes;
  try {
    // A missing file leaves an empty INI that still has its file name, so UpdateFile can create
    // the file later.
    if (!ReadWholeFile(FileName_, bytes)) return;
  } catch (const TFileIoError& e) {
    throw TIniFileReadError("Cannot read the INI file " + Quoted(FileName_) + ": " + e.what(),
                            e.ErrorCode(), FileName_);
  }
  Parse(DecodeText(bytes));
}

TIniFile TIniFile::FromBytes(std::string_view bytes) {
  return FromText(DecodeText(bytes));
}

TIniFile TIniFile::FromText(std::u16string_view text) {
  TIniFile ini;
  ini.Parse(text);
  return ini;
}

void TIniFile::Parse(std::u16string_view text) {
  // Everything from the first NUL onward is ignored.
  size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);

  TSection* current = nullptr;
  for (const std::u16string& rawLine : SplitTextLines(text)) {
    std::u16string_view line = TrimBlanks(rawLine);
    if (line.empty() || line.front() == u';') continue;
    // Only a trimmed line that both starts with '[' and ends with ']' is a header. Example:
    // "[Main] ;x" is not a header, and having no '=' it is dropped.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      std::u16string_view name = TrimBlanks(line.substr(1, line.size() - 2));
      std::u16string folded = FoldName(name);
      // A repeated header reopens the existing section, so its entries join the first one and the
      // first spelling of the name is kept.
      current = FindSection(folded);
      if (current == nullptr) {
        Sections_.push_back({std::u16string(name), std::move(folded), {}});
        current = &Sections_.back();
      }
      continue;
    }
    size_t eq = line.find(u'=');
    // Lines before any header and lines without '=' are skipped.
    if (eq == std::u16string_view::npos || current == nullptr) continue;
    std::u16string_view key = TrimBlanks(line.substr(0, eq));
    std::u16string_view value = TrimBlanks(line.substr(eq + 1));
    // Repeated keys are all kept in order; lookups find the first.
    current->Entries.push_back({std::u16string(key), FoldName(key), std::u16string(value)});
  }
}

const TIniFile::TSection* TIniFile::FindSection(std::u16string_view foldedName) const {
  auto it = std::find_if(Sections_.begin(), Sections_.end(),
                         [&](const TSection& s) { return s.FoldedName == foldedName; });
  return it == Sections_.end() ? nullptr : &*it;
}

TIniFile::TSection* TIniFile::FindSection(std::u16string_view foldedName) {
  // The non-const overload reuses the const search. The cast only removes the const that the call
  // itself added.
  return const_cast<TSection*>(std::as_const(*this).FindSection(foldedName));
}

namespace {

// Templated on the section's constness, so the entry pointer returned is const exactly when the
// section is.
template <typename Section>
auto FindEntry(Section* section, std::u16string_view foldedKey) -> decltype(&section->Entries[0]) {
  // FindSection's null for an unknown section yields no entry here, which lets callers chain the
  // two lookups.
  if (section == nullptr) return nullptr;
  for (auto& entry : section->Entries) {
    if (entry.FoldedKey == foldedKey) return &entry;
  }
  return nullptr;
}

}  // namespace

bool TIniFile::SectionExists(std::u16string_view section) const {
  return FindSection(FoldName(section)) != nullptr;
}

bool TIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  return FindEntry(FindSection(FoldName(section)), FoldName(key)) != nullptr;
}

std::u16string TIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view defaultValue) const {
  const auto* entry = FindEntry(FindSection(FoldName(section)), FoldName(key));
  // Example: with no "Width" key the default comes back. A line "width=" gives an empty string,
  // not the default.
  return std::u16string(entry != nullptr ? std::u16string_view(entry->Value) : defaultValue);
}

std::vector<std::u16string> TIniFile::ReadSections() const {
  std::vector<std::u16string> names;
  names.reserve(Sections_.size());
  for (const TSection& s : Sections_)
    names.push_back(s.Name);
  return names;
}

std::vector<std::u16string> TIniFile::ReadSection(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  const TSection* s = FindSection(FoldName(section));
  if (s == nullptr) return keys;
  for (size_t i = 0; i < s->Entries.size(); ++i) {
    // A repeated key is listed where it first occurs.
    if (FindEntry(s, s->Entries[i].FoldedKey) == &s->Entries[i]) keys.push_back(s->Entries[i].Key);
  }
  return keys;
}

void TIniFile::WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) {
  // Every check runs before any change, so a rejected write leaves the contents as they were.
  CheckNoLineBreak(section, "section name");
  CheckKey(key);
  CheckNoLineBreak(value, "value");
  std::u16string foldedSection = FoldName(section);
  TSection* s = FindSection(foldedSection);
  if (s == nullptr) {
    Sections_.push_back({std::u16string(section), std::move(foldedSection), {}});
    s = &Sections_.back();
  }
  std::u16string foldedKey = FoldName(key);
  // Only the first of repeated keys is updated. The others stay in the list and are written back
  // by ToText.
  if (TEntry* entry = FindEntry(s, foldedKey)) {
    entry->Value = value;
  } else {
    s->Entries.push_back({std::u16string(key), std::move(foldedKey), std::u16string(value)});
  }
}

void TIniFile::EraseSection(std::u16string_view section) {
  std::u16string folded = FoldName(section);
  // Every section with the folded name is removed. Parse and WriteString merge repeated names, so
  // there is normally just one.
  std::erase_if(Sections_, [&](const TSection& s) { return s.FoldedName == folded; });
}

void TIniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  TSection* s = FindSection(FoldName(section));
  if (s == nullptr) return;
  // Every occurrence goes, so that a repeated key does not come back into view.
  std::u16string folded = FoldName(key);
  std::erase_if(s->Entries, [&](const TEntry& e) { return e.FoldedKey == folded; });
}

std::u16string TIniFile::ToText() const {
  std::u16string text;
  // A section with no entries is still written, and every section, the last included, ends with a
  // blank line.
  for (const TSection& s : Sections_) {
    text += u'[';
    text += s.Name;
    text += u"]\r\n";
    for (const TEntry& e : s.Entries) {
      text += e.Key;
      text += u'=';
      text += e.Value;
      text += u"\r\n";
    }
    text += u"\r\n";
  }
  return text;
}

std::string TIniFile::ToBytes() const {
  return EncodeUtf16LEWithBom(ToText());
}

void TIniFile::UpdateFile() const {
  if (FileName_.empty()) throw std::logic_error("This INI file has no file name to save to");
  try {
    ReplaceFileAtomically(FileName_, ToBytes());
  } catch (const TFileIoError& e) {
    // e.FileName() is used rather than FileName_ because the writer may have resolved a symbolic
    // link to another path.
    throw TIniFileWriteError("Cannot save the INI file " + Quoted(e.FileName()) + ": " + e.what(),
                             e.ErrorCode(), e.FileName());
  }
}

}  // namespace skribo
