// What the reader, writer and fold tests share: one configuration and one set of definition
// blocks, a reader fed from strings, the dump of the trace it built, the table case that
// compares that dump, and the outputs of the writers.
//
// The dump is the read form of objectdump.h: each trace object one line, lifelines named by
// their dynamic number (i7), other objects by their position in the trace (#3), definitions by
// their number, so that one expected string shows the whole trace and its links.
#pragma once

#include "config.h"
#include "diagnostics.h"
#include "objectdump.h"
#include "objects.h"
#include "reader.h"
#include "resourcefile.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>

class TraceFold;

namespace tracefixture {

// Configuration "main": identification numbers of two; styles 1 and 2; lifelines of type Task
// (of style 2) and Pool (named "<static name>_<occurrence>"); thread states 1 "running" and
// 2 "ready"; glyphs 1 and 2 (a failed call). The options are added to it, the defaults left
// as they are without. Configuration "other" has identification numbers of one.
std::string configuration(const std::string& options = std::string());

// The definition blocks of "main", by identification:
// - 1 1: static instances 10 "t", 12 "srv", 13 "cli" of type Task and 14 "pool" of type Pool;
//   models 3, 4, 5 and 6; static texts 7 "seven" and 8 "eight";
// - 1 2: static instance 20; models 3 and 7;
// - 3 2000000: static instances 20, 21 and 23 (23 of style 1); models 5, 12 and 13; static
//   text 30;
// - 4 5: static instance 22; model 12.
extern const char* const definitionBlocks;

// The read-form dump of what a reader built.
class Dumper : private objectdump::Names {
public:
    explicit Dumper(const TraceReader& reader);
    // Every object, one line each.
    std::string trace();
    // One object's line, without line end.
    std::string line(const TDFObject* object);

private:
    void object(std::string& out, const TDFObject* object) override;
    void lifeline(std::string& out, const TDFInstance* instance) override;
    void definition(std::string& out, const TDFDBObject* definition) override;
    const TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn) override;

    const TraceReader& reader_;
    std::map<const TDFObject*, int> positions_;
};

// A reader on a configuration given as text, fed with lines from strings; collects the
// diagnostics it prints.
class ReaderFixture {
public:
    explicit ReaderFixture(const std::string& configText);

    // Feeds each line of text (separated by line feeds) to the reader.
    void feed(const std::string& text);
    // From now on, feeds each line as the read-ahead of a dynamic trace hands it over, lexed
    // when it can be (lexedline.h), instead of as its text.
    void feedLexed() { lexed_ = true; }

    std::string trace() const { return Dumper(*loader_).trace(); }
    std::string diagnostics() const { return diagnostics_.str(); }
    void clearDiagnostics() { diagnostics_.str(""); }
    TraceReader& loader() { return *loader_; }
    const TCFConfigList& configs() const { return *configs_; }

private:
    void feedLine(const char* begin, const char* end);

    bool lexed_ = false;
    std::ostringstream diagnostics_;
    DiagnosticCapture capture_;
    ResourceTree root_;
    std::unique_ptr<TCFConfigList> configs_;
    std::unique_ptr<TraceReader> loader_;
};

// A reader of configuration(options) that has read the definition blocks without a diagnostic
// and, when select, selected block 1 1 as SF 1. Its diagnostics then name the file "test" and
// count lines from the next line fed.
std::unique_ptr<ReaderFixture> afterBlocks(bool select = true,
                                           const std::string& options = std::string());

// Lines fed after the definition blocks, and the whole trace and every diagnostic they give,
// fed as text and again as the read-ahead lexes them.
struct Case {
    const char* name;
    const char* lines;
    const char* trace;
    const char* diagnostics;
    // Whether block 1 1 is selected before the lines.
    bool select = true;
};

void check(const Case& c, const std::string& options = std::string());

// Every object of the reader's trace written one after the other, compact.
std::string writeAll(const TraceReader& reader);

// The folded trace, written from current as the current lifeline.
std::string written(TraceFold& fold, TDFInstance* current = nullptr);

} // namespace tracefixture
