// The bases of every reader and writer, and the registries through which the engine finds
// them by class name. The engine drives formats only through these two classes; the
// formats themselves live in formats/ and register their classes at start-up.
//
// A reader or writer never owns the stream, the document or the header it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/WPRtfRecords.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Classes.h"
#include "platform/core/Streams.h"

class TWPRTFText;
class TTextHeader;

// What the HTML reader does with comments.
enum TStoreHTMLComment : std::uint8_t { shcFootnote, shcHiddenFootnote, shcOFF };

// Reading and writing result bytes.
constexpr std::uint8_t wprOK = 0;
constexpr std::uint8_t wprParStartFailed = 3;   // starting a paragraph failed (or memory)
constexpr std::uint8_t wprCharFailed = 5;       // storing a character failed, or a short write
constexpr std::uint8_t wprNothingToWrite = 6;

// Hexadecimal output is built on the heap, so freeing it cannot fail; the text stays for
// callers that name it.
constexpr const char* WPMsgFreeGlobalMemory = "Unable to free global memory.";

// ---------------------------------------------------------------- readers

class TWPCustomTextReader : public TPersistent {
public:
    // Large enough that a file read directly (past the frame's in-memory copy) costs few
    // system calls, and that control words and runs rarely cross the buffer's end.
    static constexpr int InBufferSize = 16384;

    TWPCustomTextReader();
    // Frees the header and footer chains the reader built and nobody took.
    ~TWPCustomTextReader() override;
    TWPCustomTextReader(const TWPCustomTextReader&) = delete;
    TWPCustomTextReader& operator=(const TWPCustomTextReader&) = delete;
    std::string ClassName() const override { return "TWPCustomTextReader"; }

    virtual void ParseEscapeChar(int c) = 0;
    // True stops reading.
    virtual bool ParseChar(int c) = 0;
    virtual void PrintChar(int c) = 0;
    virtual void SetStream(TStream* stream) = 0;
    // Reads the stream into the current paragraph, or into a new chain returned through
    // firstParagraph; the outcome is in Result.
    virtual int ReadText(TStream* stream, PTParagraph& firstParagraph) = 0;
    // The value of a named attribute of the tag being read; only tag-based readers answer.
    virtual std::optional<std::string> GetAttribute(std::string_view name);

    // The next input byte (0..255), or -1 at the end of the stream.
    int ReadChar();
    // Gives back the byte ReadChar returned last; nothing after the end of the stream.
    void UnreadChar();
    // Leaves the stream at the logical reading position and forgets the buffer.
    void SyncStream();
    // Finishes the current paragraph and starts the next one after it, its first line made
    // for capacity characters (StagedCapacity when characters come through AppendStaged).
    void NewParagraph(int capacity = 60);
    static constexpr int StagedCapacity = 0;
    // Trims every line of the current paragraph to its length + 2, made even.
    void PackLines();
    // Two hexadecimal digits, high first; any other character counts as 0.
    static std::uint8_t HexToByte(unsigned char high, unsigned char low);
    static std::uint8_t HexToByte(std::string_view p);
    TWPRTFText* GetRTFText() const { return Document; }

    // Starts filling the current paragraph's first line from its beginning.
    void StartParagraphFill();

    // ---------------------------------------------------------------- staged lines
    // Appending through these fills the current line in buffers the reader reuses; the line
    // gets arrays of its exact size once it is done (a new line, PackLines,
    // StartParagraphFill, UnstageLine). Each character then reaches fresh memory once,
    // instead of a zeroed buffer that PackLines copies again. A paragraph's first line is
    // split after 61 characters, later lines after 201 (or three before a larger
    // capacity), as lines made for 60 and 200 characters fill. May raise as NewLine does.
    void AppendStaged(unsigned char c) {
        if (!CurLine) return;
        if (!LineStaged()) StageLine();
        if (LineLength >= FStageLimit) NextStagedLine();
        CurLine->Text[LineLength] = c;
        if (CurLine->Attrs) CurLine->Attrs[LineLength] = CurrentAttr;
        ++LineLength;
        ++ParLength;
        CurLine->Text[LineLength] = 0;
        CurLine->Length = static_cast<std::uint16_t>(LineLength);
    }
    void AppendStagedRun(const unsigned char* s, int n);
    // Gives the staged line its exact size and takes the buffers back.
    void UnstageLine();
    // False when nobody listens to progress reports, so a reader need not stop for them.
    bool ProgressWanted() const;

    // ---------------------------------------------------------------- state
    TParagraph ParTemplate{};          // properties for the first paragraph of a new chain
    std::uint8_t Inserting = 0;        // 1: read into a non-empty document at the cursor
    TStream* Stream = nullptr;
    PTLine CurLine = nullptr;          // receives characters
    std::int32_t LineLength = 0;       // characters in CurLine; the next one goes there
    std::int32_t ParLength = 0;        // characters appended to the current paragraph
    std::uint8_t Result = wprOK;
    unsigned char InBuffer[InBufferSize] = {};
    std::int32_t BufCount = 0;
    std::int32_t BufIndex = 0;
    std::int64_t BufStart = 0;
    bool LastReadAtEnd = false;        // the last ReadChar met the end of the input
    TAttr CurrentAttr{};
    TTextHeader* Header = nullptr;
    TWPRTFText* Document = nullptr;
    PTParagraph CurPar = nullptr;
    std::int32_t ParCounter = 0;
    unsigned char EscapeChar = '\\';
    PTParagraph HeaderChain = nullptr; // built for the page header; the frame takes it
    PTParagraph FooterChain = nullptr;
    TStoreHTMLComment StoreComments = shcFootnote;
    std::string HTMLFilePath;          // base directory for file names found in the text
    // Set by a text-area object while it reads its content: blanks, tabs and CRs reach it
    // as they stand.
    bool PreserveBlanks = false;

private:
    bool LineStaged() const {
        return CurLine == FStaged && CurLine->Text.get() == FStagedText && CurLine->Capacity == FStageCapacity;
    }
    void StageLine();
    void NextStagedLine();
    TLineText FStageText;                          // held here while no line is staged
    TLineAttrs FStageAttrs;
    int FStageCapacity = 0;
    PTLine FStaged = nullptr;                      // the line holding the buffers
    const unsigned char* FStagedText = nullptr;    // its text buffer, to recognise it
    int FStageLimit = 0;                           // split before this many characters
    int FStagedFrom = 0;                           // its length when staged
    TAttr FStageEnd{};                             // its attribute past the end then
};

