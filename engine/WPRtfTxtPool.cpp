// Paragraph and line records come from pools of fixed-size slots. A document holds hundreds
// of thousands of them; taking a slot from a free list is cheaper than the general
// allocator, and records made one after another lie next to each other, so walking a
// chain touches fewer cache lines.
//
// Slots are carved from chunks that stay allocated for the life of the program (listed in
// a registry that keeps them reachable); a freed record's slot goes back to the free list
// of the thread that frees it and is reused by the next record. In builds with
// AddressSanitizer a freed slot is poisoned and waits in a quarantine before reuse, so a
// use after free is reported as it would be for the general allocator.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "engine/WPRtfRecords.h"
#include "engine/WPSanitizer.h"

namespace {

using wpsan::poison;
using wpsan::unpoison;

#ifdef WP_ASAN
constexpr std::size_t QuarantineSlots = 1 << 14;
#endif

// Chunks are never given back, so they are kept where a leak checker sees them.
// Both stay alive through the end of the program, when documents may still be freed.
void registerChunk(void* chunk) {
    static auto* lock = new std::mutex();
    static auto* chunks = new std::vector<void*>();
    std::lock_guard<std::mutex> guard(*lock);
    chunks->push_back(chunk);
}

template <std::size_t RecordSize>
class TSlotPool {
public:
    static constexpr std::size_t SlotSize = (RecordSize + 15) / 16 * 16;
    static constexpr std::size_t SlotsPerChunk = 1024;

    static void* Take() {
        State& s = state();
        if (!s.Free) Grow(s);
        Slot* slot = s.Free;
        unpoison(slot, SlotSize);
        s.Free = slot->Next;
        return slot;
    }

    static void Give(void* p) noexcept {
        State& s = state();
#ifdef WP_ASAN
        poison(p, SlotSize);
        if (!s.Quarantine) s.Quarantine = static_cast<void**>(::operator new(QuarantineSlots * sizeof(void*), std::nothrow));
        if (s.Quarantine) {
            if (s.Waiting < QuarantineSlots) {
                s.Quarantine[s.Waiting++] = p;
                return;
            }
            void* oldest = s.Quarantine[s.Oldest];
            s.Quarantine[s.Oldest] = p;
            s.Oldest = (s.Oldest + 1) % QuarantineSlots;
            p = oldest;
        }
#endif
        auto* slot = static_cast<Slot*>(p);
        unpoison(slot, SlotSize);
        slot->Next = s.Free;
        s.Free = slot;
        poison(slot, SlotSize);
    }

private:
    struct Slot {
        Slot* Next;
    };
    // Trivially destructible, so records freed while the program ends still find it.
    struct State {
        Slot* Free = nullptr;
#ifdef WP_ASAN
        void** Quarantine = nullptr;    // a ring of freed slots waiting for reuse
        std::size_t Waiting = 0;
        std::size_t Oldest = 0;
#endif
    };
    static State& state() {
        thread_local State s;
        return s;
    }
    static void Grow(State& s) {
        auto* chunk = static_cast<unsigned char*>(::operator new(SlotSize * SlotsPerChunk));
        try {
            registerChunk(chunk);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
        // Linked from the end, so that the slots are taken in address order.
        for (std::size_t i = SlotsPerChunk; i-- > 0;) {
            auto* slot = reinterpret_cast<Slot*>(chunk + i * SlotSize);
            slot->Next = s.Free;
            s.Free = slot;
            poison(slot, SlotSize);
        }
    }
};

using TParagraphPool = TSlotPool<sizeof(TParagraph)>;
using TLinePool = TSlotPool<sizeof(TLine)>;

}  // namespace

void* TParagraph::operator new(std::size_t size) {
    return size == sizeof(TParagraph) ? TParagraphPool::Take() : ::operator new(size);
}

void TParagraph::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == sizeof(TParagraph)) TParagraphPool::Give(p);
    else ::operator delete(p);
}

void* TLine::operator new(std::size_t size) {
    return size == sizeof(TLine) ? TLinePool::Take() : ::operator new(size);
}

void TLine::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == sizeof(TLine)) TLinePool::Give(p);
    else ::operator delete(p);
}
