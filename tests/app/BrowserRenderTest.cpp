// A page published through the main window, opened by a real browser: headless Chromium
// takes a screenshot, and the pixels show the background colour, both pictures at their
// sizes, the Thai paragraph, and nothing of the page's tag lines.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/MainORV.h"
#include "app/ORVPublish.h"
#include "editor/WPEditorInit.h"
#include "editor/WPRich.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/Files.h"
#include "platform/core/Screen.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"
#include "LocalHttpServer.h"

namespace {

constexpr int ShotWidth = 800;
constexpr int ShotHeight = 600;
const QColor Background(200, 240, 255);   // the page's colour, as the browser should paint it
const QColor ColourA(220, 20, 60);        // first picture, a BMP
const QColor ColourB(0, 150, 0);          // second picture, a JPEG
constexpr int WidthA = 120, HeightA = 64;
constexpr int WidthB = 72, HeightB = 96;
// "สวัสดีครับ" in Windows-874 bytes, and the code points the page must carry for it.
const std::string ThaiText = "\xCA\xC7\xD1\xCA\xB4\xD5\xA4\xC3\xD1\xBA";
const std::vector<int> ThaiCodePoints = {0x0E2A, 0x0E27, 0x0E31, 0x0E2A, 0x0E14, 0x0E35,
                                         0x0E04, 0x0E23, 0x0E31, 0x0E1A};

std::optional<QString> findChromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString exe = QStandardPaths::findExecutable(name);
        if (!exe.isEmpty()) return exe;
    }
    return std::nullopt;
}

bool onCI() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Renders the page at url into png; "" on success, else what went wrong with the browser's output.
std::string renderPage(const QString& exe, const QString& url, const std::string& png,
                       const std::string& profileDir) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The page is this test's own file; containers and root lack what the sandbox needs.
    const QStringList args = {
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
        "--no-first-run", "--no-default-browser-check", "--disable-extensions",
        "--force-device-scale-factor=1", "--hide-scrollbars",
        "--user-data-dir=" + QString::fromStdString(profileDir),
        QString("--window-size=%1,%2").arg(ShotWidth).arg(ShotHeight),
        "--screenshot=" + QString::fromStdString(png),
        url};
    p.start(exe, args);
    if (!p.waitForStarted(10000)) return "the browser did not start";
    // A hung browser fails the test instead of holding up the run.
    if (!p.waitForFinished(45000)) {
        p.kill();
        p.waitForFinished(5000);
        return "the browser did not finish within 45 s: " + p.readAll().toStdString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "the browser failed with " + std::to_string(p.exitCode()) + ": " + p.readAll().toStdString();
    if (!FileExists(png)) return "no screenshot was written: " + p.readAll().toStdString();
    return "";
}

bool near(QRgb px, const QColor& c, int tolerance) {
    return std::abs(qRed(px) - c.red()) <= tolerance && std::abs(qGreen(px) - c.green()) <= tolerance &&
           std::abs(qBlue(px) - c.blue()) <= tolerance;
}

bool dark(QRgb px) { return qRed(px) < 110 && qGreen(px) < 110 && qBlue(px) < 110; }

struct TFound {
    QRect Box;      // bounding box of the matching pixels
    int Count = 0;
};

TFound findColour(const QImage& img, const QColor& c, int tolerance) {
    TFound f;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), c, tolerance)) {
                f.Box = f.Box.united(QRect(x, y, 1, 1));
                ++f.Count;
            }
    return f;
}

// Dark pixels (text) within rect.
int darkPixels(const QImage& img, const QRect& rect) {
    int n = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (dark(img.pixel(x, y))) ++n;
    return n;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t end = s.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(s.substr(start));
            break;
        }
        lines.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

void writeSolid(const std::string& path, int w, int h, const QColor& c, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(QString::fromStdString(path), format, 100));
}

class BrowserRenderTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        const auto exe = findChromium();
        if (!exe) {
            if (onCI()) FAIL() << "chromium is not installed; scripts/setup installs it";
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
        }
        Chromium = *exe;
        TMainWindowFixture::SetUp();
    }

    // Renders the page file (or the page at a URL) into png, failing the test when the
    // browser does not deliver.
    QImage Render(const std::string& page, const std::string& png) {
        return RenderUrl(QUrl::fromLocalFile(QString::fromStdString(page)).toString(), png);
    }
    QImage RenderUrl(const QString& url, const std::string& png) {
        const std::string profile = app.file("profile-" + std::to_string(++FRuns));
        CreateDir(profile);
        const std::string error = renderPage(Chromium, url, png, profile);
        EXPECT_EQ(error, "");
        QImage img(QString::fromStdString(png));
        EXPECT_FALSE(img.isNull()) << png;
        return img.convertToFormat(QImage::Format_RGB32);
    }

    QString Chromium;

private:
    int FRuns = 0;
};

}  // namespace

TEST_F(BrowserRenderTest, APublishedPageShowsItsColourPicturesAndThaiTextAndNoTagLine) {
    // The document: a Thai paragraph in a large size, then a paragraph with two pictures
    // from another directory, a background colour and a sound.
    CreateDir(app.file("source"));
    const std::string picA = app.file("source/crimson.bmp");
    const std::string picB = app.file("source/green.jpg");
    writeSolid(picA, WidthA, HeightA, ColourA, "BMP");
    writeSolid(picB, WidthB, HeightB, ColourB, "JPG");
    const std::string sound = app.file("source/bell.wav");
    { TFileStream f(sound, fmCreate); f.WriteBuffer("RIFF", 4); }

    Frm->ORVRichText->HandleNeeded();
    Frm->ORVRichText->InputString(ThaiText + "\r");
    ASSERT_TRUE(Frm->InsertPictureFile(picA));
    Frm->ORVRichText->InputString(" ");
    ASSERT_TRUE(Frm->InsertPictureFile(picB));
    Frm->ORVRichText->RtfText()->SetSelection(0, static_cast<int>(ThaiText.size()));
    for (int i = 0; i < 14; ++i) Frm->IncFSize->click();
    dialogs.AnswerColor(TColor(Background.red() | Background.green() << 8 | Background.blue() << 16));
    Frm->BGColorClick();
    dialogs.AnswerOpen(std::vector<std::string>{sound});
    Frm->SoundMnuClick();

    CreateDir(app.file("site"));
    const std::string page = app.file("site/page.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    ASSERT_TRUE(FileExists(app.file("site/crimson.bmp")));
    ASSERT_TRUE(FileExists(app.file("site/green.jpg")));

    // The page declares no character set: it is plain ASCII, the Thai letters being numeric
    // references to their code points, so every guess a browser makes reads it the same.
    const std::string html = wptest::readFile(page);
    for (const char ch : html) ASSERT_LT(static_cast<unsigned char>(ch), 128u) << "a raw byte in the page";
    std::string refs;
    for (const int cp : ThaiCodePoints) refs += "&#" + std::to_string(cp) + ";";
    // Between the markup that the wrapped lines' runs may bring.
    std::string textOnly;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') i = std::min(html.find('>', i), html.size());
        else textOnly += html[i];
    }
    EXPECT_NE(textOnly.find(refs), std::string::npos);
    EXPECT_NE(html.find("WIDTH=\"" + std::to_string(WidthA) + "\" HEIGHT=\"" + std::to_string(HeightA) + "\""),
              std::string::npos);

    // The tag lines as the page holds them: the colour's and the sound's.
    const std::vector<std::string> lines = splitLines(html);
    const std::string colourTag = ColourTagLine(TColor(Background.red() | Background.green() << 8 | Background.blue() << 16));
    const std::string soundTag = SoundTagLine("bell.wav");
    std::vector<std::string> stripped;
    int tagLines = 0;
    for (const auto& l : lines) {
        if (l == colourTag || l == soundTag) ++tagLines;
        else stripped.push_back(l);
    }
    ASSERT_EQ(tagLines, 2);

    CreateDir(WP_SCREENSHOT_DIR);
    const std::string shotPath = std::string(WP_SCREENSHOT_DIR) + "/browser-published-page.png";
    DeleteFile(shotPath);
    const QImage shot = Render(page, shotPath);
    ASSERT_EQ(shot.size(), QSize(ShotWidth, ShotHeight));

    // The background at margin points.
    for (const QPoint p : {QPoint(2, 2), QPoint(ShotWidth - 3, ShotHeight - 3), QPoint(3, ShotHeight - 3)})
        EXPECT_EQ(QColor(shot.pixel(p)), Background) << p.x() << "," << p.y();

    // Each picture loaded: its colour fills a box of its size, and only that box.
    const TFound a = findColour(shot, ColourA, 4);
    EXPECT_EQ(a.Box.size(), QSize(WidthA, HeightA));
    EXPECT_EQ(a.Count, WidthA * HeightA);
    const TFound b = findColour(shot, ColourB, 12);   // a JPEG need not keep the exact colour
    EXPECT_EQ(b.Box.size(), QSize(WidthB, HeightB));
    EXPECT_EQ(b.Count, WidthB * HeightB);
    EXPECT_LT(a.Box.right(), b.Box.left());   // side by side, in document order

    // The Thai paragraph: dark pixels above the pictures, in a band as tall as its size.
    const int picturesTop = std::min(a.Box.top(), b.Box.top());
    ASSERT_GT(picturesTop, 20);
    const QRect textBand(0, 0, ShotWidth, picturesTop);
    EXPECT_GT(darkPixels(shot, textBand), 300);
    QRect inked;
    for (int y = 0; y < picturesTop; ++y)
        for (int x = 0; x < ShotWidth; ++x)
            if (dark(shot.pixel(x, y))) inked = inked.united(QRect(x, y, 1, 1));
    EXPECT_GT(inked.height(), 20);   // a large size, as set
    EXPECT_GT(inked.width(), 100);   // ten letters, not one box

    // The letters are drawn as Thai, not as boxes for missing glyphs: the same paragraph
    // with code points no font has renders differently.
    std::string noGlyphs = html;
    for (const int cp : ThaiCodePoints) {
        const std::string ref = "&#" + std::to_string(cp) + ";";
        for (std::size_t at = noGlyphs.find(ref); at != std::string::npos; at = noGlyphs.find(ref, at))
            noGlyphs.replace(at, ref.size(), "&#57344;");
    }
    const std::string noGlyphPage = app.file("site/no-glyphs.htm");
    wptest::writeFile(noGlyphPage, noGlyphs);
    const QImage boxShot = Render(noGlyphPage, app.file("no-glyphs.png"));
    EXPECT_FALSE(boxShot.copy(textBand) == shot.copy(textBand)) << "the Thai letters render as missing glyphs";

    // No tag line shows: the same page without them renders exactly the same.
    const std::string plain = app.file("site/without-tags.htm");
    wptest::writeFile(plain, joinLines(stripped));
    const QImage plainShot = Render(plain, app.file("without-tags.png"));
    EXPECT_TRUE(plainShot == shot) << "a tag line changed the rendered page";

    // The comparison sees a tag line that does show: one whose hex begins with a digit is
    // text to a browser.
    std::vector<std::string> broken = lines;
    for (auto& l : broken)
        if (l == colourTag) l[1] = '4';
    const std::string brokenPage = app.file("site/visible-tag.htm");
    wptest::writeFile(brokenPage, joinLines(broken));
    const QImage brokenShot = Render(brokenPage, std::string(WP_SCREENSHOT_DIR) + "/browser-visible-tag.png");
    EXPECT_FALSE(brokenShot == plainShot);
    EXPECT_GT(darkPixels(brokenShot, QRect(0, 0, ShotWidth, inked.top())), 50)
        << "the visible tag line was expected above the paragraph";
}

