// Find and replace over a paragraph chain: TWPTextFinder searches forward or backward for a
// text, optionally ignoring case, matching whole words only, with a wildcard and with
// conditions on the characters' attributes, and replaces hits one at a time or all at once
// through the document's editing primitives. Reformatting and repainting after a
// replacement are the owner's business.
//
// Positions are absolute: the characters of every paragraph in chain order plus one for
// each paragraph end. A paragraph's characters are those of its line records, with nothing
// between records. A hit never spans two paragraphs and is never empty.
//
// The hit and the search position stay valid only while the text is unchanged (apart from
// the finder's own replacements): after any other change the owner re-seats the finder with
// MoveTo before it searches again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WPRtfTxt.h"
#include "platform/core/Classes.h"

// Attribute conditions: a hit character must meet every condition that is set; a character
// without attributes (plain text) always meets them.
using TWPFindAttrOptions = std::uint16_t;
constexpr TWPFindAttrOptions wpfFont = 0x0001;          // font index equals the pattern's
constexpr TWPFindAttrOptions wpfSize = 0x0002;          // size equals the pattern's
constexpr TWPFindAttrOptions wpfBold = 0x0004;
constexpr TWPFindAttrOptions wpfUnderline = 0x0008;
constexpr TWPFindAttrOptions wpfItalic = 0x0010;
constexpr TWPFindAttrOptions wpfHyperLink = 0x0020;
constexpr TWPFindAttrOptions wpfBookmark = 0x0040;
constexpr TWPFindAttrOptions wpfTextColor = 0x0080;     // low nibble equals the pattern's
constexpr TWPFindAttrOptions wpfBackColor = 0x0100;     // high nibble equals the pattern's
constexpr TWPFindAttrOptions wpfObject = 0x0200;        // an object (of ObjectNumber, when not 0)
constexpr TWPFindAttrOptions wpfInsertpoint = 0x0400;   // an insert point (of ObjectNumber, when not 0)

class TWPTextFinder : public TObject {
public:
    std::string ClassName() const override { return "TWPTextFinder"; }

    // Moves the search to an absolute position and answers the start of the paragraph it
    // lies in. 0 is ToStart; a position beyond the text (or before it) leaves no current
    // paragraph, and every search then fails.
    virtual int SetPosition(int position);
    // Searches from the current paragraph and offset onward; a hit sets Found, the found
    // position and length, and the offset to the hit's start.
    virtual void FindForward(const std::string& text);
    // Searches backward: in the current paragraph for hits that end at or before the
    // character at the offset, then in the paragraphs before, each from its end.
    virtual void FindBackward(const std::string& text);
    virtual bool CharMatches(unsigned char textChar, unsigned char searchChar, const TAttr* pattern,
                             const TAttr* charAttr);
    // Word delimiters: codes 0-64, 91-96 and 123-191 except 138, 140, 154, 156 and 159.
    virtual bool IsDelimiter(unsigned char c);
    // The next hit after the current one.
    virtual bool Next(const std::string& text);
    // Replaces every hit from just past the current one to the end of the chain, as one undo
    // step; ReplaceCount tells how many. Esc (read every 30 replacements) stops it. Hits
    // holding protected characters are left alone.
    virtual void ReplaceAll(const std::string& search, const std::string& replacement);
    // The nearest hit before the current position (never the hit that starts there).
    virtual bool Prior(const std::string& text);
    // Drops the hit, the search options, the attributes, the replaced text and the count,
    // then ToStart.
    virtual void Clear();

    // 0 when there is no hit.
    int FoundPosition() const { return Found ? FFoundPosition : 0; }
    int FoundLength() const { return Found ? FFoundLength : 0; }
    // Replaces the hit by `replacement` with the hit attribute; the found length becomes the
    // replacement's. False (and nothing changed) without a hit or a document, or when the
    // hit holds a protected character.
    bool ReplaceFound(const std::string& replacement);
    void MoveTo(int position) { SetPosition(position); }
    // The attribute a replacement gets: that of the first character of the part matched last
    // (searching backward: its last character).
    TAttr HitAttr() const;
    void ToStart();

    // Whether the plain scan may test 32 places at once: set at start-up when the processor
    // can; tests turn it off to run the scan of 16.
    static bool WideScan;
    // How many threads a search for many hits in a long text may scan with (1: the calling
    // thread alone); set at start-up from the processor count, at most 4. With
    // ScanThreadsFollowLoad only as many start as there are processors idle at the time;
    // tests turn it off to always start them.
    static int ScanThreads;
    static bool ScanThreadsFollowLoad;

