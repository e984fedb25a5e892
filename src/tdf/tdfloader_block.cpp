// Definition blocks: the statements that open, fill and close a block, the pending style and
// link, and the selection of a block by the dynamic trace.
//
// Any error inside a block rejects it as a whole, so that a trace never refers to half a
// block: the lines up to its end are then ignored and the block is destroyed there. The
// dynamic trace binds small numbers of its own (SF numbers) to blocks by their identification;
// when a selection fails, later statements would only produce follow-up errors, so the reader
// goes silent until the next successful selection.
#include "tdfloader.h"

#include "tdf_db.h"
#include "tdffactory.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// SF numbers name a block by at most this many identification numbers.
constexpr int maxSfIds = 9;

} // namespace

// Whatever goes wrong here, the block exists and the mode is set, so that the error can be marked
// on it and statementED can destroy it. The first configuration found stays in blockConfig, and
// each later block must name the same one.
void TDFLoader::statementDB(LineCursor& cursor) {
    mode = Mode::DefinitionBlock;
    pendingLinkNumber = 0;
    pendingStyle = nullptr;
    pendingSuperInstance = nullptr;
    definingBlock = getFactory()->createDefinitionBlock();

    QString name;
    if (!readString(cursor, name, false)) {
        readerError(QCoreApplication::translate("Error", "configuration name must be a string"));
        definingBlock->valid = false;
        return;
    }
    TCFConfig* config = findConfig(configs, name);
    if (!config) {
        readerError(QCoreApplication::translate("Error", "undefined configuration name"));
        definingBlock->valid = false;
        return;
    }
    if (!blockConfig) {
        blockConfig = config;
    } else if (config != blockConfig) {
        readerError(QCoreApplication::translate(
            "Error", "configuration mistmatch the current, skipping this definition block"));
        definingBlock->valid = false;
        return;
    }
    // Has to come before the id statement: statementID takes the identification length from
    // block->config and rejects a block without one.
    definingBlock->setConfig(config);
}

// Keeps or destroys the block. It joins blocks_ only with an id and without an error; until then
// neither statementSF nor a block search in statementSI can find it.
void TDFLoader::statementED(LineCursor&) {
    mode = Mode::TopLevel;
    pendingLinkNumber = 0;
    pendingStyle = nullptr;
    pendingSuperInstance = nullptr;
    if (!definingBlock->hasId) {
        readerError(QCoreApplication::translate("Error", "definition block has no id"));
        definingBlock->valid = false;
    }
    if (definingBlock->valid) {
        // blocks_ holds the block from now on, so it is not deleted. definingBlock still points at
        // it, but with the mode back at top level statementST uses currentBlock instead.
        blocks_.push_back(definingBlock);
        return;
    }
    delete definingBlock;
    definingBlock = nullptr;
}

// hasId is set only when the end of the line is reached, so a line that fails halfway leaves the
// block without an id. Fewer numbers than idLength are accepted. With an idLength of 3, a fourth
// number finds stored at 3 and rejects the block.
void TDFLoader::statementID(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    if (block->hasId) {
        readerError(QCoreApplication::translate("Error", "id statement already defined"));
        block->valid = false;
        return;
    }
    if (!block->config) {
        readerError(QCoreApplication::translate("Error", "undefined configuration id"));
        block->valid = false;
        return;
    }
    const int idLength = block->config->idLength;
    int stored = 0;
    for (;;) {
        // Skipped before the test for the end, so that trailing blanks close the list instead of
        // being read as another number.
        skipBlanks(cursor);
        if (cursor.atEnd()) {
            block->hasId = true;
            return;
        }
        uint32_t number;
        if (!readNumber(cursor, number)) {
            readerError(QCoreApplication::translate("Error", "wrong block identification"));
            block->valid = false;
            return;
        }
        if (stored >= idLength) {
            readerError(QCoreApplication::translate("Error", "too many id defined"));
            block->valid = false;
            return;
        }
        // The configured length may exceed the room in ids; a number beyond that room is counted
        // in stored but not kept.
        if (static_cast<size_t>(stored) < block->ids.size())
            block->ids[static_cast<size_t>(stored)] = static_cast<int>(number);
        ++stored;
    }
}

