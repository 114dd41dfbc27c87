// The preview window: shows the page the preview command wrote into the cache directory
// and empties that directory when it closes. The browser sits behind a small interface, so
// tests use a recording one and the web engine starts only when the window is first shown.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QToolButton;
class QVBoxLayout;

class TBrowser {
public:
    virtual ~TBrowser() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const std::string& file) = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
};

// The web engine's view (an off-the-record profile: nothing is written under the home
// directory); nullptr when the program was built without the web engine.
std::unique_ptr<TBrowser> CreateWebBrowser(QWidget* parent);
// Only as root the web engine needs its sandbox off; call before the application exists.
void PrepareWebEngineEnvironment();

class TviewerFrm : public QWidget {
public:
    using TBrowserFactory = std::function<std::unique_ptr<TBrowser>(QWidget* parent)>;
    // appPath: the program directory; the page is its "Cache/QVPView.htm".
    explicit TviewerFrm(const std::string& appPath, TBrowserFactory factory = CreateWebBrowser, QWidget* parent = nullptr);
    ~TviewerFrm() override;

    std::string PageFile() const;
    std::string CacheDir() const;
    TBrowser* WebViewer() const { return FBrowser.get(); }
    QToolButton* reloadBtn = nullptr;
    QToolButton* stopBtn = nullptr;
    QToolButton* closeBtn = nullptr;

    // Brings the window up on the page just written; an open window loads it again, since
    // it would otherwise keep showing the page of an earlier preview.
    void ShowPreview();

    // Deletes every file of the cache directory; a file that cannot go stays.
    void ClearCacheDir();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormActivate();
    std::string FAppPath;
    TBrowserFactory FFactory;
    std::unique_ptr<TBrowser> FBrowser;
    QVBoxLayout* FLayout = nullptr;
};
