// The loading and saving layer of the text engine. It knows no format itself: it chooses a
// reader or writer class by format name, file extension or the first bytes of a stream,
// finds it in the registry, hands it the document and the stream, and takes the
// paragraphs a reader built into the text, as the whole text or inserted at the cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/WPRWBase.h"
#include "engine/WPRtfTxt.h"

// Class names of the standard readers and writers, set at start-up.
struct TWPFormatClassNames {
    std::string TextWriter, RTFWriter, HTMLWriter;
    std::string TextReader, RTFReader, HTMLReader;
};
extern TWPFormatClassNames WPFormatClasses;

// The process-wide defaults of the engine: message language 0, decimal tab ".", the bullet
// "l" in "WingDings" and the six class names. Run once at start-up.
void WPSetEngineDefaults();

// Loads that stop short of the first bytes look at this many of them for tags.
constexpr int WPTagScanBytes = 2000;
// Streams up to this size are copied into memory before a whole text is read from them.
constexpr std::int64_t WPMaxCopiedStream = 600000;

// A refusal hook for paragraphs a reader built (doIt false refuses them).
using TBeforePasteEvent = std::function<void(TObject* Sender, bool& doIt, PTParagraph par)>;

class TWPRTFTextIo : public TWPRTFText {
public:
    explicit TWPRTFTextIo(TObject* AOwner = nullptr);
    ~TWPRTFTextIo() override;
    std::string ClassName() const override { return "TWPRTFTextIo"; }
    void AfterConstruction() override;

    void Clear() override;

    // ---------------------------------------------------------------- whole texts and selections
    // The document as the byte-stream property "Data": RTF followed by four zero bytes,
    // stored only when the text is not empty.
    void DefineProperties(TFiler& Filer) override;
    bool StoreData() const;
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream);

    virtual std::uint8_t SaveWithWriter(TStream* stream, TWPCustomTextWriter* writer);
    virtual std::uint8_t SaveSelectionWithWriter(TStream* stream, TWPCustomTextWriter* writer);
    virtual void ReadFromStream(TStream* stream, TWPCustomTextReader* reader);
    // Never raises for a reader's failure (IOResult 5); an unregistered class raises.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream);
    virtual void SaveSelectionToStream(TStream& stream);
    virtual void SaveHeaderFooterToStream(bool isHeader, TStream& stream);
    virtual void LoadHeaderFooterFromStream(bool isHeader, TStream& stream);
    // Writes a file beside the target and puts it in the target's place only when the
    // writer succeeded, so a failed save leaves the old file as it was.
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName);

    // ---------------------------------------------------------------- positions
    virtual void GetCursorPosition(int& absPos, int& lineNo, int& posInPar, int& parNo);
    virtual void SetCursorToPosition(int absPos, int lineNo, int posInPar, int parNo);
    void GetPosition(int& absPos, int& lineNo, int pos, PTLine line, PTParagraph par, int& posInPar, int& parNo) const;
    bool FindPosition(int absPos, int lineNo, int& pos, PTLine& line, PTParagraph& par, int posInPar, int parNo) const;

    // ---------------------------------------------------------------- layout and copying
    // Page layout; the layout layer fills it in.
    virtual int CalcLayout(int arg);
    // Rebuilds the number and bullet texts at the start of the numbered paragraphs of the
    // active chain (engine/WPRtfNumbering.cpp). The cursor stays after the same character;
    // a selection with both ends grows to whole paragraphs, running forward.
    void UpdateNumbering() override;
    // The header (isHeader) or footer becomes a copy of source's body; without a source it
    // is emptied. A header or footer being edited is left for the body first.
    virtual void LoadHeaderFooterFrom(bool isHeader, TWPRTFTextIo* source);
    // target's body becomes a copy of this text's header or footer, with its page settings.
    virtual void CopyHeaderFooterTo(bool isHeader, TWPRTFTextIo* target);

    // ---------------------------------------------------------------- copying texts
    // This text becomes a copy of another text: body, header and footer, page settings,
    // fonts (merged by name), names, rows and styles; objects are shared by name or cloned.
    // Any other source raises the cannot-assign error.
    void Assign(const TPersistent* Source) override;
    // Appends a chain of AppendSource (or of this text) at the end of the active chain; the
    // cursor ends after it.
    void AppendText(PTParagraph src);

    // True when the active chain is one paragraph of one empty line.
    bool IsEmpty() const;
    // The chain a whole-text save writes: the body, also while a header or footer is edited.
    PTParagraph SavedChain() const { return TextPart != 0 && BodyPar ? BodyPar : FirstPar; }
    bool HasSelection() const;

    // The reader or writer class that a load or save would use now.
    std::string ChooseReaderClass(TStream& stream) const;
    std::string ChooseWriterClass(bool selection = false) const;

    // ---------------------------------------------------------------- fields
    bool SavingToFile = false;         // a writer then leaves out the closing NUL
    bool KeepCursorAfterLoad = false;  // one load into an empty text keeps the cursor
    std::uint8_t IOResult = 0;         // last load or save: the format's result, 5 failure, 6 reading
    std::string TextSaveFormat;        // "AUTO", "RTF", "HTML", "ANSI"; empty ignores extensions
    std::string TextLoadFormat;
    bool UpdateLock = false;           // layout, caret and painting wait while set
    bool Appending = false;
    std::string HTMLFilePath;          // handed to every reader
    TStoreHTMLComment HTMLStoreComment = shcFootnote;
    std::string FileExtension;         // ".EXT" for the time of LoadFromFile or SaveToFile
    TBeforePasteEvent OnBeforePasteEvent;

protected:
    PTTextObj CopyTextObj(PTTextObj src);

private:
    void ReadIntoEmptyText(TStream* stream, TWPCustomTextReader* reader);
    void ReadIntoCursor(TStream* stream, TWPCustomTextReader* reader);
    void AfterRead();
    // Empties what a failed or refused load into an empty text read into.
    void ClearReadTarget();
    void SaveWith(TStream& stream, bool selection);
};

// "name.ext" -> ".EXT": the extension of the file-name part, upper-cased (ASCII).
std::string WPUpperFileExt(const std::string& fileName);

// The reader class that the first bytes of a stream ask for (RTF, HTML or plain text);
// the stream is left where it was.
std::string WPSniffReaderClass(TStream& stream);
// True when bytes other than zeros lie between the stream's position and its end: a
// plain-text read that stopped at a NUL left text unread. The stream is left where it was.
bool WPTextFollows(TStream& stream);
