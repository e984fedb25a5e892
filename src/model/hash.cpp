// The keys of the hash-table specialisations.
//
// Number keys are reduced as unsigned 32-bit values. A definition block is keyed by its
// address divided by 4: allocations are at least 4-aligned, so the low bits carry nothing.
#include "hash.h"

#include "objects.h"

unsigned BlockNumberHash::hashKey(BlockNumber* traceId) const {
    return bucketOf(static_cast<uint32_t>(traceId->sfNumber));
}

BlockNumber* BlockNumberHash::find(int sfNumber) const {
    return findInBucket(bucketOf(static_cast<uint32_t>(sfNumber)),
                        [sfNumber](BlockNumber* t) { return t->sfNumber == sfNumber; });
}

unsigned BlockRefHash::bucketOfBlock(const TDFDefinitionBlock* block) const {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(block) / 4 % bucketCount());
}

unsigned BlockRefHash::hashKey(BlockRef* ref) const {
    return bucketOfBlock(ref->block);
}

BlockRef* BlockRefHash::find(const TDFDefinitionBlock* block) const {
    return findInBucket(bucketOfBlock(block), [block](BlockRef* r) { return r->block == block; });
}