void TDFLoader::statementSO(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    if (block->source) {
        readerError(QCoreApplication::translate("Error", "source already defined"));
        block->valid = false;
        return;
    }
    QString fileName;
    if (!readString(cursor, fileName, false)) {
        readerError(QCoreApplication::translate("Error", "file name must be a string"));
        block->valid = false;
        return;
    }
    skipBlanks(cursor);
    uint32_t date;
    if (!readNumber(cursor, date)) {
        readerError(QCoreApplication::translate("Error", "wrong date format"));
        block->valid = false;
        return;
    }
    skipBlanks(cursor);
    QString typeName;
    if (!readString(cursor, typeName, false)) {
        readerError(QCoreApplication::translate("Error", "source type must be a string"));
        block->valid = false;
        return;
    }
    int type;
    if (typeName.isEmpty() || typeName == QLatin1String("txt")) {
        type = TDFSource::TEXT;
    } else if (typeName == QLatin1String("xrd")) {
        type = TDFSource::XRD;
    } else {
        readerError(QCoreApplication::translate("Error", "unknown source type"));
        block->valid = false;
        return;
    }
    // Made only after name, date and type have all been read: a line in error leaves the block
    // without a source, never with a half-filled one.
    block->source.reset(getFactory()->createSource());
    block->source->fileName = fileName;
    block->source->date = static_cast<int>(date);
    block->source->type = type;
}

// Declares a static lifeline, which takes the style, link and super instance left pending by the
// statements before it. All checks come before the object is created, so a failing line adds
// nothing to the block.
void TDFLoader::statementIN(LineCursor& cursor) {
    TDFDefinitionBlock* block = definingBlock;
    QString typeName;
    if (!readString(cursor, typeName, false)) {
        readerError(QCoreApplication::translate("Error", "type parameter must be a string"));
        block->valid = false;
        return;
    }
    // For a block that passed statementDB this is its own configuration, since a block naming
    // another one is rejected there.
    TCFInstanceType* type = blockConfig ? blockConfig->findInstanceType(typeName) : nullptr;
    if (!type) {
        readerError(QCoreApplication::translate("Error", "undefined instance type"));
        block->valid = false;
        return;
    }
    skipBlanks(cursor);
    uint32_t number;
    if (!readNumber(cursor, number)) {
        readerError(QCoreApplication::translate("Error", "wrong identification"));
        block->valid = false;
        return;
    }
    const int id = static_cast<int>(number);
    // declareMessageOrText makes the same check, so a number has to be new to this lookup
    // whichever kind of object it is for.
    if (block->findAnyById(id)) {
        readerError(QCoreApplication::translate("Error", "id already defined"));
        block->valid = false;
        return;
    }
    skipBlanks(cursor);
    QString name;
    if (!readString(cursor, name, false)) {
        readerError(QCoreApplication::translate("Error", "name parameter must be a string"));
        block->valid = false;
        return;
    }
    TDFDBInstance* instance = getFactory()->createDBInstance(id, type, name);
    instance->style = pendingStyle;
    instance->linkNumber = pendingLinkNumber;
    instance->superInstance = pendingSuperInstance;
    instance->linkLabel = pendingLink;
    // Pending values serve one declaration; left in place, they would pass to the next one as
    // well.
    pendingStyle = nullptr;
    pendingLinkNumber = 0;
    pendingSuperInstance = nullptr;
    pendingLink = QString();
    instance->block = block;
    block->addInstance(instance);
}

void TDFLoader::statementMS(LineCursor& cursor) {
    declareMessageOrText(cursor, true);
}

void TDFLoader::statementTX(LineCursor& cursor) {
    declareMessageOrText(cursor, false);
}

