// A shown edit control on the offscreen platform with the keyboard focus, and helpers to
// fill it with a small document and look at its backing image.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "editor/WPCaret.h"
#include "editor/WPEditorInit.h"
#include "editor/WpWinCtr.h"
#include "engine/WPObj.h"
#include "platform/core/Classes.h"
#include "platform/qt/QtWindowSurface.h"

namespace edtest {

inline void InitEditorOnce() {
    static const bool done = (WPInitEditor(), true);
    (void)done;
}

// Whether p is a paragraph of the chain from first; whether l is a line record of p.
inline bool InChain(PTParagraph first, PTParagraph p) {
    for (PTParagraph q = first; q; q = q->Next)
        if (q == p) return true;
    return false;
}

inline bool InPar(PTParagraph p, PTLine l) {
    for (PTLine m = p->FirstLine; m; m = m->Next)
        if (m == l) return true;
    return false;
}

inline QRgb Rgb(TColor c) {
    const TColor v = ColorToRGB(c);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

class EditorTest : public ::testing::Test {
protected:
    TComponentPtr<TWPCustomRtfEdit> Edit;

    void SetUp() override {
        InitEditorOnce();
        Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    }

    TWPCustomRtfEdit& E() { return *Edit; }
    TWPRTFTextInput& T() { return *Edit->RtfText(); }

    // Shown at w x h (logical pixels) with the focus.
    void Show(int w = 240, int h = 120) {
        Edit->resize(w, h);
        Edit->show();
        Edit->activateWindow();
        Edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Edit.get()));
        if (!Edit->hasFocus()) Edit->ForceFocus = true;
        // A focus-in the window system did not deliver.
        if (Edit->ForceFocus) {
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(Edit.get(), &in);
        }
        QApplication::processEvents();
    }

    // Client point in the middle of the character at offset pos of a paragraph (its end: a
    // little right of the last character).
    QPoint CharPoint(PTParagraph par, int pos) {
        for (PTLine l = par->FirstLine; l; l = l->Next) {
            if (pos <= l->Length) {
                const int x0 = T().CharX(par, l, pos);
                const int x1 = pos < l->Length ? T().CharX(par, l, pos + 1) : x0 + 4;
                return QPoint((x0 + x1) / 2, l->Y + l->Height / 2);
            }
            pos -= l->Length;
        }
        return {};
    }

    // Loads RTF (or plain text) as the program's WM_SETTEXT does.
    void Load(const std::string& text) { Edit->SetTextFromBuffer(text); }

    // Paints what is pending and answers the backing image.
    const QImage& Image() {
        Edit->PaintPending();
        return Edit->Surface().Image();
    }

    // The paragraph text of the active chain, paragraphs joined with '|'.
    std::string Text() {
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            if (p != T().FirstPar) s += '|';
            for (PTLine l = p->FirstLine; l; l = l->Next) s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
        }
        return s;
    }

    // The objects of the active chain in text order, each described by `describe` from its
    // record and object (null when the record or its object is missing).
    template <class F>
    std::vector<std::string> DescribeObjects(F describe) {
        std::vector<std::string> out;
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) {
                    if (l->Text[i] != WPObjectChar || !l->Attrs || !(l->Attrs[i].Style & afsIsObject)) continue;
                    PTTextObj r = T().FindTextObj(static_cast<std::uint16_t>(l->Attrs[i].Tag));
                    out.push_back(describe(r, r ? r->Obj : nullptr));
                }
        return out;
    }
};

}  // namespace edtest
