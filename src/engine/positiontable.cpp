#include "positiontable.h"

std::int32_t PositionTable::assign(std::uint64_t position, std::int32_t number) {
    // At most half full, so that probes stay short.
    if (2 * (count_ + 1) > slots_.size())
        grow();
    for (std::size_t i = home(position);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (slot.position == position) {
            const std::int32_t previous = slot.number;
            slot.number = number;
            return previous;
        }
        if (slot.position == empty) {
            slot = {position, number};
            ++count_;
            return -1;
        }
    }
}

void PositionTable::erase(std::uint64_t position) {
    if (slots_.empty())
        return;
    std::size_t hole = home(position);
    for (;; hole = (hole + 1) & mask_) {
        if (slots_[hole].position == position)
            break;
        if (slots_[hole].position == empty)
            return;
    }
    // Moves later slots of the run back into the hole, so that no probe stops short of them.
    for (std::size_t i = (hole + 1) & mask_; slots_[i].position != empty; i = (i + 1) & mask_) {
        const std::size_t want = home(slots_[i].position);
        // The slot may fill the hole when its home does not lie cyclically in (hole, i].
        const bool between = hole < i ? (want > hole && want <= i) : (want > hole || want <= i);
        if (between)
            continue;
        slots_[hole] = slots_[i];
        hole = i;
    }
    slots_[hole].position = empty;
    --count_;
}

void PositionTable::clear() {
    for (Slot& slot : slots_)
        slot.position = empty;
    count_ = 0;
}

void PositionTable::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::size_t size = old.empty() ? 16 : 2 * old.size();
    slots_.assign(size, Slot{empty, -1});
    mask_ = size - 1;
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.position == empty)
            continue;
        std::size_t i = home(slot.position);
        while (slots_[i].position != empty)
            i = (i + 1) & mask_;
        slots_[i] = slot;
        ++count_;
    }
}
