// The desktop's side of the associations with log files: the MIME package and a desktop entry in
// the user's data folder, and the user's defaults in mimeapps.list.
#pragma once

#include <stdexcept>
#include <string_view>

#include "prefs/uPreferences.h"
#include "settings/ProgramPaths.h"

namespace skribo {

inline constexpr std::string_view LogMimeType = "text/x-velmora-log";
inline constexpr std::string_view EncryptedLogMimeType = "application/x-velmora-encrypted-log";
// The key that marks the user's desktop entry as this program's own.
inline constexpr std::string_view OwnEntryKey = "X-Skribo-Associations";

class TDesktopAssociationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Brings the user's folders in line with the association flags. With AssociateTXT or
// AssociatePLE set: the program's MIME package goes to $XDG_DATA_HOME/mime/packages and its
// desktop entry, running this executable and listing the flagged types, to
// $XDG_DATA_HOME/applications. With neither: what the program put there goes. A type whose
// "as default" flag is set too gets the program first in the user's mimeapps.list; otherwise the
// program leaves that type's list, and other programs' entries stay. update-mime-database and
// update-desktop-database run on what changed. Throws TDesktopAssociationError.
void ApplyDesktopAssociations(const TRecOptions& options, const TProgramPaths& paths);

}  // namespace skribo
