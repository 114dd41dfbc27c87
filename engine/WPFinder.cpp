// Find and replace (TWPTextFinder). The search walks the document's own line records with a
// (line, index) cursor; nothing is copied. A search text without wildcards, compared by the
// built-in rules, is looked for by a scan over whole records and paragraphs that tests
// sixteen places at once and hands out its hits in batches (ScanRun; a long run of Next over
// a long text scans the paragraphs ahead on several threads, ScanAhead); other searches find
// the first character of each part (memchr over each record) and compare the rest
// character by character across record ends.
#include "engine/WPFinder.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <typeinfo>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/WPObj.h"
#include "engine/WPUndo.h"
#include "platform/core/CodePage.h"
#include "platform/core/EventLoop.h"

namespace {

template <class T>
class TKeep {
public:
    TKeep(T& var, T value) : FVar(var), FOld(var) { FVar = value; }
    ~TKeep() { FVar = FOld; }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

private:
    T& FVar;
    T FOld;
};

int paragraphLength(PTParagraph par) {
    int n = 0;
    for (PTLine l = par->FirstLine; l; l = l->Next) n += l->Length;
    return n;
}

// ---------------------------------------------------------------- the (line, index) cursor
// A cursor names the character at Idx of Line, which is offset K of the paragraph; at the
// paragraph's end Line is the last record and Idx its length. Empty records are stepped over.

template <class C>
void normalize(C& c) {
    while (c.Idx >= c.Line->Length && c.Line->Next) {
        c.Line = c.Line->Next;
        c.Idx = 0;
    }
}

// Asks for the fields of a record the scans read next. A record may straddle two cache
// lines, so each field is asked for where it lies, not the record's first byte.
inline void prefetchLine(const TLine* l) {
    __builtin_prefetch(&l->Text);
    __builtin_prefetch(&l->Next);
}

template <class C>
bool atEnd(const C& c) {
    return c.Idx >= c.Line->Length;
}

template <class C>
void advance(C& c) {
    ++c.Idx;
    ++c.K;
    normalize(c);
}

// To the character before; K must be above 0.
template <class C>
void retreat(C& c) {
    --c.K;
    if (c.Idx > 0) {
        --c.Idx;
        return;
    }
    do c.Line = c.Line->Prev;
    while (c.Line->Length == 0);
    c.Idx = c.Line->Length - 1;
}

// Walks from `line`, which starts at offset `start` of its paragraph, to offset k.
template <class C>
C seekFrom(PTLine line, int start, int k, std::uint64_t* steps = nullptr) {
    C c;
    c.Line = line;
    while (c.Line->Next && k - start >= c.Line->Length) {
        start += c.Line->Length;
        c.Line = c.Line->Next;
        if (steps) ++*steps;
    }
    c.Idx = std::min(k - start, static_cast<int>(c.Line->Length));
    c.K = start + c.Idx;
    normalize(c);
    return c;
}

template <class C>
C seek(PTParagraph par, int k, std::uint64_t* steps = nullptr) {
    return seekFrom<C>(par->FirstLine, 0, std::max(k, 0), steps);
}

template <class C>
unsigned char charAt(const C& c) {
    return c.Line->Text[c.Idx];
}

template <class C>
const TAttr* attrPtr(const C& c) {
    return c.Line->Attrs ? &c.Line->Attrs[c.Idx] : nullptr;
}

// Equal strings; Next asks this for every hit, so it compares words in place, without a
// call: from each end for up to 16 bytes (the two loads may overlap), then 8 at a time.
template <class U>
U loadAt(const char* p) {
    U u;
    std::memcpy(&u, p, sizeof u);
    return u;
}

template <class U>
bool sameEnds(const char* a, const char* b, std::size_t n) {
    return loadAt<U>(a) == loadAt<U>(b) && loadAt<U>(a + n - sizeof(U)) == loadAt<U>(b + n - sizeof(U));
}

[[gnu::always_inline]] inline bool sameText(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (loadAt<std::uint64_t>(x + i) != loadAt<std::uint64_t>(y + i)) return false;
        return loadAt<std::uint64_t>(x + n - 8) == loadAt<std::uint64_t>(y + n - 8);
    }
    if (n >= 4) return sameEnds<std::uint32_t>(x, y, n);
    if (n >= 2) return sameEnds<std::uint16_t>(x, y, n);
    return n == 0 || *x == *y;
}

// The built-in word delimiters as a table, for the scans that do not ask IsDelimiter.
constexpr std::array<bool, 256> kDelimiters = [] {
    std::array<bool, 256> d{};
    for (int c = 0; c < 256; ++c)
        d[c] = c <= 64 || (c >= 91 && c <= 96) ||
               (c >= 123 && c <= 191 && c != 138 && c != 140 && c != 154 && c != 156 && c != 159);
    return d;
}();

// ---------------------------------------------------------------- the record scan kernels
// What the record scan needs of the finder and its part (ScanRun fills it in).
struct TScanPart {
    int M = 0;                          // the part's length
    const unsigned char* Folded = nullptr;
    const unsigned char* Fold = nullptr;
    const std::int32_t* Shift = nullptr;
    unsigned char Or[3] = {0, 0, 0};    // the probes of TPartScan
    unsigned char Want[3] = {0, 0, 0};
    int Mid = 0;
    bool Whole = false;
    const unsigned char* VerifyOr = nullptr;    // null: the part is compared byte by byte
    const unsigned char* VerifyWant = nullptr;
};

struct TScanCur {
    PTLine Line = nullptr;
    int Idx = 0;
    int K = 0;
};

