// The trace writer's shared steps: number form, quoted texts, and the block and instance
// selections that let each object leave out what the reader of the output already knows.
//
// The writer mirrors the reader's state as the written lines will leave it: which block is
// selected and which lifeline is current. Blocks are introduced once with their identification
// numbers under a number of the writer's own, counted from 1, and reselected by that number
// later, so the output does not depend on the SF numbers of the input.
#include "writer.h"

#include "config.h"
#include "definitions.h"
#include "objects.h"
#include "style.h"
#include "textobjects.h"
#include "traceoutput.h"

#include "thread.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The trace number form, as writeNumber writes it; returns the length.
size_t formatNumber(uint32_t value, char* out) {
    if (value < 1000000)
        return formatDecimal(value, out);
    static const char hexDigits[] = "0123456789abcdef";
    char text[11];
    char* end = text + sizeof text;
    char* p = end;
    *--p = 'h';
    do {
        *--p = hexDigits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    // A number always begins with a digit, or it would read as no number.
    if (p[0] >= 'a')
        *--p = '0';
    const size_t length = static_cast<size_t>(end - p);
    std::memcpy(out, p, length);
    return length;
}

// "TM ...", "TS ..." or "HS ...": the low word alone, or the high word and the low word.
size_t formatClockLine(const char* opcode, uint64_t value, char* out) {
    size_t length = 0;
    out[length++] = opcode[0];
    out[length++] = opcode[1];
    out[length++] = ' ';
    if (value >> 32) {
        length += formatNumber(static_cast<uint32_t>(value >> 32), out + length);
        out[length++] = ' ';
    }
    length += formatNumber(static_cast<uint32_t>(value), out + length);
    out[length++] = '\n';
    return length;
}

constexpr size_t clockLineRoom = 32;

} // namespace

TraceWriter::TraceWriter(TraceOutput& stream) : stream_(stream) {}

TraceWriter::TraceWriter(TraceOutput& stream, const TraceWriter& other)
    : stream_(stream), fallbackBlock_(other.fallbackBlock_), blockKnown_(false),
      instanceKnown_(false), clockKnown_(!other.deletionTimes_ && !other.timed_),
      deletionTimes_(other.deletionTimes_), nextRefNumber(other.nextRefNumber),
      timed_(other.timed_), timeUnit_(other.timeUnit_), stepKnown_(!other.timed_),
      heapKnown_(!other.timed_) {
    for (const BlockRef* ref : other.refs)
        refs.insert(new BlockRef{ref->block, ref->refNumber});
}

TraceWriter::~TraceWriter() {
    for (BlockRef* ref : refs)
        delete ref;
}

void TraceWriter::writeHexNumber(uint32_t value) {
    char text[11];
    stream_.write(text, formatNumber(value, text));
}

void TraceWriter::writeQuoted(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    stream_.put('"');
    const char* run = bytes.constData();
    const char* end = run + bytes.size();
    for (const char* p = run; p != end; ++p) {
        if (*p != '"' && *p != '\\')
            continue;
        stream_.write(run, static_cast<size_t>(p - run));
        stream_.put('\\');
        run = p;
    }
    stream_.write(run, static_cast<size_t>(end - run));
    stream_.put('"');
}

bool TraceWriter::selectBlock(TDFDefinitionBlock* block) {
    if (!block || (blockKnown_ && block == currentBlock_))
        return false;
    currentBlock_ = block;
    blockKnown_ = true;
    if (const BlockRef* ref = refs.find(block)) {
        stream_ << "CS ";
        stream_.writeSigned(ref->refNumber);
        stream_.put('\n');
        return true;
    }
    BlockRef* ref = new BlockRef{block, nextRefNumber++};
    refs.insert(ref);
    stream_ << "SF ";
    stream_.writeSigned(ref->refNumber);
    const int idCount = block->config ? block->config->idLength : 0;
    for (int i = 0; i < idCount; ++i) {
        stream_.put(' ');
        writeNumber(static_cast<uint32_t>(block->idAt(i)));
    }
    stream_.put('\n');
    return true;
}

