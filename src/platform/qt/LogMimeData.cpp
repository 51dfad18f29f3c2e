#include "platform/qt/LogMimeData.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "view/ShownText.h"

namespace skribo {

namespace {

// The log is gone through this many blocks at a time, so that besides the result only one
// batch is held.
constexpr size_t Batch = 4096;

// Appends utf8 to out, which is a QByteArray or a QString.
void AppendTo(QByteArray& out, std::string_view utf8) {
  out.append(utf8.data(), qsizetype(utf8.size()));
}
void AppendTo(QString& out, std::string_view utf8) {
  out.append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// Room for the whole page at once, which the text never passes either: grown step by step, a big
// result would be held twice while it moves.
template <typename TOut>
TOut WithRoomForPage(const TPageStore& store) {
  TOut out;
  if constexpr (std::is_same_v<TOut, QByteArray>) out.reserve(qsizetype(store.PageSize()));
  return out;
}

template <typename TOut>
TOut Html(const TPageStore& store) {
  TOut out = WithRoomForPage<TOut>(store);
  AppendTo(out, store.Head());
  for (size_t first = 0; first < store.BlockCount(); first += Batch)
    AppendTo(out, store.BlockBytes(first, std::min(store.BlockCount(), first + Batch)));
  AppendTo(out, store.Tail());
  return out;
}

// The text of the blocks, one line each, as a browser copies a selection of the whole page.
template <typename TOut>
TOut Text(const TPageStore& store) {
  TOut out = WithRoomForPage<TOut>(store);
  std::string text;
  for (size_t first = 0; first < store.BlockCount(); first += Batch) {
    const size_t last = std::min(store.BlockCount(), first + Batch);
    const std::string blocks = store.BlockBytes(first, last);
    std::string_view rest = blocks;
    text.clear();
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const size_t length = end == std::string_view::npos ? rest.size() : end + 1;
      if (first > 0 || !text.empty()) text += '\n';
      AppendCopiedText(rest.substr(0, length), text);
      rest.remove_prefix(length);
    }
    AppendTo(out, text);
  }
  return out;
}

}  // namespace

TLogMimeData::TLogMimeData(std::shared_ptr<const TPageStore> store, uint64_t htmlLimit)
    : Store(std::move(store)), HtmlLimit(htmlLimit) {}

QStringList TLogMimeData::formats() const {
  QStringList list{QStringLiteral("text/plain")};
  if (OffersHtml()) list << QStringLiteral("text/html");
  return list;
}

bool TLogMimeData::hasFormat(const QString& mimeType) const {
  return formats().contains(mimeType);
}

QVariant TLogMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  const bool bytes = type.id() == QMetaType::QByteArray;
  if (mimeType == QLatin1String("text/html") && OffersHtml())
    return bytes ? QVariant(Html<QByteArray>(*Store)) : QVariant(Html<QString>(*Store));
  if (mimeType == QLatin1String("text/plain"))
    return bytes ? QVariant(Text<QByteArray>(*Store)) : QVariant(Text<QString>(*Store));
  return {};
}

}  // namespace skribo