// ---------------------------------------------------------------- writers

class TWPCustomTextWriter : public TPersistent {
public:
    TWPCustomTextWriter() = default;
    ~TWPCustomTextWriter() override = default;
    TWPCustomTextWriter(const TWPCustomTextWriter&) = delete;
    TWPCustomTextWriter& operator=(const TWPCustomTextWriter&) = delete;
    std::string ClassName() const override { return "TWPCustomTextWriter"; }

    // Appends the decimal digits of value (no sign, no leading zeros).
    virtual void PutInteger(std::string& out, std::uint32_t value) = 0;
    // Appends two lowercase hexadecimal digits, high nibble first.
    virtual void PutHexByte(std::string& out, std::uint8_t value) = 0;
    // Writes count bytes as 2 x count lowercase hexadecimal digits in one stream write.
    virtual std::uint8_t WriteHexData(const void* data, std::int64_t count) = 0;
    virtual void Reset() = 0;
    virtual std::uint8_t WriteHeader(TStream* stream) = 0;
    virtual std::uint8_t WriteText(TStream* stream) = 0;
    virtual std::uint8_t WriteFooter(TStream* stream) = 0;

    static void PutString(std::string& out, std::string_view s) { out.append(s); }
    TWPRTFText* GetRTFText() const { return Document; }
    // Writes all of s to the stream; 5 when it came short.
    std::uint8_t WriteBytes(std::string_view s);

    // ---------------------------------------------------------------- state
    TStream* Stream = nullptr;
    PTParagraph PrevPar = nullptr;
    PTLine PrevLine = nullptr;
    const TAttr* RunAttr = nullptr;    // attribute of the run written last
    PTParagraph CurPar = nullptr;
    PTLine CurLine = nullptr;
    std::int32_t CharsWritten = 0;
    std::int32_t CharsTotal = 0;
    const unsigned char* TextPtr = nullptr;   // next character of CurLine
    const TAttr* AttrPtr = nullptr;           // its attribute; null without attributes
    std::uint8_t Result = wprOK;
    TWPRTFText* Document = nullptr;
    PTParagraph FirstPar = nullptr;    // the range; LastPar null runs to the end of the chain
    PTParagraph LastPar = nullptr;
    PTLine FirstLine = nullptr;        // null: FirstPar's first line from char 0
    PTLine LastLine = nullptr;
    std::int32_t FirstChar = 0;
    std::int32_t LastChar = 0;
    bool NoNUL = false;                // WriteFooter writes no terminating NUL
};

// ---------------------------------------------------------------- write buffering

// Collects a writer's many small writes (a line, a paragraph end, a control word) and hands
// them to the target stream in large blocks, so that a file costs a system call per block
// instead of several per paragraph. The target receives exactly the bytes, in the order,
// that writing to it directly would give; reads, seeks and size changes first hand over what
// is held. Once the target takes a block short, the buffer fails: that write and every later
// one answer 0 (a short write), and Flush answers false.
class TWPWriteBuffer : public TStream {
public:
    static constexpr std::int64_t Capacity = 65536;

    explicit TWPWriteBuffer(TStream& target);
    // Hands over what is still held; a failure here is lost, so savers call Flush first.
    ~TWPWriteBuffer() override;
    TWPWriteBuffer(const TWPWriteBuffer&) = delete;
    TWPWriteBuffer& operator=(const TWPWriteBuffer&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

    // Hands every held byte to the target; false when it took them short (now or before).
    bool Flush();
    bool Failed() const { return FFailed; }
    TStream& Target() const { return FTarget; }

private:
    TStream& FTarget;
    std::unique_ptr<char[]> FData;
    std::int64_t FCount = 0;
    bool FFailed = false;
};

// ---------------------------------------------------------------- registries

// One registry per kind, keyed by the class name without regard to ASCII case, filled by
// explicit calls at start-up. A name of one kind never yields a class of another.
TClassRegistry<TWPCustomTextReader>& TextReaderClasses();
TClassRegistry<TWPCustomTextWriter>& TextWriterClasses();
using TWPTextReaderFactory = std::function<std::unique_ptr<TWPCustomTextReader>()>;
using TWPTextWriterFactory = std::function<std::unique_ptr<TWPCustomTextWriter>()>;
void RegisterTextReaderClass(const std::string& className, TWPTextReaderFactory factory);
void RegisterTextWriterClass(const std::string& className, TWPTextWriterFactory factory);
// A new instance of the class registered under that name; null when there is none.
std::unique_ptr<TWPCustomTextReader> CreateTextReader(std::string_view className);
std::unique_ptr<TWPCustomTextWriter> CreateTextWriter(std::string_view className);
