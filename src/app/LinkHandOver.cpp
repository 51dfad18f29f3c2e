/*
 * Sorts a clicked link by its scheme into open, ask or refuse, and words the question for the
 * asking kind with bidirectional controls spelled out.
 */
#include "app/LinkHandOver.h"

#include <QStringList>

namespace skribo {

TLinkRoute RouteOfLink(const QUrl& url) {
  static const QStringList Direct = {QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("ftp"), QStringLiteral("mailto")};
  static const QStringList Asked = {QStringLiteral("file"),   QStringLiteral("news"),
                                    QStringLiteral("nntp"),   QStringLiteral("gopher"),
                                    QStringLiteral("telnet"), QStringLiteral("wais"),
                                    QStringLiteral("irc")};
  const QString scheme = url.scheme();
  // Schemes compare case-insensitively, so "HTTP" opens like "http"; an empty or unlisted scheme
  // falls through to Refuse.
  if (Direct.contains(scheme, Qt::CaseInsensitive)) return TLinkRoute::Open;
  if (Asked.contains(scheme, Qt::CaseInsensitive)) return TLinkRoute::Ask;
  return TLinkRoute::Refuse;
}

QString ShowBidiControls(const QString& address) {
  QString shown;
  shown.reserve(address.size());
  for (const QChar c : address) {
    const char16_t u = c.unicode();
    // For example U+202E becomes "[U+202E]": four hex digits, padded with zeros and upper-cased,
    // while every other character is copied as it is.
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
      shown += QStringLiteral("[U+%1]").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    else
      shown += c;
  }
  return shown;
}

QString LinkQuestion(const QUrl& url) {
  // In full and decoded as far as it can be, so that the user sees where it leads.
  return QStringLiteral("Open this address with the desktop's default program?\r\n\r\n") +
         ShowBidiControls(url.toString(QUrl::PrettyDecoded));
}

}  // namespace skribo