TEST_F(BrowserRenderTest, PicturesWhoseFileNamesAreNotPlainASCIIShowInThePublishedPage) {
    // UTF-8 names from the file system: Thai, a Latin letter with an accent, and ASCII
    // characters that mean something in a URL. Each picture has a colour of its own.
    struct TCase {
        std::string Name;
        std::string Src;   // as the page must hold it
        QColor Colour;
        int Tolerance;     // a JPEG need not keep the exact colour
        const char* Format;
    };
    const std::vector<TCase> cases = {
        {"\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\x9E.bmp", "%E0%B8%A0%E0%B8%B2%E0%B8%9E.bmp", QColor(220, 20, 60), 4, "BMP"},
        {"caf\xC3\xA9.jpg", "caf%C3%A9.jpg", QColor(0, 150, 0), 12, "JPG"},
        {"50% off #1?.bmp", "50%25%20off%20%231%3F.bmp", QColor(30, 60, 210), 4, "BMP"},
    };
    constexpr int W = 64, H = 48;
    CreateDir(app.file("source"));
    Frm->ORVRichText->HandleNeeded();
    for (const auto& c : cases) {
        const std::string pic = app.file("source/" + c.Name);
        writeSolid(pic, W, H, c.Colour, c.Format);
        ASSERT_TRUE(Frm->InsertPictureFile(pic)) << c.Name;
        Frm->ORVRichText->InputString(" ");
    }
    CreateDir(app.file("site"));
    const std::string page = app.file("site/names.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    for (const auto& c : cases) ASSERT_TRUE(FileExists(app.file("site/" + c.Name))) << c.Name;

    // The page declares no character set, so it must not depend on one: no raw bytes.
    const std::string html = wptest::readFile(page);
    for (const char ch : html) ASSERT_LT(static_cast<unsigned char>(ch), 128u) << "a raw byte in the page";
    for (const auto& c : cases) ASSERT_NE(html.find("SRC=\"" + c.Src + "\""), std::string::npos) << c.Name;

    // Every picture shows, each at its size and in document order, whether the page is
    // opened as a file or served by a web server that names no character set either.
    const auto expectPictures = [&](const QImage& shot, const std::string& how) {
        ASSERT_EQ(shot.size(), QSize(ShotWidth, ShotHeight));
        int right = -1;
        for (const auto& c : cases) {
            const TFound f = findColour(shot, c.Colour, c.Tolerance);
            EXPECT_EQ(f.Box.size(), QSize(W, H)) << c.Name << " did not show, " << how;
            EXPECT_EQ(f.Count, W * H) << c.Name << ", " << how;
            if (f.Count > 0) {
                EXPECT_GT(f.Box.left(), right) << c.Name << " out of document order, " << how;
                right = f.Box.right();
            }
        }
    };
    CreateDir(WP_SCREENSHOT_DIR);
    const std::string dir = std::string(WP_SCREENSHOT_DIR) + "/";
    DeleteFile(dir + "browser-picture-names.png");
    expectPictures(Render(page, dir + "browser-picture-names.png"), "as a file");

    wptest::TLocalHttpServer server(app.file("site"));
    ASSERT_NE(server.Port(), 0);
    DeleteFile(dir + "browser-picture-names-http.png");
    expectPictures(RenderUrl(QString::fromStdString(server.Url("names.htm")), dir + "browser-picture-names-http.png"),
                   "served");

    // The check sees pictures that do not load: the same page with the names as raw bytes
    // is read in the server's default code page, and no picture is found.
    std::string raw = html;
    for (const auto& c : cases) raw.replace(raw.find("SRC=\"" + c.Src + "\""), c.Src.size() + 6, "SRC=\"" + c.Name + "\"");
    wptest::writeFile(app.file("site/raw-names.htm"), raw);
    const QImage rawShot =
        RenderUrl(QString::fromStdString(server.Url("raw-names.htm")), dir + "browser-picture-names-raw.png");
    for (const auto& c : cases) EXPECT_EQ(findColour(rawShot, c.Colour, c.Tolerance).Count, 0) << c.Name << " showed";
    std::string asked;
    for (const auto& r : server.Requests()) asked += r + " ";
    EXPECT_NE(asked.find("/%E0%B8%A0%E0%B8%B2%E0%B8%9E.bmp"), std::string::npos) << asked;
}
