// Line arrays come from per-thread pools by size class. Reading a document makes two
// arrays per line and frees the reader's staging copies as it goes; the general allocator
// spends a large part of a read on that, and its memory arrives in 4 KB pages, each a page
// fault on a fresh heap. Here an array is taken from a free list of its class or cut from
// the current chunk; chunks are mapped 2 MB aligned and advised for transparent huge
// pages, so a fresh document faults once per 2 MB instead of once per 4 KB.
//
// Texts and attribute arrays are cut from chunks of their own: a line's attributes take
// sixteen times the room of its text, and a walk over the text alone (a search, a plain
// save) then reads memory in the order the lines were made instead of hopping over them.
//
// Each array is preceded by a 16-byte header naming its class and the thread state that
// cut it. Classes step by 16 bytes up to 256 and by sixteenths of a power of two above, so an
// array wastes at most a sixteenth of its size; arrays past 64 KB come from malloc.
//
// Memory stays with the pool for the next document. ReleaseLineArrayMemory unmaps a
// thread's chunks when none of its arrays is alive and no array crossed threads.
//
// In builds with AddressSanitizer the header and the slack behind an array are poisoned,
// a freed array waits poisoned in a quarantine before reuse, and an array made for
// overwrite is filled with a pattern, so reads of bytes nobody wrote show up in tests.
#include "engine/WPLineArrays.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/WPSanitizer.h"

static_assert(std::is_trivially_copyable_v<TAttr> && std::is_trivially_destructible_v<TAttr>,
              "line attributes live in raw pooled memory");
static_assert(alignof(TAttr) <= 16);

