/*
 * Moves documents between the engine's paragraph chain and streams or files. A load or save picks
 * a class name from the format setting, the file extension or the content, gets an object of that
 * class from the registry and points it at the document; that object does the format's work. An
 * empty text is read into in place, any other gets a separately built chain spliced in at the
 * cursor, and AfterRead then renumbers and reformats. IOResult carries the outcome, while
 * FileExtension and SavingToFile hold only for the length of a file call. The last methods
 * translate between the cursor and numeric positions.
 */
#include "engine/WPRtfIO.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/WPMessages.h"
#include "platform/core/Filer.h"
#include "platform/core/Files.h"
#include "platform/core/Guard.h"

// The six names are empty until WPSetEngineDefaults fills them, so that has to run before the
// first load or save.
TWPFormatClassNames WPFormatClasses;

void WPSetEngineDefaults() {
    WPLanguageOffset = 0;
    TTextHeader::DefaultDecimalTabChar = '.';
    WPBulletChar = 'l';
    WPBulletFontName = "WingDings";
    WPFormatClasses = {"TWPTextWriter", "TWPRTFWriter", "TWPHTMLWriter",
                       "TWPTextReader", "TWPRTFReader", "TWPHTMLReader"};
}

namespace {

constexpr int msgWriterNotFound = 56035;
constexpr int msgReaderNotFound = 56036;

std::unique_ptr<TWPCustomTextReader> createReader(const std::string& name) {
    auto r = CreateTextReader(name);
    if (!r) throw EClassNotFound(WPLoadStr(msgReaderNotFound) + name);
    return r;
}

std::unique_ptr<TWPCustomTextWriter> createWriter(const std::string& name) {
    auto w = CreateTextWriter(name);
    if (!w) throw EClassNotFound(WPLoadStr(msgWriterNotFound) + name);
    // Neither SaveWithWriter nor SaveSelectionWithWriter resets a writer, so one that does not
    // come from here must arrive ready for use.
    w->Reset();
    return w;
}

// The whole name has to match, in either case: "BODY" counts, but "/p" or "p align=left" does not.
bool isTagName(std::string_view name) {
    static constexpr std::array<std::string_view, 7> tags = {"html", "b", "p", "br", "title", "body", "h1"};
    for (std::string_view t : tags)
        if (SameText(name, t)) return true;
    return false;
}

}  // namespace

std::string WPUpperFileExt(const std::string& fileName) { return UpperCase(ExtractFileExt(fileName)); }

// Works in two passes from the same starting point: first a test for an RTF opening, then a scan
// for a known HTML tag. Whatever passes neither test is plain text, an empty stream included.
std::string WPSniffReaderClass(TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t c = 0;
    bool rtf = false;
    bool got = stream.ReadByte(c);
    // A UTF-8 byte-order mark before the opening brace, as some programs write it.
    if (got && c == 0xEF) {
        std::uint8_t b1 = 0, b2 = 0;
        // If the mark is incomplete, c keeps the value 0xEF, which is neither white space nor a
        // brace, so the RTF test fails. The extra bytes read do no harm because the position is
        // put back below.
        if (stream.ReadByte(b1) && b1 == 0xBB && stream.ReadByte(b2) && b2 == 0xBF) got = stream.ReadByte(c);
    }
    while (got && (c == ' ' || c == 10 || c == 13 || c == 9 || c == 8)) got = stream.ReadByte(c);
    if (got && c == '{') {
        char next[4];
        // A stream that ends within these four bytes gives a short count and is not taken for RTF.
        rtf = stream.Read(next, 4) == 4 && std::string_view(next, 4) == "\\rtf";
    }
    stream.SetPosition(start);
    if (rtf) return WPFormatClasses.RTFReader;

    // Only a bare tag counts: a name of at most 8 bytes between "<" and ">", no CR.
    bool html = false;
    bool inTag = false;
    std::string name;
    // Stops at the first known tag, at the end of the stream, at a zero byte or after
    // WPTagScanBytes bytes, whichever comes first.
    for (int n = 0; n < WPTagScanBytes && !html && stream.ReadByte(c); ++n) {
        if (c == 0) break;
        if (!inTag) {
            if (c == '<') {
                inTag = true;
                name.clear();
            }
        } else if (c == 13 || name.size() >= 9) {
            // The candidate is dropped and the scan goes on to the next "<". The length is tested
            // before ">" is looked at, so a nine-byte name is dropped even if its ">" follows
            // directly, while an eight-byte one still reaches isTagName.
            inTag = false;
        } else if (c == '>') {
            inTag = false;
            html = isTagName(name);
        } else {
            name.push_back(static_cast<char>(c));
        }
    }
    stream.SetPosition(start);
    return html ? WPFormatClasses.HTMLReader : WPFormatClasses.TextReader;
}

