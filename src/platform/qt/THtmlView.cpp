#include "platform/qt/THtmlView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/qt/PageSchemeHandler.h"
#include "platform/qt/TLogWindow.h"
#include "platform/qt/WebEngineSetup.h"

namespace skribo {

namespace {

constexpr quint32 ViewWorld = QWebEngineScript::ApplicationWorld;
constexpr int FramePollMs = 16;

void ConfigureSettings(QWebEngineSettings* s) {
  // Page scripts stay off; the view's own helpers run in a separate script world, which this
  // switch does not govern.
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
  s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, false);
  // A load must not pull the focus away from the find dialog; focus is given on request.
  s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
  // The styles name Windows fonts (Tahoma, Courier New). Where such a font is missing the page
  // falls back to the desktop's own sans-serif and fixed fonts, not to a serif default.
  const QString sansSerif = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  s->setFontFamily(QWebEngineSettings::StandardFont, sansSerif);
  s->setFontFamily(QWebEngineSettings::SansSerifFont, sansSerif);
  s->setFontFamily(QWebEngineSettings::FixedFont,
                   QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  // Addresses that WebEngine cannot load itself (mailto:, irc:, ...) come to the link handler
  // when the user clicks them, and nothing else may open them.
  s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

}  // namespace

// Keeps the view on its own documents: clicked links go to the link handler, everything else
// that would navigate is refused.
class THtmlView::TPage : public QWebEnginePage {
 public:
  TPage(QWebEngineProfile* profile, THtmlView* owner)
      : QWebEnginePage(profile, owner), Owner(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (type == NavigationTypeLinkClicked) {
      Owner->OnLinkClicked(url);
      return false;
    }
    return Owner->IsOwnNavigation(url, isMainFrame);
  }
  // Silent, like a browser control with script errors turned off.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}

 private:
  THtmlView* Owner;
};

THtmlView::THtmlView(QWidget* parent) : QWidget(parent) {
  QWebEngineProfile* profile = AcquireLogViewProfile();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* pages = new QWidget(this);
  Stack = new QStackedLayout(pages);
  Stack->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pages, 1);
  // A log's scroll bar: the document holds only a window of the log, so the page's own bar
  // could not stand for the whole of it.
  LogBar = new QScrollBar(Qt::Vertical, this);
  LogBar->setObjectName(QStringLiteral("LogBar"));
  LogBar->setFocusPolicy(Qt::NoFocus);
  row->addWidget(LogBar);
  Web = new QWebEngineView(this);
  LogPage = new TPage(profile, this);
  ConfigureSettings(LogPage->settings());
  LogPage->setBackgroundColor(Qt::white);
  Web->setPage(LogPage);
  Web->setContextMenuPolicy(Qt::NoContextMenu);
  Window = new TLogWindow(LogPage, LogBar, this);
  connect(Window, &TLogWindow::WindowHandedOver, this, &THtmlView::WindowHandedOver);
  connect(LogPage, &QWebEnginePage::scrollPositionChanged, Window, &TLogWindow::Sync);
  // Shown in place of the web view while a page is parsed: a renderer that draws nothing while
  // it loads is several times faster on big pages, and the user sees an empty view meanwhile.
  Blank = new QWidget(this);
  Blank->setAutoFillBackground(true);
  QPalette palette = Blank->palette();
  palette.setColor(QPalette::Window, Qt::white);
  Blank->setPalette(palette);
  Blank->setAcceptDrops(true);
  Stack->addWidget(Web);
  Stack->addWidget(Blank);
  setFocusProxy(Web);

  connect(LogPage, &QWebEnginePage::loadingChanged, this, &THtmlView::OnLoadingChanged);
  connect(LogPage, &QWebEnginePage::newWindowRequested, this,
          [this](QWebEngineNewWindowRequest& request) { OnLinkClicked(request.requestedUrl()); });
  connect(LogPage, &QWebEnginePage::renderProcessTerminated, this, [this] {
    if (!Complete) ShowLoaded(false);
  });
  FramePoll.setSingleShot(true);
  connect(&FramePoll, &QTimer::timeout, this, [this] { PollFrame(Serial); });

  Web->installEventFilter(this);
  Blank->installEventFilter(this);
  WatchChildren();
  Clear();
}

THtmlView::~THtmlView() {
  // Deleting the page answers its pending scripts; those replies belong to no load (the frame
  // poll's would reach for the widget already deleted).
  ++Serial;
  FramePoll.stop();
  WithdrawPublished();
  Web->removeEventFilter(this);
  for (QWidget* child : Web->findChildren<QWidget*>())
    child->removeEventFilter(this);
  // The page goes before its profile, the profile before the application object.
  delete Web;
  Web = nullptr;
  delete LogPage;
  LogPage = nullptr;
  ReleaseLogViewProfile();
}

QWebEnginePage* THtmlView::Page() const {
  return LogPage;
}

void THtmlView::SetPage(std::u16string_view page) {
  SetPageBytes(QStringView(page.data(), static_cast<qsizetype>(page.size())).toUtf8());
}

void THtmlView::SetPageBytes(QByteArray utf8) {
  Window->Stop();
  LogPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, true);
  Publish(std::move(utf8));
}

void THtmlView::SetLog(std::shared_ptr<const TPageStore> store, bool atEnd) {
  // The scroll bar beside the page stands for the log; the page's own would stand for the window.
  LogPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  Publish(Window->Start(std::move(store), atEnd));
}

std::shared_ptr<const TPageStore> THtmlView::Log() const {
  return Window->Log();
}

void THtmlView::Publish(QByteArray utf8) {
  emit PageHandedOver(utf8);
  WithdrawPublished();
  Published = LogViewPages().Publish(std::move(utf8));
  if (!KeepShownWhileLoading) Stack->setCurrentWidget(Blank);
  StartLoad(Published);
}