namespace {

using wpsan::poison;
using wpsan::unpoison;

#ifdef WP_ASAN
constexpr std::size_t QuarantineSlots = 1 << 12;
constexpr unsigned char OverwritePattern = 0xBE;
#endif

constexpr std::size_t HeaderSize = 16;
constexpr std::size_t MaxPooled = std::size_t{1} << 16;   // slot size, header included
constexpr std::size_t SmallClasses = 16;                   // 16, 32, ... 256
constexpr std::size_t StepBits = 4;                        // sixteenths of a power of two
constexpr std::size_t Steps = std::size_t{1} << StepBits;
constexpr std::size_t ClassCount = SmallClasses + 8 * Steps;   // sixteenths of 2^8 ... 2^16
constexpr std::uint32_t HeapClass = 0xFFFFFFFFu;
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t ChunkSize = std::size_t{4} << 20;

constexpr std::size_t classSize(std::size_t c) {
    if (c < SmallClasses) return 16 * (c + 1);
    const std::size_t k = 8 + (c - SmallClasses) / Steps;
    const std::size_t j = (c - SmallClasses) % Steps;
    return (std::size_t{1} << k) + (j + 1) * (std::size_t{1} << (k - StepBits));
}

constexpr std::size_t classOf(std::size_t total) {
    if (total <= 256) return total <= 16 ? 0 : (total + 15) / 16 - 1;
    const std::size_t k = 63 - static_cast<std::size_t>(__builtin_clzll(total - 1));
    const std::size_t step = std::size_t{1} << (k - StepBits);
    const std::size_t j = (total - (std::size_t{1} << k) + step - 1) / step - 1;
    return SmallClasses + (k - 8) * Steps + j;
}

static_assert(classSize(ClassCount - 1) == MaxPooled);
static_assert(classOf(MaxPooled) == ClassCount - 1);
static_assert(classOf(257) == SmallClasses && classSize(SmallClasses) == 272);
static_assert(classOf(512) == SmallClasses + Steps - 1 && classSize(SmallClasses + Steps - 1) == 512);
static_assert(classOf(513) == SmallClasses + Steps && classSize(SmallClasses + Steps) == 544);

struct State;

struct alignas(16) Header {
    std::uint32_t Class;
    std::uint32_t Bytes;     // asked for, header not included
    State* Owner;            // the state whose chunk holds the slot; null for malloc
};
static_assert(sizeof(Header) == HeaderSize);

struct Slot {
    Slot* Next;
};

// The two families of arrays, each with its own chunks and lists.
enum TKind : int { KindText = 0, KindAttrs = 1, KindCount = 2 };

struct State {
    explicit State(int kind) : Kind(kind) {}
    const int Kind;
    std::array<Slot*, ClassCount> Free{};
    unsigned char* Cur = nullptr;     // the uncut rest of the current chunk
    unsigned char* End = nullptr;
    std::vector<std::pair<void*, std::size_t>> Chunks;   // mappings, to unmap
    std::size_t NextChunk = 0;        // the chunk to cut from when the current one is used up
    std::size_t Live = 0;             // own arrays taken and not given back
    bool Received = false;            // holds a slot another thread cut
    std::atomic<bool> Lent{false};    // a slot of this thread went to another's lists
#ifdef WP_ASAN
    Slot** Quarantine = nullptr;      // a ring of freed slots waiting for reuse
    std::size_t Waiting = 0;
    std::size_t Oldest = 0;
#endif
};

// States are never freed: an array may outlive the thread that made it, and its header
// names the state. The registry keeps them where a leak checker sees them.
State& state(int kind) {
    thread_local std::array<State*, KindCount> states{};
    State*& s = states[static_cast<std::size_t>(kind)];
    if (!s) {
        static auto* lock = new std::mutex();
        static auto* registry = new std::vector<State*>();
        auto* made = new State(kind);
        std::lock_guard<std::mutex> guard(*lock);
        registry->push_back(made);
        s = made;
    }
    return *s;
}

void pushFree(State& s, Slot* slot, std::size_t c) {
    unpoison(slot, sizeof(Slot));
    slot->Next = s.Free[c];
    s.Free[c] = slot;
    poison(slot, classSize(c));
}

void newChunk(State& s) {
    // Mapped with room to align the chunk to a huge page, the unaligned ends unmapped.
    const std::size_t mapped = ChunkSize + HugePage;
    void* m = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto* raw = static_cast<unsigned char*>(m);
    const auto addr = reinterpret_cast<std::uintptr_t>(raw);
    auto* base = reinterpret_cast<unsigned char*>((addr + HugePage - 1) & ~(HugePage - 1));
    if (base > raw) ::munmap(raw, static_cast<std::size_t>(base - raw));
    const std::size_t tail = static_cast<std::size_t>(raw + mapped - (base + ChunkSize));
    if (tail > 0) ::munmap(base + ChunkSize, tail);
    try {
        s.Chunks.emplace_back(base, ChunkSize);
    } catch (...) {
        ::munmap(base, ChunkSize);
        throw;
    }
    ::madvise(base, ChunkSize, MADV_HUGEPAGE);   // advice only: without it, 4 KB pages
    s.NextChunk = s.Chunks.size();
    s.Cur = base;
    s.End = base + ChunkSize;
}

void nextChunk(State& s) {
    if (s.NextChunk >= s.Chunks.size()) {
        newChunk(s);
        return;
    }
    auto* base = static_cast<unsigned char*>(s.Chunks[s.NextChunk].first);
    s.Cur = base;
    s.End = base + s.Chunks[s.NextChunk].second;
    ++s.NextChunk;
}

// With no array of this thread alive, its chunks are cut again from the first one, as if
// fresh: the next document's arrays lie in the order they are made, in memory already
// mapped, instead of scattered over the free lists of the one before. Sanitizer builds
// keep their quarantine instead, so a stale pointer into a freed document is still caught.
bool restartIfEmpty(State& s) {
#ifndef WP_ASAN
    if (s.Live != 0 || s.Received || s.Chunks.empty() || s.Lent.load(std::memory_order_relaxed)) return false;
    s.Free.fill(nullptr);
    s.NextChunk = 0;
    nextChunk(s);
    return true;
#else
    (void)s;
    return false;
#endif
}

Slot* cut(State& s, std::size_t size) {
    if (static_cast<std::size_t>(s.End - s.Cur) < size) {
        // The rest of the chunk goes to the free lists of the classes that fit in it.
        while (s.Cur && static_cast<std::size_t>(s.End - s.Cur) >= classSize(0)) {
            const std::size_t rest = static_cast<std::size_t>(s.End - s.Cur);
            std::size_t c = rest >= MaxPooled ? ClassCount - 1 : classOf(rest);
            while (classSize(c) > rest) --c;
            pushFree(s, reinterpret_cast<Slot*>(s.Cur), c);
            s.Cur += classSize(c);
        }
        nextChunk(s);
    }
    auto* slot = reinterpret_cast<Slot*>(s.Cur);
    s.Cur += size;
    return slot;
}

void* take(std::size_t bytes, int kind) {
    const std::size_t total = bytes + HeaderSize;
    unsigned char* p;
    if (total > MaxPooled) {
        p = static_cast<unsigned char*>(std::malloc(total));
        if (!p) throw std::bad_alloc();
        new (p) Header{HeapClass, static_cast<std::uint32_t>(bytes), nullptr};
        return p + HeaderSize;
    }
    const std::size_t c = classOf(total);
    const std::size_t size = classSize(c);
    State& s = state(kind);
    Slot* slot = s.Free[c];
    if (slot) {
        unpoison(slot, sizeof(Slot));
        s.Free[c] = slot->Next;
    } else {
        slot = cut(s, size);
    }
    p = reinterpret_cast<unsigned char*>(slot);
    unpoison(p, HeaderSize);
    new (p) Header{static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(bytes), &s};
    poison(p, size);
    unpoison(p + HeaderSize, bytes);
    ++s.Live;
    return p + HeaderSize;
}

Header* headerOf(const void* array) {
    auto* h = reinterpret_cast<Header*>(static_cast<unsigned char*>(const_cast<void*>(array)) - HeaderSize);
    unpoison(h, HeaderSize);
    return h;
}

void give(void* array) noexcept {
    Header* h = headerOf(array);
    if (h->Class == HeapClass) {
        std::free(h);
        return;
    }
    State& s = state(h->Owner->Kind);
    const std::size_t c = h->Class;
    if (h->Owner == &s) {
        if (--s.Live == 0 && restartIfEmpty(s)) return;
    } else {
        s.Received = true;
        h->Owner->Lent.store(true, std::memory_order_relaxed);
    }
    auto* slot = reinterpret_cast<Slot*>(h);
#ifdef WP_ASAN
    poison(slot, classSize(c));
    if (!s.Quarantine) s.Quarantine = static_cast<Slot**>(::operator new(QuarantineSlots * sizeof(Slot*), std::nothrow));
    if (s.Quarantine) {
        if (s.Waiting < QuarantineSlots) {
            s.Quarantine[s.Waiting++] = slot;
            return;
        }
        Slot* oldest = s.Quarantine[s.Oldest];
        s.Quarantine[s.Oldest] = slot;
        s.Oldest = (s.Oldest + 1) % QuarantineSlots;
        unpoison(oldest, HeaderSize);
        const std::size_t oc = reinterpret_cast<Header*>(oldest)->Class;
        pushFree(s, oldest, oc);
        return;
    }
#endif
    pushFree(s, slot, c);
}

template <class T>
T* takeArray(int count, bool zero) {
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count < 0 ? 0 : count);
    void* p = take(bytes, std::is_same_v<T, TAttr> ? KindAttrs : KindText);
    if (zero) {
        std::memset(p, 0, bytes);
    } else {
#ifdef WP_ASAN
        std::memset(p, OverwritePattern, bytes);
#endif
    }
    return static_cast<T*>(p);
}

}  // namespace