void TraceWriter::ensureBlock(TDFDefinitionBlock* block) {
    if (blockKnown_ && !currentBlock_)
        selectBlock(block ? block : fallbackBlock_);
}

void TraceWriter::deselectBlock() {
    if (blockKnown_ && !currentBlock_)
        return;
    currentBlock_ = nullptr;
    blockKnown_ = true;
    stream_ << "SF\n";
}

void TraceWriter::writeTime(uint64_t time) {
    if (timed_ && stamping_)
        return;
    if (clockKnown_ && time == clock_)
        return;
    clock_ = time;
    clockKnown_ = true;
    char line[clockLineRoom];
    stream_.write(line, formatClockLine("TM", time, line));
}

void TraceWriter::placeClock(uint64_t time) {
    char line[clockLineRoom];
    if (!clockKnown_ || clock_ != time)
        stream_.write(line, formatClockLine("TM", time, line));
    if (nextKnown_) {
        const uint64_t step = next_ - time;
        if (!stepKnown_ || step != step_) {
            // Worth it when shorter than the "TM" the next stamp would need.
            char setLine[clockLineRoom];
            const size_t stepLength = formatClockLine("TS", step, line);
            if (stepLength < formatClockLine("TM", next_, setLine)) {
                stream_.write(line, stepLength);
                step_ = step;
                stepKnown_ = true;
            }
        }
    }
    clock_ = time + step_;
    // Without knowing the step, a writer that took up another's output does not know where
    // the stamp leaves the clock.
    clockKnown_ = stepKnown_;
}

void TraceWriter::writeHeap(uint64_t size) {
    heap_ = size;
    heapKnown_ = true;
    char line[clockLineRoom];
    stream_.write(line, formatClockLine("HS", size, line));
}

void TraceWriter::enterLoopBody(const uint64_t* start) {
    if (!timed_ || !stamping_)
        return;
    // The loop's end sets the clock again: no step is chosen for it; the step after the end
    // is chosen by the time after the loop.
    afterLoopKnown_ = nextKnown_;
    afterLoop_ = next_;
    nextKnown_ = false;
    if (start)
        placeClock(*start);
    if (step_ != 0 || !stepKnown_) {
        // Before the loop start, which then takes the clock's time and leaves it there.
        stream_ << "TS 0\n";
        step_ = 0;
        stepKnown_ = true;
        if (start) {
            clock_ = *start;
            clockKnown_ = true;
        }
    }
    stamping_ = false;
}

void TraceWriter::leaveLoopBody(const uint64_t* end) {
    if (!timed_ || stamping_)
        return;
    stamping_ = true;
    // Wherever the body's deletions left it.
    clockKnown_ = false;
    setNextTime(afterLoopKnown_, afterLoop_);
    if (end)
        placeClock(*end);
}

void TraceWriter::resetClock() {
    clock_ = 0;
    step_ = 0;
    heap_ = 0;
    clockKnown_ = stepKnown_ = heapKnown_ = true;
}

bool TraceWriter::canName(const TDFInstance* instance) {
    return instance->instanceId != 0;
}

bool TraceWriter::selectInstance(TDFInstance* instance) {
    if (instanceKnown_ && instance == currentInstance_)
        return false;
    currentInstance_ = instance;
    currentNameable_ = true;
    instanceKnown_ = true;
    stream_ << "CI ";
    writeNumber(instance ? static_cast<uint32_t>(instance->instanceId) : 0);
    stream_.put('\n');
    return true;
}

void TraceWriter::writeLink(const TDFObject* object) {
    // An inherited link is found again through the definition when the output is read; an
    // empty one of its own replaces it, so it is written too.
    if (object->link().isNull())
        return;
    stream_ << "LK ";
    writeQuoted(object->effectiveLink());
    stream_.put('\n');
}

void TraceWriter::writeStyle(const TDFObject* object) {
    writeStyle(object, nullptr);
}

void TraceWriter::writeStyle(const TDFObject* object, TDFDefinitionBlock* block) {
    const Style* style = object->style();
    if (!style)
        return;
    // A style statement is read only with some block selected.
    ensureBlock(block);
    stream_ << "ST ";
    stream_.writeSigned(style->id);
    stream_.put('\n');
}

