// Definition blocks and their database objects.
//
// A block finds its instances and texts by a linear walk of the declaration lists: blocks are
// read once and looked up by number only while the dynamic trace binds lifelines and texts,
// while message models, looked up on every message, sit in a small hash table.
#include "definitions.h"

#include <algorithm>

#include "config.h"
#include "style.h"

// Database objects

TDFDBObject::TDFDBObject(DefinitionKind kind, int id, const QString& name)
    : kind(kind), id(id), name(name) {}

TDFDBObject::~TDFDBObject() = default;

Style* TDFDBObject::effectiveStyle() const {
    return style;
}

QString TDFDBObject::computeLink() const {
    if (!block || !block->source)
        return QString();
    const TDFSource& source = *block->source;
    switch (source.type) {
    case TDFSource::Type::Xrd:
        return QLatin1String("xrd#") + source.fileName + QLatin1Char('#') + linkLabel;
    case TDFSource::Type::Text:
        if (linkNumber > 0)
            return source.fileName + QStringLiteral(":%1").arg(linkNumber);
        if (linkLabel.isNull())
            return QString();
        // A set but empty label gives an empty but set link, even without a file name.
        return source.fileName.isNull() ? linkLabel : source.fileName + linkLabel;
    default:
        return QString();
    }
}

void TDFDBObject::settleLink() {
    link_ = computeLink();
    linkSettled_ = true;
}

TDFDBMessage::TDFDBMessage(int id, const QString& name)
    : TDFDBObject(DefinitionKind::Message, id, name) {}

TDFDBInstance::TDFDBInstance(int id, TCFInstanceType* type, const QString& name)
    : TDFDBObject(DefinitionKind::Instance, id, name), type(type) {}

Style* TDFDBInstance::effectiveStyle() const {
    if (style || !type)
        return style;
    return type->style;
}

TDFDBText::TDFDBText(int id, const QString& name) : TDFDBObject(DefinitionKind::Text, id, name) {}

unsigned TDFDBMessageHash::hashKey(TDFDBMessage* message) const {
    return bucketOf(static_cast<uint32_t>(message->id));
}

TDFDBMessage* TDFDBMessageHash::find(int id) const {
    return findInBucket(bucketOf(static_cast<uint32_t>(id)),
                        [id](TDFDBMessage* m) { return m->id == id; });
}

// Definition blocks

TDFDefinitionBlock::TDFDefinitionBlock() : TDFTextObject(ObjectKind::DefinitionBlock) {}

TDFDefinitionBlock::~TDFDefinitionBlock() {
    for (TDFDBInstance* instance : instances)
        delete instance;
    for (TDFDBText* text : texts)
        delete text;
    for (TDFDBMessage* message : messages)
        delete message;
    instances.clear();
    texts.clear();
    messages.clear();
    ids.clear();
    source.reset();
}

TDFDefinitionBlock* TDFDefinitionBlock::toDefinitionBlock() {
    return this;
}

void TDFDefinitionBlock::setConfig(TCFConfig* config) {
    this->config = config;
    // The length comes from the configuration file; a block is selected by at most nine
    // numbers, so an absurd length only needs to be stored far enough to never match.
    const int length = config && config->idLength > 0 ? config->idLength : 0;
    ids.assign(static_cast<size_t>(std::min(length, maxStoredIds)), 0);
}

void TDFDefinitionBlock::addInstance(TDFDBInstance* instance) {
    instances.push_back(instance);
}

void TDFDefinitionBlock::addText(TDFDBText* text) {
    texts.push_back(text);
}

void TDFDefinitionBlock::settleLinks() {
    for (TDFDBInstance* instance : instances)
        instance->settleLink();
    for (TDFDBMessage* message : messages)
        message->settleLink();
    for (TDFDBText* text : texts)
        text->settleLink();
}

void TDFDefinitionBlock::addMessage(TDFDBMessage* message) {
    message->block = this;
    bool added = false;
    messages.insert(message, &added);
    const int id = message->id;
    if (!added || id < 0 || id >= maxIndexedMessageId)
        return;
    if (static_cast<size_t>(id) >= messageIndex_.size())
        messageIndex_.resize(static_cast<size_t>(id) + 1, nullptr);
    messageIndex_[static_cast<size_t>(id)] = message;
}

TDFDBInstance* TDFDefinitionBlock::findInstance(int id) const {
    for (TDFDBInstance* instance : instances) {
        if (instance->id == id)
            return instance;
    }
    return nullptr;
}

TDFDBText* TDFDefinitionBlock::findText(int id) const {
    for (TDFDBText* text : texts) {
        if (text->id == id)
            return text;
    }
    return nullptr;
}

TDFDBMessage* TDFDefinitionBlock::findMessage(int id) const {
    // Numbers are unique within a block, so the index and the table agree on every number
    // the index covers.
    if (id >= 0 && id < maxIndexedMessageId) {
        const size_t position = static_cast<size_t>(id);
        return position < messageIndex_.size() ? messageIndex_[position] : nullptr;
    }
    return messages.find(id);
}

TDFDBObject* TDFDefinitionBlock::findAnyById(int id) const {
    if (TDFDBObject* found = findInstance(id))
        return found;
    if (TDFDBObject* found = findMessage(id))
        return found;
    return findText(id);
}

bool TDFDefinitionBlock::matchesIds(const int* numbers, int count) const {
    if (!config || count != config->idLength)
        return false;
    for (int i = 0; i < count; ++i) {
        if (numbers[i] != idAt(i))
            return false;
    }
    return true;
}

int TDFDefinitionBlock::idAt(int index) const {
    if (!config || index < 0 || index >= config->idLength)
        return 0;
    // ids may be shorter when config was set without setConfig.
    return static_cast<size_t>(index) < ids.size() ? ids[index] : 0;
}