void TLineArrayFree::operator()(void* p) const noexcept {
    if (p) give(p);
}

// TAttr{} is all zero bytes, so zeroed memory holds value-initialised entries.
TLineText NewLineText(int count) { return TLineText(takeArray<unsigned char>(count, true)); }
TLineText NewLineTextForOverwrite(int count) { return TLineText(takeArray<unsigned char>(count, false)); }
TLineAttrs NewLineAttrs(int count) { return TLineAttrs(takeArray<TAttr>(count, true)); }
TLineAttrs NewLineAttrsForOverwrite(int count) { return TLineAttrs(takeArray<TAttr>(count, false)); }

std::size_t LineArrayFootprint(const void* array) {
    if (!array) return 0;
    Header* h = headerOf(array);
    const std::size_t n = h->Class == HeapClass ? h->Bytes + HeaderSize : classSize(h->Class);
    if (h->Class != HeapClass) poison(h, HeaderSize);
    return n;
}

bool ReleaseLineArrayMemory() {
    State* states[KindCount] = {&state(KindText), &state(KindAttrs)};
    bool any = false;
    for (State* s : states) {
        if (s->Live != 0 || s->Received || s->Lent.load(std::memory_order_relaxed)) return false;
        any = any || !s->Chunks.empty();
    }
    if (!any) return false;
    for (State* s : states) {
        for (auto& [base, size] : s->Chunks) {
            unpoison(base, size);   // the addresses may be mapped again by anyone
            ::munmap(base, size);
        }
        s->Chunks.clear();
        s->NextChunk = 0;
        s->Free.fill(nullptr);
        s->Cur = s->End = nullptr;
#ifdef WP_ASAN
        s->Waiting = 0;
        s->Oldest = 0;
#endif
    }
    return true;
}
