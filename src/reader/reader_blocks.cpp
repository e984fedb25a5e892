// Definition blocks: the statements that open, fill and close a block, the pending style and
// link, and the selection of a block by the dynamic trace.
//
// Any error inside a block rejects it as a whole, so that a trace never refers to half a
// block: the lines up to its end are then ignored and the block is destroyed there. The
// dynamic trace binds small numbers of its own (SF numbers) to blocks by their identification;
// when a selection fails, later statements would only produce follow-up errors, so the reader
// goes silent until the next successful selection.
#include "reader.h"

#include "definitions.h"
#include "factory.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// SF numbers name a block by at most this many identification numbers.
constexpr int maxSfIds = 9;

} // namespace

// Only marks the open block. The object stays allocated so that statementED can still test it and
// delete it, and callers must return at once after the call, since nothing is thrown.
void TraceReader::rejectBlock(const QString& message) {
    readerError(message);
    definingBlock->valid = false;
}

// The block is created before any argument is read, so a DB line that fails still leaves an object
// to carry valid = false until ED. Mode is switched first for the same reason: the lines that
// follow belong to this block even when its configuration is refused.
void TraceReader::statementDB(LineCursor& cursor) {
    mode = Mode::DefinitionBlock;
    // Whatever was pending at top level must not end up on the first declaration inside the block.
    pending.setLinkNumber(0);
    pending.setStyle(nullptr);
    pendingSuperInstance = nullptr;
    definingBlock = objectFactory()->createDefinitionBlock();

    QString name;
    if (!readString(cursor, name, false)) {
        rejectBlock(QCoreApplication::translate("Error", "configuration name must be a string"));
        return;
    }
    TCFConfig* config = findConfig(configs, name);
    if (!config) {
        rejectBlock(QCoreApplication::translate("Error", "undefined configuration name"));
        return;
    }
    // The first configuration found is kept in blockConfig and later blocks are compared with it
    // by pointer. If the first block names A and the second names B, the second is rejected even
    // though B exists.
    if (!blockConfig) {
        blockConfig = config;
    } else if (config != blockConfig) {
        rejectBlock(QCoreApplication::translate(
            "Error", "configuration mistmatch the current, skipping this definition block"));
        return;
    }
    definingBlock->setConfig(config);
}

void TraceReader::statementED(LineCursor&) {
    mode = Mode::TopLevel;
    pending.setLinkNumber(0);
    pending.setStyle(nullptr);
    // After an SI without block numbers this can point to an instance of the block being closed,
    // which may be deleted below, so it must not outlive the block.
    pendingSuperInstance = nullptr;
    // ID may come anywhere in the block, so its absence can only be noticed here. Rejecting now
    // clears valid and sends the block down the delete path.
    if (!definingBlock->hasId)
        rejectBlock(QCoreApplication::translate("Error", "definition block has no id"));
    if (definingBlock->valid) {
        // Runs once all declarations are in, and before the block can be found through blocks_.
        definingBlock->settleLinks();
        // Blocks are kept in the order in which they were closed. Searches depend on it when
        // identifications repeat: SF takes the earliest match, SI the latest.
        blocks_.push_back(definingBlock);
        // The output defines the trace's own blocks before its first object.
        if (streamed_ && objectsMade() > 0)
            breakStream();
        return;
    }
    delete definingBlock;
    definingBlock = nullptr;
}