#if defined(__SSE2__)
struct TBlock16 {
    static constexpr int W = 16;
    using V = __m128i;
    static V load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static V fit(V x, V orMask, V want) { return _mm_cmpeq_epi8(_mm_or_si128(x, orMask), want); }
    static V both(V a, V b) { return _mm_and_si128(a, b); }
    static unsigned mask(V v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
};
#else
// Without vector registers: the same sixteen lanes, one byte at a time.
struct TBlock16 {
    static constexpr int W = 16;
    using V = std::array<unsigned char, 16>;
    static V load(const unsigned char* p) {
        V v;
        std::memcpy(v.data(), p, v.size());
        return v;
    }
    static V splat(unsigned char c) {
        V v;
        v.fill(c);
        return v;
    }
    static V fit(V x, V orMask, V want) {
        for (std::size_t k = 0; k < x.size(); ++k) x[k] = (x[k] | orMask[k]) == want[k] ? 0xFF : 0;
        return x;
    }
    static V both(V a, V b) {
        for (std::size_t k = 0; k < a.size(); ++k) a[k] &= b[k];
        return a;
    }
    static unsigned mask(V v) {
        unsigned m = 0;
        for (std::size_t k = 0; k < v.size(); ++k) m |= (v[k] ? 1u : 0u) << k;
        return m;
    }
};
#endif

namespace scan16 {
using Narrow = TBlock16;
using Wide = TBlock16;
constexpr bool HasWide = false;
#include "engine/WPFinderScan.inc"
}  // namespace scan16

// The same scan with 32-byte blocks, for processors that have them; the build's own
// instruction set stays the baseline, and ScanRun asks the processor before it calls this.
#if defined(__SSE2__) && defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define WP_FINDER_SCAN32 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace scan32 {
struct Wide {
    static constexpr int W = 32;
    using V = __m256i;
    static V load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static V fit(V x, V orMask, V want) { return _mm256_cmpeq_epi8(_mm256_or_si256(x, orMask), want); }
    static V both(V a, V b) { return _mm256_and_si256(a, b); }
    static unsigned mask(V v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
};
using Narrow = TBlock16;
constexpr bool HasWide = true;
#include "engine/WPFinderScan.inc"
}  // namespace scan32
#pragma GCC pop_options
#endif

bool processorScans32() {
#if defined(WP_FINDER_SCAN32)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The processors this process may run on (not all the machine has, when it is bound to
// some).
int processorsToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                  : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(cpus, 1);
}

const int kProcessors = processorsToRunOn();

// At most 4: past that, handing out the hits on the calling thread takes most of the time.
int scanThreads() { return std::clamp(kProcessors, 1, 4); }

// The processors that nothing runs on now: /proc/loadavg's fourth field counts the tasks
// running or waiting to run, this thread among them. A thread started on a busy machine
// waits for a processor, and the search then waits for it.
int idleProcessors() {
    int running = kProcessors;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double a = 0, b = 0, c = 0;
        int r = 0, total = 0;
        if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &r, &total) == 5) running = r;
        std::fclose(f);
    }
    return std::max(kProcessors - running, 0);
}

}  // namespace

bool TWPTextFinder::WideScan = processorScans32();
int TWPTextFinder::ScanThreads = scanThreads();
bool TWPTextFinder::ScanThreadsFollowLoad = true;

// ---------------------------------------------------------------- character tests

bool TWPTextFinder::IsDelimiter(unsigned char c) { return kDelimiters[c]; }

bool TWPTextFinder::MeetsOptions(const TAttr& p, const TAttr* a) const {
    if (!AttrOptions || !a) return true;
    const TWPFindAttrOptions o = AttrOptions;
    if ((o & wpfFont) && a->FontIndex != p.FontIndex) return false;
    if ((o & wpfSize) && a->Size != p.Size) return false;
    if ((o & wpfBold) && !(a->Style & afsBold)) return false;
    if ((o & wpfUnderline) && !(a->Style & afsUnderline)) return false;
    if ((o & wpfItalic) && !(a->Style & afsItalic)) return false;
    if ((o & wpfHyperLink) && !(a->Style & afsHyperLink)) return false;
    if ((o & wpfBookmark) && !(a->Style & afsBookmark)) return false;
    if ((o & wpfTextColor) && (a->Colors & 0x0F) != (p.Colors & 0x0F)) return false;
    if ((o & wpfBackColor) && (a->Colors & 0xF0) != (p.Colors & 0xF0)) return false;
    if ((o & wpfObject) && (!(a->Style & afsIsObject) || (ObjectNumber && a->Tag != ObjectNumber))) return false;
    if ((o & wpfInsertpoint) && (!(a->Style & afsIsInsertpoint) || (ObjectNumber && a->Tag != ObjectNumber)))
        return false;
    return true;
}

bool TWPTextFinder::CharMatches(unsigned char textChar, unsigned char searchChar, const TAttr* pattern,
                                const TAttr* charAttr) {
    if (AttrOptions && pattern && charAttr && !MeetsOptions(*pattern, charAttr)) return false;
    if (Wildcard && searchChar == static_cast<unsigned char>(Wildcard)) return true;
    if (CaseSensitive == 1) return textChar == searchChar;
    return CharLowerA(textChar) == CharLowerA(searchChar);
}

// The built-in comparison, without the virtual call, unless a derived finder decides.
bool TWPTextFinder::Matches(unsigned char tc, unsigned char sc, const TAttr* attr) {
    if (FVirtualMatch) return CharMatches(tc, sc, &PatternAttr, attr);
    if (AttrOptions && attr && !MeetsOptions(PatternAttr, attr)) return false;
    if (Wildcard && sc == static_cast<unsigned char>(Wildcard)) return true;
    return FFold[tc] == FFold[sc];
}

bool TWPTextFinder::OwnComparison() const { return typeid(*this) != typeid(TWPTextFinder); }

