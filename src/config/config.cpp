/*
 * Holds the lookup, insertion and naming behaviour of a trace configuration. Entries sit in
 * vectors of owning pointers, and both searching and adding go through two templates that take a
 * member pointer as the key, so one scan serves integer ids and names alike. Generated names come
 * from an optional naming object, with a translated built-in form when there is none.
 */
#include "config.h"

#include <QCoreApplication>

#include <algorithm>

TCFInstanceType::TCFInstanceType(TCFConfig* config, const QString& name)
    : config(config), name(name) {}

ControlFlow TCFInstanceType::effectiveControlFlow() const {
    // The flag is needed because controlFlow starts as FLAT and so can't show whether a value was
    // given.
    return hasControlFlow ? controlFlow : config->controlFlow;
}

QString TCFInstanceType::instanceName(int occurrence, const QString& staticName) const {
    if (naming)
        return naming->instanceName(occurrence, staticName);
    // Both values go into one arg call, so a "%1" inside staticName is not replaced in turn.
    // Untranslated, occurrence 2 of "Server" gives "obj2:Server".
    return QCoreApplication::translate(
               "Naming", "obj%1:%2",
               "%1 is an occurence number, %2 a class name; result is displayed in trace viewer")
        .arg(QString::number(occurrence), staticName);
}

TCFThreadState::TCFThreadState(TCFConfig* config, const QString& name, int id)
    : config(config), name(name), id(id) {}

TCFGlyph::TCFGlyph(TCFConfig* config, const QString& name, int id)
    : config(config), name(name), id(id) {}

TCFConfig::TCFConfig(const QString& name) : name(name) {}

TCFConfig::~TCFConfig() = default;

namespace {

// Linear scan returning a borrowed pointer. It stays valid when the vector grows, since only the
// owning pointers move.
template <typename T, typename Key>
T* findBy(const std::vector<std::unique_ptr<T>>& entries, Key T::*key, const Key& value) {
    for (const auto& entry : entries) {
        if (entry.get()->*key == value)
            return entry.get();
    }
    return nullptr;
}

template <typename T, typename Key>
bool addUnique(std::vector<std::unique_ptr<T>>& entries, std::unique_ptr<T>& entry, Key T::*key) {
    // On a duplicate the caller's pointer is left untouched and still owns the entry; on success
    // it is left null.
    if (findBy(entries, key, entry.get()->*key))
        return false;
    entries.push_back(std::move(entry));
    return true;
}

} // namespace

Style* TCFConfig::findStyle(int id) const {
    return findBy(styles, &Style::id, id);
}

TCFInstanceType* TCFConfig::findInstanceType(const QString& typeName) const {
    return findBy(instanceTypes, &TCFInstanceType::name, typeName);
}

TCFThreadState* TCFConfig::findThreadState(int id) const {
    return findBy(threadStates, &TCFThreadState::id, id);
}

TCFGlyph* TCFConfig::findGlyph(int id) const {
    return findBy(glyphs, &TCFGlyph::id, id);
}

bool TCFConfig::addStyle(std::unique_ptr<Style>& style) {
    return addUnique(styles, style, &Style::id);
}

bool TCFConfig::addInstanceType(std::unique_ptr<TCFInstanceType>& type) {
    return addUnique(instanceTypes, type, &TCFInstanceType::name);
}

bool TCFConfig::addThreadState(std::unique_ptr<TCFThreadState>& state) {
    return addUnique(threadStates, state, &TCFThreadState::id);
}

bool TCFConfig::addGlyph(std::unique_ptr<TCFGlyph>& glyph) {
    return addUnique(glyphs, glyph, &TCFGlyph::id);
}

QString TCFConfig::loopName(int loopNumber, const QString& loopPath, unsigned iterations) const {
    if (loopNaming)
        return loopNaming->loopName(loopNumber, loopPath, iterations);
    return QCoreApplication::translate("Naming", "Loop%1:%2",
                                       "%1 is a loop id (ie 3.2.8), %2 the number of iteration; "
                                       "this string is displayed a the loop name")
        .arg(loopPath, QString::number(iterations));
}

TCFConfig* findConfig(const TCFConfigList* configs, const QString& name) {
    if (!configs)
        return nullptr;
    for (const auto& config : *configs) {
        // Exact, case-sensitive comparison; with two configurations of the same name the earlier
        // one wins.
        if (config->name == name)
            return config.get();
    }
    return nullptr;
}
