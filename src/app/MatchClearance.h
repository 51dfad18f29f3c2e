// Keeping the find dialog off the match it has just highlighted, as browsers do: where the match
// lies on the screen, and where the dialog goes instead when it covers it.
#pragma once

#include <optional>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

namespace skribo {

// A script for the log view's own script world that finds the ordinal-th (1-based) match of text
// in the page's body text, as the view's find does (case folded unless matchCase), and gives
// [left, top, width, height, number of matches] of it in the viewport's CSS pixels, or null.
QString MatchRectScript(const QString& text, bool matchCase, int ordinal);

// The same answer for the match MatchRectScript found last, measured again without searching;
// null when there is none.
QString MatchRectAgainScript();

// The match's rectangle from the script's answer, when the script counted as many matches as the
// view's find did (otherwise the script did not see the same matches and its rectangle is not
// trusted).
std::optional<QRectF> MatchRectFrom(const QVariant& answer, int expectedMatches);

// Where a dialog's frame goes so that it leaves match uncovered: where it is when it does not
// cover it; else just above or just below it, on a side where it fits on the screen (the nearer
// one when both do, the roomier one when neither does), its left edge kept, and within the screen.
QPoint PlaceClearOf(const QRect& frame, const QRect& match, const QRect& screen);

}  // namespace skribo