bool WPTextFollows(TStream& stream) {
    const std::int64_t start = stream.Position();
    unsigned char buf[4096];
    bool found = false;
    // Reads block by block and stops at the first block holding a non-zero byte, so a long run of
    // zeros is read through to its end but other files cost one block.
    for (std::int64_t n; !found && (n = stream.Read(buf, sizeof buf)) > 0;)
        found = std::any_of(buf, buf + n, [](unsigned char c) { return c != 0; });
    stream.SetPosition(start);
    return found;
}

// ---------------------------------------------------------------- construction

TWPRTFTextIo::TWPRTFTextIo(TObject* AOwner) : TWPRTFText(AOwner) {}

TWPRTFTextIo::~TWPRTFTextIo() = default;

void TWPRTFTextIo::AfterConstruction() {
    TWPRTFText::AfterConstruction();
    CursorPar = FirstPar;
    CursorLine = FirstPar ? FirstPar->FirstLine : nullptr;
    CursorPos = 0;
}

// Does nothing while Busy is set, so a caller cannot count on an empty text afterwards in that
// case.
void TWPRTFTextIo::Clear() {
    if (Busy) return;
    {
        TRestore<bool> quiet(ProgressOff, true);
        // The cursor and selection let go of their paragraphs and lines before the base class
        // clears the text, so that they never point into a chain that is gone.
        CursorPar = nullptr;
        CursorLine = nullptr;
        CursorPos = 0;
        // Has to be noted before the next line drops both ends, since afterwards nothing shows
        // that there was a selection.
        if (SelStartPar && SelEndPar) SelectionGoneUntold = true;
        SelStartPar = SelEndPar = nullptr;
        SelStartLine = SelEndLine = nullptr;
        SelStartPos = SelEndPos = 0;
        SelReversed = false;
        SelectedObject = nullptr;
        TWPRTFText::Clear();
        // The base class may leave a new first paragraph, so the cursor is taken from FirstPar
        // again and not from an earlier value.
        CursorPar = FirstPar;
        CursorLine = FirstPar ? FirstPar->FirstLine : nullptr;
        CursorPos = 0;
    }
    CurrentAttr = TAttr{};
    if (FirstPar) {
        FirstPar->SpaceBefore = 0;
        FirstPar->SpaceAfter = 0;
    }
}

namespace {
// No chain at all counts as empty, but a single paragraph without any line does not.
bool chainIsEmpty(PTParagraph p) {
    return !p || (!p->Next && p->FirstLine && !p->FirstLine->Next && p->FirstLine->Length == 0);
}
}  // namespace

bool TWPRTFTextIo::IsEmpty() const { return chainIsEmpty(FirstPar); }

// Looks at the chain a save would write, whereas IsEmpty looks at the active one. With an empty
// header being edited over a filled body, IsEmpty is true and the data is still stored.
bool TWPRTFTextIo::StoreData() const { return !chainIsEmpty(SavedChain()); }

// Both ends must be set for a text selection; a selected object counts without them.
bool TWPRTFTextIo::HasSelection() const { return (SelStartPar && SelEndPar) || SelectedObject; }

int TWPRTFTextIo::CalcLayout(int) { return 0; }

// ---------------------------------------------------------------- choosing a format

