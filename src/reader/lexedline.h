// A line of a dynamic trace as the thread that reads ahead of the reader leaves it.
//
// Nearly every line of a real trace is one of five statements: a time stamp (TM), a message
// (ME), its return (MR), a thread switch (TI) or a current lifeline (CI), with a few numbers
// and no string. Those are lexed on the thread that reads the file, and reach the reader as
// their numbers. Any other line, and any of these whose lexing would lead to a diagnostic or
// has a string to decode, reaches it as its text, which it lexes as before. Lexing is a function
// of the line's bytes alone, so the numbers are those the reader would have read from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LexedLine {
    enum class Form : std::uint8_t {
        Text,            // spans[first] of the batch
        Time,            // TM: first the high word, second the low one
        Message,         // ME: model, target; given: a call number (third) follows
        Return,          // MR; given: a model (first)
        Thread,          // TI: thread, state, priority
        CurrentLifeline, // CI; given: a number (first)
    };
    Form form = Form::Text;
    bool given = false;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;

    std::uint64_t wide() const { return static_cast<std::uint64_t>(first) << 32 | second; }
    // The two bytes of the statement a lexed form stands for; empty for Form::Text.
    const char* opcode() const;
};

// Sets line, as made, to the statement form of the line when it has one; it stays Form::Text
// otherwise. In place: a line built apart and copied is read back whole right after its
// fields were written one by one, which the processor cannot forward from its stores.
void lexLine(const char* begin, const char* end, LexedLine& line);

// Lines read ahead, with the text of those handed on as text.
struct LexedBatch {
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    std::vector<LexedLine> lines;
    std::vector<Span> spans;
    std::vector<char> text;

    void clear() {
        lines.clear();
        spans.clear();
        text.clear();
    }
    // The text of a Form::Text line.
    const char* begin(const LexedLine& line) const {
        return text.data() + spans[line.first].offset;
    }
    const char* end(const LexedLine& line) const {
        const Span& span = spans[line.first];
        return text.data() + span.offset + span.length;
    }
};
