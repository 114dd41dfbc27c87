// Key press to painted pixels in the edit widget: a QTest key event typed into a document of
// about 2,000 pages, followed by the widget's synchronous repaint, at the start and at the
// end of the document; each iteration types a character and takes it back with Backspace.
// Beside it, in the same run, QTextEdit does the same work on the same text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdlib>
#include <memory>
#include <string>

#include "editor/WPEditorInit.h"
#include "editor/WpWinCtr.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

constexpr int kPars = 2000 * 40;   // about 40 one-line paragraphs a page

// Since 5 and 9 share no factor, (i * 5 + k) % 9 takes each word once per paragraph: k = 0 picks
// 0, 5, 1, 6 and so on, "typing more a than ...". Every paragraph therefore has the same 43
// characters in a different order, repeating after nine paragraphs.
std::string ParagraphText(int k) {
    static const char* words[] = {"typing", "a", "key", "costs", "no", "more", "than", "the", "toolkit"};
    std::string s;
    for (int i = 0; i < 9; ++i) {
        if (i) s += ' ';
        s += words[(i * 5 + k) % 9];
    }
    return s;
}

// \fs24 counts half points, so it matches the 12 point font given to the peer. \par stands between
// paragraphs only, like the '\n' in the peer's text, which keeps the paragraph counts equal.
std::string Rtf() {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ";
    for (int k = 0; k < kPars; ++k) {
        if (k) s += "\\par ";
        s += ParagraphText(k);
    }
    return s + "}";
}

struct Editors {
    TComponentPtr<TWPCustomRtfEdit> edit;
    QTextEdit peer;
    Editors() {
        WPInitEditor();
        edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        edit->resize(800, 600);
        edit->show();
        edit->ForceFocus = true;
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(edit.get(), &in);
        edit->SetTextFromBuffer(Rtf());
        QString plain;
        for (int k = 0; k < kPars; ++k) {
            if (k) plain += '\n';
            plain += QString::fromStdString(ParagraphText(k));
        }
        peer.setFont(QFont("Liberation Sans", 12));
        peer.setPlainText(plain);
        peer.resize(800, 600);
        peer.show();
        // Handles the pending show, resize and paint events now, so that they do not fall into a
        // timed loop.
        QApplication::processEvents();
    }
};

// Built on first use, after main has created the QApplication, and then shared by all four
// benchmarks, so the large texts are loaded once. As a global it would outlive main's application
// if main did not reset it.
std::unique_ptr<Editors> theEditors;
Editors& editors() {
    if (!theEditors) theEditors = std::make_unique<Editors>();
    return *theEditors;
}

void TypeInEditor(benchmark::State& state, bool atEnd) {
    TWPCustomRtfEdit& e = *editors().edit;
    e.SetCPAbsolute(atEnd ? 0x0FFFFFFF : 3);
    e.repaint();
    for (auto _ : state) {
        QTest::keyClick(&e, Qt::Key_X);
        // repaint() paints before it returns; update() would leave the painting to the event loop,
        // outside the measured work.
        e.repaint();
        QTest::keyClick(&e, Qt::Key_Backspace);
        e.repaint();
    }
    // Two keys per iteration as an inverted rate give the time per key: 1,000 iterations in 0.1 s
    // are 20,000 keys a second, shown as 50 microseconds.
    state.counters["keys"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

void TypeInPeer(benchmark::State& state, bool atEnd) {
    QTextEdit& p = editors().peer;
    QTextCursor c = p.textCursor();
    c.movePosition(atEnd ? QTextCursor::End : QTextCursor::Start);
    if (!atEnd) c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    p.setTextCursor(c);
    p.ensureCursorVisible();
    p.viewport()->repaint();
    for (auto _ : state) {
        // QTextEdit draws its text on the viewport, so that is what gets repainted; keys the
        // viewport ignores pass up to the QTextEdit.
        QTest::keyClick(p.viewport(), Qt::Key_X);
        p.viewport()->repaint();
        QTest::keyClick(p.viewport(), Qt::Key_Backspace);
        p.viewport()->repaint();
    }
    state.counters["keys"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

void BM_EditorKeyAtStart(benchmark::State& s) { TypeInEditor(s, false); }
void BM_EditorKeyAtEnd(benchmark::State& s) { TypeInEditor(s, true); }
void BM_QTextEditKeyAtStart(benchmark::State& s) { TypeInPeer(s, false); }
void BM_QTextEditKeyAtEnd(benchmark::State& s) { TypeInPeer(s, true); }
BENCHMARK(BM_EditorKeyAtStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditKeyAtStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKeyAtEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditKeyAtEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is constructed, so this must come first. The 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef WP_BENCH_FONTCONFIG
    setenv("FONTCONFIG_FILE", WP_BENCH_FONTCONFIG, 0);
#endif
    QApplication app(argc, argv);
    InstallQtGraphics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theEditors.reset();   // widgets go before the application
    return 0;
}
