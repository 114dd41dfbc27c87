// A shown rich-text editor with scripted dialogs and a fake event loop, a scratch
// directory for files, and helpers to fill it and read its text back.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EditorFixture.h"
#include "editor/WPRich.h"
#include "editor/WPSharedDialogs.h"
#include "platform/testing/FakeServices.h"

namespace rttest {

// Common base of the editor tests. SetUp makes one parentless editor per test, counts its change
// events in Changes and gives it an empty scratch directory. The scripted dialogs and the fake
// loop are declared before Edit, so as members they are destroyed after it.
class RichTextTest : public ::testing::Test {
protected:
    wptest::TScriptedDialogs Dialogs;
    wptest::TFakeEventLoop Loop;
    TComponentPtr<TWPRichText> Edit;
    std::filesystem::path Dir;
    int Changes = 0;

    void SetUp() override {
        edtest::InitEditorOnce();
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Edit->OnChange = [this](TObject*) { ++Changes; };
        // The process id and the test name together keep test processes running side by side out
        // of each other's files.
        Dir = std::filesystem::temp_directory_path() /
              ("qvword-rich-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }

    void TearDown() override {
        // The editor goes first, while the dialogs and the loop still live. Some tests have freed
        // it already and come here with an empty pointer.
        Edit.reset();
        std::filesystem::remove_all(Dir);
        EXPECT_TRUE(Dialogs.AllAnswered()) << "a scripted answer was not asked for";
    }

    TWPRichText& E() { return *Edit; }
    TWPRTFTextInput& T() { return *Edit->RtfText(); }

    void Show(int w = 320, int h = 160) {
        Edit->resize(w, h);
        Edit->show();
        Edit->activateWindow();
        Edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Edit.get()));
        if (!Edit->hasFocus()) Edit->ForceFocus = true;
        QApplication::processEvents();
    }

    // Paragraphs separated by '|' as plain text.
    void Load(const std::string& pars) {
        // One character replaces one, so an index into the '|' string is also a position in the
        // text.
        std::string s = pars;
        for (char& c : s)
            if (c == '|') c = '\r';
        Edit->SetTextFromBuffer(s);
        Edit->SetCPAbsolute(0);
        // Cleared last, so that tests count only the changes made after loading.
        Changes = 0;
    }

    // The paragraph text of the active chain, paragraphs joined with '|'.
    std::string Text() {
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            if (p != T().FirstPar) s += '|';
            // Lines are appended by Length, without a separator, so wrapping never shows in the
            // result. An empty last paragraph shows as a trailing '|'.
            for (PTLine l = p->FirstLine; l; l = l->Next)
                s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
        }
        return s;
    }

    std::string Selected() {
        std::string s;
        Edit->GetSelectedText(s);
        return s;
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
};

}  // namespace rttest
