/*
 * Tracks open loop statements on two stacks that move together, so path_ is one longer than open_.
 * A start's path and number must be read before open, which changes both.
 */
#include "inputloops.h"

#include "objectholds.h"
#include "objects.h"

#include <cassert>

QString InputLoops::nextPath() const {
    // The counters in decimal joined by dots.
    QString path;
    path.reserve(static_cast<qsizetype>(path_.size() * 2));
    char digits[16];
    for (std::size_t i = 0; i < path_.size(); ++i) {
        if (i)
            path.append(QLatin1Char('.'));
        // Digits come out lowest first, so they are written back in reverse.
        int length = 0;
        unsigned value = static_cast<unsigned>(path_[i]);
        do {
            digits[length++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (length)
            path.append(QLatin1Char(digits[--length]));
    }
    return path;
}

void InputLoops::open(TDFLoopStart* start) {
    ++started_;
    path_.push_back(1);
    ObjectHolds::hold(start);
    open_.push_back(start);
    waiting_ = start;
}

TDFLoopStart* InputLoops::close(bool& refused) {
    // Refused starts lie deeper than the open ones, so their ends come first and leave open_
    // alone.
    refused = refused_ > 0;
    if (refused) {
        --refused_;
        return nullptr;
    }
    if (open_.empty())
        return nullptr;
    TDFLoopStart* start = open_.back();
    open_.pop_back();
    assert(path_.size() >= 2 && "every open loop pushed a counter");
    path_.pop_back();
    // Closing the first loop turns 1.1 into 2, the path of the next loop beside it.
    ++path_.back();
    return start;
}

void InputLoops::giveFirst(TDFObject* object) {
    waiting_->firstObject = object;
    waiting_ = nullptr;
}

void InputLoops::clear() {
    for (TDFLoopStart* start : open_)
        ObjectHolds::release(start);
    open_.clear();
    // The top-level counter must remain for close to advance.
    path_.assign(1, 1);
    waiting_ = nullptr;
    started_ = 0;
    refused_ = 0;
}
