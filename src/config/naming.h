// Naming patterns: how generated names of dynamic instances and loops are formed.
//
// A naming list of the configuration is a format text followed by the values to put into it,
// each a literal string or a keyword. Without a list, built-in translatable forms are used.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class ResourceNode;
class ResourceList;

class TCFNaming {
public:
    enum class ArgumentKind { Literal, Occurrence, StaticName, LoopId, LoopRepeat, LoopNumber };
    struct Argument {
        ArgumentKind kind;
        QString literal; // for Literal only
    };

    // Builds a naming from a list node; key is the list's dotted key for diagnostics
    // ("tcf.instance_type.naming", "tcf.loop_naming"). Null when the list is refused (an
    // unknown identifier or a node of another type, reported as an error).
    static std::unique_ptr<TCFNaming> fromList(ResourceList* list, const QString& key);

    // The pattern with the arguments of the instance kind filled in.
    QString instanceName(int occurrence, const QString& staticName) const;
    // The pattern with the arguments of the loop kind filled in.
    QString loopName(int loopNumber, const QString& loopPath, unsigned iterations) const;

    QString pattern; // null when the list did not start with a string
    std::vector<Argument> arguments;
};

// Name of a modeless instance (one that appeared only as a message target).
QString modelessInstanceName(int occurrence);
