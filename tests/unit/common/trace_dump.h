// The trace a reader built in the read form of objectdump.h, and a fixture that feeds the
// reader from strings.
//
// Each trace object is one line. Lifelines are named by their dynamic number (i7), other
// objects by their position in the trace (#3), definitions by their number, so that one
// expected string shows the whole trace and its links.
#pragma once

#include "config.h"
#include "definitions.h"
#include "diagnostics.h"
#include "objectdump.h"
#include "objects.h"
#include "reader.h"
#include "resourcefile.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace tracedump {

class Dumper : private objectdump::Names {
public:
    explicit Dumper(const TraceReader& loader) : loader_(loader) {
        for (size_t i = 0; i < loader.objects().size(); ++i)
            positions_[loader.objects()[i]] = static_cast<int>(i);
    }

    std::string trace() {
        std::string text;
        for (TDFObject* object : loader_.objects()) {
            if (object)
                objectdump::writeLine(text, object, objectdump::Form::Read, *this);
            else
                text += "null";
            text += '\n';
        }
        return text;
    }

    std::string line(const TDFObject* object) {
        std::string text;
        objectdump::writeLine(text, object, objectdump::Form::Read, *this);
        return text;
    }

private:
    void object(std::string& out, const TDFObject* object) override {
        auto found = positions_.find(object);
        out += found == positions_.end() ? "?" : "#" + std::to_string(found->second);
    }
    void lifeline(std::string& out, const TDFInstance* instance) override {
        out += "i" + std::to_string(instance->instanceId);
    }
    void definition(std::string& out, const TDFDBObject* definition) override {
        out += std::to_string(definition->id);
    }
    const TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn) override {
        return loader_.destructorDeletionOf(messageReturn);
    }

    const TraceReader& loader_;
    std::map<const TDFObject*, int> positions_;
};

// A reader on a configuration given as text, fed with lines from strings; collects the
// diagnostics it prints.
class ReaderFixture {
public:
    explicit ReaderFixture(const char* configText) : capture_(diagnostics_) {
        root_.reset(ResourceNode::readText(configText, "test.tcf"));
        configs_ = loadTcf(root_.get());
        loader_ = std::make_unique<TraceReader>(configs_.get());
    }

    // Feeds each line of text (separated by line feeds) to the reader.
    void feed(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start || end < text.size())
                loader_->processLine(text.data() + start, text.data() + end);
            start = end + 1;
        }
    }

    std::string trace() const { return Dumper(*loader_).trace(); }
    std::string diagnostics() const { return diagnostics_.str(); }
    void clearDiagnostics() { diagnostics_.str(""); }
    TraceReader& loader() { return *loader_; }
    const TCFConfigList& configs() const { return *configs_; }

private:
    std::ostringstream diagnostics_;
    DiagnosticCapture capture_;
    ResourceTree root_;
    std::unique_ptr<TCFConfigList> configs_;
    std::unique_ptr<TraceReader> loader_;
};

} // namespace tracedump
