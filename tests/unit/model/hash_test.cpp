// Hash tables: chains newest first, unsigned keys, identity keys, clear and iteration.
#include "definitions.h"
#include "factory.h"
#include "hash.h"
#include "objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Entries keyed by a number, in as many buckets as the largest table of the model has.
struct Entry {
    int number;
};

// Insertion picks the bucket through hashKey and find computes it from the number, so both must
// use the same conversion and bucketOf. If they differed, an entry would be put in one bucket and
// searched for in another.
class EntryHash : public Hash<Entry*> {
public:
    EntryHash() : Hash(613) {}
    unsigned hashKey(Entry* entry) const override {
        // The cast makes a negative number a large unsigned one before the remainder is taken,
        // which keeps the bucket index in range.
        return bucketOf(static_cast<uint32_t>(entry->number));
    }
    Entry* find(int number) const {
        return findInBucket(bucketOf(static_cast<uint32_t>(number)),
                            [number](Entry* entry) { return entry->number == number; });
    }
};

class EntryHashTest : public testing::Test {
protected:
    Entry* instance(int number) {
        // Each entry is a separate allocation, so the pointers held by the table stay valid when
        // the vector grows.
        owned.push_back(std::make_unique<Entry>(Entry{number}));
        return owned.back().get();
    }

    std::vector<Entry*> elements() const {
        std::vector<Entry*> result;
        for (Entry* entry : hash)
            result.push_back(entry);
        return result;
    }

    // Declared before hash, so the entries outlive the table that points to them.
    std::vector<std::unique_ptr<Entry>> owned;
    EntryHash hash;
};

TEST_F(EntryHashTest, BucketCounts) {
    EXPECT_EQ(hash.bucketCount(), 613u);
    EXPECT_EQ(BlockNumberHash().bucketCount(), 101u);
    EXPECT_EQ(BlockRefHash().bucketCount(), 101u);
    EXPECT_EQ(TDFDBMessageHash().bucketCount(), 51u);
}

// A repeated insert of the same pointer returns the existing node and sets added to false.
// Sameness goes by pointer, not by number.
TEST_F(EntryHashTest, InsertingTwiceKeepsOneNode) {
    Entry* a = instance(7);
    bool added = false;
    auto* first = hash.insert(a, &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(first->element, a);
    auto* second = hash.insert(a, &added);
    EXPECT_FALSE(added);
    EXPECT_EQ(second, first);
    EXPECT_EQ(elements(), std::vector<Entry*>{a});
}

// Two different entries with number 7 both stay in the table; the newer one hides the older from
// find, but iteration still gives both.
TEST_F(EntryHashTest, NewestWithAKeyIsFound) {
    Entry* old = instance(7);
    Entry* reused = instance(7);
    hash.insert(old);
    hash.insert(reused);
    EXPECT_EQ(hash.find(7), reused);
    EXPECT_EQ(hash.find(8), nullptr);
    EXPECT_EQ(elements(), (std::vector<Entry*>{reused, old}));
}

// 1 and 614 share bucket 1: the chain is doubly linked, newest first, and iteration walks
// the buckets in index order.
TEST_F(EntryHashTest, ChainsAreNewestFirstAndLinkedBothWays) {
    Entry* a = instance(614);
    Entry* b = instance(1);
    Entry* c = instance(2);
    auto* nodeA = hash.insert(a);
    auto* nodeC = hash.insert(c);
    auto* nodeB = hash.insert(b);
    EXPECT_EQ(nodeB->next, nodeA);
    EXPECT_EQ(nodeB->prev, nullptr);
    EXPECT_EQ(nodeA->prev, nodeB);
    EXPECT_EQ(nodeA->next, nullptr);
    EXPECT_EQ(nodeC->next, nullptr);
    // 614 % 613 is 1, so a and b share bucket 1 with the later b in front. c follows from bucket 2
    // although it was inserted before b.
    EXPECT_EQ(elements(), (std::vector<Entry*>{b, a, c}));
    EXPECT_EQ(hash.find(614), a);
    EXPECT_EQ(hash.find(1), b);
}

TEST_F(EntryHashTest, KeysAreUnsigned) {
    Entry* big = instance(-1); // 4294967295
    Entry* negative = instance(-2);
    // 4294967295 % 613 is 572, and -2 becomes 4294967294, one bucket lower.
    EXPECT_EQ(hash.hashKey(big), 572u);
    EXPECT_EQ(hash.hashKey(negative), 571u);
    hash.insert(big);
    hash.insert(negative);
    EXPECT_EQ(hash.find(-1), big);
    EXPECT_EQ(hash.find(static_cast<int>(4294967295u)), big);
    EXPECT_EQ(hash.find(-2), negative);
}

TEST_F(EntryHashTest, ClearLeavesTheElements) {
    Entry* a = instance(3);
    // 616 % 613 is 3, so clear has a chain of two nodes to drop and not just single ones.
    Entry* b = instance(616);
    hash.insert(a);
    hash.insert(b);
    hash.clear();
    EXPECT_EQ(hash.find(3), nullptr);
    EXPECT_EQ(hash.find(616), nullptr);
    EXPECT_TRUE(elements().empty());
    EXPECT_EQ(a->number, 3);
    // The table must treat a as new after clear, so no trace of its old node may remain.
    bool added = false;
    hash.insert(a, &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(hash.find(3), a);
}

TEST(TraceIdHashTest, FindsBySfNumber) {
    BlockNumberHash hash;
    BlockNumber first{nullptr, 5};
    // 106 % 101 is 5, so find has to compare the numbers within the chain and cannot stop at the
    // first node.
    BlockNumber other{nullptr, 106}; // same bucket as 5
    hash.insert(&first);
    hash.insert(&other);
    EXPECT_EQ(hash.find(5), &first);
    EXPECT_EQ(hash.find(106), &other);
    EXPECT_EQ(hash.find(6), nullptr);
    EXPECT_EQ(hash.hashKey(&first), 5u);
}

TEST(DBRefHashTest, FindsByBlockIdentity) {
    std::unique_ptr<TDFDefinitionBlock> a(ObjectFactory::instance()->createDefinitionBlock());
    std::unique_ptr<TDFDefinitionBlock> b(ObjectFactory::instance()->createDefinitionBlock());
    BlockRefHash hash;
    BlockRef refA{a.get(), 1};
    BlockRef refB{b.get(), 2};
    hash.insert(&refA);
    EXPECT_EQ(hash.find(a.get()), &refA);
    EXPECT_EQ(hash.find(b.get()), nullptr);
    hash.insert(&refB);
    EXPECT_EQ(hash.find(b.get())->refNumber, 2);
    // The key is the block's address divided by 4, modulo the 101 buckets, so two blocks with
    // equal contents remain different keys.
    EXPECT_EQ(hash.hashKey(&refA), reinterpret_cast<uintptr_t>(a.get()) / 4 % 101);
}

TEST(DBMessageHashTest, KeyIsTheModelNumber) {
    TDFDBMessageHash hash;
    std::unique_ptr<TDFDBMessage> m(ObjectFactory::instance()->createDBMessage(-1, QString()));
    // 4294967295 is a multiple of 51, so id -1 lands in bucket 0. A signed remainder would give
    // -1, which is no bucket.
    EXPECT_EQ(hash.hashKey(m.get()), 4294967295u % 51);
    hash.insert(m.get());
    EXPECT_EQ(hash.find(-1), m.get());
    EXPECT_EQ(hash.find(50), nullptr);
}

} // namespace
