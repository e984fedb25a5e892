// Pointers by a number a trace gives: a lifeline's, a thread's.
//
// The numbers of real traces are small (instance and task numbers) and asked for at nearly every
// statement: those below 65536 index an array, which finds them at once; larger ones, and
// negative ones, go to a hash table, in front of which the last large number found stays at
// hand: a trace that names lifelines by large numbers names the same few again and again.
#pragma once

#include "cleartable.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

template <typename T> class NumberMap {
public:
    // What number stands for, or null.
    T* find(int number) const {
        if (small(number)) {
            const auto index = static_cast<std::size_t>(number);
            return index < small_.size() ? small_[index] : nullptr;
        }
        if (lastSlot_ && number == lastNumber_)
            return *lastSlot_;
        auto found = large_.find(number);
        if (found == large_.end())
            return nullptr;
        // A node of the table stays where it is until erased.
        lastNumber_ = number;
        lastSlot_ = &found->second;
        return found->second;
    }
    // Where what number stands for is kept, null until set.
    T*& at(int number) {
        if (!small(number))
            return large_[number];
        const auto index = static_cast<std::size_t>(number);
        if (index >= small_.size())
            small_.resize(std::min(std::max(index + 1, 2 * small_.size()),
                                   static_cast<std::size_t>(smallNumbers)),
                          nullptr);
        return small_[index];
    }
    // Forgets number if it stands for value; true when it did.
    bool erase(int number, const T* value) {
        if (small(number)) {
            const auto index = static_cast<std::size_t>(number);
            if (index >= small_.size() || small_[index] != value)
                return false;
            small_[index] = nullptr;
            return true;
        }
        auto found = large_.find(number);
        if (found == large_.end() || found->second != value)
            return false;
        if (lastSlot_ == &found->second)
            lastSlot_ = nullptr;
        large_.erase(found);
        return true;
    }
    // Every pointer kept, small numbers first.
    template <typename Visit> void forEach(Visit visit) const {
        for (T* value : small_) {
            if (value)
                visit(value);
        }
        for (const auto& entry : large_)
            visit(entry.second);
    }
    void clear() {
        small_.clear();
        clearTable(large_);
        lastSlot_ = nullptr;
    }

private:
    static constexpr int smallNumbers = 1 << 16;
    static bool small(int number) { return number >= 0 && number < smallNumbers; }

    std::vector<T*> small_;
    std::unordered_map<int, T*> large_;
    mutable int lastNumber_ = 0;
    mutable T* const* lastSlot_ = nullptr;
};
