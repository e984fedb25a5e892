// The lifelines of a trace by their number.
//
// A number names the newest lifeline made with it, alive or deleted; the older ones are then
// hidden, and know it (returns to them are written so). Nearly every message names its
// receiver by a small number, which an array finds at once; larger numbers go to a table.
// Every lifeline of the trace is also kept in the order of its making, for the
// synchronisations of all lifelines.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class TDFInstance;

class LifelineIndex {
public:
    // The newest lifeline with that number, or null.
    TDFInstance* find(int number) const {
        if (number >= 0 && number < maxSmallNumber) {
            const std::size_t index = static_cast<std::size_t>(number);
            return index < small_.size() ? small_[index] : nullptr;
        }
        auto found = large_.find(number);
        return found == large_.end() ? nullptr : found->second;
    }
    // A new lifeline, which its number now finds.
    void insert(TDFInstance* lifeline);
    // Every lifeline, oldest first.
    const std::vector<TDFInstance*>& all() const { return all_; }

    void clear();

private:
    static constexpr int maxSmallNumber = 1 << 16;
    std::vector<TDFInstance*> small_;
    std::unordered_map<int, TDFInstance*> large_;
    std::vector<TDFInstance*> all_;
};
