/*
 * Shows the page from the cache directory in a maximised window with reload, stop and exit
 * buttons. Showing the window runs FormActivate, which starts the browser through the factory if
 * there is none yet and then loads the page; losing activation stops the browser, and closing also
 * empties the cache. The browser survives a close, so the page must be written again before the
 * next ShowPreview.
 */
#include "app/Preview.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>
#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/qt/QtServices.h"

#if defined(WP_HAVE_WEBENGINE)
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace {

#if defined(WP_HAVE_WEBENGINE)
// The view is a child of the preview window, and profile and page are children of the view, so Qt
// frees all three and this class deletes none.
class TWebEngineBrowser : public TBrowser {
public:
    explicit TWebEngineBrowser(QWidget* parent) : FView(new QWebEngineView(parent)) {
        // A profile without a storage name keeps everything in memory.
        FProfile = new QWebEngineProfile(FView);
        // The view's default page would use the shared default profile, so a page is built on the
        // private one instead.
        FView->setPage(new QWebEnginePage(FProfile, FView));
        FView->setObjectName("WebViewer");
    }
    QWidget* Widget() override { return FView; }
    void Navigate(const std::string& file) override {
        FView->load(QUrl::fromLocalFile(QString::fromUtf8(file.c_str())));
    }
    void Stop() override { FView->stop(); }
    void Refresh() override { FView->reload(); }

private:
    QWebEngineView* FView;
    QWebEngineProfile* FProfile;
};
#endif

}  // namespace

std::unique_ptr<TBrowser> CreateWebBrowser(QWidget* parent) {
#if defined(WP_HAVE_WEBENGINE)
    return std::make_unique<TWebEngineBrowser>(parent);
#else
    (void)parent;
    return nullptr;
#endif
}

void PrepareWebEngineEnvironment() {
    // The last argument 0 keeps a value already set in the environment.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

TviewerFrm::TviewerFrm(const std::string& appPath, TBrowserFactory factory, QWidget* parent)
    : QWidget(parent, Qt::Window), FAppPath(appPath), FFactory(std::move(factory)) {
    setObjectName("viewerFrm");
    setWindowTitle("QV  Html Viewer");
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto makeButton = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        b->setText(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    reloadBtn = makeButton("reloadBtn", "Reload", QStyle::SP_BrowserReload);
    stopBtn = makeButton("stopBtn", "Stop", QStyle::SP_BrowserStop);
    closeBtn = makeButton("closeBtn", "Exit", QStyle::SP_DialogCloseButton);
    bar->addStretch();
    // Holds item 0 of the layout, above the buttons, until FormActivate puts the browser there;
    // nothing may be inserted before it.
    FLayout->addStretch();
    FLayout->addLayout(bar);
    connect(reloadBtn, &QToolButton::clicked, this, [this] { GuardedCall([&] { if (FBrowser) FBrowser->Refresh(); }); });
    connect(stopBtn, &QToolButton::clicked, this, [this] { GuardedCall([&] { if (FBrowser) FBrowser->Stop(); }); });
    connect(closeBtn, &QToolButton::clicked, this, [this] { close(); });
    setWindowState(Qt::WindowMaximized);
}

TviewerFrm::~TviewerFrm() = default;

std::string TviewerFrm::CacheDir() const { return joinPath(FAppPath, "Cache"); }
std::string TviewerFrm::PageFile() const { return joinPath(CacheDir(), "QVPView.htm"); }

void TviewerFrm::FormActivate() {
    GuardedCall([&] {
        // The engine is heavy: it starts with the first showing, not with the program.
        if (!FBrowser && FFactory) {
            FBrowser = FFactory(this);
            if (FBrowser) {
                // Removed only once a browser exists: without one the stretch stays and the next
                // showing asks the factory again, where another takeAt would remove the button
                // row.
                delete FLayout->takeAt(0);   // the stretch that held its place
                FLayout->insertWidget(0, FBrowser->Widget(), 1);
            }
        }
        if (FBrowser) FBrowser->Navigate(PageFile());
    });
}

void TviewerFrm::ShowPreview() {
    // A hidden window navigates when it is shown.
    if (isVisible()) FormActivate();
    // Must follow the visibility test: showing first would load the page twice, once through
    // showEvent and once directly.
    showMaximized();
    raise();
    activateWindow();
}

void TviewerFrm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormActivate();
}

void TviewerFrm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The event comes on gaining activation too, so the window's state tells which way it went.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && FBrowser)
        GuardedCall([&] { FBrowser->Stop(); });
}

void TviewerFrm::closeEvent(QCloseEvent* e) {
    GuardedCall([&] {
        // Stopped first, so that the browser is not still loading files while they are deleted.
        if (FBrowser) FBrowser->Stop();
        ClearCacheDir();
    });
    QWidget::closeEvent(e);
}

void TviewerFrm::ClearCacheDir() {
    const std::string dir = CacheDir();
    // FindFiles gives bare names, so the directory is put back in front.
    for (const std::string& name : FindFiles(dir, "*.*")) DeleteFile(joinPath(dir, name));
}