void TraceWriter::writeNote(TDFNote* note) {
    writeNote(note, nullptr);
}

void TraceWriter::writeNote(TDFNote* note, TDFDefinitionBlock* block) {
    if (!note)
        return;
    if (note->dbText)
        selectBlock(note->dbText->block);
    writeLink(note);
    writeStyle(note, block);
    stamp(note->time);
    stream_ << "NO ";
    writeTextRef(note);
    stream_.put('\n');
}

bool TraceWriter::writeGlyph(const TDFGlyph* glyph, TDFDefinitionBlock* block) {
    if (!glyph || !glyph->glyphModel)
        return false;
    // The glyph's model comes from the configuration of the selected block, and its static
    // text from that block itself.
    TDFDefinitionBlock* home = glyph->dbText ? glyph->dbText->block : glyph->block;
    if (!home)
        home = block ? block : currentBlock_;
    if (!home)
        return false;
    writeLink(glyph);
    selectBlock(home);
    stamp(glyph->time);
    stream_ << "GL ";
    writeNumber(static_cast<uint32_t>(glyph->glyphModel->id));
    if (glyph->dbText || !glyph->text().isNull()) {
        stream_.put(' ');
        writeTextRef(glyph);
    }
    stream_.put('\n');
    return true;
}

void TraceWriter::writeDefinition(const TDFDefinitionBlock* block) {
    if (!block->config)
        return;
    auto declaration = [this](const TDFDBObject* object) {
        if (object->style) {
            stream_ << "ST ";
            stream_.writeSigned(object->style->id);
            stream_.put('\n');
        }
        if (!object->linkLabel.isNull()) {
            stream_ << "LK ";
            writeQuoted(object->linkLabel);
            stream_.put('\n');
        } else if (object->linkNumber != 0) {
            stream_ << "LK ";
            writeNumber(static_cast<uint32_t>(object->linkNumber));
            stream_.put('\n');
        }
    };
    auto named = [this](const char* opcode, const TDFDBObject* object) {
        stream_ << opcode;
        writeNumber(static_cast<uint32_t>(object->id));
        stream_.put(' ');
        writeQuoted(object->name);
        stream_.put('\n');
    };
    stream_ << "DB ";
    writeQuoted(block->config->name);
    stream_ << "\nID";
    for (size_t i = 0; i < block->ids.size(); ++i) {
        stream_.put(' ');
        writeNumber(static_cast<uint32_t>(block->ids[i]));
    }
    stream_.put('\n');
    if (const TDFSource* source = block->source.get()) {
        stream_ << "SO ";
        writeQuoted(source->fileName);
        stream_.put(' ');
        writeNumber(static_cast<uint32_t>(source->date));
        stream_ << (source->type == TDFSource::Type::Xrd ? " \"xrd\"\n" : " \"txt\"\n");
    }
    for (const TDFDBInstance* instance : block->instances) {
        declaration(instance);
        if (const TDFDBInstance* super = instance->superInstance) {
            stream_ << "SI ";
            writeNumber(static_cast<uint32_t>(super->id));
            if (super->block != block) {
                for (int id : super->block->ids) {
                    stream_.put(' ');
                    writeNumber(static_cast<uint32_t>(id));
                }
            }
            stream_.put('\n');
        }
        stream_ << "IN ";
        writeQuoted(instance->type->name);
        stream_.put(' ');
        named("", instance);
    }
    for (const TDFDBMessage* message : block->messages) {
        declaration(message);
        named("MS ", message);
    }
    for (const TDFDBText* text : block->texts) {
        declaration(text);
        named("TX ", text);
    }
    stream_ << "ED\n";
}

void TraceWriter::writeTraceHead(const TDFObject* first, bool always) {
    writeHead(first, always);
    if (timed_ && !timeUnit_.isNull()) {
        stream_ << "TU ";
        writeQuoted(timeUnit_);
        stream_.put('\n');
    }
}

