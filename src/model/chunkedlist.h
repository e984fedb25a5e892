// An append-only list in fixed-size chunks.
//
// The trace is one list of tens of millions of object pointers. A vector would copy the whole
// list, and briefly hold it twice, each time it grows; chunks never move, so appending costs
// the same at any length and the peak memory is the list itself.
#pragma once

#include "prefetch.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

template <typename T, size_t ChunkSize = 65536> class ChunkedList {
    static constexpr size_t lineElements = sizeof(T) < 64 ? 64 / sizeof(T) : 1;
    static constexpr size_t prefetchAhead = 16 * lineElements;

public:
    void push_back(const T& value) {
        // A chunk is not cleared when made: only what was pushed is ever read, and clearing a
        // whole chunk for a trace of a few objects (one per new-trace statement, say) costs more
        // than the trace.
        if (size_ % ChunkSize == 0 && size_ / ChunkSize == chunks_.size())
            chunks_.push_back(std::unique_ptr<T[]>(new T[ChunkSize]));
        T* chunk = chunks_[size_ / ChunkSize].get();
        const size_t at = size_ % ChunkSize;
        chunk[at] = value;
        if (writingAhead_ && at % lineElements == 0 && at + prefetchAhead < ChunkSize)
            prefetchForWrite(chunk + at + prefetchAhead);
        ++size_;
    }

    // A chunk made again where released ones were (releaseBefore, for a list that other
    // threads read as it grows) was last read by those threads: asked for ahead, its lines
    // are owned by the time they are written. Fresh memory gains nothing by it.
    void setWritingAhead(bool on) { writingAhead_ = on; }

    void pop_back() {
        assert(size_ > 0 && "pop_back on an empty list");
        --size_;
    }

    size_t size() const { return size_; }

    static constexpr size_t chunkSize = ChunkSize;
    // The chunks made so far; chunk i holds the elements from i * chunkSize on. A chunk never
    // moves while the list grows, so another thread may read the elements it was told exist.
    size_t chunkCount() const { return chunks_.size(); }
    const T* chunk(size_t i) const { return chunks_[i].get(); }
    bool empty() const { return size_ == 0; }

    T& operator[](size_t i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](size_t i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    // Releases the chunks that hold only elements before index, but the one of the last
    // element; what they held is never read again. Indices stay as they were.
    void releaseBefore(size_t index) {
        for (size_t i = released_; (i + 1) * ChunkSize <= index && (i + 1) * ChunkSize < size_;
             ++i) {
            chunks_[i] = nullptr;
            released_ = i + 1;
        }
    }

    // The first element not released (releaseBefore).
    size_t firstHeld() const { return released_ * ChunkSize; }

    // Empties the list and releases its chunks.
    void clear() {
        chunks_.clear();
        size_ = 0;
        released_ = 0;
    }

    class const_iterator {
    public:
        const_iterator(const ChunkedList* list, size_t index) : list_(list), index_(index) {}
        const T& operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const ChunkedList* list_;
        size_t index_;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
    bool writingAhead_ = false;
    // The chunks before this one were released.
    size_t released_ = 0;
};
