// Loading the configurations of a resource tree.
//
// The loader walks the tree the reader built and turns every `tcf` group into a TCFConfig.
// Entries that may repeat (configurations, styles, instance types, thread states, glyphs) are
// found by searching for the next node of that name and starting again after each match, so
// they are handled in file order wherever they stand among the other keys. Every check
// reports at the node concerned and decides how much is lost: a bad top-level setting loses
// its configuration, a bad key inside an entry loses that entry only, and loading always goes
// on, so one run shows every mistake of the file.
#include "config.h"

#include "diagnostics.h"
#include "resourcefile.h"

#include <QCoreApplication>

namespace {

// The words of the type errors, in the order of their catalogue.
enum class TypeWord {
    String,
    // DefinedString, like DefinedInteger, is used when a required key is absent; the error is then
    // placed at the enclosing group, since the key has no node of its own.
    DefinedString,
    Group,
    Integer,
    DefinedInteger,
    List,
    RgbValue,
    IdentifierList,
    IdentifierOrList,
    Identifier,
    // Used for a missing instance type id, and also for an instance type's control_flow that is
    // not an identifier or is neither FLAT nor NESTED.
    DefinedIdentifier,
    Boolean
};

// The text is translated on each call, so it follows the translators installed when the error is
// reported. A new TypeWord needs a case here, or its messages end with an empty word.
QString typeWordText(TypeWord word) {
    switch (word) {
    case TypeWord::String:
        return QCoreApplication::translate("Resource Type", "a string");
    case TypeWord::DefinedString:
        return QCoreApplication::translate("Resource Type", "a defined string");
    case TypeWord::Group:
        return QCoreApplication::translate("Resource Type", "a group");
    case TypeWord::Integer:
        return QCoreApplication::translate("Resource Type", "an integer");
    case TypeWord::DefinedInteger:
        return QCoreApplication::translate("Resource Type", "a defined integer");
    case TypeWord::List:
        return QCoreApplication::translate("Resource Type", "a list");
    case TypeWord::RgbValue:
        return QCoreApplication::translate("Resource Type", "a rgb value");
    case TypeWord::IdentifierList:
        return QCoreApplication::translate("Resource Type", "an identifier list");
    case TypeWord::IdentifierOrList:
        return QCoreApplication::translate("Resource Type", "an identifier or an identifier list");
    case TypeWord::Identifier:
        return QCoreApplication::translate("Resource Type", "an identifier");
    case TypeWord::DefinedIdentifier:
        return QCoreApplication::translate("Resource Type", "a defined identifier");
    case TypeWord::Boolean:
        return QCoreApplication::translate("Resource Type", "a boolean");
    }
    return QString();
}

// The position comes from the node, which must not be null. Callers therefore pass the enclosing
// group when the key itself is absent.
void reportAt(const QString& message, const ResourceNode* node) {
    reportError(message, node->srcFileName(), node->line(), node->column());
}

// Always false, so that a check can end with "return typeError(...)".
bool typeError(const char* key, TypeWord word, const ResourceNode* at) {
    // Untranslated, a font size given as a string reads "tcf.style.text.size must be an integer".
    reportAt(QCoreApplication::translate("Load TCF", "%1 must be %2",
                                         "%1 is a tag name, %2 a Resource Type")
                 .arg(QLatin1String(key), typeWordText(word)),
             at);
    return false;
}

// Reports only. The callers return right after it, so the entry defined first stays and the later
// one is dropped.
void duplicateError(const char* key, const QString& value, const ResourceNode* at) {
    reportAt(QCoreApplication::translate("Load TCF", "%1 \"%2\" already defined.",
                                         "%1 is a tag name, %2 the value")
                 .arg(QLatin1String(key), value),
             at);
}

// Reports only; the caller decides what is lost. For a default style, the slot keeps the style it
// already had.
void undefinedStyleError(int id, const char* key, const ResourceNode* at) {
    reportAt(QCoreApplication::translate("Load TCF", "undefined style %1 for %2",
                                         "%1 is a style number, %2 a string")
                 .arg(QString::number(id), QLatin1String(key)),
             at);
}

// The first node so named in the content of group, or null.
ResourceNode* find(const ResourceGroup* group, const char* name) {
    // An empty group has no first node, so each key looked up in it counts as absent.
    ResourceNode* first = group->value();
    return first ? first->search(QLatin1String(name)) : nullptr;
}

// The next node so named from node on, among its siblings; null when node is null.
ResourceNode* findFrom(ResourceNode* node, const char* name) {
    return node ? node->search(QLatin1String(name)) : nullptr;
}

// Calls handle for every entry so named in the content of group, in file order.
template <typename Handle>
void forEachEntry(const ResourceGroup* group, const char* name, Handle handle) {
    // The search includes the node it starts from, so it must resume at node->next(); resuming at
    // node would find the same entry forever.
    for (ResourceNode* node = find(group, name); node; node = findFrom(node->next(), name))
        handle(node);
}

// An optional key of one kind of node: true with found null when the key is absent, true with
// found set when it has that kind; false, reported at the node, when it has another.
template <typename Node>
bool optionalKey(const ResourceGroup* group, const char* name, const char* key, TypeWord word,
                 Node* (ResourceNode::*cast)(), Node*& found) {
    // Clearing found first matters to a caller that reuses one variable for several keys: in
    // loadDefaultStyles, an absent "message" group must not leave the "instance" group in place.
    found = nullptr;
    ResourceNode* node = find(group, name);
    if (!node)
        return true;
    // The member pointer selects the conversion, and a null result is what marks a node of the
    // wrong kind. Key, word and conversion have to agree, or the message names a type other than
    // the one tested.
    found = (node->*cast)();
    if (!found)
        return typeError(key, word, node);
    return true;
}

// Returns false both for a node that is not an identifier and for an unknown word, leaving flow as
// it was. It reports nothing, because the two callers word the error differently. The comparison
// is case-sensitive.
bool controlFlowFromNode(ResourceNode* node, ControlFlow& flow) {
    ResourceIdentifier* identifier = node->toIdentifier();
    if (!identifier)
        return false;
    if (identifier->value() == QLatin1String("FLAT"))
        flow = ControlFlow::FLAT;
    else if (identifier->value() == QLatin1String("NESTED"))
        flow = ControlFlow::NESTED;
    else
        return false;
    return true;
}

// There is no error path: a word other than the three tested here gives CallFailed, which is also
// the value a glyph has when the key is absent.
GlyphType glyphTypeFromName(const QString& name) {
    if (name == QLatin1String("UNEXPECTED_CALL"))
        return GlyphType::UnexpectedCall;
    if (name == QLatin1String("VERIFICATION_POINT_FAILED"))
        return GlyphType::VerificationPointFailed;
    if (name == QLatin1String("UNEXPECTED_DATA"))
        return GlyphType::UnexpectedData;
    return GlyphType::CallFailed;
}

// text.style: one identifier replaces the flags, a list of identifiers adds each in turn.
bool loadTextStyle(const ResourceGroup* text, Style& style) {
    ResourceNode* node = find(text, "style");
    if (!node)
        return true;
    if (ResourceIdentifier* identifier = node->toIdentifier()) {
        style.setTextStyle(textStyleFromName(identifier->value()));
        return true;
    }
    ResourceList* list = node->toList();
    if (!list)
        return typeError("tcf.style.text.style", TypeWord::IdentifierOrList, node);
    // This check must come before the loop, which dereferences toIdentifier() on each element
    // without testing it.
    if (!list->isListOf(ResourceNode::Type::Identifier))
        return typeError("tcf.style.text.style", TypeWord::IdentifierList, node);
    for (ResourceNode* element = list->value(); element; element = element->next())
        style.addTextStyle(textStyleFromName(element->toIdentifier()->value()));
    return true;
}

// The drawing attributes of a style; false after the first type error.
bool loadStyleAttributes(const ResourceGroup* group, Style& style) {
    // Each key is optional, and an absent one leaves the matching attribute of the style alone.
    // Values are set as they are read, so a failure can leave the style half filled: with a good
    // text.color and a bad text.size, the colour is already set when false is returned. The caller
    // must then discard the style.
    ResourceGroup* text = nullptr;
    if (!optionalKey(group, "text", "tcf.style.text", TypeWord::Group, &ResourceNode::toGroup,
                     text))
        return false;
    if (text) {
        ResourceRGB* color = nullptr;
        ResourceString* font = nullptr;
        ResourceInt* size = nullptr;
        if (!optionalKey(text, "color", "tcf.style.text.color", TypeWord::RgbValue,
                         &ResourceNode::toRGB, color))
            return false;
        if (color)
            style.setTextColor(color->value());
        if (!optionalKey(text, "font", "tcf.style.text.font", TypeWord::String,
                         &ResourceNode::toString, font))
            return false;
        if (font)
            style.setFont(font->value());
        if (!optionalKey(text, "size", "tcf.style.text.size", TypeWord::Integer,
                         &ResourceNode::toInt, size))
            return false;
        if (size)
            style.setFontSize(size->value());
        if (!loadTextStyle(text, style))
            return false;
    }

    // Reached only when the text group is absent or wholly valid, so one call reports at most one
    // type error.
    ResourceGroup* background = nullptr;
    if (!optionalKey(group, "background", "tcf.style.background", TypeWord::Group,
                     &ResourceNode::toGroup, background))
        return false;
    if (background) {
        ResourceRGB* color = nullptr;
        if (!optionalKey(background, "color", "tcf.style.background.color", TypeWord::RgbValue,
                         &ResourceNode::toRGB, color))
            return false;
        if (color)
            style.setBackgroundColor(color->value());
    }

    // The kind of node is checked here, not the word: the identifiers for style and arrow go
    // straight to the conversion functions.
    ResourceGroup* line = nullptr;
    if (!optionalKey(group, "line", "tcf.style.line", TypeWord::Group, &ResourceNode::toGroup,
                     line))
        return false;
    if (line) {
        ResourceRGB* color = nullptr;
        ResourceIdentifier* lineStyle = nullptr;
        ResourceIdentifier* arrow = nullptr;
        if (!optionalKey(line, "color", "tcf.style.line.color", TypeWord::RgbValue,
                         &ResourceNode::toRGB, color))
            return false;
        if (color)
            style.setLineColor(color->value());
        if (!optionalKey(line, "style", "tcf.style.line.style", TypeWord::Identifier,
                         &ResourceNode::toIdentifier, lineStyle))
            return false;
        if (lineStyle)
            style.setLineStyle(lineStyleFromName(lineStyle->value()));
        if (!optionalKey(line, "arrow", "tcf.style.line.arrow", TypeWord::Identifier,
                         &ResourceNode::toIdentifier, arrow))
            return false;
        if (arrow)
            style.setArrow(arrowFromName(arrow->value()));
    }
    return true;
}

// Name and id are required and are checked in that order, so a style lacking both reports the name
// only. Each early return drops this style and leaves the configuration as it was.
void loadStyle(TCFConfig& config, ResourceNode* node) {
    ResourceGroup* group = node->toGroup();
    if (!group) {
        typeError("tcf.style", TypeWord::Group, node);
        return;
    }
    ResourceNode* nameNode = find(group, "name");
    if (!nameNode) {
        typeError("tcf.style.name", TypeWord::DefinedString, group);
        return;
    }
    if (!nameNode->toString()) {
        typeError("tcf.style.name", TypeWord::String, nameNode);
        return;
    }
    ResourceNode* idNode = find(group, "id");
    if (!idNode) {
        typeError("tcf.style.id", TypeWord::DefinedInteger, group);
        return;
    }
    if (!idNode->toInt()) {
        typeError("tcf.style.id", TypeWord::Integer, idNode);
        return;
    }
    const int id = idNode->toInt()->value();
    // Tested before the attributes are read, so a duplicate gives one error, at its id, and its
    // attributes are not checked.
    if (config.findStyle(id)) {
        duplicateError("tcf.style.id", QString::number(id), idNode);
        return;
    }
    auto style = std::make_unique<Style>(nameNode->toString()->value(), id);
    if (!loadStyleAttributes(group, *style))
        return;
    // Taken before addStyle, which moves the object out of the unique_ptr and leaves style null.
    // The object itself stays at the same address.
    Style* added = style.get();
    // The id was found free above, so a refusal is not expected here. The test keeps added from
    // reaching the default slots when the configuration doesn't own the style.
    if (!config.addStyle(style))
        return;
    // The first style of a configuration is the default for every kind of element.
    if (!config.defaultStyle(DefaultStyle::World)) {
        // Testing World is enough because the slots are filled together, before loadDefaultStyles
        // may change single ones. Only a style that was really added counts: if style 1 has a bad
        // colour and style 2 loads, style 2 becomes the default everywhere.
        for (Style*& slot : config.defaultStyles)
            slot = added;
    }
}

// One row describes one default slot: where to look for its value and how to name it in errors.
struct DefaultStyleEntry {
    const char* parent; // the subgroup of default_style holding the entry; null for none
    const char* name;
    // Full dotted path, used only in messages; the lookup goes by parent and name.
    const char* key;
};

// Indexed by slot.
const DefaultStyleEntry defaultStyleEntries[defaultStyleCount] = {
    {nullptr, "world", "tcf.default_style.world"},
    {"instance", "title", "tcf.default_style.instance.title"},
    {"instance", "activated", "tcf.default_style.instance.activated"},
    {"instance", "desactivated", "tcf.default_style.instance.desactivated"},
    {"instance", "delete", "tcf.default_style.instance.delete"},
    {"instance", "note", "tcf.default_style.instance.note"},
    {"message", "body", "tcf.default_style.message.body"},
    {"message", "return", "tcf.default_style.message.return"},
    {"message", "note", "tcf.default_style.message.note"},
    {nullptr, "synchronisation", "tcf.default_style.synchronisation"},
    {nullptr, "action", "tcf.default_style.action"},
    {"loop", "start", "tcf.default_style.loop.start"},
    {"loop", "end", "tcf.default_style.loop.end"},
    {nullptr, "time", "tcf.default_style.time"},
};

// The last return serves "loop" without testing for it, so a new subgroup in the table also needs
// a branch here, or its errors would name the loop group.
const char* parentKey(const char* parent) {
    if (qstrcmp(parent, "instance") == 0)
        return "tcf.default_style.instance";
    if (qstrcmp(parent, "message") == 0)
        return "tcf.default_style.message";
    return "tcf.default_style.loop";
}

// The slots are handled in order, each subgroup being checked when its first slot comes up.
void loadDefaultStyles(TCFConfig& config, const ResourceGroup* tcf) {
    // Without this group the slots keep the first style, set while the styles were loaded.
    ResourceNode* node = find(tcf, "default_style");
    if (!node)
        return;
    ResourceGroup* defaults = node->toGroup();
    if (!defaults) {
        typeError("tcf.default_style", TypeWord::Group, node);
        return;
    }
    // These two remember the current subgroup from slot to slot, so it is looked up, and a wrong
    // type reported, once for its run of rows. Rows of one subgroup must therefore not be split by
    // rows of another.
    const char* parent = nullptr;
    ResourceGroup* parentGroup = nullptr;
    for (int slot = 0; slot < defaultStyleCount; ++slot) {
        const DefaultStyleEntry& entry = defaultStyleEntries[slot];
        // Compares contents, not addresses. qstrcmp accepts null, so the first row with a parent
        // counts as a change from the initial null.
        if (entry.parent && qstrcmp(entry.parent, parent) != 0) {
            parent = entry.parent;
            // The result can be ignored, because parentGroup is null both for an absent subgroup
            // and for one of the wrong kind. If instance is a number, one error is reported and
            // slots 1 to 5 are skipped.
            optionalKey(defaults, parent, parentKey(parent), TypeWord::Group,
                        &ResourceNode::toGroup, parentGroup);
        }
        // Rows without a parent are read from default_style itself, even when they stand between
        // subgroups, as synchronisation and action do.
        const ResourceGroup* container = entry.parent ? parentGroup : defaults;
        if (!container)
            continue;
        ResourceNode* value = find(container, entry.name);
        if (!value)
            continue;
        ResourceInt* id = value->toInt();
        if (!id) {
            typeError(entry.key, TypeWord::Integer, value);
            continue;
        }
        // Finds only styles this configuration has already loaded, so a style dropped for an error
        // counts as undefined here.
        Style* style = config.findStyle(id->value());
        if (!style) {
            undefinedStyleError(id->value(), entry.key, value);
            continue;
        }
        // Only this slot changes. A default_style holding just loop.start with the id of a loaded
        // style sets slot 11 and leaves the other 13 on the first style.
        config.defaultStyles[slot] = style;
    }
}

// Only id is required, and it is an identifier that becomes the type's name, the key for lookups.
// The type is handed to the configuration on the last line, so each earlier return destroys it.
void loadInstanceType(TCFConfig& config, ResourceNode* node) {
    ResourceGroup* group = node->toGroup();
    if (!group) {
        typeError("tcf.instance_type", TypeWord::Group, node);
        return;
    }
    ResourceNode* idNode = find(group, "id");
    if (!idNode) {
        typeError("tcf.instance_type.id", TypeWord::DefinedIdentifier, group);
        return;
    }
    if (!idNode->toIdentifier()) {
        typeError("tcf.instance_type.id", TypeWord::Identifier, idNode);
        return;
    }
    const QString name = idNode->toIdentifier()->value();
    // Checked before the other keys, so a repeated type gives a single error and the first
    // definition stays.
    if (config.findInstanceType(name)) {
        duplicateError("tcf.instance_type", name, idNode);
        return;
    }
    auto type = std::make_unique<TCFInstanceType>(&config, name);
    ResourceString* iconTag = nullptr;
    if (!optionalKey(group, "icon_tag", "tcf.instance_type.icon_tag", TypeWord::String,
                     &ResourceNode::toString, iconTag))
        return;
    if (iconTag)
        type->iconTag = iconTag->value();
    if (ResourceNode* flowNode = find(group, "control_flow")) {
        if (!controlFlowFromNode(flowNode, type->controlFlow)) {
            typeError("tcf.instance_type.control_flow", TypeWord::DefinedIdentifier, flowNode);
            return;
        }
        // Set only after the word was accepted. Without it effectiveControlFlow would ignore the
        // value just read and use that of the configuration.
        type->hasControlFlow = true;
    }
    if (ResourceNode* styleNode = find(group, "style")) {
        ResourceInt* id = styleNode->toInt();
        if (!id) {
            typeError("tcf.instance_type.style", TypeWord::Integer, styleNode);
            return;
        }
        // The pointer is borrowed from the configuration's styles, which must be loaded before
        // this runs. Unlike an undefined default style, which costs one slot, an undefined style
        // here loses the whole type.
        type->style = config.findStyle(id->value());
        if (!type->style) {
            reportAt(QCoreApplication::translate(
                         "Load TCF", "undefined style %1 for tcf.instance_type.style.\n",
                         "%1 is a number")
                         .arg(id->value()),
                     styleNode);
            return;
        }
    }
    if (ResourceNode* namingNode = find(group, "naming")) {
        ResourceList* list = namingNode->toList();
        if (!list) {
            typeError("tcf.instance_type.naming", TypeWord::List, group);
            return;
        }
        // A refused list has been reported; the type then keeps the built-in name form.
        type->naming = TCFNaming::fromList(list, QStringLiteral("tcf.instance_type.naming"));
    }
    // The result needs no check: the name was found free above, and a refused type would simply be
    // destroyed on return.
    config.addInstanceType(type);
}

// Id and name are required, is_active_state is optional and stays false when absent. The id is
// settled first, so a state with a repeated id and no name reports only the duplicate.
void loadThreadState(TCFConfig& config, ResourceNode* node) {
    ResourceGroup* group = node->toGroup();
    if (!group) {
        typeError("tcf.thread_state", TypeWord::Group, node);
        return;
    }
    ResourceNode* idNode = find(group, "id");
    // A missing id and one of the wrong kind share a message; the position tells them apart, being
    // the group in the first case and the id node in the second.
    if (!idNode || !idNode->toInt()) {
        typeError("tcf.thread_state.id", TypeWord::Integer, idNode ? idNode : group);
        return;
    }
    const int id = idNode->toInt()->value();
    if (config.findThreadState(id)) {
        duplicateError("tcf.thread_state", QString::number(id), idNode);
        return;
    }
    ResourceNode* nameNode = find(group, "name");
    if (!nameNode) {
        reportAt(QCoreApplication::translate("Load TCF", "tcf.thread_state.name must defined."),
                 group);
        return;
    }
    if (!nameNode->toString()) {
        typeError("tcf.thread_state.name", TypeWord::String, nameNode);
        return;
    }
    // The state keeps the address of its configuration, so that object has to stay where it is
    // while the state is in use.
    auto state = std::make_unique<TCFThreadState>(&config, nameNode->toString()->value(), id);
    ResourceBoolean* active = nullptr;
    // The error names the key, but the whole state is dropped, not just this setting.
    if (!optionalKey(group, "is_active_state", "tcf.thread_state.is_active_state",
                     TypeWord::Boolean, &ResourceNode::toBoolean, active))
        return;
    if (active)
        state->isActiveState = active->value();
    config.addThreadState(state);
}

// Follows the same order as thread states: id, duplicate, name, then the optional keys. The glyph
// joins the configuration only once they have all passed.
void loadGlyph(TCFConfig& config, ResourceNode* node) {
    ResourceGroup* group = node->toGroup();
    if (!group) {
        typeError("tcf.glyph", TypeWord::Group, node);
        return;
    }
    ResourceNode* idNode = find(group, "id");
    // The second test relies on the first: toInt is reached only when the id node exists.
    if (!idNode || !idNode->toInt()) {
        typeError("tcf.glyph.id", TypeWord::Integer, idNode ? idNode : group);
        return;
    }
    const int id = idNode->toInt()->value();
    // Glyph ids are compared with other glyphs only, so a style or thread state may use the same
    // number.
    if (config.findGlyph(id)) {
        duplicateError("tcf.glyph", QString::number(id), idNode);
        return;
    }
    ResourceNode* nameNode = find(group, "name");
    if (!nameNode) {
        reportAt(QCoreApplication::translate("Load TCF", "tcf.glyph.name must defined."), group);
        return;
    }
    if (!nameNode->toString()) {
        typeError("tcf.glyph.name", TypeWord::String, nameNode);
        return;
    }
    auto glyph = std::make_unique<TCFGlyph>(&config, nameNode->toString()->value(), id);
    ResourceString* iconTag = nullptr;
    if (!optionalKey(group, "icon_tag", "tcf.glyph.icon_tag", TypeWord::String,
                     &ResourceNode::toString, iconTag))
        return;
    if (iconTag)
        glyph->iconTag = iconTag->value();
    // Only the kind of node can fail here. An identifier that glyphTypeFromName doesn't know is
    // accepted and gives CallFailed.
    ResourceIdentifier* type = nullptr;
    if (!optionalKey(group, "type", "tcf.glyph.type", TypeWord::Identifier,
                     &ResourceNode::toIdentifier, type))
        return;
    if (type)
        glyph->glyphType = glyphTypeFromName(type->value());
    config.addGlyph(glyph);
}

// The top-level settings of one configuration; null after the first problem, which abandons
// the configuration.
std::unique_ptr<TCFConfig> loadSettings(ResourceNode* node) {
    ResourceGroup* group = node->toGroup();
    if (!group) {
        typeError("tcf", TypeWord::Group, node);
        return nullptr;
    }
    // The name comes first because the constructor needs it, and traces select a configuration by
    // it.
    ResourceNode* nameNode = find(group, "name");
    if (!nameNode) {
        typeError("tcf.name", TypeWord::DefinedString, group);
        return nullptr;
    }
    if (!nameNode->toString()) {
        typeError("tcf.name", TypeWord::String, nameNode);
        return nullptr;
    }
    // Names are not checked for duplicates. Two configurations with the same name are both kept,
    // and findConfig returns the earlier one.
    auto config = std::make_unique<TCFConfig>(nameNode->toString()->value());
    // When this key is absent the length stays at its initial value of 1.
    ResourceInt* idLength = nullptr;
    if (!optionalKey(group, "id_length", "tcf.id_length", TypeWord::Integer, &ResourceNode::toInt,
                     idLength))
        return nullptr;
    if (idLength)
        config->idLength = idLength->value();
    // The flow can be written straight into the configuration: on a bad value it is left
    // unchanged, and the configuration is abandoned anyway.
    if (ResourceNode* flowNode = find(group, "control_flow")) {
        if (!controlFlowFromNode(flowNode, config->controlFlow)) {
            reportAt(QCoreApplication::translate(
                         "Load TCF", "tcf.control_flow must be FLAT or NESTED identifier."),
                     flowNode);
            return nullptr;
        }
    }
    ResourceString* comment = nullptr;
    if (!optionalKey(group, "comment", "tcf.comment", TypeWord::String, &ResourceNode::toString,
                     comment))
        return nullptr;
    if (comment)
        config->comment = comment->value();
    ResourceString* publicName = nullptr;
    if (!optionalKey(group, "public_name", "tcf.public_name", TypeWord::String,
                     &ResourceNode::toString, publicName))
        return nullptr;
    if (publicName)
        config->publicName = publicName->value();
    // When the key is absent the world actor stays displayed, since displayWorldActor starts as
    // true.
    ResourceBoolean* worldActor = nullptr;
    if (!optionalKey(group, "display_world_actor", "tcf.display_world_actor", TypeWord::Boolean,
                     &ResourceNode::toBoolean, worldActor))
        return nullptr;
    if (worldActor)
        config->displayWorldActor = worldActor->value();
    // Wrong kinds and wrong contents differ in cost: a value that is not a list loses the
    // configuration, while a list refused by fromList loses only the loop naming.
    if (ResourceNode* namingNode = find(group, "loop_naming")) {
        ResourceList* list = namingNode->toList();
        if (!list) {
            typeError("tcf.loop_naming", TypeWord::List, namingNode);
            return nullptr;
        }
        // As for instance types, a refused list has been reported and leaves no naming.
        config->loopNaming = TCFNaming::fromList(list, QStringLiteral("tcf.loop_naming"));
    }
    // Only the settings are filled in at this point; styles and the other repeated entries are
    // added by the caller.
    return config;
}

} // namespace

