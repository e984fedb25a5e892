// Fuzzing the resource-file reader and the configuration loader.
//
// Every input is read as a configuration file; a tree that parses is walked through the
// operations the loader relies on, then loaded, and the generated names are formed. The file
// name points into a directory that does not exist, so that relative includes fail the same
// way on every machine. Diagnostics go to a string stream to keep the run quiet.
#include "config.h"
#include "diagnostics.h"
#include "resourcefile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

// Visits every node without recursion, the tree's depth being the input's choice.
void walk(ResourceNode* first) {
    std::vector<ResourceNode*> pending{first};
    while (!pending.empty()) {
        ResourceNode* node = pending.back();
        pending.pop_back();
        for (; node; node = node->next()) {
            if (node->search(node->name()) != node)
                __builtin_trap();
            (void)node->search(node->name() + QStringLiteral(".x.y"));
            if (ResourceGroup* group = node->toGroup())
                pending.push_back(group->value());
            if (ResourceList* list = node->toList()) {
                (void)list->isListOf(ResourceNode::Type::Identifier);
                pending.push_back(list->value());
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ostringstream diagnostics;
    DiagnosticCapture capture(diagnostics);
    // The counter only grows; over millions of inputs it must not overflow.
    errorCount = 0;

    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ResourceTree tree(
        ResourceNode::readText(text, QStringLiteral("/nonexistent-fuzz-dir/fuzz.tcf")));
    if (!tree)
        return 0;
    walk(tree.get());

    std::unique_ptr<TCFConfigList> configs = loadTcf(tree.get());
    for (const auto& config : *configs) {
        (void)config->loopName(1, QStringLiteral("1.2"), 3);
        for (const auto& type : config->instanceTypes)
            (void)type->instanceName(2, QStringLiteral("Server"));
    }
    return 0;
}