std::string TWPRTFTextIo::ChooseReaderClass(TStream& stream) const {
    // The extension decides only under "AUTO". An empty TextLoadFormat skips this block and goes
    // by the stream's first bytes. The comparisons rely on FileExtension being upper-cased
    // already, as WPUpperFileExt delivers it.
    if (!FileExtension.empty() && SameText(TextLoadFormat, "AUTO")) {
        if (FileExtension == ".RTF" || FileExtension == ".DOC") return WPFormatClasses.RTFReader;
        if (FileExtension == ".HTM" || FileExtension == ".HTML") return WPFormatClasses.HTMLReader;
        if (FileExtension == ".TXT") return WPFormatClasses.TextReader;
    }
    if (SameText(TextLoadFormat, "RTF")) return WPFormatClasses.RTFReader;
    if (SameText(TextLoadFormat, "HTML")) return WPFormatClasses.HTMLReader;
    // Any other format name, such as "ANSI", means plain text; the stream is examined only for an
    // empty name or "AUTO".
    if (!TextLoadFormat.empty() && !SameText(TextLoadFormat, "AUTO")) return WPFormatClasses.TextReader;
    return WPSniffReaderClass(stream);
}

std::string TWPRTFTextIo::ChooseWriterClass(bool selection) const {
    if (!FileExtension.empty() && SameText(TextSaveFormat, "AUTO")) {
        if (FileExtension == ".RTF" || FileExtension == ".DOC") return WPFormatClasses.RTFWriter;
        if (FileExtension == ".HTM" || FileExtension == ".HTML") return WPFormatClasses.HTMLWriter;
        if (FileExtension == ".TXT") return WPFormatClasses.TextWriter;
    }
    if (SameText(TextSaveFormat, "RTF")) return WPFormatClasses.RTFWriter;
    if (SameText(TextSaveFormat, "HTML")) return WPFormatClasses.HTMLWriter;
    if (SameText(TextSaveFormat, "ANSI")) return WPFormatClasses.TextWriter;
    // Rich text is written as RTF only if the chain holds something, so an empty document is saved
    // as plain text even when Header.RichText is set.
    if (TextSaveFormat.empty() || SameText(TextSaveFormat, "AUTO"))
        return Header.RichText && !chainIsEmpty(selection ? FirstPar : SavedChain()) ? WPFormatClasses.RTFWriter
                                                                                 : WPFormatClasses.TextWriter;
    // An unknown format name gives an empty class name, for which createWriter throws if the
    // registry has no such class. Loading differs: there an unknown name falls back to plain text.
    return {};
}

// ---------------------------------------------------------------- saving

namespace {
// A writer's header, text and footer, written through a buffer: the writers hand over a few
// bytes at a time. A block the stream takes short fails the save there, as a short write
// straight to the stream would; bytes still held are handed over before the result counts.
std::uint8_t writeBuffered(TStream* stream, TWPCustomTextWriter* writer) {
    // A null stream is handed on to the writer as null, without a buffer.
    std::optional<TWPWriteBuffer> buffer;
    TStream* out = stream;
    if (stream) out = &buffer.emplace(*stream);
    // The writer must not keep the buffer once it is gone.
    struct Unbuffer {
        // Declared after the buffer and therefore destroyed before it, also when the writer
        // throws, so the writer's Stream is back on the real stream while the buffer still exists.
        TWPCustomTextWriter* w;
        TStream* s;
        ~Unbuffer() { w->Stream = s; }
    } unbuffer{writer, stream};
    std::uint8_t r = writer->WriteHeader(out);
    if (r == wprOK) r = writer->WriteText(out);
    if (r == wprOK) r = writer->WriteFooter(out);
    // The flush runs even after the writer has failed, and its own failure is reported only if
    // there was no earlier one, so the first error is the one returned.
    if (buffer && !buffer->Flush() && r == wprOK) r = wprCharFailed;
    return r;
}
}  // namespace

std::uint8_t TWPRTFTextIo::SaveWithWriter(TStream* stream, TWPCustomTextWriter* writer) {
    if (!writer) return wprCharFailed;
    writer->Document = this;
    // A whole-text save is the body, also while a header or footer is being edited.
    writer->FirstPar = SavedChain();
    // Null lines and a null last paragraph set no limits: the range is the whole chain from
    // FirstPar.
    writer->FirstLine = nullptr;
    writer->FirstChar = 0;
    writer->LastPar = nullptr;
    writer->LastLine = nullptr;
    writer->LastChar = 0;
    writer->NoNUL = SavingToFile || (Header.StoreOptions & soNoNULLChar);
    return writeBuffered(stream, writer);
}

