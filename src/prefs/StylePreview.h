// The sample conversation that the preferences dialog shows, rendered with the options being
// edited: the log's own style sheet, a header box and a message in every style.
#pragma once

#include <string>
#include <string_view>

#include "prefs/uPreferences.h"

namespace skribo {

// The sample's contacts and site, our own addresses.
inline constexpr std::u16string_view PreviewFirstContact = u"Tamsin | testing Skribo";
inline constexpr std::u16string_view PreviewFirstAddress = u"tamsin@example.com";
inline constexpr std::u16string_view PreviewSecondContact = u"Someone";
inline constexpr std::u16string_view PreviewSecondAddress = u"someone@example.net";
inline constexpr std::u16string_view PreviewSiteHost = u"www.example.org";
inline constexpr std::u16string_view PreviewSiteAddress = u"http://www.example.org";

// The whole document, lines ended by CR LF except the last. desktopWidth is the width of all
// screens together, which the page's table takes.
std::u16string BuildStylePreview(const TRecOptions& options, int desktopWidth);

}  // namespace skribo
