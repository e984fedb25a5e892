// Emptying the reader's hash tables at a new trace.
//
// Clearing a standard hash table clears its every bucket, even when it holds nothing: a file of
// many new traces clears the reader's tables at each, most of them empty.
#pragma once

template <typename Table> void clearTable(Table& table) {
    if (!table.empty())
        table.clear();
}