    // ---------------------------------------------------------------- set by the owner
    TTextHeader* Header = nullptr;
    TWPRTFText* Document = nullptr;
    PTParagraph FirstPar = nullptr;     // the chain searched; a document's active chain
    TWPFindAttrOptions AttrOptions = 0;
    TAttr PatternAttr{};                // what the font, size and colour conditions compare with
    std::uint16_t ObjectNumber = 0;     // 0 = any object or insert point
    std::uint8_t CaseSensitive = 0;     // 1 = exact; any other value folds A-Z
    char Wildcard = 0;                  // 0 = none
    bool WholeWord = false;
    std::uint8_t UndoKind = 1;          // the undo kind replacements are recorded under

    // ---------------------------------------------------------------- state
    bool Found = false;
    std::string ReplacedText;           // the last replacement written
    PTParagraph CurrentPar = nullptr;   // null = beyond the end
    int Offset = 0;                     // within CurrentPar
    int ParStart = 0;                   // absolute position of CurrentPar's first character
    int ReplaceCount = 0;               // replacements made by the last ReplaceAll
    bool Replacing = false;             // set for the whole of ReplaceAll

protected:
    // True when a derived finder's CharMatches or IsDelimiter decides every comparison; the
    // records are then compared one character at a time through them. Every derived class is
    // taken to override them unless it answers false here.
    virtual bool OwnComparison() const;
    // How many times a search scanned the paragraphs ahead on several threads.
    int FLookAheads = 0;

private:
    struct TCur {
        PTLine Line = nullptr;
        int Idx = 0;
        int K = 0;                      // offset in the paragraph
    };
    // Where a scan over whole records goes on: a paragraph (null past the chain's end, with
    // ParStart and ParIndex then just past the last paragraph) and a character of it.
    struct TRun {
        PTParagraph Par = nullptr;
        int ParStart = 0;
        int ParIndex = 0;
        PTLine Line = nullptr;
        int Idx = 0;
        int LineStart = 0;              // offset of Line's first character in Par
    };
    // A hit of such a scan: its paragraph, its first character and its end.
    struct TFound {
        PTParagraph Par = nullptr;
        int ParStart = 0;
        int ParIndex = 0;
        PTLine Line = nullptr;
        int Idx = 0;
        int K = 0;
        int EndK = 0;
    };
    struct THit {
        int Start = 0;
        int End = 0;
        int AttrK = 0;                  // offset of the character the hit attribute is read from
    };

    // How a part is looked for when the built-in comparison decides: a skip table over
    // folded bytes (parts without a wildcard), and the bytes the first character can be.
    struct TPartScan {
        bool Skip = false;
        std::string Folded;             // the part, folded (with Skip)
        std::array<std::int32_t, 256> Shift{};
        unsigned char FirstFold = 0, LastFold = 0;
        unsigned char Variants[2] = {0, 0};
        // Three characters of the part (first, middle, last; with Skip) tested on sixteen
        // windows at once: a byte x can be the character at ProbeAt[k] when
        // (x | ProbeOr[k]) == ProbeWant[k], as folding only ever joins bytes that differ in
        // the 0x20 bit.
        int ProbeAt[3] = {0, 0, 0};
        unsigned char ProbeOr[3] = {0, 0, 0};
        unsigned char ProbeWant[3] = {0, 0, 0};
        // The whole part (with Skip, up to 16 characters) tested as one block: bytes 16 to
        // 16 + size - 1 hold the part's probes, the others fit any byte.
        bool Verify = false;
        std::array<unsigned char, 48> VerifyOr{}, VerifyWant{};
        int VariantCount = 0;
        std::array<bool, 256> First{};
    };

