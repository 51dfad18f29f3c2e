// What select all and copy put on the clipboard for a log: the whole log's text, and its page as
// HTML while the page is not too big to hold twice.
#pragma once

#include <cstdint>
#include <memory>

#include <QMimeData>

#include "view/PageStore.h"

namespace skribo {

// Each format is made only when someone asks for it, straight into the type asked for, and not
// kept: a big log's text is large, and most copies are never pasted.
class TLogMimeData : public QMimeData {
 public:
  // Past this page size only the text is offered. A paste takes the page whole into memory, and
  // at that size no program a user pastes into makes anything of the markup; the text of a
  // 500 MB log already costs the viewer its size again while the paste lasts.
  static constexpr uint64_t DefaultHtmlLimit = uint64_t(128) << 20;

  explicit TLogMimeData(std::shared_ptr<const TPageStore> store,
                        uint64_t htmlLimit = DefaultHtmlLimit);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  bool OffersHtml() const { return Store->PageSize() <= HtmlLimit; }

  std::shared_ptr<const TPageStore> Store;
  uint64_t HtmlLimit;
};

}  // namespace skribo