// Reads numbers up to the end of the line and sets hasId only when all of them were accepted, so a
// line that fails halfway does not count as an identification. Fewer numbers than the
// configuration's length are accepted.
void TraceReader::statementID(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    if (block->hasId) {
        rejectBlock(QCoreApplication::translate("Error", "id statement already defined"));
        return;
    }
    // The number of ids allowed comes from the configuration, so there is nothing to check against
    // without one.
    if (!block->config) {
        rejectBlock(QCoreApplication::translate("Error", "undefined configuration id"));
        return;
    }
    const int idLength = block->config->idLength;
    int stored = 0;
    for (;;) {
        skipBlanks(cursor);
        if (cursor.atEnd()) {
            block->hasId = true;
            return;
        }
        uint32_t number;
        if (!readNumber(cursor, number)) {
            rejectBlock(QCoreApplication::translate("Error", "wrong block identification"));
            return;
        }
        // With an idLength of 2, the line "5 7 9" stores 5 and 7, then meets 9 with stored at 2
        // and rejects the block.
        if (stored >= idLength) {
            rejectBlock(QCoreApplication::translate("Error", "too many id defined"));
            return;
        }
        // The configured length may exceed the room in ids. Numbers past that room still count
        // towards idLength but are not kept.
        if (static_cast<size_t>(stored) < block->ids.size())
            block->ids[static_cast<size_t>(stored)] = static_cast<int>(number);
        ++stored;
    }
}

// All arguments are read into locals first and the source is created last, so a non-null source is
// always a complete one and the check for a second SO can rely on it.
void TraceReader::statementSO(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    if (block->source) {
        rejectBlock(QCoreApplication::translate("Error", "source already defined"));
        return;
    }
    QString fileName;
    if (!readString(cursor, fileName, false)) {
        rejectBlock(QCoreApplication::translate("Error", "file name must be a string"));
        return;
    }
    skipBlanks(cursor);
    uint32_t date;
    if (!readNumber(cursor, date)) {
        rejectBlock(QCoreApplication::translate("Error", "wrong date format"));
        return;
    }
    skipBlanks(cursor);
    QString typeName;
    if (!readString(cursor, typeName, false)) {
        rejectBlock(QCoreApplication::translate("Error", "source type must be a string"));
        return;
    }
    TDFSource::Type type;
    // An empty type name is accepted and means the same as "txt".
    if (typeName.isEmpty() || typeName == QLatin1String("txt")) {
        type = TDFSource::Type::Text;
    } else if (typeName == QLatin1String("xrd")) {
        type = TDFSource::Type::Xrd;
    } else {
        rejectBlock(QCoreApplication::translate("Error", "unknown source type"));
        return;
    }
    block->source.reset(objectFactory()->createSource());
    block->source->fileName = fileName;
    block->source->date = static_cast<int>(date);
    block->source->type = type;
}

void TraceReader::statementIN(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    QString typeName;
    if (!readString(cursor, typeName, false)) {
        rejectBlock(QCoreApplication::translate("Error", "type parameter must be a string"));
        return;
    }
    // Without a configuration the lookup yields null and is reported as an undefined instance
    // type.
    TCFInstanceType* type = blockConfig ? blockConfig->findInstanceType(typeName) : nullptr;
    if (!type) {
        rejectBlock(QCoreApplication::translate("Error", "undefined instance type"));
        return;
    }
    skipBlanks(cursor);
    uint32_t number;
    if (!readNumber(cursor, number)) {
        rejectBlock(QCoreApplication::translate("Error", "wrong identification"));
        return;
    }
    const int id = static_cast<int>(number);
    // IN, MS and TX make this same lookup, so they share one set of numbers within a block: after
    // an instance 3, a text 3 is rejected.
    if (block->findAnyById(id)) {
        rejectBlock(QCoreApplication::translate("Error", "id already defined"));
        return;
    }
    skipBlanks(cursor);
    QString name;
    if (!readString(cursor, name, false)) {
        rejectBlock(QCoreApplication::translate("Error", "name parameter must be a string"));
        return;
    }
    // Created only after the last check, so no early return has an instance to clean up.
    TDFDBInstance* instance = objectFactory()->createDBInstance(id, type, name);
    pending.moveDeclarationTo(instance);
    instance->superInstance = pendingSuperInstance;
    // An SI applies to one instance only; the next IN has no super instance unless another SI
    // precedes it.
    pendingSuperInstance = nullptr;
    instance->block = block;
    block->addInstance(instance);
}