void TWPTextFinder::Prepare(const std::string& text) {
    // The class of an object does not change once it is built: asked once.
    if (!FComparisonKnown) {
        FVirtualMatch = OwnComparison();
        FExactClass = typeid(*this) == typeid(TWPTextFinder);
        FComparisonKnown = true;
    }
    if (FPrepared && FPreparedCase == CaseSensitive && FPreparedWildcard == Wildcard && sameText(text, FText))
        return;
    FText = text;
    FPrepared = true;
    DropBatch();
    FPreparedCase = CaseSensitive;
    FPreparedWildcard = Wildcard;
    for (int c = 0; c < 256; ++c)
        FFold[c] = CaseSensitive == 1 ? static_cast<unsigned char>(c) : CharLowerA(static_cast<unsigned char>(c));
    // The whole text is searched: no part is cut short.
    const std::size_t w = Wildcard ? text.find(Wildcard) : std::string::npos;
    FHasWildcard = w != std::string::npos;
    FFirst = FHasWildcard ? text.substr(0, w) : text;
    FSecond = FHasWildcard ? text.substr(w + 1) : std::string();
    PrepareScan(FFirst, FFirstScan);
    PrepareScan(FSecond, FSecondScan);
}

void TWPTextFinder::PrepareScan(const std::string& part, TPartScan& scan) {
    scan = TPartScan{};
    if (part.empty()) return;
    const auto wild = static_cast<unsigned char>(Wildcard);
    const auto p0 = static_cast<unsigned char>(part[0]);
    // A leading wildcard character matches anything: every position is a candidate.
    if (Wildcard && p0 == wild) {
        scan.First.fill(true);
        return;
    }
    for (int b = 0; b < 256; ++b)
        if (FFold[b] == FFold[p0]) {
            scan.First[b] = true;
            if (scan.VariantCount < 2) scan.Variants[scan.VariantCount++] = static_cast<unsigned char>(b);
        }
    const int m = static_cast<int>(part.size());
    scan.Skip = !(Wildcard && part.find(Wildcard) != std::string::npos);
    if (!scan.Skip) return;
    scan.Folded.resize(part.size());
    for (int j = 0; j < m; ++j) scan.Folded[j] = static_cast<char>(FFold[static_cast<unsigned char>(part[j])]);
    scan.FirstFold = FFold[p0];
    scan.LastFold = FFold[static_cast<unsigned char>(part[m - 1])];
    // A byte x folds to the part's character at j when (x | orMask) == want.
    auto probe = [&](int j, unsigned char& orMask, unsigned char& want) {
        const auto f = static_cast<unsigned char>(scan.Folded[static_cast<std::size_t>(j)]);
        int joined = 0;
        for (int b = 0; b < 256; ++b) joined += FFold[b] == f;
        orMask = joined > 1 ? 0x20 : 0;
        want = static_cast<unsigned char>(f | orMask);
    };
    const int probes[3] = {0, m / 2, m - 1};
    for (int k = 0; k < 3; ++k) {
        scan.ProbeAt[k] = probes[k];
        probe(probes[k], scan.ProbeOr[k], scan.ProbeWant[k]);
    }
    scan.Verify = m <= 16;
    scan.VerifyOr.fill(0xFF);
    scan.VerifyWant.fill(0xFF);
    if (scan.Verify)
        for (int j = 0; j < m; ++j)
            probe(j, scan.VerifyOr[static_cast<std::size_t>(16 + j)], scan.VerifyWant[static_cast<std::size_t>(16 + j)]);
    // Bad-character shifts on folded bytes, indexed by the raw byte.
    std::array<std::int32_t, 256> folded;
    folded.fill(m);
    for (int j = 0; j < m - 1; ++j) folded[FFold[static_cast<unsigned char>(part[j])]] = m - 1 - j;
    for (int b = 0; b < 256; ++b) scan.Shift[b] = folded[FFold[b]];
}

TAttr TWPTextFinder::HitAttr() const {
    if (Found && CurrentPar) {
        const TCur c = Seek(CurrentPar, FHitAttrK);
        if (c.Line->Attrs) return c.Line->Attrs[c.Idx];
    }
    return Document ? Document->CurrentAttr : TAttr{};
}

// ---------------------------------------------------------------- parts

bool TWPTextFinder::MatchAt(TCur c, std::string_view part, TCur& end) {
    for (const char ch : part) {
        if (atEnd(c) || !Matches(charAt(c), static_cast<unsigned char>(ch), attrPtr(c))) return false;
        advance(c);
    }
    end = c;
    return true;
}

TWPTextFinder::TCur TWPTextFinder::Seek(PTParagraph par, int k) const {
    if (par != FSeekPar || !FSeekLine || k < FSeekLineStart) return seek<TCur>(par, k, &SeekStepCount);
    // The same walk as from the first record, begun at a record it passes through.
    return seekFrom<TCur>(FSeekLine, FSeekLineStart, k, &SeekStepCount);
}

// A part without wildcards compared by the built-in rules, with no attribute conditions,
// from run onward: each record's bytes are scanned in place, 16 or 32 windows at a time
// (engine/WPFinderScan.inc), and only the windows that run past a record's end are compared
// across records. Hits are taken one after another, each search going on from the end of the
// hit before, as Next would, and the walk goes on into the next paragraphs (onePar: it stops
// at the end of run's; stop: it stops before that paragraph). Up to max hits go to out and
// the count is the answer; run is left where the search goes on. Fewer than max means the
// walk reached its end: run then stands at the start of stop, or past the chain's end with
// run.Par null. Reads the records only, so scans of different paragraphs may run at once.
int TWPTextFinder::ScanRun(TRun& run, const TPartScan& scan, TFound* out, int max, bool onePar,
                           PTParagraph stop) const {
    TScanPart part;
    part.M = static_cast<int>(scan.Folded.size());
    part.Folded = reinterpret_cast<const unsigned char*>(scan.Folded.data());
    part.Fold = FFold.data();
    part.Shift = scan.Shift.data();
    for (int k = 0; k < 3; ++k) {
        part.Or[k] = scan.ProbeOr[k];
        part.Want[k] = scan.ProbeWant[k];
    }
    part.Mid = scan.ProbeAt[1];
    part.Whole = WholeWord;
    if (scan.Verify) {
        part.VerifyOr = scan.VerifyOr.data();
        part.VerifyWant = scan.VerifyWant.data();
    }
#if defined(WP_FINDER_SCAN32)
    if (WideScan) return scan32::scanRecords(part, run, out, max, onePar, stop);
#endif
    return scan16::scanRecords(part, run, out, max, onePar, stop);
}

