/*
 * Locates the find dialog's current match in the log view and moves the dialog off it.
 * MatchRectScript searches and keeps the range in window.skriboMatch, so MatchRectAgainScript can
 * measure it again after scrolling. MatchRectFrom accepts an answer only when its count equals the
 * view's. PlaceClearOf then chooses the frame's new top-left.
 */
#include "app/MatchClearance.h"

#include <algorithm>
#include <cstdlib>

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

namespace skribo {

namespace {

// Between the match and the moved dialog.
constexpr int Gap = 8;

}  // namespace

QString MatchRectScript(const QString& text, bool matchCase, int ordinal) {
  // The arguments go in as one JSON array applied to the function, so quotes or backslashes in the
  // search text cannot break the script.
  const QString arguments = QString::fromUtf8(
      QJsonDocument(QJsonArray{text, matchCase, ordinal}).toJson(QJsonDocument::Compact));
  // The body's text nodes joined, so that a match may span elements as the view's find allows;
  // positions map back to a node and an offset for the range.
  return QStringLiteral(R"((function(text, matchCase, ordinal) {
  if (!document.body || !text) return null;
  const fold = s => matchCase ? s : s.toLowerCase();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const nodes = [], starts = [];
  let all = '';
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    nodes.push(n);
    starts.push(all.length);
    all += n.data;
  }
  const haystack = fold(all), needle = fold(text);
  if (haystack.length != all.length || needle.length != text.length) return null;
  // The text node holding the character at offset, by binary search.
  const nodeAt = offset => {
    let low = 0, high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= offset) low = middle; else high = middle - 1;
    }
    return low;
  };
  // The view's find skips text that is not drawn (hidden time stamps, for one).
  const drawn = new Map();
  const isDrawn = i => {
    if (!drawn.has(i)) {
      const range = document.createRange();
      range.selectNodeContents(nodes[i]);
      drawn.set(i, range.getClientRects().length > 0);
    }
    return drawn.get(i);
  };
  let count = 0, first = -1;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
    if (!isDrawn(nodeAt(at))) continue;
    if (++count == ordinal) first = at;
  }
  if (first < 0) return null;
  const startNode = nodeAt(first), endNode = nodeAt(first + needle.length - 1);
  const range = document.createRange();
  range.setStart(nodes[startNode], first - starts[startNode]);
  range.setEnd(nodes[endNode], first + needle.length - starts[endNode]);
  // Kept for measuring the match again while the view scrolls to it.
  window.skriboMatch = {range, count};
  const r = range.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height, count];
}).apply(null, %1))")
      .arg(arguments);
}

QString MatchRectAgainScript() {
  return QStringLiteral(R"((function() {
  const match = window.skriboMatch;
  if (!match) return null;
  const r = match.range.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height, match.count];
})())");
}

std::optional<QRectF> MatchRectFrom(const QVariant& answer, int expectedMatches) {
  const QVariantList values = answer.toList();
  // The script's null, any list not of five items, or a count differing from expectedMatches gives
  // no rectangle.
  if (values.size() != 5 || values[4].toInt() != expectedMatches) return std::nullopt;
  const QRectF rect(values[0].toDouble(), values[1].toDouble(), values[2].toDouble(),
                    values[3].toDouble());
  // A rectangle with no width or no height is refused too.
  if (rect.isEmpty()) return std::nullopt;
  return rect;
}

QPoint PlaceClearOf(const QRect& frame, const QRect& match, const QRect& screen) {
  if (!frame.intersects(match)) return frame.topLeft();
  // above puts the frame's bottom Gap pixels over the match; below starts Gap pixels under the
  // match's last row, hence the + 1 for QRect's inclusive bottom.
  const int above = match.top() - Gap - frame.height();
  const int below = match.bottom() + 1 + Gap;
  const bool fitsAbove = above >= screen.top();
  const bool fitsBelow = below + frame.height() <= screen.bottom() + 1;
  int top;
  // Example: frame top 300, height 200, match rows 350 to 369: above = 142 (a move of 158), below
  // = 378 (a move of 78), so below wins; ties go above, and when neither fits, the side with more
  // screen room wins.
  if (fitsAbove && fitsBelow)
    top = std::abs(above - frame.top()) <= std::abs(below - frame.top()) ? above : below;
  else if (fitsAbove || fitsBelow)
    top = fitsAbove ? above : below;
  else
    top = match.top() - screen.top() >= screen.bottom() - match.bottom() ? above : below;
  // The max keeps clamp's low bound at or under its high one, pinning a frame larger than the
  // screen to its top or left edge.
  const int maxTop = std::max(screen.top(), screen.bottom() + 1 - frame.height());
  const int maxLeft = std::max(screen.left(), screen.right() + 1 - frame.width());
  return {std::clamp(frame.left(), screen.left(), maxLeft), std::clamp(top, screen.top(), maxTop)};
}

}  // namespace skribo