void TraceReader::statementMS(LineCursor& cursor) {
    declareMessageOrText(cursor, true);
}

void TraceReader::statementTX(LineCursor& cursor) {
    declareMessageOrText(cursor, false);
}

// Shared body of MS and TX, which differ in the object made, the list it joins and the wording of
// the first error.
void TraceReader::declareMessageOrText(LineCursor& cursor, bool message) {
    TDFDefinitionBlock* block = definingBlock;
    uint32_t number;
    if (!readNumber(cursor, number)) {
        rejectBlock(message ? QCoreApplication::translate("Error", "can't read MS number")
                            : QCoreApplication::translate("Error", "can't read TX number"));
        return;
    }
    const int id = static_cast<int>(number);
    if (block->findAnyById(id)) {
        rejectBlock(QCoreApplication::translate("Error", "id already defined"));
        return;
    }
    skipBlanks(cursor);
    QString name;
    if (!readString(cursor, name, false)) {
        rejectBlock(QCoreApplication::translate("Error", "second parameter must be a string"));
        return;
    }
    // The cast gives both arms of the conditional a common type. The downcasts below are valid
    // because the same flag chose the object.
    TDFDBObject* object =
        message ? static_cast<TDFDBObject*>(objectFactory()->createDBMessage(id, name))
                : objectFactory()->createDBText(id, name);
    pending.moveDeclarationTo(object);
    if (message) {
        block->addMessage(static_cast<TDFDBMessage*>(object));
        return;
    }
    object->block = block;
    block->addText(static_cast<TDFDBText*>(object));
}

// Takes an instance number, optionally followed by a block identification. Without one, the open
// block itself is searched, so the super instance must be declared before this line. The result
// waits in pendingSuperInstance for the next IN.
void TraceReader::statementSI(LineCursor& cursor) {
    uint32_t number;
    if (!readNumber(cursor, number)) {
        rejectBlock(QCoreApplication::translate("Error", "super-instance id must be a number"));
        return;
    }
    skipBlanks(cursor);
    TDFDefinitionBlock* searched = definingBlock;
    if (!cursor.atEnd()) {
        const int idLength =
            std::min(blockConfig ? blockConfig->idLength : 0, TDFDefinitionBlock::maxStoredIds);
        // A negative length would turn into a huge size when converted to size_t, hence the clamp
        // to zero.
        std::vector<int> ids(static_cast<size_t>(idLength > 0 ? idLength : 0));
        int count = 0;
        while (!cursor.atEnd()) {
            uint32_t id;
            if (!readNumber(cursor, id)) {
                rejectBlock(QCoreApplication::translate("Error", "wrong block identification"));
                return;
            }
            // Numbers beyond the identification length are counted, so they never match.
            if (count < idLength)
                ids[static_cast<size_t>(count)] = static_cast<int>(id);
            ++count;
            skipBlanks(cursor);
        }
        // An identification is looked up among closed blocks only, as the open one joins blocks_
        // at its ED.
        searched = nullptr;
        // More numbers than a block stores can match no block.
        const bool representable = count <= idLength;
        // Searched backwards, so the latest of several matching blocks wins. With an idLength of
        // 2, "1 2 3" gives a count of 3 and the loop is not entered.
        for (auto it = blocks_.rbegin(); representable && it != blocks_.rend() && !searched; ++it) {
            if ((*it)->matchesIds(ids.data(), count))
                searched = *it;
        }
        // An unknown block leaves the open block valid, while an unknown instance in a block that
        // was found rejects it.
        if (!searched)
            return;
    }
    pendingSuperInstance = searched->findInstance(static_cast<int>(number));
    if (!pendingSuperInstance) {
        rejectBlock(QCoreApplication::translate("Error", "referenced super instance not found"));
    }
}

void TraceReader::statementBlockST(LineCursor& cursor) {
    statementST(cursor);
}