std::uint8_t TWPRTFTextIo::SaveSelectionWithWriter(TStream* stream, TWPCustomTextWriter* writer) {
    // Having nothing selected is a success that writes nothing, and this is tested before the
    // writer is.
    if (!SelStartPar || !SelEndPar) return wprOK;
    if (!writer) return wprCharFailed;
    writer->Document = this;
    // The writer needs its range in text order. With SelReversed set and both ends in one line at
    // 7 and 3, the ends are swapped and it gets FirstChar 3 and LastChar 7.
    const bool back = SelReversed;
    writer->FirstPar = back ? SelEndPar : SelStartPar;
    writer->FirstLine = back ? SelEndLine : SelStartLine;
    writer->FirstChar = back ? SelEndPos : SelStartPos;
    writer->LastPar = back ? SelStartPar : SelEndPar;
    writer->LastLine = back ? SelStartLine : SelEndLine;
    writer->LastChar = back ? SelStartPos : SelEndPos;
    writer->NoNUL = SavingToFile || (Header.StoreOptions & soNoNULLChar);
    return writeBuffered(stream, writer);
}

void TWPRTFTextIo::SaveWith(TStream& stream, bool selection) {
    // Set in advance, so that an exception from choosing, creating or running the writer leaves a
    // failure behind and not the result of an earlier call.
    IOResult = wprCharFailed;
    auto writer = createWriter(ChooseWriterClass(selection));
    IOResult = selection ? SaveSelectionWithWriter(&stream, writer.get()) : SaveWithWriter(&stream, writer.get());
}

void TWPRTFTextIo::SaveToStream(TStream& stream) { SaveWith(stream, false); }

void TWPRTFTextIo::SaveSelectionToStream(TStream& stream) {
    const bool onlyObject = (!SelStartPar || !SelEndPar) && SelectedObject;
    if (!onlyObject) {
        SaveWith(stream, true);
        return;
    }
    // A selected object alone is saved as its placeholder character.
    IOResult = wprCharFailed;
    auto writer = createWriter(ChooseWriterClass(true));
    for (PTTextObj o = FirstTextObj; o; o = o->Next)
        if (o->Obj == SelectedObject) {
            // Turns the object into a text range that SaveSelectionWithWriter can write. If no
            // entry in the list holds the object, the range stays incomplete and the save returns
            // wprOK with nothing written.
            SelectObjectById(o->Number);
            break;
        }
    // Takes the temporary range away again on every way out, exceptions included, so that the
    // selection is once more the object alone.
    struct Unselect {
        TWPRTFTextIo* t;
        ~Unselect() { t->SelStartPar = t->SelEndPar = nullptr; }
    } unselect{this};
    IOResult = SaveSelectionWithWriter(&stream, writer.get());
}

void TWPRTFTextIo::DefineProperties(TFiler& Filer) {
    TWPRTFText::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, StoreData());
}

void TWPRTFTextIo::WriteData(TStream& stream) {
    // Takes the RTF writer whatever TextSaveFormat says, because ReadData takes the RTF reader in
    // the same way.
    auto writer = createWriter(WPFormatClasses.RTFWriter);
    IOResult = SaveWithWriter(&stream, writer.get());
    static constexpr char zeros[4] = {0, 0, 0, 0};
    stream.WriteBuffer(zeros, 4);
}

void TWPRTFTextIo::SaveToFile(const std::string& fileName) {
    IOResult = wprCharFailed;
    TRestore<bool> saving(SavingToFile, true);
    // Must be set before the writer is chosen, since ChooseWriterClass goes by it under "AUTO".
    // Both values return to what they were when the method ends.
    TRestore<std::string> ext(FileExtension, WPUpperFileExt(fileName));
    // Everything that can fail before a byte is written is settled first.
    auto writer = createWriter(ChooseWriterClass());
    try {
        atomicReplace(fileName, [&](TStream& out) {
            IOResult = SaveWithWriter(&out, writer.get());
            return IOResult == wprOK;
        });
    } catch (...) {
        // Flushing or putting the file in place failed after the writer succeeded.
        IOResult = wprCharFailed;
        throw;
    }
}