bool TWPTextFinder::FindPartForward(TCur c, const std::string& part, const TPartScan& scan, TCur& start,
                                    TCur& end) {
    if (!FVirtualMatch && !AttrOptions && scan.Skip) {
        // Within c's paragraph, which the scan then need not know.
        TRun run{nullptr, 0, 0, c.Line, c.Idx, c.K - c.Idx};
        TFound hit;
        if (ScanRun(run, scan, &hit, 1, true) == 0) return false;
        start = TCur{hit.Line, hit.Idx, hit.K};
        end = seekFrom<TCur>(hit.Line, hit.K - hit.Idx, hit.EndK);
        return true;
    }
    const int m = static_cast<int>(part.size());
    const bool fast = !FVirtualMatch;
    PTLine cacheLine = nullptr;
    int next[2] = {0, 0};   // next position of each first byte in cacheLine (its length: none)
    for (;;) {
        if (atEnd(c)) return false;
        if (fast) {
            const unsigned char* t = c.Line->Text.get();
            const int len = c.Line->Length;
            int i = c.Idx;
            bool candidate = false;
            if (scan.Skip) {
                // Windows inside the record by their last byte; windows that run into the
                // next records by their first.
                while (i + m <= len) {
                    const unsigned char b = t[i + m - 1];
                    if (FFold[b] == scan.LastFold && FFold[t[i]] == scan.FirstFold) {
                        candidate = true;
                        break;
                    }
                    i += scan.Shift[b];
                }
                if (!candidate)
                    while (i < len && !scan.First[t[i]]) ++i;
            } else if (scan.VariantCount > 0) {
                if (cacheLine != c.Line) {
                    cacheLine = c.Line;
                    next[0] = next[1] = -1;
                }
                int best = len;
                for (int v = 0; v < scan.VariantCount; ++v) {
                    if (next[v] < i && next[v] != len) {
                        const void* f = std::memchr(t + i, scan.Variants[v], static_cast<std::size_t>(len - i));
                        next[v] = f ? static_cast<int>(static_cast<const unsigned char*>(f) - t) : len;
                    }
                    best = std::min(best, next[v]);
                }
                i = best;
            }
            c.K += i - c.Idx;
            c.Idx = i;
            if (i >= len) {
                // The records are apart in memory: ask for the next one early.
                if (c.Line->Next) prefetchLine(c.Line->Next);
                normalize(c);
                continue;
            }
        }
        if (WholeWord && c.Idx > 0 && !IsDelimiter(c.Line->Text[c.Idx - 1])) {
            advance(c);
            continue;
        }
        TCur e;
        if (MatchAt(c, part, e) && (!WholeWord || atEnd(e) || IsDelimiter(charAt(e)))) {
            start = c;
            end = e;
            return true;
        }
        advance(c);
    }
}

bool TWPTextFinder::FindPartBackward(PTParagraph par, int limit, const std::string& part, const TPartScan& scan,
                                     TCur& start, TCur& end) {
    const int n = static_cast<int>(part.size());
    if (limit - n < 0) return false;
    const bool scanning = !FVirtualMatch && scan.VariantCount > 0;
    const unsigned char* v = scan.Variants;
    const int nv = scan.VariantCount;
    TCur c = seek<TCur>(par, limit - n);   // the latest candidate start
    for (;;) {
        if (scanning) {
            // The last byte at or before c in its record that can start the part.
            const unsigned char* t = c.Line->Text.get();
            int best = -1;
            for (int i = 0; i < nv; ++i) {
                const void* f = memrchr(t, v[i], static_cast<std::size_t>(c.Idx + 1));
                if (f) best = std::max(best, static_cast<int>(static_cast<const unsigned char*>(f) - t));
            }
            if (best < 0) {
                const int back = c.Idx + 1;
                if (c.K - back < 0) return false;
                c.K -= back;
                PTLine l = c.Line->Prev;
                while (l && l->Length == 0) l = l->Prev;
                if (!l) return false;
                c.Line = l;
                c.Idx = l->Length - 1;
                continue;
            }
            c.K -= c.Idx - best;
            c.Idx = best;
        }
        TCur e;
        if (MatchAt(c, part, e)) {
            // Whole words end at a record's end or before a delimiter, and start at the
            // paragraph's start or after one.
            bool ok = true;
            if (WholeWord) {
                ok = atEnd(e) || e.Idx == 0 || IsDelimiter(charAt(e));
                if (ok && c.K > 0) {
                    TCur b = c;
                    retreat(b);
                    ok = IsDelimiter(charAt(b));
                }
            }
            if (ok) {
                start = c;
                end = e;
                return true;
            }
        }
        if (c.K == 0) return false;
        retreat(c);
    }
}