    void Prepare(const std::string& text);
    void PrepareScan(const std::string& part, TPartScan& scan);
    bool Matches(unsigned char tc, unsigned char sc, const TAttr* attr);
    bool MeetsOptions(const TAttr& pattern, const TAttr* attr) const;
    bool MatchAt(TCur c, std::string_view part, TCur& end);
    bool FindPartForward(TCur c, const std::string& part, const TPartScan& scan, TCur& start, TCur& end);
    int ScanRun(TRun& run, const TPartScan& scan, TFound* out, int max, bool onePar,
                PTParagraph stop = nullptr) const;
    bool ScanAhead();
    bool ScansWhole() const;
    void FindScanned();
    bool BatchContinues(PTParagraph par, int from) const;
    void AnswerBatch();
    [[gnu::noinline]] bool NextSearched(const std::string& text);
    void TakeHit(const THit& h);
    void DropBatch() {
        FBatchCount = FBatchNext = FAheadNext = FAheadCount = 0;
        FGapOpen = false;
    }
    TCur Seek(PTParagraph par, int k) const;
    bool FindPartBackward(PTParagraph par, int limit, const std::string& part, const TPartScan& scan, TCur& start,
                          TCur& end);
    bool RunForward(TCur c, TCur& start, TCur& end);
    bool RunBackward(PTParagraph par, int limit, TCur& start, TCur& end);
    bool SearchForwardIn(PTParagraph par, int from, THit& hit);
    bool SearchBackwardIn(PTParagraph par, int limit, THit& hit);
    bool HitIsProtected(PTLine& line, int& idx);
    void Seat(PTParagraph par, int parStart, int offset, int index);

public:
    // Statistics for tests: the records the searches' seeks stepped over.
    mutable std::uint64_t SeekStepCount = 0;

private:
    // Where the last forward hit began: the next search in that paragraph seeks from there
    // instead of from its first record. Dropped whenever the finder is seated or replaces.
    PTParagraph FSeekPar = nullptr;
    PTLine FSeekLine = nullptr;
    int FSeekLineStart = 0;

    // The hits found in one scan over whole records, each searched from the end of the one
    // before and in as many paragraphs as it takes; Next answers them in turn, and the scan
    // goes on from FRun when they are used up. Kept for searches without wildcards and
    // attribute conditions only, and like the hit valid only while the text is unchanged:
    // seating the finder, replacing and a new search text drop it.
    static constexpr int kBatch = 128;
    std::vector<TFound> FBatch = std::vector<TFound>(kBatch);
    int FBatchCount = 0;
    int FBatchNext = 0;                 // the next hit to answer
    int FBatchBase = 0;                 // added to the ParStart of the batch's hits
    bool FBatchWhole = false;
    TRun FRun;

    // A search that goes on past a whole batch is after many hits: the paragraphs ahead are
    // then split into parts scanned at once on several threads (ScanAhead), and their hits
    // become the next batches in turn. FRun is then where the scan goes on after the last.
    struct TAhead {
        std::vector<TFound> Hits;
        int Count = 0;
        int Base = 0;                   // added to the ParStart of the part's hits
        TRun End;                       // where the part's scan stopped (ParStart as its hits')
        PTParagraph Stop = nullptr;     // the next part's first paragraph
        int StopStart = 0;              // its ParStart, counted as the part's hits'
        int StopIndex = 0;              // its index (past the chain's end: one more than the last)
        bool Cut = false;               // the scan stopped at End, short of Stop (too many hits)
    };
    std::vector<TAhead> FAhead;
    int FAheadNext = 0;
    int FAheadCount = 0;
    bool FAheadShort = false;           // no more look-ahead in this search: what is left is too
                                        // short to split, or its hits too dense to gain by it
    // After the hits of a part that was cut short, the rest of it is scanned here, from FGap
    // up to FGapStop, before the next part's hits.
    bool FGapOpen = false;
    TRun FGap;
    PTParagraph FGapStop = nullptr;

    PTParagraph FUndoPar = nullptr;     // recorded for undo in this replace-all
    bool FUndoIndexKnown = false;       // FParIndex is CurrentPar's index in the document
    int FHitAttrK = 0;
    int FFoundPosition = 0;
    int FFoundLength = 0;

    // The prepared search text: split at the first wildcard; case folding table.
    std::string FText;
    bool FPrepared = false;
    std::uint8_t FPreparedCase = 0;
    char FPreparedWildcard = 0;
    bool FHasWildcard = false;
    std::string FFirst, FSecond;
    TPartScan FFirstScan, FSecondScan;
    int FParIndex = 0;                  // CurrentPar's index in the chain
    std::array<unsigned char, 256> FFold{};
    bool FVirtualMatch = false;         // a derived finder's CharMatches decides every compare
    bool FComparisonKnown = false;      // FVirtualMatch has been asked of OwnComparison
    bool FExactClass = false;           // no derived class: Next may answer without FindForward
};
