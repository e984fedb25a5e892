// The definition database: what the static trace declares for the dynamic trace to refer to.
//
// A definition block names its configuration, carries the identification numbers by which the
// dynamic trace selects it, and owns its static instances, message models and texts, each
// known by a number unique within the block. A database object turns its link information and
// the block's source into the link string that trace objects inherit; the string is computed
// on first request and then kept, since traces ask for it on every comparison.
#pragma once

#include "hash.h"
#include "textobjects.h"

#include <QString>

#include <memory>
#include <vector>

class Style;
class TCFConfig;
class TCFInstanceType;

// Source file of a block's definitions.
struct TDFSource {
    enum class Type { Text, Xrd };

    QString fileName;
    int date = 0;
    Type type = Type::Text;
};

class TDFDBObject {
public:
    virtual ~TDFDBObject();
    TDFDBObject(const TDFDBObject&) = delete;
    TDFDBObject& operator=(const TDFDBObject&) = delete;

    // Own style; a static instance without one takes its instance type's.
    virtual Style* effectiveStyle() const;

    // Link string built from the block's source, linkNumber and linkLabel; null when there is
    // nothing to link to. Computed once when the block ends (settleLink), so that the threads
    // that read objects after that never see it change.
    QString link() const { return linkSettled_ ? link_ : computeLink(); }
    void settleLink();

    DefinitionKind kind;
    // Block that declared the object; not owned.
    TDFDefinitionBlock* block = nullptr;
    // Unique within the block across instances, message models and texts.
    int id;
    // Instance name, message name, or the text itself.
    QString name;
    // Line in the source file, from a numeric link statement; 0 when none.
    int linkNumber = 0;
    // Label from a string link statement; null when none.
    QString linkLabel;
    Style* style = nullptr;

protected:
    friend class ObjectFactory;
    TDFDBObject(DefinitionKind kind, int id, const QString& name);

private:
    QString computeLink() const;
    QString link_;
    bool linkSettled_ = false;
};

class TDFDBMessage : public TDFDBObject {
private:
    friend class ObjectFactory;
    TDFDBMessage(int id, const QString& name);
};

class TDFDBInstance : public TDFDBObject {
public:
    Style* effectiveStyle() const override;

    // Never null.
    TCFInstanceType* type;
    TDFDBInstance* superInstance = nullptr;
    // Dynamic instances bound to this one so far.
    int occurrences = 0;

private:
    friend class ObjectFactory;
    TDFDBInstance(int id, TCFInstanceType* type, const QString& name);
};

class TDFDBText : public TDFDBObject {
private:
    friend class ObjectFactory;
    TDFDBText(int id, const QString& name);
};

// Message models by their number.
class TDFDBMessageHash : public Hash<TDFDBMessage*> {
public:
    explicit TDFDBMessageHash(unsigned bucketCount = 51) : Hash(bucketCount) {}
    unsigned hashKey(TDFDBMessage* message) const override;
    TDFDBMessage* find(int id) const;
};

// A block is also a trace object of its own kind. Its dbText is always null, so its text,
// link and style are its own.
class TDFDefinitionBlock : public TDFTextObject {
public:
    using TDFCast::toDefinitionBlock;
    TDFDefinitionBlock* toDefinitionBlock() override;
    // Releases the instances, the texts, the message models, then the source.
    ~TDFDefinitionBlock() override;

    // Sets config and sizes ids to its idLength, all 0. Use it rather than setting config, so
    // that ids always holds idLength numbers.
    void setConfig(TCFConfig* config);

    // Each takes ownership. The caller sets the object's block first for instances and texts;
    // addMessage sets it itself and ignores a model that is already in the block.
    void addInstance(TDFDBInstance* instance);
    void addText(TDFDBText* text);
    void addMessage(TDFDBMessage* message);

    // First declared with that number, or null.
    TDFDBInstance* findInstance(int id) const;
    TDFDBText* findText(int id) const;
    TDFDBMessage* findMessage(int id) const;
    // Instance, then message model, then text with that number; null when none.
    TDFDBObject* findAnyById(int id) const;

    // True when the block has a configuration whose idLength is count and ids equals numbers.
    bool matchesIds(const int* numbers, int count) const;
    // The identification number at that index; 0 outside 0 <= index < idLength or without a
    // configuration.
    int idAt(int index) const;

    // The block ends: the links of its definitions are computed once and for all.
    void settleLinks();

    // Cleared by any error in the block's statements; an invalid block is discarded.
    bool valid = true;
    // The identification statement was read.
    bool hasId = false;
    // Not owned.
    TCFConfig* config = nullptr;
    // Identification numbers, config->idLength of them once setConfig was called (at most
    // maxStoredIds).
    std::vector<int> ids;
    static constexpr int maxStoredIds = 1024;
    // Owned.
    std::unique_ptr<TDFSource> source;
    // Owned, in declaration order.
    std::vector<TDFDBInstance*> instances;
    // Owns its elements.
    TDFDBMessageHash messages;
    // Models by number for the small numbers traces use: nearly every message statement
    // looks its model up, and a chain walk of the table costs more than the statement.
    static constexpr int maxIndexedMessageId = 1 << 16;
    // Owned, in declaration order.
    std::vector<TDFDBText*> texts;

private:
    friend class ObjectFactory;
    TDFDefinitionBlock();

    std::vector<TDFDBMessage*> messageIndex_;
};
