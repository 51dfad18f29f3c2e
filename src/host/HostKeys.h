// Where the host add-on keeps its settings in the registry.
#pragma once

#include <string>
#include <string_view>

namespace skribo {

// Under the current user: one sub-key per user of the host add-on, and the general settings.
// Under the local machine: the installation.
inline constexpr std::u16string_view HostKey = u"\\Software\\Dravik\\Velmora2";

inline std::u16string HostUserPreferencesKey(std::u16string_view user) {
  return std::u16string(HostKey) + u"\\" + std::u16string(user) + u"\\Preferences";
}

}  // namespace skribo
