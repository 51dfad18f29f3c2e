/*
 * Builds the script that defines window.skriboLog, the page side of the windowed log view. The
 * body holds a consecutive run of blocks starting at log line first out of total. Its functions
 * add blocks before or after that run, replace or trim it, scroll to a line or the end, report
 * what is visible and select a match. prepend and append take the index where they expect the
 * window to start or end and return false when it differs, so blocks are never joined at the wrong
 * place. Prepends and front trims keep the top visible block at its screen position.
 */
#include "platform/qt/LogWindowScript.h"

namespace skribo {

QString LogWindowScript(qint64 first, qint64 total) {
  // topIndex and bottomIndex search the body children by halving, which works because blocks are
  // stacked top to bottom. state first trims once more than most blocks are held, keeping
  // keepScreens viewport heights beyond each edge and at least one block, then returns its eight
  // numbers. highlight walks the block's text nodes to turn a character offset into a range, and
  // scrolls that range to the middle only when it reaches off screen. The script as a whole
  // evaluates to true.
  return QStringLiteral(R"((function(first, total) {
  const L = window.skriboLog = {first, total};
  const body = () => document.body;
  const blocks = () => (document.body ? document.body.children : []);
  // The first block that reaches below the top of the viewport, and the last that starts above
  // its bottom (blocks are stacked, so both are found by halving).
  L.topIndex = () => {
    const b = blocks();
    let low = 0, high = b.length - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (b[middle].getBoundingClientRect().bottom <= 0) low = middle + 1; else high = middle;
    }
    return Math.max(low, 0);
  };
  L.bottomIndex = () => {
    const b = blocks();
    let low = 0, high = b.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (b[middle].getBoundingClientRect().top < innerHeight) low = middle; else high = middle - 1;
    }
    return Math.max(low, 0);
  };
  // What is on screen stays where it is while blocks come and go around it.
  L.anchor = () => {
    const b = blocks();
    if (!b.length) return null;
    const e = b[L.topIndex()];
    return {e, top: e.getBoundingClientRect().top};
  };
  L.keep = a => {
    if (!a || !a.e.isConnected) return;
    const moved = a.e.getBoundingClientRect().top - a.top;
    if (moved) scrollBy(0, moved);
  };
  L.parse = html => {
    const t = document.createElement('template');
    t.innerHTML = html;
    return t.content;
  };
  L.prepend = (html, count, expectFirst) => {
    if (L.first !== expectFirst) return false;
    const a = L.anchor();
    body().insertBefore(L.parse(html), body().firstChild);
    L.first -= count;
    L.keep(a);
    return true;
  };
  L.append = (html, expectEnd) => {
    if (L.first + blocks().length !== expectEnd) return false;
    body().appendChild(L.parse(html));
    return true;
  };
  L.replace = (newFirst, html) => {
    body().replaceChildren(L.parse(html));
    L.first = newFirst;
  };
  // Drops the blocks further than keep pixels off screen once the window has grown past most.
  L.trim = (keep, most) => {
    const b = blocks();
    if (b.length <= most) return;
    const a = L.anchor();
    let cut = 0;
    while (cut < b.length - 1 && b[cut].getBoundingClientRect().bottom < -keep) ++cut;
    if (cut > 0) {
      const r = document.createRange();
      r.setStartBefore(body().firstChild);
      r.setEndBefore(b[cut]);
      r.deleteContents();
      L.first += cut;
      L.keep(a);
    }
    const c = blocks();
    let end = c.length;
    while (end > 1 && c[end - 1].getBoundingClientRect().top > innerHeight + keep) --end;
    if (end < c.length) {
      const r = document.createRange();
      r.setStartBefore(c[end]);
      r.setEndAfter(body().lastChild);
      r.deleteContents();
    }
  };
  // Puts block line (and fraction of its height) at the top; false when it is not in the window.
  L.go = (line, fraction) => {
    const e = blocks()[line - L.first];
    if (!e) return false;
    const r = e.getBoundingClientRect();
    scrollBy(0, r.top + fraction * r.height);
    return true;
  };
  L.end = () => {
    if (L.first + blocks().length !== L.total) return false;
    scrollTo(0, document.documentElement.scrollHeight);
    return true;
  };
  // [first, count, top line, fraction of it above the screen, bottom line, pixels of the window
  //  above the screen, pixels below it, viewport height]
  L.state = (keepScreens, most) => {
    L.trim(keepScreens * innerHeight, most);
    const b = blocks(), n = b.length, height = innerHeight;
    if (!n) return [L.first, 0, L.first, 0, L.first, 0, 0, height];
    const top = L.topIndex(), r = b[top].getBoundingClientRect();
    const fraction = r.height > 0 ? Math.min(1, Math.max(0, -r.top / r.height)) : 0;
    return [L.first, n, L.first + top, fraction, L.first + L.bottomIndex(),
            -b[0].getBoundingClientRect().top, b[n - 1].getBoundingClientRect().bottom - height,
            height];
  };
  // Selects length units of block's text from offset and brings them on screen; the range is
  // kept for the find dialog to measure. Null when the block is not in the window.
  L.highlight = (line, offset, length, count) => {
    const e = blocks()[line - L.first];
    if (!e) return null;
    const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    let at = 0, start = null, end = null;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const size = n.data.length;
      if (!start && offset < at + size) start = [n, offset - at];
      if (start && offset + length <= at + size) { end = [n, offset + length - at]; break; }
      at += size;
    }
    if (!start || !end) return null;
    const range = document.createRange();
    range.setStart(start[0], start[1]);
    range.setEnd(end[0], end[1]);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    let r = range.getBoundingClientRect();
    if (r.top < 0 || r.bottom > innerHeight) {
      scrollBy(0, r.top - innerHeight / 2 + r.height / 2);
      r = range.getBoundingClientRect();
    }
    window.skriboMatch = {range, count};
    return [r.left, r.top, r.width, r.height, count, L.first + L.topIndex(),
            L.first + L.bottomIndex()];
  };
  return true;
})(%1, %2))")
      .arg(first)
      .arg(total);
}

}  // namespace skribo
