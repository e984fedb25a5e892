// Chained hash tables of fixed size that find trace-model objects by number or identity.
//
// The tables never grow or rehash: the owners know roughly how many elements they hold and
// pick the bucket count once. Each chain is doubly linked with the newest node first, so among
// elements with equal keys the one inserted last is found (a reused instance number yields the
// newest lifeline). The tables never own their elements; whoever created them deletes them.
// Keys are taken as unsigned 32-bit numbers, so negative numbers land in a valid bucket.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>

class TDFDefinitionBlock;

template <typename T> class Hash;

template <typename T> class Hash<T*> {
public:
    struct Node {
        T* element;
        Node* next;
        Node* prev;
    };

    // Visits every element: buckets in index order, each chain newest first.
    class Iterator {
    public:
        T* operator*() const { return node_->element; }
        Iterator& operator++() {
            node_ = node_->next;
            skipEmpty();
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        friend class Hash;
        Iterator(const Hash* hash, unsigned bucket) : hash_(hash), bucket_(bucket) {
            node_ = bucket_ < hash_->bucketCount_ ? hash_->buckets_[bucket_] : nullptr;
            skipEmpty();
        }
        void skipEmpty() {
            while (!node_ && ++bucket_ < hash_->bucketCount_)
                node_ = hash_->buckets_[bucket_];
        }

        const Hash* hash_;
        unsigned bucket_;
        Node* node_;
    };

    explicit Hash(unsigned bucketCount)
        : buckets_(new Node*[bucketCount]()), bucketCount_(bucketCount) {
        assert(bucketCount > 0 && "a table needs at least one bucket");
    }
    virtual ~Hash() { clear(); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Bucket index of an element: its key modulo the bucket count.
    virtual unsigned hashKey(T* element) const = 0;

    // The node holding the element. Adding an element that is already in the table keeps the
    // one node; *added (when given) tells whether a node was created.
    Node* insert(T* element, bool* added = nullptr) {
        const unsigned bucket = hashKey(element);
        assert(bucket < bucketCount_ && "hashKey must reduce modulo the bucket count");
        for (Node* node = buckets_[bucket]; node; node = node->next) {
            if (node->element != element)
                continue;
            if (added)
                *added = false;
            return node;
        }
        Node* node = new Node{element, buckets_[bucket], nullptr};
        if (node->next)
            node->next->prev = node;
        buckets_[bucket] = node;
        if (added)
            *added = true;
        return node;
    }

    // The same for an element known not to be in the table (a new object): no walk of its
    // chain to look for it.
    Node* insertNew(T* element) {
        const unsigned bucket = hashKey(element);
        assert(bucket < bucketCount_ && "hashKey must reduce modulo the bucket count");
        Node* node = new Node{element, buckets_[bucket], nullptr};
        if (node->next)
            node->next->prev = node;
        buckets_[bucket] = node;
        return node;
    }

    // Removes every node; the elements are not touched.
    void clear() {
        for (unsigned bucket = 0; bucket < bucketCount_; ++bucket) {
            Node* node = buckets_[bucket];
            while (node) {
                Node* next = node->next;
                delete node;
                node = next;
            }
            buckets_[bucket] = nullptr;
        }
    }

    unsigned bucketCount() const { return bucketCount_; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, bucketCount_); }

protected:
    unsigned bucketOf(uint32_t key) const { return key % bucketCount_; }

    // First element of the key's bucket, newest first, for which matches holds; null if none.
    template <typename Matches> T* findInBucket(unsigned bucket, Matches matches) const {
        for (Node* node = buckets_[bucket]; node; node = node->next) {
            if (matches(node->element))
                return node->element;
        }
        return nullptr;
    }

private:
    std::unique_ptr<Node*[]> buckets_;
    unsigned bucketCount_;
};

// The number by which the dynamic trace refers to a definition block. Owned by the reader.
struct BlockNumber {
    TDFDefinitionBlock* block;
    int sfNumber;
};

// The number the writer gave a definition block in its output. Owned by the writer.
struct BlockRef {
    TDFDefinitionBlock* block;
    int refNumber;
};

// Definition blocks by the number the dynamic trace gave them.
class BlockNumberHash : public Hash<BlockNumber*> {
public:
    explicit BlockNumberHash(unsigned bucketCount = 101) : Hash(bucketCount) {}
    unsigned hashKey(BlockNumber* traceId) const override;
    BlockNumber* find(int sfNumber) const;
};

// Definition blocks by identity, with the number the writer gave them.
class BlockRefHash : public Hash<BlockRef*> {
public:
    explicit BlockRefHash(unsigned bucketCount = 101) : Hash(bucketCount) {}
    unsigned hashKey(BlockRef* ref) const override;
    BlockRef* find(const TDFDefinitionBlock* block) const;

private:
    unsigned bucketOfBlock(const TDFDefinitionBlock* block) const;
};
