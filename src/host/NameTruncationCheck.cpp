// The check that switches off the host add-on's truncation of long contact names.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "common/u_ResourceString.h"
#include "host/HostKeys.h"
#include "host/uMisc.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "prefs/OptionValues.h"
#include "prefs/OptionsIni.h"

namespace skribo {

namespace {

// The value under each user's Preferences key that turns truncation on.
constexpr std::u16string_view LogNameShort = u"LogNameShort";

// Quotes each name and separates them with commas, e.g. a and b give "a", "b".
std::u16string Join(const std::vector<std::u16string>& names) {
  std::u16string out;
  for (const std::u16string& name : names) {
    if (!out.empty()) out += u", ";
    out += u"\"" + name + u"\"";
  }
  return out;
}

void AppendParagraph(std::u16string& report, std::u16string_view paragraph) {
  if (paragraph.empty()) return;
  // Paragraphs are separated by a blank line; an empty paragraph adds nothing, so results that may
  // be empty can be appended unchecked.
  if (!report.empty()) report += u"\r\n\r\n";
  report += paragraph;
}

// Truncation is on for a user whose value is exactly 1; a missing value, one of another type or a
// key that cannot be opened counts as off.
bool IsTruncating(TRegistry& reg, const std::u16string& user) {
  try {
    if (!reg.OpenKey(HostUserPreferencesKey(user), true)) return false;
    TKeyCloser closer(reg);
    return reg.ReadInteger(LogNameShort) == 1;
  } catch (const TRegistryError&) {
    return false;
  }
}

// Writes 0 for every user; returns what could not be written.
std::u16string SwitchOff(TRegistry& reg, const std::vector<std::u16string>& users) {
  // Every user is tried even after a failure; only the first exception message is kept as the
  // reason.
  std::vector<std::u16string> failed;
  std::u16string reason;
  for (const std::u16string& user : users) {
    try {
      if (!reg.OpenKey(HostUserPreferencesKey(user), true)) {
        failed.push_back(user);
        continue;
      }
      TKeyCloser closer(reg);
      reg.WriteInteger(LogNameShort, 0);
    } catch (const TRegistryError& e) {
      failed.push_back(user);
      if (reason.empty()) reason = DecodeUtf8(e.what());
    }
  }
  // An empty result means every write succeeded.
  if (failed.empty()) return {};
  // Picks singular or plural wording for the user list.
  const bool one = failed.size() == 1;
  std::u16string report =
      u"Skribo could not disable the \"truncate long contact names\" option of Velmora for " +
      std::u16string(one ? u"the user " : u"the users ") + Join(failed) + u".";
  if (!reason.empty()) report += u"\r\n" + reason;
  report += u"\r\nDisable the option in Velmora for " +
            std::u16string(one ? u"this user" : u"these users") +
            u", or clear \"Disable \"truncate long contact names\" in Velmora\" in Skribo's "
            u"preferences to stop this check.";
  return report;
}

// Stores a remembered answer; returns what went wrong.
std::u16string StoreAnswer(const std::u16string& iniFileName, int8_t value) {
  try {
    TIniFile ini{std::filesystem::path(EncodeUtf8(iniFileName))};
    // The value follows CheckHostNameTruncation's mapping: 0 asks again, 1 switches off without
    // asking, 2 leaves the option alone.
    WriteInteger(ini, PreferencesSection, u"DontShowWarning", value);
    ini.UpdateFile();
    // Any std::exception from writing or saving becomes the returned message instead.
    return {};
  } catch (const std::exception& e) {
    return u"Skribo could not remember your answer in \"" + iniFileName + u"\".\r\n" +
           DecodeUtf8(e.what());
  }
}

}  // namespace

// A Yes/No warning with a tick box, whose Result and DontAsk CheckHostNameTruncation reads.
TCheckQuestion HostNameTruncationQuestion() {
  TCheckQuestion q;
  q.Caption = std::u16string(ApplicationTitle);
  q.Message =
      u"One or more of the Velmora users have enabled the \"truncate long contact names\" options "
      u"for the log. This can cause Skribo not to recognize the chat participants correctly."
      u"\r\n\r\n"
      u"Would you like Skribo to disable this option for all the users? (Already existing logs "
      u"won't be altered).";
  q.DialogType = TMsgDlgType::mtWarning;
  q.Buttons = mbYes | mbNo;
  q.DefaultResult = mrYes;
  q.HelpContext = 0;
  q.DontAsk = false;
  q.CheckCaption = u"Don't ask me this again, remember my answer";
  return q;
}

std::u16string CheckHostNameTruncation(TRecOptions& options, const std::u16string& iniFileName,
                                       TQuestionDialog& dialog) {
  // With the preference cleared, nothing is read, asked or written.
  if (!options.DisableVelmoraLongContactNames) return {};

  std::u16string report;
  try {
    TRegistry reg(THive::CurrentUser);
    std::vector<std::u16string> users;
    // Without the host key there are no users to check.
    if (!reg.OpenKey(HostKey, false)) return {};
    {
      TKeyCloser closer(reg);
      // The sub-key names are the users; the closer's scope ends before any user key is opened.
      users = reg.GetKeyNames();
    }

    bool truncating = false;
    for (const std::u16string& user : users) {
      if (IsTruncating(reg, user)) {
        truncating = true;
        // One truncating user is enough to go on.
        break;
      }
    }
    if (!truncating) return {};

    // DontShowWarning 0 asks, 1 switches off without asking, and any other value, such as a
    // remembered No (2), does nothing.
    if (options.DontShowWarning == 0) {
      const TCheckAnswer answer = dialog.AskWithCheck(HostNameTruncationQuestion());
      // A ticked box with the dialog closed some other way remembers nothing.
      std::optional<int8_t> remembered;
      // Unticked stores 0 so the next run asks again; ticked with Yes stores 1, ticked with No
      // stores 2.
      if (!answer.DontAsk)
        remembered = 0;
      else if (answer.Result == mrYes)
        remembered = 1;
      else if (answer.Result == mrNo)
        remembered = 2;
      if (remembered) {
        options.DontShowWarning = *remembered;
        // options changes even when the INI write fails; that failure only goes into the report.
        AppendParagraph(report, StoreAnswer(iniFileName, *remembered));
      }
      // Only Yes goes on to switch off; report then holds at most the storing problem.
      if (answer.Result != mrYes) return report;
    } else if (options.DontShowWarning != 1) {
      return {};
    }
    // Reached on Yes or on a remembered 1.
    AppendParagraph(report, SwitchOff(reg, users));
  } catch (const TRegistryError& e) {
    // A registry error anywhere above ends the check; whatever report already holds is kept.
    AppendParagraph(report,
                    u"Skribo could not check whether Velmora truncates long contact names.\r\n" +
                        DecodeUtf8(e.what()));
  }
  return report;
}

}  // namespace skribo