// A run of characters that meet the attribute options (with none: from c on), up to the
// paragraph's end or a NUL.
bool TWPTextFinder::RunForward(TCur c, TCur& start, TCur& end) {
    if (AttrOptions)
        while (!atEnd(c) && (charAt(c) == 0 || !MeetsOptions(PatternAttr, attrPtr(c)))) advance(c);
    start = c;
    while (!atEnd(c) && charAt(c) != 0 && MeetsOptions(PatternAttr, attrPtr(c))) advance(c);
    end = c;
    return end.K > start.K;
}

bool TWPTextFinder::RunBackward(PTParagraph par, int limit, TCur& start, TCur& end) {
    if (limit <= 0) return false;
    TCur c = seek<TCur>(par, limit - 1);
    auto meets = [&](const TCur& x) { return charAt(x) != 0 && MeetsOptions(PatternAttr, attrPtr(x)); };
    if (AttrOptions) {
        while (!meets(c)) {
            if (c.K == 0) return false;
            retreat(c);
        }
    } else if (!meets(c)) {
        return false;
    }
    end = c;
    advance(end);
    while (c.K > 0) {
        TCur b = c;
        retreat(b);
        if (!meets(b)) break;
        c = b;
    }
    start = c;
    return true;
}

// ---------------------------------------------------------------- one paragraph

bool TWPTextFinder::SearchForwardIn(PTParagraph par, int from, THit& hit) {
    const TCur c = Seek(par, from);
    TCur s, e, s2, e2;
    if (!FHasWildcard) {
        if (FFirst.empty() || !FindPartForward(c, FFirst, FFirstScan, s, e)) return false;
        hit = {s.K, e.K, s.K};
        FSeekPar = par;
        FSeekLine = s.Line;
        FSeekLineStart = s.K - s.Idx;
        return true;
    }
    if (FFirst.empty() && FSecond.empty()) {
        if (!RunForward(c, s, e)) return false;
        hit = {s.K, e.K, s.K};
        return true;
    }
    if (FFirst.empty()) {
        // "*text": from the search position to the end of the text's first match.
        if (!FindPartForward(c, FSecond, FSecondScan, s2, e2)) return false;
        hit = {c.K, e2.K, s2.K};
        return true;
    }
    if (!FindPartForward(c, FFirst, FFirstScan, s, e)) return false;
    if (FSecond.empty()) {
        // "text*": the match and the run after it.
        if (RunForward(e, s2, e2)) hit = {s.K, e2.K, s2.K};
        else hit = {s.K, e.K, s.K};
        return true;
    }
    // The second part is looked for after the first match only: after a later match of the
    // first part it cannot be found either.
    if (!FindPartForward(e, FSecond, FSecondScan, s2, e2)) return false;
    hit = {s.K, e2.K, s2.K};
    return true;
}

// ---------------------------------------------------------------- the scanned search

bool TWPTextFinder::ScansWhole() const {
    return !FHasWildcard && !FFirst.empty() && !FVirtualMatch && !AttrOptions && FFirstScan.Skip;
}

inline bool TWPTextFinder::BatchContinues(PTParagraph par, int from) const {
    if (FBatchNext == 0 || FBatchWhole != WholeWord) return false;
    const TFound& last = FBatch[static_cast<std::size_t>(FBatchNext - 1)];
    return last.Par == par && last.EndK == from;
}

inline void TWPTextFinder::TakeHit(const THit& h) {
    Offset = h.Start;
    FFoundPosition = ParStart + h.Start;
    FFoundLength = h.End - h.Start;
    FHitAttrK = h.AttrK;
    Found = true;
}

// Answers the batch's next hit: the finder then stands on it as FindForward leaves it.
inline void TWPTextFinder::AnswerBatch() {
    const TFound& h = FBatch[static_cast<std::size_t>(FBatchNext++)];
    CurrentPar = h.Par;
    ParStart = h.ParStart + FBatchBase;
    FParIndex = h.ParIndex;
    FSeekPar = h.Par;
    FSeekLine = h.Line;
    FSeekLineStart = h.K - h.Idx;
    TakeHit({h.K, h.EndK, h.K});
}

// FindForward for a search ScansWhole allows: the next hit of the batch, or of a new scan
// from the search position (or from where the last scan stopped, when the search goes on
// from the batch's last hit).
void TWPTextFinder::FindScanned() {
    const bool continues = BatchContinues(CurrentPar, Offset);
    if (!continues || FBatchNext == FBatchCount) {
        if (!continues) {
            const TCur c = Seek(CurrentPar, Offset);
            FRun = TRun{CurrentPar, ParStart, FParIndex, c.Line, c.Idx, c.K - c.Idx};
            FAheadNext = FAheadCount = 0;
            FAheadShort = false;
        }
        FBatchWhole = WholeWord;
        FBatchCount = FBatchNext = FBatchBase = 0;
        while (FBatchCount == 0) {
            if (FBatch.size() < kBatch) FBatch.resize(kBatch);
            if (FGapOpen) {
                FBatchCount = ScanRun(FGap, FFirstScan, FBatch.data(), kBatch, false, FGapStop);
                FGapOpen = FBatchCount == kBatch;
                continue;
            }
            if (FAheadNext < FAheadCount) {
                TAhead& a = FAhead[static_cast<std::size_t>(FAheadNext++)];
                FBatch.swap(a.Hits);
                FBatchCount = a.Count;
                FBatchBase = a.Base;
                if (a.Cut) {
                    FGap = a.End;
                    FGap.ParStart += a.Base;
                    FGapStop = a.Stop;
                    FGapOpen = true;
                }
                continue;
            }
            // A scan that reached the chain's end left FRun past it, and finds nothing more.
            if (!FRun.Par) break;
            if (continues && !Replacing && ScanThreads > 1 && !FAheadShort && ScanAhead()) continue;
            // A replace-all changes the paragraph after every hit: one at a time there.
            FBatchCount = ScanRun(FRun, FFirstScan, FBatch.data(), Replacing ? 1 : kBatch, false);
            break;
        }
        if (FBatchCount == 0) {
            // Past the chain's end, as the walk over the paragraphs leaves it.
            CurrentPar = nullptr;
            ParStart = FRun.ParStart;
            FParIndex = FRun.ParIndex;
            Offset = 0;
            DropBatch();
            return;
        }
    }
    AnswerBatch();
}

