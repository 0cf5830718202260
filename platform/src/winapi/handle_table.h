#pragma once

// Handles that cannot come back to life. A handle is not the record's address: it is a slot of a
// table, the slot's generation when the record went in, and the table's kind, packed into one
// pointer-sized value. Taking a record out moves its slot's generation on, so the old handle finds
// nothing ever again, even when the slot is given to a new record or the record's memory is used
// again. A slot whose generation has run out is never given out again. The kind keeps a handle of
// one table from finding a record in another.

#include <cstdint>
#include <deque>
#include <vector>

enum class HandleKind : std::uint8_t { Windows = 1, DeviceContexts, GdiObjects, Icons, Fonts };

template <class Record, class Handle, HandleKind kind>
class HandleTable {
public:
    // The new record's handle; null when the table is full.
    Handle Add(Record* record)
    {
        std::uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else {
            if (slots_.size() >= kMaxSlots)
                return nullptr;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        slots_[index].record = record;
        return Pack(index, slots_[index].generation);
    }

    // The record the handle names, or null for a handle that never named one or names one taken out.
    Record* Find(Handle handle) const
    {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        if (value >> kKindShift != static_cast<std::uintptr_t>(kind))
            return nullptr;
        const auto slot = static_cast<std::uint32_t>(value & kSlotMask);
        const auto generation = static_cast<std::uint32_t>((value >> kGenerationShift) & kGenerationMask);
        if (slot == 0 || slot > slots_.size())
            return nullptr;
        const Slot& s = slots_[slot - 1];
        return s.generation == generation ? s.record : nullptr;
    }

    // Takes the record out: its handle is dead from now on.
    void Remove(Handle handle)
    {
        if (Find(handle) == nullptr)
            return;
        const auto index = static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(handle) & kSlotMask) - 1);
        Slot& s = slots_[index];
        s.record = nullptr;
        if (s.generation == kGenerationMask)
            return;  // retired: handing it out again would bring its first handle back
        ++s.generation;
        // The oldest free slot is used first, so that one slot's generations last as long as they can.
        free_.push_back(index);
    }

private:
    static_assert(sizeof(std::uintptr_t) == 8, "handles pack 64 bits");
    static constexpr unsigned kGenerationShift = 24;
    static constexpr unsigned kKindShift = 56;
    static constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kGenerationShift) - 1;
    static constexpr std::uint32_t kGenerationMask = 0xFFFFFFFFu;
    static constexpr std::size_t kMaxSlots = kSlotMask - 1;

    struct Slot {
        Record* record = nullptr;
        std::uint32_t generation = 1;
    };

    static Handle Pack(std::uint32_t index, std::uint32_t generation)
    {
        const std::uintptr_t value = (static_cast<std::uintptr_t>(kind) << kKindShift) |
                                     (static_cast<std::uintptr_t>(generation) << kGenerationShift) |
                                     (static_cast<std::uintptr_t>(index) + 1);
        return reinterpret_cast<Handle>(value);
    }

    // Never freed: handles are looked up from the destructors of static objects too, and records
    // still live at exit stay reachable from here.
    std::vector<Slot>& slots_ = *new std::vector<Slot>;
    std::deque<std::uint32_t>& free_ = *new std::deque<std::uint32_t>;  // oldest first
};
