// Where a link clicked in a log goes. A log holds what other people typed, so only the web and
// mail addresses go to the desktop at once; the other addresses the log's links can hold (local
// files, news, telnet and the like) are opened only when the user says so.
#pragma once

#include <QString>
#include <QUrl>

namespace skribo {

enum class TLinkRoute {
  Open,    // handed to the desktop's default program
  Ask,     // handed over only after the user agrees
  Refuse,  // not a kind of address the log's links make
};

TLinkRoute RouteOfLink(const QUrl& url);

// The address with every bidirectional control character (U+202A to U+202E, U+2066 to U+2069)
// written out as "[U+XXXX]", so that it cannot show as another address.
QString ShowBidiControls(const QString& address);

// The question asked before a link of the asking kind is opened.
QString LinkQuestion(const QUrl& url);

}  // namespace skribo