void THtmlView::Clear() {
  Window->Stop();
  WithdrawPublished();
  Stack->setCurrentWidget(Blank);
  StartLoad(QUrl(QStringLiteral("about:blank")));
}

void THtmlView::StartLoad(const QUrl& url) {
  ++Serial;
  FramePoll.stop();
  Target = url;
  Complete = false;
  Succeeded = false;
  LogPage->load(url);
}

void THtmlView::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  if (Complete || info.url() != Target) return;
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      ShowLoaded(true);
      return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      ShowLoaded(false);
      return;
  }
}

void THtmlView::ShowLoaded(bool ok) {
  WithdrawPublished();
  Stack->setCurrentWidget(Web);
  Succeeded = ok;
  // Complete means drawn: two animation frames after the page is visible the first frame of
  // the laid-out page has been produced. A view that cannot draw (hidden) is complete at once.
  if (ok) Window->Loaded();
  if (!ok || !Web->isVisible()) {
    Finish(ok);
    return;
  }
  LogPage->runJavaScript(
      QStringLiteral("window.skriboFrameDrawn = false; requestAnimationFrame(() => "
                     "requestAnimationFrame(() => { window.skriboFrameDrawn = true; }));"),
      ViewWorld);
  PollFrame(Serial);
}

void THtmlView::PollFrame(quint64 serial) {
  if (serial != Serial || Complete) return;
  QPointer<THtmlView> self(this);
  LogPage->runJavaScript(QStringLiteral("window.skriboFrameDrawn === true"), ViewWorld,
                         [self, serial](const QVariant& drawn) {
                           if (!self || serial != self->Serial || self->Complete) return;
                           if (drawn.toBool() || !self->Web->isVisible())
                             self->Finish(self->Succeeded);
                           else
                             self->FramePoll.start(FramePollMs);
                         });
}

void THtmlView::Finish(bool ok) {
  FramePoll.stop();
  Complete = true;
  Succeeded = ok;
  if (ok) Window->Shown();
  emit Completed(ok);
}

void THtmlView::WithdrawPublished() {
  if (Published.isEmpty()) return;
  LogViewPages().Withdraw(Published);
  Published.clear();
}

bool THtmlView::IsOwnNavigation(const QUrl& url, bool isMainFrame) const {
  return isMainFrame && url == Target;
}

void THtmlView::OnLinkClicked(const QUrl& url) {
  if (LinkHandler) LinkHandler(url);
}

void THtmlView::TakeFocus() {
  Web->setFocus(Qt::OtherFocusReason);
}

void THtmlView::ScrollToTop() {
  if (Window->Active()) return Window->GoToTop();
  LogPage->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"), ViewWorld);
}

void THtmlView::ScrollToBottom() {
  if (Window->Active()) return Window->GoToEnd();
  LogPage->runJavaScript(
      QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);"), ViewWorld);
}

void THtmlView::FindText(const QString& text, bool backward, bool matchCase, TFindCallback done) {
  if (Window->Active()) {
    Window->Find(text, backward, matchCase,
                 [done = std::move(done)](bool found, int active, int matches) {
                   if (done) done(TFindResult{found, active, matches, found});
                 });
    return;
  }
  QWebEnginePage::FindFlags flags;
  if (backward) flags |= QWebEnginePage::FindBackward;
  if (matchCase) flags |= QWebEnginePage::FindCaseSensitively;
  // WebEngine takes the same text again as "find next" and, when only the case rule changed,
  // never answers; a fresh search session answers.
  if (text == LastFindText && matchCase != LastFindMatchCase) LogPage->findText(QString());
  LastFindText = text;
  LastFindMatchCase = matchCase;
  LogPage->findText(text, flags, [done = std::move(done)](const QWebEngineFindTextResult& r) {
    if (done) done(TFindResult{r.numberOfMatches() > 0, r.activeMatch(), r.numberOfMatches()});
  });
}

void THtmlView::SelectAll() {
  if (Window->Active()) return Window->SelectAll();
  LogPage->triggerAction(QWebEnginePage::SelectAll);
}

void THtmlView::Copy() {
  if (Window->Active()) return Window->Copy();
  LogPage->triggerAction(QWebEnginePage::Copy);
}

void THtmlView::WatchChildren() {
  // WebEngine replaces the widget that takes the keys (its focus proxy) when the renderer
  // changes, so every child it adds is watched.
  for (QWidget* child : Web->findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setContextMenuPolicy(Qt::NoContextMenu);
  }
}

bool THtmlView::eventFilter(QObject* watched, QEvent* event) {
  if (!Web) return false;
  switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
      if (watched == Web) WatchChildren();
      break;
    case QEvent::ShortcutOverride:
      // With a hook the key must arrive as a key press, where the hook sees it, instead of
      // triggering a shortcut of the window behind the hook's back.
      if (KeyHook) {
        event->accept();
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      QWidget* keyTarget = Web->focusProxy() ? Web->focusProxy() : Web;
      if (watched != keyTarget) break;
      auto* key = static_cast<QKeyEvent*>(event);
      if (KeyHook && KeyHook(*key)) return true;
      // Home and End go to the log's ends, beyond the window the document holds.
      if (Window->Active() && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
          !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        if (event->type() == QEvent::KeyPress) {
          if (key->key() == Qt::Key_Home)
            Window->GoToTop();
          else
            Window->GoToEnd();
        }
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
      Window->ForgetSelectAll();
      break;
    case QEvent::Resize:
      if (watched == Web) Window->Sync();
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Drops never reach the page: the view must not navigate to a dropped file.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasUrls())
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::DragLeave:
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
      drop->acceptProposedAction();
      if (!paths.isEmpty()) emit FilesDropped(paths);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace skribo
