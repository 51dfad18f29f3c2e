// The desktop's associations with log files, checked with the desktop's own tools in folders of
// the test's own: which type a file is, and which program opens it.
#include "settings/DesktopAssociations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TestPaths.h"
#include "common/TextCodec.h"
#include "settings/ApplyPreferences.h"
#include "support/EnvironmentVariable.h"
#include "unit/host/SettingsSandbox.h"
#include "unit/settings/FakePreferencesUi.h"

namespace skribo {
namespace {

namespace fs = std::filesystem;
using test::U;

const std::string Id = "com.quenbysoftware.Skribo.desktop";

// What the command prints on standard output, without its last line break.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "(cannot run " + command + ")";
  std::array<char, 512> buffer;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.append(buffer.data(), got);
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string())
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class DesktopAssociationsTest : public ::testing::Test {
 protected:
  // A portable copy with the shipped definitions beside it, in a folder whose name needs
  // quoting in a desktop entry.
  DesktopAssociationsTest() {
    fs::create_directories(Program);
    const fs::path shipped = fs::path(SKRIBO_SOURCE_DIR) / "res" / "desktop";
    for (const char* name : {"com.quenbysoftware.Skribo.xml", "com.quenbysoftware.Skribo.desktop"})
      fs::copy_file(shipped / name, Program / name);
    test::WriteBytes(Program / "skribo.portable", "");
    // xdg-mime names a default only when its program exists.
    test::WriteBytes(Program / "skribo", "#!/bin/sh\n");
    fs::permissions(Program / "skribo", fs::perms::owner_all);
    Paths = TProgramPaths::Locate(U(Program / "skribo"));
  }

  void Apply(bool txt, bool txtDefault, bool ple, bool pleDefault) {
    Options.AssociateTXT = txt;
    Options.AssociateTXTAsDefault = txtDefault;
    Options.AssociatePLE = ple;
    Options.AssociatePLEAsDefault = pleDefault;
    ApplyPreferences(Options, Paths, Ui);
    EXPECT_TRUE(Ui.Errors.empty()) << EncodeUtf8(Ui.Errors.empty() ? u"" : Ui.Errors.back());
  }

  std::string QueryDefault(std::string_view type) {
    return Output("xdg-mime query default " + std::string(type));
  }

  // The type's value in [Default Applications] of the user's mimeapps.list, or "".
  std::string DefaultsEntry(std::string_view type) {
    std::string list = fs::exists(MimeApps) ? test::ReadBytes(MimeApps) : "";
    const size_t group = list.find("[Default Applications]\n");
    if (group == std::string::npos) return "";
    list = list.substr(group);
    list = list.substr(0, list.find("\n[", 1));
    const size_t at = list.find("\n" + std::string(type) + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + type.size() + 2;
    return list.substr(start, list.find('\n', start) - start);
  }

  test::TSettingsSandbox Sandbox;
  fs::path Data = Sandbox.Dir.Path / "data";
  test::TEnvironmentVariable DataHome{"XDG_DATA_HOME", Data.string()};
  // xdg-mime asks the desktop's own tools when it knows the desktop; here it reads the files.
  test::TEnvironmentVariable Desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
  test::TEnvironmentVariable Session{"DESKTOP_SESSION", std::nullopt};
  fs::path Program = Sandbox.Dir.Path / "my logs 100% $HOME";
  TProgramPaths Paths;
  TRecOptions Options = DefaultOptions();
  test::TFakePreferencesUi Ui;
  fs::path Entry = Data / "applications" / Id;
  fs::path Package = Data / "mime" / "packages" / "com.quenbysoftware.Skribo.xml";
  fs::path MimeApps = Sandbox.Config / "mimeapps.list";
};

TEST_F(DesktopAssociationsTest, LogsAreToldFromTextByTheirContent) {
  Apply(true, false, true, false);
  const fs::path fixtures = SKRIBO_FIXTURES_DIR;
  const fs::path files = Sandbox.Dir.Path / "files";
  fs::create_directories(files);
  for (const char* name :
       {"encoding-utf8.txt", "encoding-ansi.txt", "encoding-utf16le.txt", "encoding-utf16be.txt"})
    fs::copy_file(fixtures / name, files / name);
  // UTF-8 without its byte-order mark.
  test::WriteBytes(files / "no-mark.txt",
                   test::ReadBytes(fixtures / "encoding-utf8.txt").substr(3));
  fs::copy_file(fixtures / "not-a-log.txt", files / "notes.txt");
  test::WriteBytes(files / "letter.txt", "Dear Anna,\n.------ is how the box starts.\n");
  fs::copy_file(fs::path(SKRIBO_SOURCE_DIR) / "res" / "sample.ple", files / "chat.ple");

  const std::pair<const char*, std::string_view> expected[] = {
      {"encoding-utf8.txt", LogMimeType},    {"encoding-ansi.txt", LogMimeType},
      {"encoding-utf16le.txt", LogMimeType}, {"encoding-utf16be.txt", LogMimeType},
      {"no-mark.txt", LogMimeType},          {"notes.txt", "text/plain"},
      {"letter.txt", "text/plain"},          {"chat.ple", EncryptedLogMimeType},
  };
  // xdg-mime as a desktop without its own tools runs it, and GIO as GNOME's file manager does.
  for (const auto& [name, type] : expected) {
    const fs::path file = files / name;
    EXPECT_EQ(Output("xdg-mime query filetype " + Quoted(file)), type) << name;
    EXPECT_EQ(Output("gio info -a standard::content-type " + Quoted(file) +
                     " | sed -n 's/^ *standard::content-type: //p'"),
              type)
        << name;
  }
}

TEST_F(DesktopAssociationsTest, EachBoxAddsAndRemovesItsOwnPart) {
  struct TCase {
    bool Txt, TxtDefault, Ple, PleDefault;
    const char* MimeTypes;  // the user's entry's list; nullptr: no entry
    bool LogDefault, EncryptedDefault;
  };
  const TCase cases[] = {
      {true, false, false, false, "text/x-velmora-log;", false, false},
      {true, true, false, false, "text/x-velmora-log;", true, false},
      {true, true, true, false, "text/x-velmora-log;application/x-velmora-encrypted-log;", true,
       false},
      {false, true, true, true, "application/x-velmora-encrypted-log;", false, true},
      {true, false, true, true, "text/x-velmora-log;application/x-velmora-encrypted-log;", false,
       true},
      {false, true, false, true, nullptr, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Txt << c.TxtDefault << c.Ple << c.PleDefault);
    Apply(c.Txt, c.TxtDefault, c.Ple, c.PleDefault);
    EXPECT_EQ(fs::exists(Entry), c.MimeTypes != nullptr);
    EXPECT_EQ(fs::exists(Package), c.MimeTypes != nullptr);
    if (c.MimeTypes) {
      const std::string entry = test::ReadBytes(Entry);
      EXPECT_NE(entry.find(std::string("\nMimeType=") + c.MimeTypes + "\n"), std::string::npos)
          << entry;
      // The entry starts this very copy; its folder's name needs quotes and escapes.
      EXPECT_NE(entry.find("\nExec=\"" + (Sandbox.Dir.Path).string() +
                           "/my logs 100%% \\\\$HOME/skribo\" %f\n"),
                std::string::npos)
          << entry;
      EXPECT_EQ(Output("desktop-file-validate " + Quoted(Entry) + " 2>&1"), "");
      // "Open With" finds it through the desktop database.
      const std::string cache = test::ReadBytes(Data / "applications" / "mimeinfo.cache");
      EXPECT_EQ(cache.find(std::string(LogMimeType) + "=" + Id) != std::string::npos, c.Txt);
    }
    EXPECT_EQ(DefaultsEntry(LogMimeType), c.LogDefault ? Id + ";" : "");
    EXPECT_EQ(DefaultsEntry(EncryptedLogMimeType), c.EncryptedDefault ? Id + ";" : "");
    // What the desktop makes of it.
    if (c.LogDefault) {
      EXPECT_EQ(QueryDefault(LogMimeType), Id);
    }
    if (c.EncryptedDefault) {
      EXPECT_EQ(QueryDefault(EncryptedLogMimeType), Id);
    }
  }
  // Everything cleared: nothing of the program's is left in mimeapps.list either.
  const std::string list = test::ReadBytes(MimeApps);
  EXPECT_EQ(list.find(Id), std::string::npos) << list;
}

TEST_F(DesktopAssociationsTest, OtherProgramsDefaultsAndEntriesStay) {
  const std::string foreign =
      "[Added Associations]\n"
      "text/x-velmora-log=editor.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "text/plain=editor.desktop;\n"
      "text/x-velmora-log=other-viewer.desktop;\n";
  test::WriteBytes(MimeApps, foreign);
  fs::create_directories(Data / "applications");
  test::WriteBytes(Data / "applications" / "editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=cat %f\n"
                   "MimeType=text/plain;text/x-velmora-log;\n");
  test::WriteBytes(Data / "applications" / "other-viewer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n"
                   "MimeType=text/x-velmora-log;\n");

  Apply(true, true, true, true);
  EXPECT_EQ(QueryDefault(LogMimeType), Id);
  EXPECT_EQ(QueryDefault("text/plain"), "editor.desktop");
  EXPECT_EQ(DefaultsEntry(LogMimeType), Id + ";other-viewer.desktop;");

  Apply(false, false, false, false);
  EXPECT_EQ(test::ReadBytes(MimeApps), foreign);
  EXPECT_EQ(QueryDefault(LogMimeType), "other-viewer.desktop");
  EXPECT_FALSE(fs::exists(Entry));
  EXPECT_TRUE(fs::exists(Data / "applications" / "editor.desktop"));

  // An entry of the program's name that the user made is not the program's to remove.
  const std::string own = "[Desktop Entry]\nType=Application\nName=My Skribo\nExec=skribo %f\n";
  test::WriteBytes(Entry, own);
  Apply(false, false, false, false);
  EXPECT_EQ(test::ReadBytes(Entry), own);
}

TEST_F(DesktopAssociationsTest, AFailureIsShownAsARefusedRegistration) {
  // A file where the user's MIME folder should be: the package cannot go in.
  fs::create_directories(Data);
  test::WriteBytes(Data / "mime", "");
  Options.AssociateTXT = true;
  ApplyPreferences(Options, Paths, Ui);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_NE(Ui.Errors[0].find(u"could not associate itself with log files"), std::u16string::npos);
  // Nothing asked for: a failed clean-up says nothing.
  Ui.Errors.clear();
  Options.AssociateTXT = false;
  ApplyPreferences(Options, Paths, Ui);
  EXPECT_TRUE(Ui.Errors.empty());
  // The tools run again once the folder can be used, even with the files already in place.
  fs::remove(Data / "mime");
  Options.AssociateTXT = true;
  ApplyPreferences(Options, Paths, Ui);
  EXPECT_TRUE(Ui.Errors.empty());
  fs::remove(Data / "mime" / "mime.cache");
  ApplyPreferences(Options, Paths, Ui);
  EXPECT_TRUE(fs::exists(Data / "mime" / "mime.cache"));
}

}  // namespace
}  // namespace skribo