std::unique_ptr<TCFConfigList> loadTcf(ResourceNode* root) {
    // Null input is the one case that gives null. A tree without a usable tcf group gives an empty
    // list, so callers should tell the two apart.
    if (!root)
        return nullptr;
    auto configs = std::make_unique<TCFConfigList>();
    // The root is itself the first top-level node and is included in the search; nodes with other
    // names are passed over.
    for (ResourceNode* node = findFrom(root, "tcf"); node; node = findFrom(node->next(), "tcf")) {
        std::unique_ptr<TCFConfig> config = loadSettings(node);
        // The entries of an abandoned configuration are not visited, so mistakes inside its styles
        // or types stay unreported until its settings are right.
        if (!config)
            continue;
        // Not null here, because loadSettings has already required the node to be a group.
        const ResourceGroup* group = node->toGroup();
        TCFConfig& loading = *config;
        // Styles go first, wherever they stand in the file: the default styles and the instance
        // types look them up by id, and would find them undefined in any other order.
        forEachEntry(group, "style", [&](ResourceNode* entry) { loadStyle(loading, entry); });
        loadDefaultStyles(loading, group);
        forEachEntry(group, "instance_type",
                     [&](ResourceNode* entry) { loadInstanceType(loading, entry); });
        forEachEntry(group, "thread_state",
                     [&](ResourceNode* entry) { loadThreadState(loading, entry); });
        forEachEntry(group, "glyph", [&](ResourceNode* entry) { loadGlyph(loading, entry); });
        // Moves only the owning pointer. The TCFConfig stays at its address, so the config
        // pointers stored in its types, states and glyphs remain valid.
        configs->push_back(std::move(config));
    }
    return configs;
}
