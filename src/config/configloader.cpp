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
enum TypeWord {
    A_STRING,
    A_DEFINED_STRING,
    A_GROUP,
    AN_INTEGER,
    A_DEFINED_INTEGER,
    A_LIST,
    A_RGB_VALUE,
    AN_IDENTIFIER_LIST,
    AN_IDENTIFIER_OR_LIST,
    AN_IDENTIFIER,
    A_DEFINED_IDENTIFIER,
    A_BOOLEAN
};

QString typeWordText(TypeWord word) {
    switch (word) {
    case A_STRING:
        return QCoreApplication::translate("Resource Type", "a string");
    case A_DEFINED_STRING:
        return QCoreApplication::translate("Resource Type", "a defined string");
    case A_GROUP:
        return QCoreApplication::translate("Resource Type", "a group");
    case AN_INTEGER:
        return QCoreApplication::translate("Resource Type", "an integer");
    case A_DEFINED_INTEGER:
        return QCoreApplication::translate("Resource Type", "a defined integer");
    case A_LIST:
        return QCoreApplication::translate("Resource Type", "a list");
    case A_RGB_VALUE:
        return QCoreApplication::translate("Resource Type", "a rgb value");
    case AN_IDENTIFIER_LIST:
        return QCoreApplication::translate("Resource Type", "an identifier list");
    case AN_IDENTIFIER_OR_LIST:
        return QCoreApplication::translate("Resource Type", "an identifier or an identifier list");
    case AN_IDENTIFIER:
        return QCoreApplication::translate("Resource Type", "an identifier");
    case A_DEFINED_IDENTIFIER:
        return QCoreApplication::translate("Resource Type", "a defined identifier");
    case A_BOOLEAN:
        return QCoreApplication::translate("Resource Type", "a boolean");
    }
    return QString();
}

void reportAt(const QString& message, const QARes* node) {
    reportError(message, node->srcFileName(), node->line(), node->column());
}

// Always false, so that a check can end with "return typeError(...)".
bool typeError(const char* key, TypeWord word, const QARes* at) {
    reportAt(QCoreApplication::translate("Load TCF", "%1 must be %2",
                                         "%1 is a tag name, %2 a Resource Type")
                 .arg(QLatin1String(key), typeWordText(word)),
             at);
    return false;
}

void duplicateError(const char* key, const QString& value, const QARes* at) {
    reportAt(QCoreApplication::translate("Load TCF", "%1 \"%2\" already defined.",
                                         "%1 is a tag name, %2 the value")
                 .arg(QLatin1String(key), value),
             at);
}

void undefinedStyleError(int id, const char* key, const QARes* at) {
    reportAt(QCoreApplication::translate("Load TCF", "undefined style %1 for %2",
                                         "%1 is a style number, %2 a string")
                 .arg(QString::number(id), QLatin1String(key)),
             at);
}

// The first node so named in the content of group, or null.
QARes* find(const QAResGroup* group, const char* name) {
    QARes* first = group->value();
    return first ? first->search(QLatin1String(name)) : nullptr;
}

// The next node so named from node on, among its siblings; null when node is null.
QARes* findFrom(QARes* node, const char* name) {
    return node ? node->search(QLatin1String(name)) : nullptr;
}

// Calls handle for every entry so named in the content of group, in file order.
template <typename Handle>
void forEachEntry(const QAResGroup* group, const char* name, Handle handle) {
    for (QARes* node = find(group, name); node; node = findFrom(node->next(), name))
        handle(node);
}

// An optional key of one kind of node: true with found null when the key is absent, true with
// found set when it has that kind; false, reported at the node, when it has another.
template <typename Node>
bool optionalKey(const QAResGroup* group, const char* name, const char* key, TypeWord word,
                 Node* (QARes::*cast)(), Node*& found) {
    found = nullptr;
    QARes* node = find(group, name);
    if (!node)
        return true;
    found = (node->*cast)();
    if (!found)
        return typeError(key, word, node);
    return true;
}

