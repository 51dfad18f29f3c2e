// The log view: a Qt WebEngine view that shows whole pages handed over from memory.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QScrollBar;
class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineView;

namespace skribo {

class TLogWindow;
class TPageStore;

class THtmlView : public QWidget {
  Q_OBJECT

 public:
  struct TFindResult {
    bool Found = false;
    int ActiveMatch = 0;  // 1-based index of the match now highlighted
    int Matches = 0;
    // The view keeps the match's range for MatchRectAgainScript (a log's find); otherwise the
    // match is the ActiveMatch-th of the document.
    bool MatchKept = false;
  };

  // Sees every key press and release meant for the page first; true consumes the key.
  using TKeyHook = std::function<bool(QKeyEvent&)>;
  using TLinkHandler = std::function<void(const QUrl&)>;
  using TFindCallback = std::function<void(const TFindResult&)>;

  explicit THtmlView(QWidget* parent = nullptr);
  ~THtmlView() override;

  // Replaces the document with Page in one piece, served from memory through the page scheme with
  // the view blank until it is loaded; Completed follows once it is loaded and drawn.
  void SetPage(std::u16string_view page);
  void SetPageBytes(QByteArray utf8);
  // Shows a log's page: the document holds the page's head and a window of its blocks around
  // what is on screen (the whole page when the log is small), and a scroll bar beside it stands
  // for the whole log. Find, select all, copy and the navigation keys cover the whole log.
  // atEnd starts the window at the log's end. Completed follows as for SetPage.
  void SetLog(std::shared_ptr<const TPageStore> store, bool atEnd);
  // The log shown, or none.
  std::shared_ptr<const TPageStore> Log() const;
  // Empties the view at once (about:blank); a load in progress is abandoned.
  void Clear();
  // The ready state: false from SetPage or Clear until that document is loaded and drawn.
  bool IsComplete() const { return Complete; }
  bool LastLoadSucceeded() const { return Succeeded; }

  void TakeFocus();
  void ScrollToTop();
  void ScrollToBottom();
  // Finds the next match from the current one; an empty text clears the highlight.
  void FindText(const QString& text, bool backward, bool matchCase, TFindCallback done);
  void SelectAll();
  void Copy();

  void SetKeyHook(TKeyHook hook) { KeyHook = std::move(hook); }
  // true: the document on screen stays until the next one is loaded, for views rebuilt often
  // (no flash of an empty view); false (the log view): the view is blank while a page loads.
  void SetKeepShownWhileLoading(bool keep) { KeepShownWhileLoading = keep; }
  // Where clicked links go; without a handler they go nowhere, and the view stays on its page.
  void SetLinkHandler(TLinkHandler handler) { LinkHandler = std::move(handler); }

  QWebEngineView* WebView() const { return Web; }
  QWebEnginePage* Page() const;

 signals:
  void Completed(bool ok);
  // The bytes of every page handed over, for those who check what the view was given.
  void PageHandedOver(const QByteArray& utf8);
  // Blocks [first, last) of the log's page, each time the view takes some in.
  void WindowHandedOver(qint64 first, qint64 last, const QByteArray& blocks);
  void FilesDropped(const QStringList& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TPage;
  friend class TPage;

  void Publish(QByteArray utf8);
  void StartLoad(const QUrl& url);
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void ShowLoaded(bool ok);
  void PollFrame(quint64 serial);
  void Finish(bool ok);
  void WithdrawPublished();
  void WatchChildren();
  bool IsOwnNavigation(const QUrl& url, bool isMainFrame) const;
  void OnLinkClicked(const QUrl& url);

  QStackedLayout* Stack = nullptr;
  QWidget* Blank = nullptr;
  QWebEngineView* Web = nullptr;
  TPage* LogPage = nullptr;
  QScrollBar* LogBar = nullptr;
  TLogWindow* Window = nullptr;

  TKeyHook KeyHook;
  TLinkHandler LinkHandler;

  QUrl Target;         // the document now being loaded or shown
  QUrl Published;      // its address in the page scheme, until the load is over
  quint64 Serial = 0;  // tells the replies of an abandoned load from those of the current one
  bool Complete = true;
  bool Succeeded = true;
  bool KeepShownWhileLoading = false;
  QTimer FramePoll;
  QString LastFindText;
  bool LastFindMatchCase = false;
};

}  // namespace skribo