// Scans the paragraphs from FRun on in parts of kPartPars paragraphs, up to kMaxParts of them,
// several at once, and queues the parts' hits; false (nothing done) when what is left is not
// longer than one part. A part's hits are those a scan from FRun would find, as no hit crosses
// a paragraph's end and each paragraph's search starts at its beginning. Each thread, this one
// among them, takes the next part by walking the chain past it, then scans it, so that nothing
// waits for a thread that a busy processor runs late: this one alone then takes every part,
// at little more than one thread's cost. All are joined before this returns.
bool TWPTextFinder::ScanAhead() {
    constexpr int kPartPars = 1024;
    constexpr int kMaxParts = 32;
    constexpr std::size_t kPartHits = 1u << 13;
    constexpr std::size_t kChunk = 2048;
    // Part k runs from starts[k] (part 0: from FRun) up to starts[k + 1] (null: the chain's end).
    std::array<PTParagraph, kMaxParts + 1> starts{};
    starts[0] = FRun.Par;
    std::mutex walking;
    int taken = 0;
    // Set when a part holds more hits than it keeps: the rest of it is then scanned on this
    // thread, so scanning parts beyond it at once gains little, and no more are taken.
    std::atomic<bool> dense{false};
    // The next part, found by walking past it; -1 when none is left.
    auto takePart = [&]() {
        std::lock_guard<std::mutex> lock(walking);
        if (taken == kMaxParts || (taken > 0 && !starts[static_cast<std::size_t>(taken)]) || dense.load())
            return -1;
        PTParagraph p = starts[static_cast<std::size_t>(taken)];
        for (int i = 0; p && i < kPartPars; ++i) p = p->Next;
        starts[static_cast<std::size_t>(taken + 1)] = p;
        return taken++;
    };
    takePart();
    if (!starts[1]) {
        // What is left only gets shorter while this search goes on.
        FAheadShort = true;
        return false;
    }
    if (FAhead.size() < kMaxParts) FAhead.resize(kMaxParts);
    ++FLookAheads;

    // Part k's hits get ParStart counted from its first paragraph (part 0: from FRun's).
    auto scanPart = [&](int k) {
        TAhead& a = FAhead[static_cast<std::size_t>(k)];
        PTParagraph first = starts[static_cast<std::size_t>(k)];
        TRun run = k == 0 ? FRun : TRun{first, 0, FRun.ParIndex + k * kPartPars, first->FirstLine, 0, 0};
        PTParagraph stop = starts[static_cast<std::size_t>(k + 1)];
        a.Count = 0;
        a.Cut = false;
        try {
            for (;;) {
                if (a.Hits.size() < static_cast<std::size_t>(a.Count) + kChunk) {
                    if (a.Hits.size() >= kPartHits) {
                        a.Cut = true;
                        break;
                    }
                    a.Hits.resize(std::min(kPartHits, std::max(2 * a.Hits.size(), a.Hits.size() + kChunk)));
                }
                const int room = static_cast<int>(a.Hits.size()) - a.Count;
                const int got = ScanRun(run, FFirstScan, a.Hits.data() + a.Count, room, false, stop);
                a.Count += got;
                if (got < room) break;
            }
        } catch (...) {
            // Out of memory for the hits: the part ends where its scan stopped.
            a.Cut = true;
        }
        a.End = run;
        a.Stop = stop;
        a.StopStart = run.ParStart;
        a.StopIndex = run.ParIndex;
        if (a.Cut) {
            dense.store(true);
            // The paragraphs the scan did not reach (from the one it stopped in) still count
            // for the positions after them.
            for (PTParagraph p = run.Par; p != stop; p = p->Next, ++a.StopIndex)
                a.StopStart += paragraphLength(p) + 1;
        }
    };
    auto takeParts = [&]() noexcept {
        for (int k; (k = takePart()) >= 0;) scanPart(k);
    };
    std::vector<std::thread> threads;
    const int helpers = ScanThreadsFollowLoad ? std::min(ScanThreads - 1, idleProcessors()) : ScanThreads - 1;
    for (int k = 0; k < helpers; ++k) {
        try {
            threads.emplace_back(takeParts);
        } catch (...) {
            break;  // no more threads to be had: the parts are taken by the others
        }
    }
    scanPart(0);
    takeParts();
    for (auto& t : threads) t.join();

    // The parts in order, each counted on from the one before.
    const int parts = taken;
    int base = 0;
    for (int k = 0; k < parts; ++k) {
        TAhead& a = FAhead[static_cast<std::size_t>(k)];
        a.Base = base;
        base += a.StopStart;
    }
    // Hits this dense are handed out faster than several threads could help: the rest of the
    // search stays on this thread.
    if (dense.load()) FAheadShort = true;
    // The scan goes on after the last part, or past the chain's end.
    const PTParagraph end = starts[static_cast<std::size_t>(parts)];
    FRun = TRun{end, base, FAhead[static_cast<std::size_t>(parts - 1)].StopIndex, end ? end->FirstLine : nullptr, 0, 0};
    FAheadNext = 0;
    FAheadCount = parts;
    return true;
}

