#include <gtest/gtest.h>

#include <QTest>

#include "app/Preview.h"
#include "platform/core/Files.h"
#include "platform/testing/TestSupport.h"

// The web engine frees some of its objects with a delete of another size than the new; that
// is its own business, so this executable alone lets it pass.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

#if defined(WP_HAVE_WEBENGINE)
#include <QWebEngineView>

// The real engine renders the cache page under the offscreen platform.
TEST(PreviewWindow, TheWebEngineLoadsThePreviewPage) {
    wptest::TempDir app;
    ASSERT_TRUE(CreateDir(app.file("Cache")));
    wptest::writeFile(app.file("Cache/QVPView.htm"),
                      "<HTML>\r\n<BODY BGCOLOR=#FF0000>\r\n<p>Hello</p>\r\n</BODY>\r\n</HTML>\r\n");
    TviewerFrm frm(app.path());
    frm.resize(400, 300);
    frm.show();
    auto* view = frm.findChild<QWebEngineView*>("WebViewer");
    ASSERT_NE(view, nullptr);
    bool finished = false, ok = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool success) {
        finished = true;
        ok = success;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
    EXPECT_TRUE(ok);
    EXPECT_EQ(view->url().toLocalFile().toStdString(), app.path() + "/Cache/QVPView.htm");
    frm.close();
    EXPECT_TRUE(FindFiles(app.file("Cache"), "*.*").empty());
}
#endif