void TraceWriter::writeHead(const TDFObject* first, bool always) {
    for (const TDFDefinitionBlock* block : ownDefinitions_)
        writeDefinition(block);
    const TDFNewTrace* start = first && first->kind == ObjectKind::NewTrace
                                   ? static_cast<const TDFNewTrace*>(first)
                                   : nullptr;
    if (!start || !start->carried.any()) {
        if (always) {
            stream_ << "NT\n";
            resetClock();
        }
        return;
    }
    // A trace of its own, which the new-trace statement then drops, but for what it leaves.
    const TDFNewTrace::Carried& carried = start->carried;
    std::vector<const TDFDefinitionBlock*> introduced;
    const TDFDefinitionBlock* selected = nullptr;
    auto select = [&](const TDFDefinitionBlock* block) {
        if (!block || block == selected)
            return;
        selected = block;
        auto found = std::find(introduced.begin(), introduced.end(), block);
        if (found != introduced.end()) {
            stream_ << "CS ";
            stream_.writeSigned(static_cast<int>(found - introduced.begin()) + 1);
            stream_.put('\n');
            return;
        }
        introduced.push_back(block);
        stream_ << "SF ";
        stream_.writeSigned(static_cast<int>(introduced.size()));
        const int idCount = block->config ? block->config->idLength : 0;
        for (int i = 0; i < idCount; ++i) {
            stream_.put(' ');
            writeNumber(static_cast<uint32_t>(block->idAt(i)));
        }
        stream_.put('\n');
    };
    // Each binding of a static instance counts, even of a lifeline bound already.
    for (const auto& occurrences : carried.occurrences) {
        select(occurrences.first->block);
        for (int i = 0; i < occurrences.second; ++i) {
            stream_ << "NI ";
            writeNumber(static_cast<uint32_t>(occurrences.first->id));
            stream_ << " 1\n";
        }
    }
    if (carried.modelessCount > 0 && carried.anyModel) {
        select(carried.anyModel->block);
        for (int i = 0; i < carried.modelessCount; ++i) {
            stream_ << "ME ";
            writeNumber(static_cast<uint32_t>(carried.anyModel->id));
            stream_.put(' ');
            writeNumber(static_cast<uint32_t>(i + 2));
            stream_.put('\n');
        }
    }
    // Threads take the colours in the order they appear: other threads come first until the
    // running one gets its colour, then until the next colour is reached.
    const TDFThread* running = carried.runningThread;
    if (running || carried.nextThreadColour != 0) {
        if (!selected)
            select(carried.block);
        constexpr int colours = 11;
        int next = 0;
        uint32_t other = running ? static_cast<uint32_t>(running->threadId) : 0;
        auto thread = [&](uint32_t id, int state, const QString& name) {
            stream_ << "TI ";
            writeNumber(id);
            stream_.put(' ');
            writeNumber(static_cast<uint32_t>(state));
            stream_ << " 0";
            if (!name.isNull()) {
                stream_.put(' ');
                writeQuoted(name);
            }
            stream_.put('\n');
        };
        auto newThread = [&](int state) {
            ++other;
            if (running && other == static_cast<uint32_t>(running->threadId))
                ++other;
            thread(other, state, QString());
            next = (next + 1) % colours;
        };
        if (running) {
            while (next != running->colour)
                newThread(1);
            thread(static_cast<uint32_t>(running->threadId), 1, running->name);
            next = (next + 1) % colours;
            if (next != carried.nextThreadColour) {
                while (next != carried.nextThreadColour)
                    newThread(1);
                thread(static_cast<uint32_t>(running->threadId), 1, QString());
            }
        } else if (carried.idleState >= 0) {
            while (next != carried.nextThreadColour)
                newThread(carried.idleState);
        }
    }
    stream_ << "NT\n";
    resetClock();
}

void TraceWriter::writeTextRef(const TDFTextObject* object) {
    if (!object->dbText) {
        writeQuoted(object->effectiveText());
        return;
    }
    stream_.writeUnsigned(static_cast<uint32_t>(object->dbText->id));
    // A note or glyph may add a literal text of its own to its static one.
    if (!object->text().isNull()) {
        stream_.put(' ');
        writeQuoted(object->text());
    }
}