// The old style is dropped before anything is read, so a failed ST leaves none pending, and an ST
// without a number clears it with no error. Errors here are only reported; they do not reject an
// open block.
void TraceReader::statementST(LineCursor& cursor) {
    pending.setStyle(nullptr);
    uint32_t number;
    if (!readNumber(cursor, number))
        return;
    // Style numbers belong to a configuration: inside a definition that of the open block applies,
    // elsewhere that of the selected block.
    const TDFDefinitionBlock* block = mode == Mode::DefinitionBlock ? definingBlock : currentBlock;
    if (!block || !block->config) {
        readerError(QCoreApplication::translate(
            "Error", "no current definition block defined (or definition block without tcf link)"));
        return;
    }
    pending.setStyle(block->config->findStyle(static_cast<int>(number)));
    if (!pending.style())
        readerError(QCoreApplication::translate("Error", "can't retrieve style"));
}

// Accepts a string or a number. Each form clears the other, so the last LK decides and a label is
// never pending together with a number. The number is only stored here, not looked up.
void TraceReader::statementBlockLK(LineCursor& cursor) {
    pending.setLinkNumber(0);
    QString label;
    if (readString(cursor, label, false)) {
        pending.setLink(label);
        return;
    }
    pending.setLink(QString());
    uint32_t number;
    if (!readNumber(cursor, number)) {
        rejectBlock(QCoreApplication::translate("Error", "link id must be a number"));
        return;
    }
    pending.setLinkNumber(static_cast<int>(number));
}

// An argument that cannot be read as a string sets a null link, which also removes an earlier
// pending one.
void TraceReader::statementLK(LineCursor& cursor) {
    QString link;
    pending.setLink(readString(cursor, link, true) ? link : QString());
}

void TraceReader::statementSF(LineCursor& cursor) {
    // Cleared first, so every early return leaves no block selected, not the previous one.
    currentBlock = nullptr;
    uint32_t sfNumber;
    if (!readNumber(cursor, sfNumber))
        return;
    int ids[maxSfIds];
    int count = 0;
    for (;;) {
        skipBlanks(cursor);
        if (cursor.atEnd())
            break;
        uint32_t id;
        if (!readNumber(cursor, id))
            break;
        // Tested before the store: a tenth number arrives with count at 9, where ids[9] would lie
        // past the end of the array.
        if (count == maxSfIds) {
            readerError(
                QCoreApplication::translate("Internal Error", "internal error: sf_id overflow"));
            return;
        }
        ids[count++] = static_cast<int>(id);
    }
    // The earliest matching block wins, unlike in SI.
    for (TDFDefinitionBlock* block : blocks_) {
        if (block->matchesIds(ids, count)) {
            currentBlock = block;
            break;
        }
    }
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "definition block not found (SF)"));
        // Returns before the bindings are touched, so an earlier binding of this SF number stays
        // as it was.
        enterSilentMode();
        return;
    }
    restartAnalysis();
    const int number = static_cast<int>(sfNumber);
    // An SF number may be used again: its existing entry is pointed at the new block, and a later
    // CS with that number selects it.
    if (BlockNumber* traceId = traceIds.find(number)) {
        traceId->block = currentBlock;
        return;
    }
    traceIds.insert(new BlockNumber{currentBlock, number});
    traceIdsGiven = true;
}

// Selects a block again by a number that an earlier SF bound, without repeating its
// identification. An unbound number leaves currentBlock null and silences the reader.
void TraceReader::statementCS(LineCursor& cursor) {
    currentBlock = nullptr;
    uint32_t sfNumber;
    if (!readNumber(cursor, sfNumber))
        return;
    if (BlockNumber* traceId = traceIds.find(static_cast<int>(sfNumber)))
        currentBlock = traceId->block;
    restartAnalysis();
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "definition block not found (CS)"));
        enterSilentMode();
    }
}