bool TWPTextFinder::SearchBackwardIn(PTParagraph par, int limit, THit& hit) {
    TCur s, e, s2, e2;
    if (!FHasWildcard) {
        if (FFirst.empty() || !FindPartBackward(par, limit, FFirst, FFirstScan, s, e)) return false;
        hit = {s.K, e.K, e.K - 1};
        return true;
    }
    if (FFirst.empty() && FSecond.empty()) {
        if (!RunBackward(par, limit, s, e)) return false;
        hit = {s.K, e.K, e.K - 1};
        return true;
    }
    if (FFirst.empty()) {
        // "*text" backward: from the paragraph's start to the end of the text's last match.
        if (!FindPartBackward(par, limit, FSecond, FSecondScan, s2, e2)) return false;
        hit = {0, e2.K, e2.K - 1};
        return true;
    }
    if (FSecond.empty()) {
        if (!FindPartBackward(par, limit, FFirst, FFirstScan, s, e)) return false;
        const int end = RunForward(e, s2, e2) ? e2.K : e.K;
        hit = {s.K, end, e.K - 1};
        return true;
    }
    if (!FindPartBackward(par, limit, FSecond, FSecondScan, s2, e2)) return false;
    if (!FindPartBackward(par, s2.K, FFirst, FFirstScan, s, e)) return false;
    hit = {s.K, e2.K, e.K - 1};
    return true;
}

// ---------------------------------------------------------------- positions

void TWPTextFinder::ToStart() {
    Found = false;
    FFoundPosition = 0;
    FFoundLength = 0;
    if (Document) FirstPar = Document->FirstPar;
    Seat(FirstPar, 0, 0, 0);
}

void TWPTextFinder::Seat(PTParagraph par, int parStart, int offset, int index) {
    FSeekPar = nullptr;
    DropBatch();
    CurrentPar = par;
    FParIndex = index;
    ParStart = parStart;
    Offset = offset;
}

int TWPTextFinder::SetPosition(int position) {
    if (position == 0) {
        ToStart();
        return ParStart;
    }
    Found = false;
    FFoundPosition = position;
    FFoundLength = 0;
    // The document's chain may have been replaced since the last search.
    if (Document) FirstPar = Document->FirstPar;
    if (position > 0) {
        int start = 0, index = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next, ++index) {
            const int len = paragraphLength(p);
            if (start + len + 1 > position) {
                Seat(p, start, position - start, index);
                return start;
            }
            start += len + 1;
        }
    }
    // Beyond the text: Next stays beyond it.
    Seat(nullptr, position, 0, 0);
    return ParStart;
}

// ---------------------------------------------------------------- searching

void TWPTextFinder::FindForward(const std::string& text) {
    Found = false;
    Prepare(text);
    if (!FHasWildcard && FFirst.empty()) return;
    if (ScansWhole()) {
        if (CurrentPar) FindScanned();
        return;
    }
    THit h;
    while (CurrentPar) {
        if (SearchForwardIn(CurrentPar, Offset, h)) {
            TakeHit(h);
            return;
        }
        ParStart += paragraphLength(CurrentPar) + 1;
        Offset = 0;
        CurrentPar = CurrentPar->Next;
        ++FParIndex;
    }
}

void TWPTextFinder::FindBackward(const std::string& text) {
    Found = false;
    Prepare(text);
    if (!FHasWildcard && FFirst.empty()) return;
    if (!CurrentPar) return;
    int limit = std::min(Offset + 1, paragraphLength(CurrentPar));
    THit h;
    for (;;) {
        if (SearchBackwardIn(CurrentPar, limit, h)) {
            TakeHit(h);
            return;
        }
        if (CurrentPar == FirstPar || !CurrentPar->Prev) {
            Seat(nullptr, 0, 0, 0);
            return;
        }
        CurrentPar = CurrentPar->Prev;
        --FParIndex;
        limit = paragraphLength(CurrentPar);
        ParStart -= limit + 1;
        Offset = limit;
    }
}

bool TWPTextFinder::Next(const std::string& text) {
    // The next hit is known already when the search goes on from the batch's last hit with
    // the same text and options (FindForward would answer it; this finder does not replace
    // it). The batch's hits all lie in paragraphs, so this also means there is a current one.
    if (FBatchNext < FBatchCount && FExactClass && BatchContinues(CurrentPar, Offset + FFoundLength) &&
        !AttrOptions && FPreparedCase == CaseSensitive && FPreparedWildcard == Wildcard && sameText(text, FText)) {
        AnswerBatch();
        return true;
    }
    return NextSearched(text);
}

// Next without a hit at hand: from just past the hit (still in its paragraph, so no walk
// from the start) or, beyond the text, from the position.
bool TWPTextFinder::NextSearched(const std::string& text) {
    if (CurrentPar) {
        Offset += FFoundLength;
        Found = false;
        FFoundPosition = ParStart + Offset;
        FFoundLength = 0;
    } else {
        SetPosition(ParStart + Offset + FFoundLength);
    }
    if (CurrentPar && !text.empty()) FindForward(text);
    return Found;
}

bool TWPTextFinder::Prior(const std::string& text) {
    if (!CurrentPar) {
        SetPosition(ParStart + Offset - 1);
    } else if (Offset > 0) {
        --Offset;
        if (ParStart + Offset == 0) {
            ToStart();
        } else {
            Found = false;
            FFoundPosition = ParStart + Offset;
            FFoundLength = 0;
        }
    } else if (CurrentPar == FirstPar || !CurrentPar->Prev) {
        // Nothing lies before the start of the text.
        ToStart();
        return false;
    } else {
        PTParagraph prev = CurrentPar->Prev;
        const int len = paragraphLength(prev);
        Found = false;
        FFoundLength = 0;
        Seat(prev, ParStart - len - 1, len, FParIndex - 1);
        FFoundPosition = ParStart + Offset;
    }
    if (CurrentPar && !text.empty()) FindBackward(text);
    return Found;
}