void TWPRTFTextIo::SaveHeaderFooterToStream(bool isHeader, TStream& stream) {
    auto temp = TWPRTFText::Create<TWPRTFTextIo>();
    // The temporary text has no FileExtension, so under "AUTO" the format follows from the header
    // or footer's own content.
    temp->TextSaveFormat = TextSaveFormat;
    CopyHeaderFooterTo(isHeader, temp.get());
    temp->SaveToStream(stream);
    IOResult = temp->IOResult;
}

void TWPRTFTextIo::LoadHeaderFooterFromStream(bool isHeader, TStream& stream) {
    auto temp = TWPRTFText::Create<TWPRTFTextIo>();
    temp->TextLoadFormat = TextLoadFormat;
    temp->LoadFromStream(stream);
    IOResult = temp->IOResult;
    LoadHeaderFooterFrom(isHeader, temp.get());
}

// ---------------------------------------------------------------- loading

void TWPRTFTextIo::LoadFromStream(TStream& stream) {
    IOResult = wprCharFailed;
    const std::string name = ChooseReaderClass(stream);
    // Stands outside the try block so that an unregistered class reaches the caller as an
    // exception; inside it, the same exception would become a mere result.
    if (!TextReaderClasses().GetClass(name)) throw EClassNotFound(WPLoadStr(msgReaderNotFound) + name);
    try {
        // Creating the reader counts as reading: its failure is a result as well.
        auto reader = CreateTextReader(name);
        if (!reader) throw Exception("Text-Reader not created");
        ReadFromStream(&stream, reader.get());
        IOResult = reader->Result;
    } catch (...) {
        // A reader's failure is a result, never an exception out of a load.
        IOResult = wprCharFailed;
        ResetProgress();
    }
}

void TWPRTFTextIo::LoadFromFile(const std::string& fileName) {
    IOResult = wprCharFailed;
    TRestore<std::string> ext(FileExtension, WPUpperFileExt(fileName));
    TFileStream file(fileName, fmOpenRead);
    // Settled before the load moves the file position; choosing a class leaves the position where
    // it was.
    const bool plain = ChooseReaderClass(file) == WPFormatClasses.TextReader;
    LoadFromStream(file);
    // Plain text ends at a NUL. A file with text behind one (UTF-16, binary) was not read
    // whole, and a save of what was read must not pass for the file.
    if (plain && IOResult == wprOK && WPTextFollows(file)) IOResult = wprCharFailed;
    Header.LastExtension = FileExtension;
}

void TWPRTFTextIo::ReadData(TStream& stream) {
    // Emptying the text first sends ReadFromStream down its path for an empty text, so the data
    // replaces the document and is not inserted into it.
    Clear();
    auto reader = createReader(WPFormatClasses.RTFReader);
    try {
        TRestore<bool> lock(UpdateLock, true);
        ReadFromStream(&stream, reader.get());
        IOResult = reader->Result;
    } catch (...) {
        // The reader may still point at paragraphs of this text through CurPar, so it goes before
        // Clear frees them. Unlike LoadFromStream, this method passes the exception on.
        reader.reset();
        Clear();
        throw;
    }
}

void TWPRTFTextIo::ReadFromStream(TStream* stream, TWPCustomTextReader* reader) {
    IOResult = wprNothingToWrite;   // 6: reading
    ResetProgress();
    BeginProgress(100);
    // Reading takes the first half of the progress range; AfterRead carries on from 50.
    SetProgressRange(50);
    const TAttr savedAttr = CurrentAttr;
    if (!stream || !reader) {
        ResetProgress();
        return;
    }
    if (!CursorPar || !CursorLine) {
        CursorPar = FirstPar;
        // Takes for granted that FirstPar exists, so a text without any paragraph must not get
        // here.
        CursorLine = FirstPar->FirstLine;
        CursorPos = 0;
    }
    reader->HTMLFilePath = HTMLFilePath;
    reader->StoreComments = HTMLStoreComment;
    reader->Header = &Header;
    reader->Document = this;
    reader->CurrentAttr = CurrentAttr;

    // Remembered because the read itself fills the text, and the handler below still has to know
    // which path was taken.
    const bool wasEmpty = IsEmpty();
    // Readers mark their paragraphs on the flags: the reformat driver walks for them.
    ReformatMarksUnlisted();
    try {
        if (wasEmpty) ReadIntoEmptyText(stream, reader);
        else ReadIntoCursor(stream, reader);
        ReformatMarksUnlisted();
        if (Header.RichText) CurrentAttr = savedAttr;
        AfterRead();
    } catch (...) {
        // A text that already had content is not cleared, as that would take the user's earlier
        // text along with the failed insertion.
        if (wasEmpty) ClearReadTarget();
        ResetProgress();
        IOResult = wprNothingToWrite;
        throw;
    }
}

