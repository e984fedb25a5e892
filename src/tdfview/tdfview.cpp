// The run of tdfview.
//
// The input phases are tracomp's own (TraceInput), with the same messages, stops and exit
// statuses. Then the window of the trace is chosen and checked against the limits of one
// picture, the diagram is built and laid out, and only once all of it fits is the output file
// opened: a trace too long for one picture leaves no file behind, just a message that tells how
// to draw it in parts. The file is written like tracomp's trace, under a temporary name put in
// place once complete.
#include "tdfview.h"

#include "console.h"
#include "diagram.h"
#include "exit.h"
#include "layout.h"
#include "mermaidwriter.h"
#include "outofmemory.h"
#include "outputfile.h"
#include "plantumlwriter.h"
#include "programstart.h"
#include "svgwriter.h"
#include "tdfview_options.h"
#include "traceinput.h"
#include "window.h"

#include <QCoreApplication>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

class Run {
public:
    Run(int& argc, char** argv) : options_("tdfview"), program_(argc, argv) {}

    void execute() {
        program_.start(options_);
        keepStandardOutputForResult(options_.outputFile);
        setOutOfMemoryMessage(
            QCoreApplication::translate("Error", "tdfview:Error: out of memory.\n"));
        std::vector<QString> inputs{fileArgument(options_.tcfFile), fileArgument(options_.tdfFile)};
        for (const QByteArray& name : options_.tsfFiles)
            inputs.push_back(fileArgument(name));
        for (const QByteArray& name : options_.optionFiles())
            inputs.push_back(fileArgument(name));
        refuseInputAsOutput(fileArgument(options_.outputFile), inputs);
        TraceInputFiles files{options_.tcfFile, options_.tsfFiles, options_.tdfFile,
                              options_.verbose, options_.progress};
        input_ = std::make_unique<TraceInput>(files);
        input_->read();
        const TraceWindow window = chooseWindow();
        const Diagram diagram = buildDiagram(input_->config(), input_->reader().objects(), window,
                                             input_->reader().timeUnit());
        write(draw(diagram));
    }

private:
    TraceWindow chooseWindow() const {
        const size_t total = input_->reader().objects().size();
        if (options_.from > 0 && options_.from >= total)
            failRun(QCoreApplication::translate(
                        "Error",
                        "tdfview:Error: the trace has %1 events; --from %2 is past its end.\n",
                        "%1 is the number of events of the trace, %2 the event asked for")
                        .arg(QString::number(total), QString::number(options_.from)));
        const TraceWindow window =
            ::chooseWindow(total, options_.from, options_.countGiven, options_.count);
        if (window.size() > maxDiagramEvents)
            tooLong(window.size());
        verboseMessage(options_.verbose,
                       QCoreApplication::translate(
                           "Verbose Mode", "drawing events %1 to %2 of %3 ...\n",
                           "%1 and %2 are event numbers, %3 the number of events of the trace")
                           .arg(QString::number(window.first),
                                QString::number(window.size() ? window.end - 1 : window.first),
                                QString::number(window.total)));
        return window;
    }

    [[noreturn]] void tooLong(size_t events) const {
        failRun(QCoreApplication::translate(
                    "Error",
                    "tdfview:Error: %1 events are too many for one picture (at most %2 events, "
                    "%3 pixels wide or high).\nDraw a part of the trace with --from N --count "
                    "M.\n",
                    "%1 is the number of events asked for, %2 and %3 the limits")
                    .arg(QString::number(events), QString::number(maxDiagramEvents),
                         QString::number(maxDiagramSize)));
    }

    std::string draw(const Diagram& diagram) const {
        switch (options_.format) {
        case DiagramFormat::PlantUml:
            return writePlantUml(diagram).toStdString();
        case DiagramFormat::Mermaid:
            return writeMermaid(diagram).toStdString();
        case DiagramFormat::Svg:
            break;
        }
        const SvgLayout layout = layOut(diagram);
        if (layout.height > maxDiagramSize || layout.width > maxDiagramSize)
            tooLong(diagram.window.size());
        return writeSvg(diagram, layout);
    }

    void write(const std::string& text) {
        OutputFile output(fileArgument(options_.outputFile), options_.verbose);
        output.stream().write(text.data(), text.size());
        output.commit();
    }

    TdfviewOptions options_;
    ProgramStart program_;
    std::unique_ptr<TraceInput> input_;
};

} // namespace

int runTdfview(int argc, char** argv) {
    // Before the catalogues are loaded, in English.
    setOutOfMemoryMessage(QCoreApplication::translate("Error", "tdfview:Error: out of memory.\n"));
    std::unique_ptr<Run> run;
    try {
        run = std::make_unique<Run>(argc, argv);
        run->execute();
        return 0;
    } catch (const RunExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        // Released first, so that the memory comes back; an earlier output stays as it was.
        run.reset();
        reportOutOfMemory();
        return 1;
    }
}
