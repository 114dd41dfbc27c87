#include "formats/Wpread2.h"

#include "engine/WPRtfTxt.h"

TWPTextReader::TWPTextReader() {
    EscapeChar = '\\';
    Header = nullptr;
    Document = nullptr;
    CurPar = nullptr;
    Result = wprOK;
}

void TWPTextReader::SetStream(TStream* stream) {
    Stream = stream;
    ColorMap.fill(0);
}

void TWPTextReader::ParseEscapeChar(int c) { PrintChar(c); }

bool TWPTextReader::ParseChar(int c) {
    try {
        const bool afterCR = FAfterCR;
        FAfterCR = c == 13;
        if (c == 13) NewParagraph();
        else if (c == 10) {
            if (!afterCR) NewParagraph();
        } else if (c == EscapeChar) ParseEscapeChar(c);
        else PrintChar(c);
    } catch (...) {
        Result = wprCharFailed;
    }
    return false;
}

void TWPTextReader::PrintChar(int c) {
    if (c < 1 || c > 255 || c == 13 || c == 10 || !CurLine) return;
    try {
        if (LineLength >= CurLine->Capacity - 3) {
            PTLine next = CurLine;
            Document->NewLine(next, 200);
            CurLine = next;
            CurPar->Flags |= parNeedsReformat;
            LineLength = 0;
        }
        CurLine->Text[LineLength] = static_cast<unsigned char>(c);
        if (CurLine->Attrs) CurLine->Attrs[LineLength] = CurrentAttr;
        ++LineLength;
        ++ParLength;
        CurLine->Text[LineLength] = 0;
        CurLine->Length = static_cast<std::uint16_t>(LineLength);
    } catch (...) {
        Result = wprCharFailed;
    }
}

void TWPTextReader::StartNewChain() {
    PTParagraph p = nullptr;
    Document->InsertParagraphAfter(p, 60);
    PTLine first = p->FirstLine;
    *p = ParTemplate;
    p->FirstLine = first;
    p->Next = nullptr;
    p->Prev = nullptr;
    p->ParObjects = nullptr;
    CurPar = p;
    ParCounter = 0;
}

int TWPTextReader::ReadText(TStream* stream, PTParagraph& firstParagraph) {
    Result = wprOK;
    if (!Header || !Document) throw Exception("Wrong Arguments");
    if (!Stream) SetStream(stream);
    if (!CurPar) StartNewChain();
    StartParagraphFill();
    firstParagraph = CurPar;
    CurPar->Flags |= parNeedsReformat;
    FAfterCR = false;

    const std::int64_t size = Stream ? Stream->Size() : 0;
    const int step = Document->BeginProgress(saturate<std::int32_t>(size));
    std::int64_t lastReported = 0;
    for (;;) {
        const int c = ReadChar();
        if (c < 1) break;   // end of the input, or a NUL, which ends the text
        if (step > 0) {
            const std::int64_t pos = BufStart + BufIndex;
            if (pos > lastReported + step) {
                Document->Progress(saturate<std::int32_t>(pos));
                lastReported = pos;
            }
        }
        if (ParseChar(c)) break;
    }
    SyncStream();
    Document->EndProgress();
    return 0;
}

void RegisterWpread2() {
    RegisterTextReaderClass("TWPTextReader", [] { return std::make_unique<TWPTextReader>(); });
}