// Common part of MS and TX; the flag selects the error text, the kind of object and the list it
// joins. A pending super instance is not taken here: it waits for the next instance or the end of
// the block.
void TDFLoader::declareMessageOrText(LineCursor& cursor, bool message) {
    TDFDefinitionBlock* block = definingBlock;
    uint32_t number;
    if (!readNumber(cursor, number)) {
        readerError(message ? QCoreApplication::translate("Error", "can't read MS number")
                            : QCoreApplication::translate("Error", "can't read TX number"));
        block->valid = false;
        return;
    }
    const int id = static_cast<int>(number);
    if (block->findAnyById(id)) {
        readerError(QCoreApplication::translate("Error", "id already defined"));
        block->valid = false;
        return;
    }
    skipBlanks(cursor);
    QString name;
    if (!readString(cursor, name, false)) {
        readerError(QCoreApplication::translate("Error", "second parameter must be a string"));
        block->valid = false;
        return;
    }
    // Pointers to a message and to a text have no common type for the conditional operator, so one
    // side is cast to the base. The casts back further down rely on the same flag.
    TDFDBObject* object = message
                              ? static_cast<TDFDBObject*>(getFactory()->createDBMessage(id, name))
                              : getFactory()->createDBText(id, name);
    object->style = pendingStyle;
    object->linkLabel = pendingLink;
    object->linkNumber = pendingLinkNumber;
    pendingStyle = nullptr;
    pendingLink = QString();
    pendingLinkNumber = 0;
    if (message) {
        block->addMessage(static_cast<TDFDBMessage*>(object));
        return;
    }
    object->block = block;
    block->addText(static_cast<TDFDBText*>(object));
}

// Finds the instance that the next IN statement takes as its super instance. The first number is
// the instance's id, and the numbers after it name the block to search. Without them the block
// being defined is searched, so the super instance must already be declared there.
void TDFLoader::statementSI(LineCursor& cursor) {
    uint32_t number;
    if (!readNumber(cursor, number)) {
        readerError(QCoreApplication::translate("Error", "super-instance id must be a number"));
        definingBlock->valid = false;
        return;
    }
    skipBlanks(cursor);
    TDFDefinitionBlock* searched = definingBlock;
    if (!cursor.atEnd()) {
        // Bounded by what a block can store as well as by the configuration; a negative or missing
        // length gives an empty vector, and any number that follows is then one too many.
        const int idLength =
            std::min(blockConfig ? blockConfig->idLength : 0, TDFDefinitionBlock::maxStoredIds);
        std::vector<int> ids(static_cast<size_t>(idLength > 0 ? idLength : 0));
        int count = 0;
        while (!cursor.atEnd()) {
            uint32_t id;
            if (!readNumber(cursor, id)) {
                readerError(QCoreApplication::translate("Error", "wrong block identification"));
                definingBlock->valid = false;
                return;
            }
            // Numbers beyond the identification length are counted, so they never match.
            if (count < idLength)
                ids[static_cast<size_t>(count)] = static_cast<int>(id);
            ++count;
            skipBlanks(cursor);
        }
        searched = nullptr;
        // More numbers than a block stores can match no block.
        const bool representable = count <= idLength;
        // Searched from the newest block back, so among blocks with equal numbers the last one
        // defined wins. With an idLength of 2, the line SI 5 1 2 3 gives a count of 3 and the loop
        // is not entered.
        for (auto it = blocks_.rbegin(); representable && it != blocks_.rend() && !searched; ++it) {
            if ((*it)->matchesIds(ids.data(), count))
                searched = *it;
        }
        // An unknown block is no error: the block being defined stays valid and
        // pendingSuperInstance keeps its value. Only a block that is found but lacks the instance
        // leads to a rejection below.
        if (!searched)
            return;
    }
    pendingSuperInstance = searched->findInstance(static_cast<int>(number));
    if (!pendingSuperInstance) {
        readerError(QCoreApplication::translate("Error", "referenced super instance not found"));
        definingBlock->valid = false;
    }
}

