/*
 * Turns a stream of bytes into paragraphs, and serves as the base whose hooks other readers
 * override. ReadText prepares the chain, then pulls bytes with ReadChar and sends them either in
 * runs to AppendStagedRun or singly through ParseChar, which starts paragraphs or passes
 * characters to PrintChar. Text gathers in a staging area until UnstageLine settles the last line.
 * Failures while storing text are kept in Result rather than returned, so a caller has to look
 * there.
 */
#include "formats/Wpread2.h"

#include "engine/WPRtfTxt.h"

#include <algorithm>
#include <typeinfo>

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
        if (c == 13) NewParagraph(StagedCapacity);
        else if (c == 10) {
            if (!afterCR) NewParagraph(StagedCapacity);
        } else if (c == EscapeChar) ParseEscapeChar(c);
        else PrintChar(c);
    } catch (...) {
        Result = wprCharFailed;
    }
    // False tells ReadText to carry on; an override that answers true ends the reading.
    return false;
}

void TWPTextReader::PrintChar(int c) {
    if (c < 1 || c > 255 || c == 13 || c == 10 || !CurLine) return;
    try {
        AppendStaged(static_cast<unsigned char>(c));
    } catch (...) {
        Result = wprCharFailed;
    }
}

void TWPTextReader::StartNewChain() {
    PTParagraph p = nullptr;
    Document->InsertParagraphAfter(p, 60);
    // The template copy below overwrites the whole paragraph, including the pointer to the line
    // just created, so that pointer is saved here and put back. The links are cleared for the same
    // reason: they would otherwise be the template's.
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
    // A stream set earlier wins over the argument. Likewise a CurPar already set is filled further
    // instead of a new chain being started.
    if (!Stream) SetStream(stream);
    if (!CurPar) StartNewChain();
    StartParagraphFill();
    firstParagraph = CurPar;
    CurPar->Flags |= parNeedsReformat;
    FAfterCR = false;

    const std::int64_t size = Stream ? Stream->Size() : 0;
    const int step = Document->BeginProgress(saturate<std::int32_t>(size));
    const bool report = step > 0 && ProgressWanted();
    // Runs of ordinary characters go into the line at once; a class that handles single
    // characters itself gets every one through ParseChar.
    const bool runs = typeid(*this) == typeid(TWPTextReader);
    std::int64_t lastReported = 0;
    for (;;) {
        const int c = ReadChar();
        if (c < 1) break;   // end of the input, or a NUL, which ends the text
        const std::int64_t pos = BufStart + BufIndex;
        if (report && pos > lastReported + step) {
            Document->Progress(saturate<std::int32_t>(pos));
            lastReported = pos;
        }
        if (runs && c != 10 && c != 13) {
            // Up to the next line end, NUL, buffer end or progress point.
            std::int32_t end = BufCount;
            // The progress check above ensures this limit lies beyond BufIndex, so the run can
            // advance up to the next report.
            if (report) end = static_cast<std::int32_t>(std::min<std::int64_t>(end, lastReported + step + 1 - BufStart));
            std::int32_t i = BufIndex;
            while (i < end && InBuffer[i] != 10 && InBuffer[i] != 13 && InBuffer[i] != 0) ++i;
            FAfterCR = false;
            try {
                // BufIndex is already past c, so the run starts one byte back. With BufIndex 5 and
                // i 9, bytes 4 to 8 are appended, five in all.
                AppendStagedRun(InBuffer + BufIndex - 1, i - BufIndex + 1);
            } catch (...) {
                Result = wprCharFailed;
            }
            // The index moves on even after a failed append, so the loop cannot meet the same
            // bytes again.
            BufIndex = i;
            continue;
        }
        if (ParseChar(c)) break;
    }
    try {
        UnstageLine();
    } catch (...) {
        Result = wprCharFailed;   // the line keeps the reader's buffers, which stay valid
    }
    SyncStream();
    Document->EndProgress();
    return 0;
}

void RegisterWpread2() {
    RegisterTextReaderClass("TWPTextReader", [] { return std::make_unique<TWPTextReader>(); });
}