void TWPRTFTextIo::ReadIntoEmptyText(TStream* stream, TWPCustomTextReader* reader) {
    TRestore<bool> lock(UpdateLock, true);
    TRestore<bool> noMatching(Header.NoColorMatching, true);
    // A document read into the body brings its own properties; text read into a header or
    // footer being edited leaves the document's.
    if (TextPart == 0) {
        Header.Title.clear();
        Header.Subject.clear();
        Header.Comment.clear();
    }

    reader->ParTemplate = *CursorPar;
    // The reader fills the existing empty paragraph and adds others behind it; ReadIntoCursor
    // instead passes no paragraph and lets a new chain be built.
    reader->CurPar = CursorPar;
    reader->ParCounter = 0;
    reader->Inserting = 0;

    // A paste or drop into an empty text reads into its one paragraph like a load, but is
    // taken back like an insertion: the paragraph as it was, and every paragraph added.
    // Without that, the records of the group before it would put their text into the read
    // paragraphs.
    const std::uint8_t kind = InsertUndoKind;
    if (kind) SaveUndo(CursorPar, 1, kind);

    PTParagraph first = CursorPar;
    if (!dynamic_cast<TMemoryStream*>(stream) && stream->Size() <= WPMaxCopiedStream) {
        // The readers read byte by byte; keep that off the file.
        TMemoryStream copy;
        // The stream is copied whole, so positions in both agree. Starting at 120, the reader
        // starts at 120 in the copy, and if it stops at 900 the stream is set to 900 as well, also
        // after an exception.
        const std::int64_t at = stream->Position();
        copy.CopyFrom(*stream, 0);
        copy.SetPosition(at);
        struct Reposition {
            TStream* s;
            TMemoryStream& c;
            ~Reposition() { s->SetPosition(c.Position()); }
        } reposition{stream, copy};
        reader->Stream = nullptr;
        reader->ReadText(&copy, first);
        // The copy ends with this block, so the reader must not keep a pointer to it.
        reader->Stream = nullptr;
    } else {
        reader->ReadText(stream, first);
    }

    bool doIt = true;
    // The hook is asked when the text is already in place, so a refusal means emptying it again,
    // not skipping a step.
    if (OnBeforePasteEvent) OnBeforePasteEvent(Owner, doIt, CursorPar);
    if (!doIt) ClearReadTarget();
    else if (kind)
        for (PTParagraph p = FirstPar ? FirstPar->Next : nullptr; p; p = p->Next) SaveUndo(p, 8, kind);

    // Worked out after the read, which may have changed the page settings. A page width of 12240
    // with margins of 1440 on both sides leaves 9360, which at an XRes of 96 gives 9360 * 96 /
    // 1440 = 624 pixels.
    Header.TextWidthPx = MulDiv(Header.PageWidth() - Header.LeftMargin() - Header.RightMargin(), Header.XRes, 1440);
    Header.TextHeightPx = MulDiv(Header.PageHeight() - Header.TopMargin() - Header.BottomMargin(), Header.YRes, 1440);

    // The reader's header and footer belong to a document read into the body; in every
    // other case the reader frees them.
    if (doIt && TextPart == 0) {
        FreeParagraphChain(HeaderPar);
        FreeParagraphChain(FooterPar);
        // Taking the chains out of the reader moves their ownership here; left in its fields, they
        // would be freed by the reader too.
        HeaderPar = std::exchange(reader->HeaderChain, nullptr);
        FooterPar = std::exchange(reader->FooterChain, nullptr);
    }

    CursorPos = 0;
    if (SaveForUNDO) SaveForUNDO(Owner);
    // Holds for one load only and is reset here. Otherwise the cursor goes to the end of the last
    // line of the last paragraph.
    if (KeepCursorAfterLoad) {
        KeepCursorAfterLoad = false;
    } else {
        PTParagraph p = FirstPar;
        while (p->Next) p = p->Next;
        PTLine l = p->FirstLine;
        while (l->Next) l = l->Next;
        CursorPar = p;
        CursorLine = l;
        CursorPos = l->Length;
    }
}