void TDFLoader::statementBlockST(LineCursor& cursor) {
    statementST(cursor);
}

// Serves both the blocks and the dynamic trace. The old style is dropped first, so a line without
// a readable number, or with an unknown style, leaves none pending.
void TDFLoader::statementST(LineCursor& cursor) {
    pendingStyle = nullptr;
    uint32_t number;
    if (!readNumber(cursor, number))
        return;
    // Style numbers belong to a configuration, so the block has to be the one the statement stands
    // in: the one being defined, or the one selected by SF or CS.
    const TDFDefinitionBlock* block = mode == Mode::DefinitionBlock ? definingBlock : currentBlock;
    if (!block || !block->config) {
        readerError(QCoreApplication::translate(
            "Error", "no current definition block defined (or definition block without tcf link)"));
        return;
    }
    pendingStyle = block->config->findStyle(static_cast<int>(number));
    if (!pendingStyle)
        readerError(QCoreApplication::translate("Error", "can't retrieve style"));
}

// A link is a label or a number, never both: reading one resets the other. LK "a" leaves the label
// a and number 0, while LK 7 leaves a null label and number 7. The string is tried first, and the
// number is then read from the same cursor.
void TDFLoader::statementBlockLK(LineCursor& cursor) {
    pendingLinkNumber = 0;
    QString label;
    if (readString(cursor, label, false)) {
        pendingLink = label;
        return;
    }
    pendingLink = QString();
    uint32_t number;
    if (!readNumber(cursor, number)) {
        readerError(QCoreApplication::translate("Error", "link id must be a number"));
        definingBlock->valid = false;
        return;
    }
    pendingLinkNumber = static_cast<int>(number);
}

// The dynamic trace knows only the label form; anything else on the line clears the pending link.
void TDFLoader::statementLK(LineCursor& cursor) {
    QString link;
    pendingLink = readString(cursor, link, true) ? link : QString();
}

// Binds an SF number to a block and selects that block. After SF 3 1 2, the line CS 3 selects the
// block identified by 1 2 again. The selection is cleared first, so every early return leaves no
// block selected.
void TDFLoader::statementSF(LineCursor& cursor) {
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
        // An unreadable number ends the list, and the search goes on with the numbers before it.
        if (!readNumber(cursor, id))
            break;
        // Tested before storing, so a tenth number ends the statement instead of being written
        // behind ids[8].
        if (count == maxSfIds) {
            readerError(
                QCoreApplication::translate("Internal Error", "internal error: sf_id overflow"));
            return;
        }
        ids[count++] = static_cast<int>(id);
    }
    // Unlike statementSI, this takes the oldest of several blocks with equal numbers.
    for (TDFDefinitionBlock* block : blocks_) {
        if (block->matchesIds(ids, count)) {
            currentBlock = block;
            break;
        }
    }
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "definition block not found (SF)"));
        // The bindings are not touched on this path: if the SF number was bound before, a later CS
        // still selects the earlier block.
        enterSilentMode();
        return;
    }
    restartAnalysis();
    const int number = static_cast<int>(sfNumber);
    // A number that is already bound is pointed at the new block, so traceIds keeps one entry for
    // it.
    if (TDF_USE_DBTraceId* traceId = traceIds.find(number)) {
        traceId->block = currentBlock;
        return;
    }
    traceIds.insert(new TDF_USE_DBTraceId{currentBlock, number});
}

// Selects a block again by the number an SF statement bound. restartAnalysis runs here even when
// the number is unknown, whereas statementSF calls it only once a block has been found.
void TDFLoader::statementCS(LineCursor& cursor) {
    currentBlock = nullptr;
    uint32_t sfNumber;
    if (!readNumber(cursor, sfNumber))
        return;
    if (TDF_USE_DBTraceId* traceId = traceIds.find(static_cast<int>(sfNumber)))
        currentBlock = traceId->block;
    restartAnalysis();
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "definition block not found (CS)"));
        enterSilentMode();
    }
}
