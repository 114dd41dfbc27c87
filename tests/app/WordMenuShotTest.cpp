// What a person sees of the word list: the editor's context menu with its word submenu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "app/MainORV.h"
#include "editor/WPEditorInit.h"
#include "platform/core/Files.h"
#include "platform/core/Screen.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

TEST(WordMenu, ScreenshotOfTheMenuAndItsWords) {
    WPInitEditor();
    Screen().PixelsPerInch = 96;
    wptest::TempDir app;
    wptest::TScriptedDialogs dialogs;
    wptest::TRecordingSoundPlayer sounds;
    const std::string dir = app.path() + "/";
    CreateDir(dir + "Cache");
    {
        TMainORVFrm frm(dir);
        // The form lives on the stack, so Qt must not delete it when it closes.
        frm.setAttribute(Qt::WA_DeleteOnClose, false);
        for (const char* w : {"Sawasdee", "Thank you", "The QV Word", "Bangkok", "Chiang Mai"}) frm.Words().SaveWord(w);
        frm.show();
        frm.WordPopupPopup();
        frm.WordPopup->popup(frm.mapToGlobal(QPoint(100, 120)));
        // popup() returns at once, unlike exec(), so the events are run here to let the menu
        // appear before its width places the submenu at its right edge.
        QApplication::processEvents();
        frm.SelectWord->popup(frm.mapToGlobal(QPoint(100 + frm.WordPopup->width(), 120)));
        QApplication::processEvents();
        CreateDir(WP_SCREENSHOT_DIR);
        const QImage menu = frm.WordPopup->grab().toImage();
        const QImage words = frm.SelectWord->grab().toImage();
        ASSERT_FALSE(menu.isNull());
        ASSERT_FALSE(words.isNull());
        // One picture: the menu with its word submenu beside it.
        QImage shot(menu.width() + words.width(), std::max(menu.height(), words.height()), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the shorter of the two menus leaves a strip
        // uncovered.
        shot.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&shot);
            p.drawImage(0, 0, menu);
            p.drawImage(menu.width(), 0, words);
        }
        ASSERT_TRUE(shot.save(WP_SCREENSHOT_DIR "/word-menu.png"));
        ASSERT_EQ(frm.SelectWord->actions().size(), 5);
        // "Bangkok" was saved fourth but comes first, as the submenu follows the list's sorted
        // order.
        EXPECT_EQ(frm.SelectWord->actions()[0]->text(), "Bangkok");
        // At least ten pixels for each of the five words, so more than 50 in all.
        EXPECT_GT(words.height(), 5 * 10);
        frm.SelectWord->hide();
        frm.WordPopup->hide();
        frm.hide();
    }
}
