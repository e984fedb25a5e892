// A growing array of plain values: the top level of a fold, and its keys.
//
// A trace held whole has a top level of about one item per object, tens of megabytes grown one
// append at a time. A vector that doubles copies it each time and takes the page faults of the
// new memory again: on a trace that folds little (strace-md5sum) that was a quarter of the
// fold's time. Here a large array lives in a mapping of its own that grows where it is (the
// system moves the pages when it must; it copies nothing, and faults in only what is added).
// Small arrays, the bodies of input loops by the thousand, stay on the heap. Asking for huge
// pages as well made the runs slower: the system clears two megabytes at a fault, on the
// thread that faults.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

class MappedMemory {
public:
    // Memory for at least bytes, in whole pages: the caller keeps the size it got.
    static void* map(std::size_t& bytes);
    // The mapping at memory, of oldBytes, made at least newBytes long, its contents kept;
    // newBytes is rounded as by map. The memory may move.
    static void* grow(void* memory, std::size_t oldBytes, std::size_t& newBytes);
    static void unmap(void* memory, std::size_t bytes);
};

template <typename T> class ItemArray {
    static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");

public:
    ItemArray() = default;
    ~ItemArray() { release(); }
    ItemArray(const ItemArray&) = delete;
    ItemArray& operator=(const ItemArray&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void reserve(std::size_t count) {
        if (count > capacity_)
            grow(count);
    }
    // Shorter, or longer with values of T{}.
    void resize(std::size_t count) {
        reserve(count);
        for (std::size_t i = size_; i < count; ++i)
            data_[i] = T{};
        size_ = count;
    }
    void clear() { size_ = 0; }
    // Drops the first count values.
    void eraseFront(std::size_t count) {
        std::memmove(data_, data_ + count, (size_ - count) * sizeof(T));
        size_ -= count;
    }

private:
    // Beyond this the array is mapped: below, a mapping would cost more than it saves.
    static constexpr std::size_t mapFrom = std::size_t(1) << 20;

    void grow(std::size_t count);
    void release();

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t mappedBytes_ = 0; // 0 while on the heap
};

template <typename T> void ItemArray<T>::grow(std::size_t count) {
    std::size_t capacity = capacity_ < 16 ? 16 : 2 * capacity_;
    if (capacity < count)
        capacity = count;
    std::size_t bytes = capacity * sizeof(T);
    if (mappedBytes_ == 0 && bytes < mapFrom) {
        void* memory = std::realloc(data_, bytes);
        if (!memory)
            throw std::bad_alloc();
        data_ = static_cast<T*>(memory);
    } else if (mappedBytes_ == 0) {
        void* memory = MappedMemory::map(bytes);
        if (size_ > 0)
            std::memcpy(memory, data_, size_ * sizeof(T));
        std::free(data_);
        data_ = static_cast<T*>(memory);
        mappedBytes_ = bytes;
    } else {
        data_ = static_cast<T*>(MappedMemory::grow(data_, mappedBytes_, bytes));
        mappedBytes_ = bytes;
    }
    capacity_ = bytes / sizeof(T);
}

template <typename T> void ItemArray<T>::release() {
    if (mappedBytes_ != 0)
        MappedMemory::unmap(data_, mappedBytes_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = mappedBytes_ = 0;
}
