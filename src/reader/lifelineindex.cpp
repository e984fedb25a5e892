#include "lifelineindex.h"

#include "objects.h"

void LifelineIndex::insert(TDFInstance* lifeline) {
    const int number = lifeline->instanceId;
    TDFInstance* hidden;
    if (number >= 0 && number < maxSmallNumber) {
        const std::size_t index = static_cast<std::size_t>(number);
        if (index >= small_.size())
            small_.resize(index + 1, nullptr);
        hidden = small_[index];
        small_[index] = lifeline;
    } else {
        TDFInstance*& newest = large_[number];
        hidden = newest;
        newest = lifeline;
    }
    // No thread but the reader's reads the flag.
    if (hidden)
        hidden->hidden = true;
    all_.push_back(lifeline);
}

void LifelineIndex::clear() {
    small_.clear();
    large_.clear();
    all_.clear();
}