bool controlFlowFromNode(QARes* node, ControlFlow& flow) {
    QAResIdentifier* identifier = node->toResIdentifier();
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

int glyphTypeFromName(const QString& name) {
    if (name == QLatin1String("UNEXPECTED_CALL"))
        return UNEXPECTED_CALL;
    if (name == QLatin1String("VERIFICATION_POINT_FAILED"))
        return VERIFICATION_POINT_FAILED;
    if (name == QLatin1String("UNEXPECTED_DATA"))
        return UNEXPECTED_DATA;
    return CALL_FAILED;
}

// text.style: one identifier replaces the flags, a list of identifiers adds each in turn.
bool loadTextStyle(const QAResGroup* text, Style& style) {
    QARes* node = find(text, "style");
    if (!node)
        return true;
    if (QAResIdentifier* identifier = node->toResIdentifier()) {
        style.setTextStyle(textStyleFromName(identifier->value()));
        return true;
    }
    QAResList* list = node->toResList();
    if (!list)
        return typeError("tcf.style.text.style", AN_IDENTIFIER_OR_LIST, node);
    if (!list->isListOf(QARes::Identifier))
        return typeError("tcf.style.text.style", AN_IDENTIFIER_LIST, node);
    for (QARes* element = list->value(); element; element = element->next())
        style.addTextStyle(textStyleFromName(element->toResIdentifier()->value()));
    return true;
}

// The drawing attributes of a style; false after the first type error.
bool loadStyleAttributes(const QAResGroup* group, Style& style) {
    QAResGroup* text = nullptr;
    if (!optionalKey(group, "text", "tcf.style.text", A_GROUP, &QARes::toResGroup, text))
        return false;
    if (text) {
        QAResRGB* color = nullptr;
        QAResString* font = nullptr;
        QAResInt* size = nullptr;
        if (!optionalKey(text, "color", "tcf.style.text.color", A_RGB_VALUE, &QARes::toResRGB,
                         color))
            return false;
        if (color)
            style.setTextColor(color->value());
        if (!optionalKey(text, "font", "tcf.style.text.font", A_STRING, &QARes::toResString, font))
            return false;
        if (font)
            style.setFont(font->value());
        if (!optionalKey(text, "size", "tcf.style.text.size", AN_INTEGER, &QARes::toResInt, size))
            return false;
        if (size)
            style.setFontSize(size->value());
        if (!loadTextStyle(text, style))
            return false;
    }

    QAResGroup* background = nullptr;
    if (!optionalKey(group, "background", "tcf.style.background", A_GROUP, &QARes::toResGroup,
                     background))
        return false;
    if (background) {
        QAResRGB* color = nullptr;
        if (!optionalKey(background, "color", "tcf.style.background.color", A_RGB_VALUE,
                         &QARes::toResRGB, color))
            return false;
        if (color)
            style.setBackgroundColor(color->value());
    }

    QAResGroup* line = nullptr;
    if (!optionalKey(group, "line", "tcf.style.line", A_GROUP, &QARes::toResGroup, line))
        return false;
    if (line) {
        QAResRGB* color = nullptr;
        QAResIdentifier* lineStyle = nullptr;
        QAResIdentifier* arrow = nullptr;
        if (!optionalKey(line, "color", "tcf.style.line.color", A_RGB_VALUE, &QARes::toResRGB,
                         color))
            return false;
        if (color)
            style.setLineColor(color->value());
        if (!optionalKey(line, "style", "tcf.style.line.style", AN_IDENTIFIER,
                         &QARes::toResIdentifier, lineStyle))
            return false;
        if (lineStyle)
            style.setLineStyle(lineStyleFromName(lineStyle->value()));
        if (!optionalKey(line, "arrow", "tcf.style.line.arrow", AN_IDENTIFIER,
                         &QARes::toResIdentifier, arrow))
            return false;
        if (arrow)
            style.setArrow(arrowFromName(arrow->value()));
    }
    return true;
}

void loadStyle(TCFConfig& config, QARes* node) {
    QAResGroup* group = node->toResGroup();
    if (!group) {
        typeError("tcf.style", A_GROUP, node);
        return;
    }
    QARes* nameNode = find(group, "name");
    if (!nameNode) {
        typeError("tcf.style.name", A_DEFINED_STRING, group);
        return;
    }
    if (!nameNode->toResString()) {
        typeError("tcf.style.name", A_STRING, nameNode);
        return;
    }
    QARes* idNode = find(group, "id");
    if (!idNode) {
        typeError("tcf.style.id", A_DEFINED_INTEGER, group);
        return;
    }
    if (!idNode->toResInt()) {
        typeError("tcf.style.id", AN_INTEGER, idNode);
        return;
    }
    const int id = idNode->toResInt()->value();
    if (config.findStyle(id)) {
        duplicateError("tcf.style.id", QString::number(id), idNode);
        return;
    }
    auto style = std::make_unique<Style>(nameNode->toResString()->value(), id);
    if (!loadStyleAttributes(group, *style))
        return;
    Style* added = style.get();
    if (!config.addStyle(style))
        return;
    // The first style of a configuration is the default for every kind of element.
    if (!config.defaultStyles[DEFAULT_STYLE_WORLD]) {
        for (Style*& slot : config.defaultStyles)
            slot = added;
    }
}

struct DefaultStyleEntry {
    const char* parent; // the subgroup of default_style holding the entry; null for none
    const char* name;
    const char* key;
};

// Indexed by slot.
const DefaultStyleEntry defaultStyleEntries[DEFAULT_STYLE_COUNT] = {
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

const char* parentKey(const char* parent) {
    if (qstrcmp(parent, "instance") == 0)
        return "tcf.default_style.instance";
    if (qstrcmp(parent, "message") == 0)
        return "tcf.default_style.message";
    return "tcf.default_style.loop";
}

// The slots are handled in order, each subgroup being checked when its first slot comes up.
void loadDefaultStyles(TCFConfig& config, const QAResGroup* tcf) {
    QARes* node = find(tcf, "default_style");
    if (!node)
        return;
    QAResGroup* defaults = node->toResGroup();
    if (!defaults) {
        typeError("tcf.default_style", A_GROUP, node);
        return;
    }
    const char* parent = nullptr;
    QAResGroup* parentGroup = nullptr;
    for (int slot = 0; slot < DEFAULT_STYLE_COUNT; ++slot) {
        const DefaultStyleEntry& entry = defaultStyleEntries[slot];
        if (entry.parent && qstrcmp(entry.parent, parent) != 0) {
            parent = entry.parent;
            optionalKey(defaults, parent, parentKey(parent), A_GROUP, &QARes::toResGroup,
                        parentGroup);
        }
        const QAResGroup* container = entry.parent ? parentGroup : defaults;
        if (!container)
            continue;
        QARes* value = find(container, entry.name);
        if (!value)
            continue;
        QAResInt* id = value->toResInt();
        if (!id) {
            typeError(entry.key, AN_INTEGER, value);
            continue;
        }
        Style* style = config.findStyle(id->value());
        if (!style) {
            undefinedStyleError(id->value(), entry.key, value);
            continue;
        }
        config.defaultStyles[slot] = style;
    }
}

void loadInstanceType(TCFConfig& config, QARes* node) {
    QAResGroup* group = node->toResGroup();
    if (!group) {
        typeError("tcf.instance_type", A_GROUP, node);
        return;
    }
    QARes* idNode = find(group, "id");
    if (!idNode) {
        typeError("tcf.instance_type.id", A_DEFINED_IDENTIFIER, group);
        return;
    }
    if (!idNode->toResIdentifier()) {
        typeError("tcf.instance_type.id", AN_IDENTIFIER, idNode);
        return;
    }
    const QString name = idNode->toResIdentifier()->value();
    if (config.findInstanceType(name)) {
        duplicateError("tcf.instance_type", name, idNode);
        return;
    }
    auto type = std::make_unique<TCFInstanceType>(&config, name);
    QAResString* iconTag = nullptr;
    if (!optionalKey(group, "icon_tag", "tcf.instance_type.icon_tag", A_STRING, &QARes::toResString,
                     iconTag))
        return;
    if (iconTag)
        type->iconTag = iconTag->value();
    if (QARes* flowNode = find(group, "control_flow")) {
        if (!controlFlowFromNode(flowNode, type->controlFlow)) {
            typeError("tcf.instance_type.control_flow", A_DEFINED_IDENTIFIER, flowNode);
            return;
        }
        type->hasControlFlow = true;
    }
    if (QARes* styleNode = find(group, "style")) {
        QAResInt* id = styleNode->toResInt();
        if (!id) {
            typeError("tcf.instance_type.style", AN_INTEGER, styleNode);
            return;
        }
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
    if (QARes* namingNode = find(group, "naming")) {
        QAResList* list = namingNode->toResList();
        if (!list) {
            typeError("tcf.instance_type.naming", A_LIST, group);
            return;
        }
        // A refused list has been reported; the type then keeps the built-in name form.
        type->naming = TCFNaming::fromList(list, QStringLiteral("tcf.instance_type.naming"));
    }
    config.addInstanceType(type);
}

void loadThreadState(TCFConfig& config, QARes* node) {
    QAResGroup* group = node->toResGroup();
    if (!group) {
        typeError("tcf.thread_state", A_GROUP, node);
        return;
    }
    QARes* idNode = find(group, "id");
    if (!idNode || !idNode->toResInt()) {
        typeError("tcf.thread_state.id", AN_INTEGER, idNode ? idNode : group);
        return;
    }
    const int id = idNode->toResInt()->value();
    if (config.findThreadState(id)) {
        duplicateError("tcf.thread_state", QString::number(id), idNode);
        return;
    }
    QARes* nameNode = find(group, "name");
    if (!nameNode) {
        reportAt(QCoreApplication::translate("Load TCF", "tcf.thread_state.name must defined."),
                 group);
        return;
    }
    if (!nameNode->toResString()) {
        typeError("tcf.thread_state.name", A_STRING, nameNode);
        return;
    }
    auto state = std::make_unique<TCFThreadState>(&config, nameNode->toResString()->value(), id);
    QAResBoolean* active = nullptr;
    if (!optionalKey(group, "is_active_state", "tcf.thread_state.is_active_state", A_BOOLEAN,
                     &QARes::toResBoolean, active))
        return;
    if (active)
        state->isActiveState = active->value();
    config.addThreadState(state);
}

void loadGlyph(TCFConfig& config, QARes* node) {
    QAResGroup* group = node->toResGroup();
    if (!group) {
        typeError("tcf.glyph", A_GROUP, node);
        return;
    }
    QARes* idNode = find(group, "id");
    if (!idNode || !idNode->toResInt()) {
        typeError("tcf.glyph.id", AN_INTEGER, idNode ? idNode : group);
        return;
    }
    const int id = idNode->toResInt()->value();
    if (config.findGlyph(id)) {
        duplicateError("tcf.glyph", QString::number(id), idNode);
        return;
    }
    QARes* nameNode = find(group, "name");
    if (!nameNode) {
        reportAt(QCoreApplication::translate("Load TCF", "tcf.glyph.name must defined."), group);
        return;
    }
    if (!nameNode->toResString()) {
        typeError("tcf.glyph.name", A_STRING, nameNode);
        return;
    }
    auto glyph = std::make_unique<TCFGlyph>(&config, nameNode->toResString()->value(), id);
    QAResString* iconTag = nullptr;
    if (!optionalKey(group, "icon_tag", "tcf.glyph.icon_tag", A_STRING, &QARes::toResString,
                     iconTag))
        return;
    if (iconTag)
        glyph->iconTag = iconTag->value();
    QAResIdentifier* type = nullptr;
    if (!optionalKey(group, "type", "tcf.glyph.type", AN_IDENTIFIER, &QARes::toResIdentifier, type))
        return;
    if (type)
        glyph->glyphType = glyphTypeFromName(type->value());
    config.addGlyph(glyph);
}

// The top-level settings of one configuration; null after the first problem, which abandons
// the configuration.
std::unique_ptr<TCFConfig> loadSettings(QARes* node) {
    QAResGroup* group = node->toResGroup();
    if (!group) {
        typeError("tcf", A_GROUP, node);
        return nullptr;
    }
    QARes* nameNode = find(group, "name");
    if (!nameNode) {
        typeError("tcf.name", A_DEFINED_STRING, group);
        return nullptr;
    }
    if (!nameNode->toResString()) {
        typeError("tcf.name", A_STRING, nameNode);
        return nullptr;
    }
    auto config = std::make_unique<TCFConfig>(nameNode->toResString()->value());
    QAResInt* idLength = nullptr;
    if (!optionalKey(group, "id_length", "tcf.id_length", AN_INTEGER, &QARes::toResInt, idLength))
        return nullptr;
    if (idLength)
        config->idLength = idLength->value();
    if (QARes* flowNode = find(group, "control_flow")) {
        if (!controlFlowFromNode(flowNode, config->controlFlow)) {
            reportAt(QCoreApplication::translate(
                         "Load TCF", "tcf.control_flow must be FLAT or NESTED identifier."),
                     flowNode);
            return nullptr;
        }
    }
    QAResString* comment = nullptr;
    if (!optionalKey(group, "comment", "tcf.comment", A_STRING, &QARes::toResString, comment))
        return nullptr;
    if (comment)
        config->comment = comment->value();
    QAResString* publicName = nullptr;
    if (!optionalKey(group, "public_name", "tcf.public_name", A_STRING, &QARes::toResString,
                     publicName))
        return nullptr;
    if (publicName)
        config->publicName = publicName->value();
    QAResBoolean* worldActor = nullptr;
    if (!optionalKey(group, "display_world_actor", "tcf.display_world_actor", A_BOOLEAN,
                     &QARes::toResBoolean, worldActor))
        return nullptr;
    if (worldActor)
        config->displayWorldActor = worldActor->value();
    if (QARes* namingNode = find(group, "loop_naming")) {
        QAResList* list = namingNode->toResList();
        if (!list) {
            typeError("tcf.loop_naming", A_LIST, namingNode);
            return nullptr;
        }
        // As for instance types, a refused list has been reported and leaves no naming.
        config->loopNaming = TCFNaming::fromList(list, QStringLiteral("tcf.loop_naming"));
    }
    return config;
}

} // namespace

std::unique_ptr<TCFConfigList> loadTcf(QARes* root) {
    if (!root)
        return nullptr;
    auto configs = std::make_unique<TCFConfigList>();
    for (QARes* node = findFrom(root, "tcf"); node; node = findFrom(node->next(), "tcf")) {
        std::unique_ptr<TCFConfig> config = loadSettings(node);
        if (!config)
            continue;
        const QAResGroup* group = node->toResGroup();
        TCFConfig& loading = *config;
        forEachEntry(group, "style", [&](QARes* entry) { loadStyle(loading, entry); });
        loadDefaultStyles(loading, group);
        forEachEntry(group, "instance_type",
                     [&](QARes* entry) { loadInstanceType(loading, entry); });
        forEachEntry(group, "thread_state", [&](QARes* entry) { loadThreadState(loading, entry); });
        forEachEntry(group, "glyph", [&](QARes* entry) { loadGlyph(loading, entry); });
        configs->push_back(std::move(config));
    }
    return configs;
}