void TWPTextFinder::Clear() {
    Found = false;
    FFoundPosition = FFoundLength = 0;
    AttrOptions = 0;
    PatternAttr = TAttr{};
    FHitAttrK = 0;
    ObjectNumber = 0;
    CaseSensitive = 0;
    Wildcard = 0;
    WholeWord = false;
    ReplacedText.clear();
    ReplaceCount = 0;
    FPrepared = false;
    ToStart();
}

// ---------------------------------------------------------------- replacing

bool TWPTextFinder::HitIsProtected(PTLine& line, int& idx) {
    TKeep<bool> quiet(Document->ProtectionNotifyOff, true);
    // Within a replace-all nothing changed the text since the hit was found, so the seek may
    // begin at the hit's record.
    TCur c = Replacing ? Seek(CurrentPar, Offset) : seek<TCur>(CurrentPar, Offset, &SeekStepCount);
    line = c.Line;
    idx = c.Idx;
    for (int i = 0; i < FFoundLength && !atEnd(c); ++i, advance(c))
        if (Document->IsProtected(CurrentPar, c.Line, c.Idx)) return true;
    return false;
}

bool TWPTextFinder::ReplaceFound(const std::string& replacement) {
    if (!Found || !Document || !CurrentPar || FFoundLength <= 0) return false;
    PTParagraph par = CurrentPar;
    PTLine line = nullptr;
    int idx = 0;
    if (HitIsProtected(line, idx)) return false;
    DropBatch();
    if (!Replacing) FSeekPar = nullptr;
    const TAttr attr = HitAttr();
    if (!Replacing) Document->NewUndoGroup();
    // Within one replace-all a paragraph is recorded once: later records of the same group
    // and paragraph would merge into the first anyway.
    if (!Replacing) {
        Document->SaveUndo(par, undoText, UndoKind);
    } else if (par != FUndoPar) {
        // The replace-all walk knows the paragraph's index, and the first record keeps the
        // cursor for the whole step.
        TKeep<bool> noCursor(Document->UndoNoCursor, Document->UndoNoCursor || FUndoPar != nullptr);
        Document->SaveUndo(par, undoText, UndoKind, FUndoIndexKnown ? FParIndex : -1);
    }
    FUndoPar = par;
    // Object characters leave the text: their controls must not stay on the screen.
    {
        TCur c = Seek(par, Offset);
        for (int i = 0; i < FFoundLength && !atEnd(c); ++i, advance(c)) {
            const TAttr* a = attrPtr(c);
            if (a && (a->Style & afsIsObject) && charAt(c) == WPObjectChar) Document->HideTextObject(a->Tag);
        }
    }
    const int n = static_cast<int>(replacement.size());
    const bool inOneRecord = idx + FFoundLength <= line->Length;
    // The records of the paragraph change.
    FSeekPar = nullptr;
    if (inOneRecord && line->Length - FFoundLength + n <= WPMaxLineLength) {
        // In place: the record keeps its place and no new records pile up.
        Document->ReplaceText(par, line, idx, FFoundLength, reinterpret_cast<const unsigned char*>(replacement.data()),
                              n, &attr);
        // The records before it are as they were: a replace-all goes on seeking from it, so
        // that many hits in one long paragraph do not each walk it from its start.
        if (Replacing) {
            FSeekPar = par;
            FSeekLine = line;
            FSeekLineStart = Offset - idx;
        }
    } else {
        // Across records or beyond the line limit: the text goes in as records of its own.
        Document->DeleteChars(par, Offset, FFoundLength);
        Document->InsertTextInParagraph(par, Offset, replacement, attr);
    }
    Document->MarkForReformat(par);
    // Cursor and selection positions past their record's end are brought back to it.
    auto clampPos = [](PTLine l, std::int32_t& pos) {
        if (l && pos > l->Length) pos = l->Length;
    };
    clampPos(Document->CursorLine, Document->CursorPos);
    clampPos(Document->SelStartLine, Document->SelStartPos);
    clampPos(Document->SelEndLine, Document->SelEndPos);
    FFoundLength = n;
    ReplacedText = replacement;
    if (!Replacing) Document->NewUndoGroup();
    return true;
}

void TWPTextFinder::ReplaceAll(const std::string& search, const std::string& replacement) {
    ReplaceCount = 0;
    if (search.empty() || !Document || Replacing) return;
    if (!CurrentPar) return;
    TKeep<bool> replacing(Replacing, true);
    Offset += FFoundLength;
    Found = false;
    FFoundLength = 0;
    Document->NewUndoGroup();
    struct EndGroup {
        TWPRTFText* d;
        ~EndGroup() { d->NewUndoGroup(); }
    } endGroup{Document};
    const int n = static_cast<int>(replacement.size());
    FUndoPar = nullptr;
    // The index is counted once here; the walk keeps it from then on.
    {
        int index = 0;
        PTParagraph p = Document->FirstPar;
        while (p && p != CurrentPar) {
            p = p->Next;
            ++index;
        }
        FUndoIndexKnown = p != nullptr;
        FParIndex = index;
    }
    for (;;) {
        FindForward(search);
        if (!Found) break;
        if (FFoundLength <= 0) break;   // never a hit that does not move on
        const int hitLength = FFoundLength;
        if (!ReplaceFound(replacement)) {
            Offset += hitLength;   // a protected hit stays as it is
            Found = false;
            FFoundLength = 0;
            continue;
        }
        Offset += n;
        Found = false;
        FFoundLength = 0;
        ++ReplaceCount;
        if (ReplaceCount % 30 == 0) {
            ProcessMessages();
            // What ran meanwhile may have changed the records.
            FSeekPar = nullptr;
            if (GetAsyncKeyState(VK_ESCAPE) < 0) break;
        }
    }
}
