/*
 * Flips, applies and saves the always-on-top option, refusing a press within DebounceMs of the
 * tick taken after the previous toggle.
 */
#include "settings/AlwaysOnTopToggle.h"

#include <utility>

#include "settings/ApplyPreferences.h"
#include "settings/OptionsPersistence.h"

namespace skribo {

TAlwaysOnTopToggle::TAlwaysOnTopToggle(TTickSource tickCount) : TickCount(std::move(tickCount)) {}

bool TAlwaysOnTopToggle::Toggle(TRecOptions& options, const TProgramPaths& paths,
                                TPreferencesUi& ui) {
  // Unsigned arithmetic keeps the difference right across the counter's wrap-around.
  if (static_cast<uint32_t>(TickCount() - LastTopToggleTick) < DebounceMs) return false;
  options.AlwaysOnTop = !options.AlwaysOnTop;
  ApplyPreferences(options, paths, ui);
  SaveOptions(paths.IniFileName, options, ui);
  // Read after saving, so a slow apply or save does not shorten the wait.
  LastTopToggleTick = TickCount();
  return true;
}

}  // namespace skribo
