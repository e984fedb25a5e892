// Trace configurations: the records loaded from a .tcf file.
//
// A configuration declares the styles, instance types, thread states, glyphs and naming
// patterns that traces refer to by number or name. Definition blocks of the static trace select
// their configuration by name. The loader checks every key's type, reports each problem at the
// node concerned and goes on, so that one run shows every mistake of the file.
#pragma once

#include "naming.h"
#include "style.h"

#include <QString>

#include <memory>
#include <vector>

class ResourceNode;
class TCFConfig;

enum class ControlFlow { FLAT, NESTED };

class TCFInstanceType {
public:
    TCFInstanceType(TCFConfig* config, const QString& name);

    // The type's own control flow when it was given, else that of its configuration.
    ControlFlow effectiveControlFlow() const;
    // Generated name of a dynamic instance of this type.
    QString instanceName(int occurrence, const QString& staticName) const;

    TCFConfig* config;
    QString name;
    QString iconTag;
    Style* style = nullptr;
    std::unique_ptr<TCFNaming> naming;
    bool hasControlFlow = false;
    ControlFlow controlFlow = ControlFlow::FLAT;
};

class TCFThreadState {
public:
    TCFThreadState(TCFConfig* config, const QString& name, int id);

    TCFConfig* config;
    QString name;
    int id;
    bool isActiveState = false;
};

// Glyph types.
enum class GlyphType { CallFailed, UnexpectedCall, VerificationPointFailed, UnexpectedData };

class TCFGlyph {
public:
    TCFGlyph(TCFConfig* config, const QString& name, int id);

    TCFConfig* config;
    QString name;
    int id;
    QString iconTag;
    GlyphType glyphType = GlyphType::CallFailed;
};

class TCFConfig {
public:
    explicit TCFConfig(const QString& name);
    ~TCFConfig();
    TCFConfig(const TCFConfig&) = delete;
    TCFConfig& operator=(const TCFConfig&) = delete;

    Style* findStyle(int id) const;
    TCFInstanceType* findInstanceType(const QString& name) const;
    TCFThreadState* findThreadState(int id) const;
    TCFGlyph* findGlyph(int id) const;

    // Each appends the entry unless one with the same key exists; true when it was added (the
    // configuration then owns it).
    bool addStyle(std::unique_ptr<Style>& style);
    bool addInstanceType(std::unique_ptr<TCFInstanceType>& type);
    bool addThreadState(std::unique_ptr<TCFThreadState>& state);
    bool addGlyph(std::unique_ptr<TCFGlyph>& glyph);

    // Name of a loop of the trace: the loop naming when there is one, else the built-in form.
    QString loopName(int loopNumber, const QString& loopPath, unsigned iterations) const;

    QString name;
    QString publicName;
    QString comment;
    int idLength = 1;
    ControlFlow controlFlow = ControlFlow::FLAT;
    Style* defaultStyles[defaultStyleCount] = {};
    Style* defaultStyle(DefaultStyle slot) const { return defaultStyles[static_cast<int>(slot)]; }
    std::vector<std::unique_ptr<Style>> styles;
    std::vector<std::unique_ptr<TCFInstanceType>> instanceTypes;
    std::vector<std::unique_ptr<TCFThreadState>> threadStates;
    std::vector<std::unique_ptr<TCFGlyph>> glyphs;
    bool displayWorldActor = true;
    std::unique_ptr<TCFNaming> loopNaming;
};

using TCFConfigList = std::vector<std::unique_ptr<TCFConfig>>;

// Loads every configuration of the tree in file order. Null only when root is null; problems
// are reported as errors at their node and counted, and the configurations that survive them
// are returned.
std::unique_ptr<TCFConfigList> loadTcf(ResourceNode* root);

// The first configuration of the list with exactly that name, or null.
TCFConfig* findConfig(const TCFConfigList* configs, const QString& name);
