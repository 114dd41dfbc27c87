/*
 * Exercises a guard that lets one running program hold a name through a socket, and a status bar
 * built from item strings. A second Claim on a held name fails and triggers the holder's
 * OnActivate. The guard tests set XDG_RUNTIME_DIR before building a guard, since the socket path
 * follows from it; when that folder is open to others, the path moves to a private one under
 * TMPDIR.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "platform/qt/QtJustOne.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/testing/TestSupport.h"

TEST(JustOne, ASecondClaimAsksTheFirstToComeForward) {
    wptest::TempDir dir;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.path()));
    TPBJustOne first("qvword-test");
    int activations = 0;
    first.OnActivate = [&] { ++activations; };
    EXPECT_TRUE(first.Claim());
    EXPECT_TRUE(first.SocketPath().startsWith(QString::fromStdString(dir.path())));

    TPBJustOne second("qvword-test");
    EXPECT_FALSE(second.Claim());
    // The request arrives through the event loop, so the counter can rise only while events are
    // processed; qWaitFor does that for up to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }, 3000));

    // Another name is another program.
    TPBJustOne other("qvword-other");
    EXPECT_TRUE(other.Claim());
}

TEST(JustOne, ASocketLeftByACrashedRunDoesNotStopTheNextStart) {
    wptest::TempDir dir;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.path()));
    TPBJustOne probe("qvword-stale");
    // A plain file occupies the path, so binding a socket there would fail unless Claim first gets
    // it out of the way.
    wptest::writeFile(probe.SocketPath().toStdString(), "");   // not a listening socket
    EXPECT_TRUE(probe.Claim());
}

// A socket where other users may write could be theirs: it lies in a folder only this user
// may write to, or the guard stands down.
TEST(JustOne, TheSocketNeverLiesWhereOthersMayWrite) {
    wptest::TempDir runtime, temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(temp.path()));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    // Writable by everyone with the sticky bit, as a shared temporary folder is; the sticky bit
    // does not make it acceptable.
    chmod(runtime.path().c_str(), 01777);
    TPBJustOne shared("qvword-shared");
    // The user id in the name keeps the folders of different users apart.
    const QString own = QDir(QString::fromStdString(temp.path())).filePath(QString("qvword-runtime-%1").arg(getuid()));
    EXPECT_EQ(QFileInfo(shared.SocketPath()).absolutePath(), own);
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    EXPECT_TRUE(shared.Claim());

    // Our own folder made writable by others no longer counts either.
    chmod(own.toLocal8Bit().constData(), 0777);
    TPBJustOne opened("qvword-opened");
    EXPECT_TRUE(opened.SocketPath().isEmpty());
    // With no socket path the guard cannot detect another run, so it lets the program start.
    EXPECT_TRUE(opened.Claim());
    // A null value means the variable was not set, which differs from set but empty.
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}

TEST(StatusBar, ItemsByNameWithTheirWidthsAndClicks) {
    // Each string holds a width in pixels after "$", then the item's name, then its first text
    // after "=".
    TWPAltStatusBar bar({"$250stFileName=", "$250stIndex=", "$100stLine=", "$100stXPos=", "$100stChanged= "});
    bar.resize(800, 24);
    bar.show();
    ASSERT_EQ(bar.ItemCount(), 5);
    EXPECT_EQ(bar.ItemLabel("stFileName")->width(), 250);
    EXPECT_EQ(bar.ItemLabel("stLine")->width(), 100);
    EXPECT_EQ(bar.ItemText("stChanged"), " ");
    bar.SetItemText("stLine", "Line: 1");
    // An unknown name is ignored without an error.
    bar.SetItemText("nothing", "ignored");
    EXPECT_EQ(bar.ItemText("stLine"), "Line: 1");
    EXPECT_EQ(bar.ItemLabel("stLine")->text(), "Line: 1");
    int clicked = -1;
    bar.OnSelection = [&](TWPAltStatusBar*, int index) { clicked = index; };
    QTest::mouseClick(bar.ItemLabel("stXPos"), Qt::LeftButton);
    // Indexes count from 0, so the fourth item reports 3.
    EXPECT_EQ(clicked, 3);
    bar.SetHint("Click here! if string longer than statusbar.");
    EXPECT_EQ(bar.toolTip(), "Click here! if string longer than statusbar.");
}
