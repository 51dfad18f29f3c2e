/*
 * Keeps a form's maximised state, normal rectangle, maximised position and focused control's name
 * in an INI section and applies them back, and moves a frame so its title bar can be grabbed.
 * Position keys carry the primary screen's size, so each resolution keeps its own rectangle.
 * Restoring sets the rectangle and position before the state. KeepTitleBarReachable touches no
 * file.
 */
#include "prefs/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "common/Misc.h"
#include "common/TextCodec.h"
#include "platform/IniFile.h"
#include "prefs/OptionValues.h"

namespace skribo {

namespace {

std::u16string PositionKey(const TFormGeometry& form) {
  const TSize screen = form.PrimaryScreenSize();
  return u"WinPos" + FormatInteger(screen.Width) + u"x" + FormatInteger(screen.Height);
}

// Joins with ";" and no trailing separator, so {10, 20, 810, 620} gives 10;20;810;620, the form
// SplitNumbers reads back.
std::u16string JoinNumbers(std::initializer_list<int> numbers) {
  std::u16string out;
  for (int n : numbers) {
    if (!out.empty()) out += u';';
    out += FormatInteger(n);
  }
  return out;
}

// Exactly count integers separated by ";"; anything else is not a position this program wrote.
std::optional<std::vector<int>> SplitNumbers(std::u16string_view value, size_t count) {
  std::vector<int> numbers;
  for (const std::u16string& piece : SplitByText(value, u";")) {
    // Blanks around a piece are trimmed, so "10; 20" passes; any piece ParseInteger refuses
    // rejects the whole value.
    std::optional<int32_t> n = ParseInteger(TrimBlanks(piece));
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::filesystem::path ToPath(const std::u16string& fileName) {
  return std::filesystem::path(EncodeUtf8(fileName));
}

}  // namespace

void SaveWindowPlacement(const TFormGeometry* form, const std::u16string& iniPath,
                         const std::u16string& section, unsigned aspects) {
  // A missing form, path, section or aspect makes this a no-op, and no file is opened.
  if (!form || iniPath.empty() || section.empty() || aspects == 0) return;
  try {
    TIniFile ini(ToPath(iniPath));
    if (aspects & paState) WriteBool(ini, section, u"WinState", form->IsMaximized());
    if (aspects & paPosition) {
      const std::u16string key = PositionKey(*form);
      const TRect r = form->NormalRect();
      const TPoint p = form->MaximizedPosition();
      ini.WriteString(section, key, JoinNumbers({r.Left, r.Top, r.Right, r.Bottom}));
      ini.WriteString(section, key + u"Max", JoinNumbers({p.X, p.Y}));
    }
    if (aspects & paActiveControl)
      ini.WriteString(section, u"ActiveControl", form->ActiveControlName());
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Closing goes on; the placement is simply not kept.
  }
}

void RestoreWindowPlacement(TFormGeometry* form, const std::u16string& iniPath,
                            const std::u16string& section, unsigned aspects) {
  if (!form || iniPath.empty() || section.empty() || aspects == 0) return;
  TIniFile ini;
  try {
    ini = TIniFile(ToPath(iniPath));
  } catch (const std::exception&) {
    return;  // a file that cannot be read holds no placement
  }
  if (aspects & paPosition) {
    const std::u16string key = PositionKey(*form);
    // A missing key reads as an empty string, which is not four numbers, so the rectangle stays as
    // it is.
    if (auto r = SplitNumbers(ini.ReadString(section, key, u""), 4))
      form->SetNormalRect({(*r)[0], (*r)[1], (*r)[2], (*r)[3]});
    if (auto p = SplitNumbers(ini.ReadString(section, key + u"Max", u""), 2))
      form->SetMaximizedPosition({(*p)[0], (*p)[1]});
  }
  // The state comes after the geometry; a missing WinState restores the form unmaximised.
  if (aspects & paState) form->SetMaximized(ReadBool(ini, section, u"WinState", false));
  if (aspects & paActiveControl) {
    const std::u16string name = ini.ReadString(section, u"ActiveControl", u"");
    if (!name.empty()) form->SetActiveControl(name);
  }
}

TRect KeepTitleBarReachable(const TRect& frame, const std::vector<TRect>& workAreas, int grip) {
  // In 64 bits: a hand-edited file may hold any 32-bit numbers.
  using T = int64_t;
  const T left = frame.Left, top = frame.Top;
  const T width = std::max<T>(T{frame.Right} - left, 0);
  // The horizontal overlap required is the grip, or the whole width of a narrower frame: for
  // example, 30 for a 30-pixel frame with a grip of 50.
  const T horizontalGrip = std::clamp<T>(width, 0, grip);
  std::optional<std::pair<T, T>> best;
  T bestDistance = 0;
  for (const TRect& area : workAreas) {
    // The ranges the frame's top-left corner may take on this area; an area smaller than the
    // grip still takes the frame at its top-left corner.
    const T minTop = area.Top, maxTop = std::max<T>(T{area.Bottom} - grip, minTop);
    // The frame may hang off the area's left edge by all but horizontalGrip pixels; for example,
    // width 800, grip 50 and area left 0 give minLeft -750.
    const T minLeft = area.Left - width + horizontalGrip;
    const T maxLeft = std::max<T>(area.Right - horizontalGrip, minLeft);
    const T x = std::clamp(left, minLeft, maxLeft), y = std::clamp(top, minTop, maxTop);
    // Distance is the sum of the horizontal and vertical moves. For example, a top of 1100 on an
    // area with bottom 1040 and grip 50 clamps to 990, a distance of 110. On a tie the first area
    // listed wins.
    const T distance = (x > left ? x - left : left - x) + (y > top ? y - top : top - y);
    if (!best || distance < bestDistance) {
      best = {x, y};
      bestDistance = distance;
    }
  }
  if (!best || bestDistance == 0) return frame;
  const auto ToInt = [](T v) {
    return static_cast<int>(
        std::clamp<T>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  const T dx = best->first - left, dy = best->second - top;
  return {ToInt(left + dx), ToInt(top + dy), ToInt(frame.Right + dx), ToInt(frame.Bottom + dy)};
}

}  // namespace skribo
