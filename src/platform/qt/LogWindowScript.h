// The log view's own script, run in its own script world: it keeps a window of the page's blocks
// as the body, swaps blocks in and out without moving what is on screen, and measures.
#pragma once

#include <QString>

namespace skribo {

// Defines window.skriboLog for a document whose body holds blocks [first, ...) of total.
QString LogWindowScript(qint64 first, qint64 total);

}  // namespace skribo