void TWPRTFTextIo::ClearReadTarget() {
    if (TextPart == 0) {
        Clear();
        return;
    }
    // Only the header or footer being edited was read into; Clear would take the body and
    // the page settings with it. Undo records may name its paragraphs.
    FreeUndo();
    if (OnUNDOKindChanged) OnUNDOKindChanged(Owner, 0);
    SelStartPar = SelEndPar = nullptr;
    SelStartLine = SelEndLine = nullptr;
    SelStartPos = SelEndPos = 0;
    // HeaderPar or FooterPar still names this chain once it is freed, so it has to be pointed at
    // the replacement paragraph below.
    FreeParagraphChain(FirstPar);
    FirstPar = nullptr;
    InsertParagraphAfter(FirstPar, 40);
    (TextPart == 1 ? HeaderPar : FooterPar) = FirstPar;
    CursorPar = FirstPar;
    CursorLine = FirstPar->FirstLine;
    CursorPos = 0;
}

void TWPRTFTextIo::ReadIntoCursor(TStream* stream, TWPCustomTextReader* reader) {
    // Comes first because it can move the cursor, and the paragraph number and template below are
    // taken from the cursor's paragraph.
    DeleteSelection();
    reader->CurPar = nullptr;
    reader->ParCounter = static_cast<std::int32_t>(CursorPar->Number);
    reader->ParTemplate = *CursorPar;
    reader->Inserting = 1;

    PTParagraph chain = nullptr;
    // Holds the chain by reference, so it frees whatever is still there on each early return or
    // exception, and nothing once the splice has taken the chain.
    struct FreeChain {
        TWPRTFTextIo* t;
        PTParagraph& c;
        ~FreeChain() { t->FreeParagraphChain(c); }
    } freeChain{this, chain};
    reader->ReadText(stream, chain);

    const bool readSomething = chain && (chain->Next || chain->FirstLine->Next || chain->FirstLine->Length > 0);
    if (!readSomething) return;
    // In a protected place the hook is not asked at all, so it cannot allow what protection
    // forbids.
    bool doIt = !IsProtected(CursorPar, CursorLine, CursorPos);
    if (doIt && OnBeforePasteEvent) OnBeforePasteEvent(Owner, doIt, chain);
    if (!doIt) return;

    const std::uint8_t kind = InsertUndoKind;
    PTParagraph former = CursorPar;
    if (kind) SaveUndo(CursorPar, 1, kind);
    // The splice owns the chain from here on, also when it refuses it.
    InsertParagraphsAtCursor(CursorPar, CursorLine, std::exchange(chain, nullptr), CursorPos);
    if (kind) {
        CalcLayout(0);
        // Relies on the splice having moved CursorPar to the paragraph where the insertion ends,
        // which is itself left out. If the cursor is still in the former paragraph, the loop
        // records nothing.
        for (PTParagraph p = former; p && p != CursorPar; p = p->Next) SaveUndo(p, 8, kind);
    }
}

void TWPRTFTextIo::AfterRead() {
    Progress(50);
    CheckObjectProperties();
    // Renumbering changes paragraph texts, so it has to come before the reformatting.
    UpdateNumbering();
    Reformat(1);
    bool cells = false;
    for (PTParagraph p = FirstPar; p; p = p->Next)
        if (p->Flags & parTableCell) {
            // Table cells are marked again after the first pass and go through a second one, which
            // is skipped when the text has none.
            MarkForReformat(p);
            cells = true;
        }
    if (cells) Reformat(1);
    CalcLayout(0);
    EndProgress();
}

// ---------------------------------------------------------------- positions

