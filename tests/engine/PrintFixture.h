// Printing on the recording printer: the editing engine on the recording screen device
// (every printable byte 10 px, 16-px lines, 96 ppi, a view of 400 x 300), a Letter page
// (12240 x 15840 twips, margins of 1440) and a printer engine bound to the text. The
// recording printer is the process printer for the test's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/WPPrint.h"
#include "platform/core/Printer.h"
#include "platform/testing/RecordingPrinter.h"

class PrintFixture : public EngineFixture<TWPRTFTextInput> {
protected:
    TRecordingPrinter* Prn = nullptr;
    std::unique_ptr<TPrinter> OldPrinter;
    TObject EditorObj;
    TWPPrinterEngine E;

    void SetUp() override {
        MakeEngine();
        T->Owner = &EditorObj;
        T->WordWrap = true;
        T->LayoutWidth = T->ScreenWidth = 400;
        T->LayoutHeight = T->ScreenHeight = 300;
        T->Header.SetPageWidth(12240);
        T->Header.SetPageHeight(15840);
        T->Header.SetLeftMargin(1440);
        T->Header.SetRightMargin(1440);
        T->Header.SetTopMargin(1440);
        T->Header.SetBottomMargin(1440);
        T->UpdatePageMetrics();
        auto p = std::make_unique<TRecordingPrinter>();
        Prn = p.get();
        OldPrinter = SetPrinter(std::move(p));
        E.Text = T.get();
        E.Editor = &EditorObj;
        E.OwnerName = "Editor1";
    }

    void TearDown() override { SetPrinter(std::move(OldPrinter)); }

    // One paragraph per text; a text starting with '^' gets a page break before it (the
    // '^' is dropped). Measured, wrapped and laid out; the cursor at the start.
    std::vector<PTParagraph> Build(const std::vector<std::string>& texts) {
        std::vector<PTParagraph> pars = FillParagraphs(texts, [](PTParagraph p, std::string& s) {
            p->Flags &= ~parPageBreak;   // a new paragraph takes its flags from the one before
            if (!s.empty() && s[0] == '^') {
                p->Flags |= parPageBreak;
                s.erase(0, 1);
            }
        });
        T->ReformatAll();
        return pars;
    }

    // n pages made by forced breaks; page k starts with the paragraph "Pk", then "body".
    std::vector<PTParagraph> BuildPages(int n) {
        std::vector<std::string> texts;
        for (int k = 1; k <= n; ++k) {
            texts.push_back((k > 1 ? "^P" : "P") + std::to_string(k));
            texts.push_back("body");
        }
        return Build(texts);
    }

    // A chain of one paragraph per text (header or footer), measured and wrapped.
    PTParagraph Chain(const std::vector<std::string>& texts) {
        PTParagraph first = nullptr, p = nullptr;
        for (const std::string& s : texts) {
            T->InsertParagraphAfter(p, 8);
            if (!first) first = p;
            FillLine(*T, p->FirstLine, s, Plain());
        }
        T->FormatChain(first);
        return first;
    }

    // Texts drawn on each sheet of the printer, joined by "|".
    std::vector<std::string> SheetTexts() const {
        std::vector<std::string> out;
        for (const auto& sheet : Prn->Sheets) {
            std::string s;
            for (const TDrawCall& c : sheet)
                if (c.Kind == TDrawKind::Text) s += (s.empty() ? "" : "|") + c.Text;
            out.push_back(s);
        }
        return out;
    }

    // The "Pk" label of each sheet ("" for a sheet without one).
    std::vector<std::string> SheetPages() const {
        std::vector<std::string> out;
        for (const auto& sheet : Prn->Sheets) {
            std::string label;
            for (const TDrawCall& c : sheet)
                if (c.Kind == TDrawKind::Text && c.Text.size() > 1 && c.Text[0] == 'P' && label.empty()) label = c.Text;
            out.push_back(label);
        }
        return out;
    }

    // The first text call of sheet k whose text is s.
    const TDrawCall* FindText(std::size_t k, const std::string& s) const {
        if (k >= Prn->Sheets.size()) return nullptr;
        for (const TDrawCall& c : Prn->Sheets[k])
            if (c.Kind == TDrawKind::Text && c.Text == s) return &c;
        return nullptr;
    }

    void ClearPrinter() {
        Prn->Sheets.clear();
        Prn->Jobs.clear();
        Prn->Log.clear();
    }
};
