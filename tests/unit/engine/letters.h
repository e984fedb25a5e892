// Letter sequences for the loop tests.
//
// Each letter of an input text becomes one payload, a Letter record, so equal letters are
// distinct payloads that compare equal by value, as objects of a real trace do. Folded
// sequences are read and written in the canonical form "A (B C)x2 ()x3": letters are atoms, a
// parenthesised list followed by x and a count is a loop. Texts in that form can also be put
// into the sequence directly, which is how the tests place loops there that no sequence of
// appends would make.
#pragma once

#include "loopdetection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// Aligned, so that a payload pointer leaves room for the item tag.
struct alignas(2) Letter {
    char c;
};

inline char letterOf(LoopItem atom) {
    return static_cast<const Letter*>(atom.payload())->c;
}

// The canonical form of a list of items.
inline std::string dumpItems(const LoopItem* items, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (!out.empty())
            out += ' ';
        if (!items[i].isLoop()) {
            out += letterOf(items[i]);
            continue;
        }
        const Loop* loop = items[i].loop();
        out += '(' + dumpItems(loop->bodyItems(), static_cast<std::size_t>(loop->length())) + ")x" +
               std::to_string(loop->iterations);
    }
    return out;
}

class LetterDetection : public LoopDetection {
public:
    // Atoms of the letters in refused may not begin a new loop.
    explicit LetterDetection(int maxPatternLength, std::string refused = std::string())
        : LoopDetection(maxPatternLength), refused(std::move(refused)) {}

    // Appends one payload per letter, spaces skipped.
    void appendLetters(const std::string& letters) {
        for (char c : letters) {
            if (c != ' ')
                append(letter(c));
        }
    }

    // Puts the items of a canonical text at the tail without searching.
    void link(const std::string& canonical) {
        for (const auto& [item, key] : parse(canonical))
            appendItem(item, key, false);
    }

    // Puts the items of a canonical text at the tail one by one, searching after each.
    void place(const std::string& canonical) {
        for (const auto& [item, key] : parse(canonical))
            appendItem(item, key, true);
    }

    void searchNow() { search(); }

    // The engine's item comparisons, for tests of loops on their own.
    bool equal(LoopItem a, LoopItem b) { return itemsEqual(a, keyOf(a), b, keyOf(b)); }
    bool sameBodies(const Loop* a, const Loop* b) { return sameBody(a, b); }
    // The items of a canonical text that holds one item.
    LoopItem parseItem(const std::string& canonical) {
        const std::vector<Keyed> items = parse(canonical);
        EXPECT_EQ(items.size(), 1u) << canonical;
        owned.push_back(items[0].first);
        return items[0].first;
    }

    ~LetterDetection() override {
        for (LoopItem item : owned)
            Loop::destroyItems(&item, 1);
    }

    std::string dump() const { return dumpItems(items(), size()); }

    // Calls of the payload comparison, and the letter pairs compared ("AB " for A against B).
    int comparisons = 0;
    std::string compared;

    Letter* letter(char c) {
        letters.push_back(Letter{c});
        return &letters.back();
    }

protected:
    std::uint32_t payloadKey(const void* payload) override {
        return static_cast<unsigned char>(static_cast<const Letter*>(payload)->c);
    }

    bool payloadsEqual(const void* a, const void* b, std::uint32_t) override {
        ++comparisons;
        const char x = static_cast<const Letter*>(a)->c;
        const char y = static_cast<const Letter*>(b)->c;
        compared += x;
        compared += y;
        compared += ' ';
        return x == y;
    }

    bool canStartLoop(LoopItem first) override {
        return first.isLoop() || refused.find(letterOf(first)) == std::string::npos;
    }

private:
    using Keyed = std::pair<LoopItem, std::uint32_t>;

    std::uint32_t keyOf(LoopItem item) {
        return item.isLoop() ? item.loop()->key() : payloadKey(item.payload());
    }

    // The items of a canonical text, with their keys.
    std::vector<Keyed> parse(const std::string& text) {
        std::size_t pos = 0;
        std::vector<Keyed> items = parseList(text, pos);
        EXPECT_EQ(pos, text.size()) << "unparsed rest in " << text;
        return items;
    }

    std::vector<Keyed> parseList(const std::string& text, std::size_t& pos) {
        std::vector<Keyed> items;
        for (;;) {
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            if (pos == text.size() || text[pos] == ')')
                return items;
            if (text[pos] != '(') {
                Letter* payload = letter(text[pos++]);
                items.emplace_back(LoopItem::atom(payload), payloadKey(payload));
                continue;
            }
            ++pos;
            const std::vector<Keyed> body = parseList(text, pos);
            EXPECT_EQ(text.compare(pos, 2, ")x"), 0) << "bad loop end in " << text;
            pos += 2;
            const std::size_t digits = text.find_first_not_of("0123456789", pos);
            const std::string count = text.substr(pos, digits - pos);
            pos = digits == std::string::npos ? text.size() : digits;
            std::vector<LoopItem> bodyItems;
            std::vector<std::uint32_t> bodyKeys;
            for (const auto& [item, key] : body) {
                bodyItems.push_back(item);
                bodyKeys.push_back(key);
            }
            Loop* loop =
                Loop::create(bodyItems.data(), bodyKeys.data(), static_cast<int>(bodyItems.size()),
                             static_cast<std::uint32_t>(std::stoull(count)));
            items.emplace_back(LoopItem::loop(loop), loop->key());
        }
    }

    std::string refused;
    std::deque<Letter> letters;  // the payloads
    std::vector<LoopItem> owned; // parsed items that are in no sequence
};