void TWPRTFTextIo::GetPosition(int& absPos, int& lineNo, int pos, PTLine line, PTParagraph par, int& posInPar,
                               int& parNo) const {
    // Each paragraph end counts as one position. With paragraphs "abc" and "de" and the cursor
    // after the "d", absPos is 3 + 1 + 1 = 5, while lineNo, posInPar and parNo are all 1.
    std::int64_t abs = 0;
    absPos = lineNo = posInPar = parNo = 0;
    PTParagraph p = FirstPar;
    for (; p && p != par; p = p->Next) {
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            abs += l->Length;
            ++lineNo;
        }
        ++parNo;
        ++abs;
    }
    // A paragraph that is not in the active chain leaves p null, and the results are then the
    // totals of the whole chain with posInPar 0.
    if (p) {
        for (PTLine l = p->FirstLine; l && l != line; l = l->Next) {
            posInPar += l->Length;
            ++lineNo;
        }
        posInPar += pos;
        abs += posInPar;
    }
    // The sum is kept in 64 bits and limited to the 32-bit range here, so a huge text gives the
    // largest value and not a wrapped one.
    absPos = saturate<std::int32_t>(abs);
}

bool TWPRTFTextIo::FindPosition(int absPos, int lineNo, int& pos, PTLine& line, PTParagraph& par, int posInPar,
                                int parNo) const {
    // Zero means "not given": a non-zero absPos decides, otherwise a non-zero lineNo, otherwise
    // parNo with posInPar. All indexes count from zero, so the first line is reached through
    // paragraph 0.
    std::int64_t running = 0;
    int lineIndex = 0;
    int parIndex = 0;
    PTParagraph lastPar = FirstPar;
    PTLine lastLine = FirstPar ? FirstPar->FirstLine : nullptr;
    for (PTParagraph p = FirstPar; p; p = p->Next, ++parIndex) {
        if (absPos == 0 && lineNo == 0 && parIndex == parNo) {
            int offset = 0;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                // The end of a line that another follows is the start of the next one.
                if (posInPar < offset + l->Length || !l->Next) {
                    par = p;
                    line = l;
                    pos = std::clamp(posInPar - offset, 0, static_cast<int>(l->Length));
                    return true;
                }
                offset += l->Length;
            }
        }
        for (PTLine l = p->FirstLine; l; l = l->Next, ++lineIndex) {
            lastPar = p;
            lastLine = l;
            if (absPos != 0) {
                // A place where two lines meet belongs to the earlier line here. With lines of 10
                // and 5, absPos 10 is the end of the first line, whereas posInPar 10 above is the
                // start of the second.
                if (running + l->Length >= absPos) {
                    par = p;
                    line = l;
                    // A negative absPos matches the very first line and becomes position 0.
                    pos = static_cast<int>(std::max<std::int64_t>(0, absPos - running));
                    return true;
                }
            } else if (lineNo != 0 && lineIndex == lineNo) {
                par = p;
                line = l;
                pos = 0;
                return true;
            }
            running += l->Length;
        }
        // Counts the paragraph end, just as GetPosition does, so that the two agree.
        ++running;
    }
    // Values beyond the text end up at the end of the last line. With no paragraphs, par and line
    // are null and the result is still true, so callers have to test the pointers.
    par = lastPar;
    line = lastLine;
    pos = lastLine ? lastLine->Length : 0;
    return true;
}

void TWPRTFTextIo::GetCursorPosition(int& absPos, int& lineNo, int& posInPar, int& parNo) {
    GetPosition(absPos, lineNo, CursorPos, CursorLine, CursorPar, posInPar, parNo);
}

void TWPRTFTextIo::SetCursorToPosition(int absPos, int lineNo, int posInPar, int parNo) {
    int pos = 0;
    PTLine line = nullptr;
    PTParagraph par = nullptr;
    // Given all four values from GetCursorPosition, the search goes by absPos unless that is 0.
    // Passing 0 for absPos and lineNo makes it go by paragraph.
    FindPosition(absPos, lineNo, pos, line, par, posInPar, parNo);
    if (!par || !line) return;
    CursorPar = par;
    CursorLine = line;
    CursorPos = pos;
}
