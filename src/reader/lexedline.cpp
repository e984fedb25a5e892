#include "lexedline.h"

#include "lexer.h"

// Each statement's lexing below is its handler's, call for call (reader_messages.cpp,
// reader_loops.cpp); a status the handler would report, or a string, leaves the line as text.
namespace {

// A number the handler requires.
bool required(LineCursor& cursor, std::uint32_t& value) {
    return lexNumber(cursor, value) == NumberStatus::Ok;
}

// A number the handler takes when there is one: false when the token would be reported.
bool optional(LineCursor& cursor, std::uint32_t& value, bool& given) {
    const NumberStatus status = lexNumber(cursor, value);
    given = status == NumberStatus::Ok;
    return given || status == NumberStatus::Absent;
}

// The handler reads an optional string last: only its absence leaves nothing to decode.
bool noString(const LineCursor& cursor) {
    return cursor.atEnd() || *cursor.pos != '"';
}

bool lexTime(LineCursor& cursor, LexedLine& line) {
    std::uint32_t high;
    std::uint32_t low;
    bool both;
    if (!required(cursor, high) || !optional(cursor, low, both))
        return false;
    const std::uint64_t value = both ? static_cast<std::uint64_t>(high) << 32 | low : high;
    line.first = static_cast<std::uint32_t>(value >> 32);
    line.second = static_cast<std::uint32_t>(value);
    return true;
}

// ME and TI: two numbers required, each followed by blanks.
bool lexFirstTwo(LineCursor& cursor, LexedLine& line) {
    if (!required(cursor, line.first))
        return false;
    skipBlanks(cursor);
    if (!required(cursor, line.second))
        return false;
    skipBlanks(cursor);
    return true;
}

bool lexMessage(LineCursor& cursor, LexedLine& line) {
    if (!lexFirstTwo(cursor, line) || !optional(cursor, line.third, line.given))
        return false;
    skipBlanks(cursor);
    return noString(cursor);
}

bool lexThread(LineCursor& cursor, LexedLine& line) {
    if (!lexFirstTwo(cursor, line) || !required(cursor, line.third))
        return false;
    skipBlanks(cursor);
    return noString(cursor);
}

} // namespace

void lexLine(const char* begin, const char* end, LexedLine& line) {
    // An opcode and its arguments, as the reader splits a line.
    if (end - begin < 2)
        return;
    LineCursor cursor{begin + 2, end};
    skipBlanks(cursor);
    bool lexed = false;
    switch (opcodeOf(begin[0], begin[1])) {
    case opcodeOf('T', 'M'):
        line.form = LexedLine::Form::Time;
        lexed = lexTime(cursor, line);
        break;
    case opcodeOf('M', 'E'):
        line.form = LexedLine::Form::Message;
        lexed = lexMessage(cursor, line);
        break;
    case opcodeOf('M', 'R'):
        line.form = LexedLine::Form::Return;
        lexed = optional(cursor, line.first, line.given);
        break;
    case opcodeOf('T', 'I'):
        line.form = LexedLine::Form::Thread;
        lexed = lexThread(cursor, line);
        break;
    case opcodeOf('C', 'I'):
        line.form = LexedLine::Form::CurrentLifeline;
        lexed = optional(cursor, line.first, line.given);
        break;
    default:
        break;
    }
    if (!lexed)
        line = LexedLine();
}

const char* LexedLine::opcode() const {
    static const char* const opcodes[] = {"", "TM", "ME", "MR", "TI", "CI"};
    return opcodes[static_cast<int>(form)];
}
