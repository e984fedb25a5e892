// Letter sequences for the reference form of the search (see letters.h for the engine).
//
// Each letter of an input text becomes one payload: a pointer to that character in a copy of
// the text the detection keeps, so equal letters are distinct payloads that compare equal by
// value, as objects of a real trace do. Folded sequences are read and written in the canonical
// form "A (B C)x2 ()x3": letters are atoms, a parenthesised list followed by x and a count is a
// loop. Texts in that form can also be linked into the sequence directly, which is how the
// tests put loops there that no sequence of appends would make.
#pragma once

#include "reference/loopdetection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace reference {

inline char letterOf(const LoopItem* atom) {
    return *static_cast<const char*>(static_cast<const Atom*>(atom)->payload);
}

class LetterAtom : public Atom {
public:
    using Atom::Atom;

    void print(std::ostream& stream) const override { stream << ' ' << letterOf(this); }
    bool equals(const LoopItem* other) const override {
        return other && other->itemType() == LoopItemType::Atom &&
               letterOf(other) == letterOf(this);
    }
};

// The canonical form of a list of items.
inline std::string dumpItems(const LoopItem* first) {
    std::string out;
    for (const LoopItem* item = first; item; item = item->next) {
        if (!out.empty())
            out += ' ';
        if (item->itemType() == LoopItemType::Atom) {
            out += letterOf(item);
            continue;
        }
        const Loop* loop = static_cast<const Loop*>(item);
        out += '(' + dumpItems(loop->body) + ")x" + std::to_string(loop->iterations);
    }
    return out;
}

// Checks the links and lengths of a list and its bodies, and every iteration count against
// minIterations; returns the number of items in the list itself.
inline int checkList(const LoopItem* first, std::uint32_t minIterations = 0) {
    int count = 0;
    const LoopItem* prev = nullptr;
    for (const LoopItem* item = first; item; prev = item, item = item->next) {
        EXPECT_EQ(item->prev, prev) << "at item " << count;
        ++count;
        if (item->itemType() != LoopItemType::Loop)
            continue;
        const Loop* loop = static_cast<const Loop*>(item);
        EXPECT_EQ(checkList(loop->body, minIterations), loop->length);
        EXPECT_GE(loop->iterations, minIterations);
    }
    return count;
}

class LetterDetection : public LoopDetection {
public:
    // Atoms of the letters in refused may not begin a new loop.
    explicit LetterDetection(int maxPatternLength, std::string refused = std::string())
        : LoopDetection(maxPatternLength), refused(std::move(refused)) {}

    // Appends one payload per letter, spaces skipped; returns the text the payloads point into.
    const std::string& appendLetters(const std::string& letters) {
        const std::string& text = keep(letters);
        for (const char& c : text) {
            if (c != ' ')
                append(const_cast<char*>(&c));
        }
        return text;
    }

    // Links the items of a canonical text after the tail without searching.
    void link(const std::string& canonical) {
        for (LoopItem* item = parse(canonical); item;) {
            LoopItem* next = item->next;
            linkTail(item);
            item = next;
        }
    }

    // Links the items of a canonical text one by one, searching after each.
    void place(const std::string& canonical) {
        for (LoopItem* item = parse(canonical); item;) {
            LoopItem* next = item->next;
            linkTail(item);
            search();
            item = next;
        }
    }

    void searchNow() { search(); }

    std::string dump() const { return dumpItems(head()); }

    // The links agree with head, tail and size.
    void checkSequence() const {
        EXPECT_EQ(checkList(head()), size());
        const LoopItem* last = head();
        while (last && last->next)
            last = last->next;
        EXPECT_EQ(last, tail());
    }

    int comparisons = 0;
    std::string compared; // letter pairs of atom comparisons, "AB " for A against B

protected:
    bool canStartLoop(const LoopItem* first) override {
        return first->itemType() != LoopItemType::Atom ||
               refused.find(letterOf(first)) == std::string::npos;
    }

    Atom* createAtom(LoopItem* prev, void* payload, LoopItem* next) override {
        return new LetterAtom(prev, payload, next);
    }

    bool itemsEqual(const LoopItem* a, const LoopItem* b) override {
        ++comparisons;
        if (a && b && a->itemType() == LoopItemType::Atom && b->itemType() == LoopItemType::Atom) {
            compared += letterOf(a);
            compared += letterOf(b);
            compared += ' ';
        }
        return LoopDetection::itemsEqual(a, b);
    }

private:
    const std::string& keep(const std::string& text) {
        texts.push_back(text);
        return texts.back();
    }

    // Builds the unlinked list of a canonical text.
    LoopItem* parse(const std::string& canonical) {
        const std::string& text = keep(canonical);
        std::size_t pos = 0;
        LoopItem* first = parseList(text, pos);
        EXPECT_EQ(pos, text.size()) << "unparsed rest in " << canonical;
        return first;
    }

    LoopItem* parseList(const std::string& text, std::size_t& pos) {
        LoopItem* first = nullptr;
        LoopItem* last = nullptr;
        for (;;) {
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            if (pos == text.size() || text[pos] == ')')
                return first;
            LoopItem* item;
            if (text[pos] == '(') {
                ++pos;
                LoopItem* body = parseList(text, pos);
                EXPECT_EQ(text.compare(pos, 2, ")x"), 0) << "bad loop end in " << text;
                pos += 2;
                const std::size_t digits = text.find_first_not_of("0123456789", pos);
                const std::string count = text.substr(pos, digits - pos);
                pos = digits == std::string::npos ? text.size() : digits;
                item = createLoop(body, static_cast<std::uint32_t>(std::stoull(count)), 0);
            } else {
                item = createAtom(nullptr, const_cast<char*>(&text[pos]), nullptr);
                ++pos;
            }
            item->prev = last;
            if (last)
                last->next = item;
            else
                first = item;
            last = item;
        }
    }

    std::string refused;
    std::deque<std::string> texts; // the payloads point into these
};

} // namespace reference
