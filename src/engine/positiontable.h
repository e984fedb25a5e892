// Numbers by position, in one array with linear probing.
//
// The search asks for the loops ending at the tail at every append; a node-based map spends a
// division and two dependent cache misses on each question. Here a position is its own hash:
// the positions asked about follow the tail, a step at a time, so the slots asked for in turn
// lie side by side in memory, and hardly any question waits for memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PositionTable {
public:
    // The number stored for position, or -1.
    std::int32_t find(std::uint64_t position) const {
        if (slots_.empty())
            return -1;
        for (std::size_t i = home(position);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.position == position)
                return slot.number;
            if (slot.position == empty)
                return -1;
        }
    }

    // Stores number for position; returns the number stored before, or -1.
    std::int32_t assign(std::uint64_t position, std::int32_t number);
    void erase(std::uint64_t position);
    void clear();

private:
    struct Slot {
        std::uint64_t position;
        std::int32_t number;
    };
    static constexpr std::uint64_t empty = ~std::uint64_t(0);

    std::size_t home(std::uint64_t position) const {
        return static_cast<std::size_t>(position) & mask_;
    }
    void grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};
