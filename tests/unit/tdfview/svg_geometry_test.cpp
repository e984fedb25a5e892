// The SVG picture keeps its texts apart: no text overlaps another text or an arrowhead.
//
// The check reads only the written picture: the texts with their positions, anchors and font
// sizes (from the style sheet), and the paths that end in an arrowhead. A text's box is its
// estimated width (the layout's own measure of a line) by the height of the font, from the
// top of its capitals and accents to the bottom of its descenders; an arrowhead's is the 9 by 9
// pixel square of its marker at the end of its path. The pictures are drawn from generated
// traces of every shape with every kind of statement, whole and through windows, and from the
// fixtures.
#include "view_fixture.h"

#include "layout.h"
#include "style.h"
#include "svgstyles.h"
#include "svgwriter.h"
#include "tracegen.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Pixels as in SVG, with y growing downwards, so top is the smaller number. The text in what names
// the box in failure messages.
struct Box {
    double left, top, right, bottom;
    std::string what;
};

// The comparisons are strict, so boxes that merely touch are apart: one ending at x 103 does not
// overlap one starting at 103.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string describe(const Box& box) {
    char place[96];
    std::snprintf(place, sizeof place, " [%.1f,%.1f - %.1f,%.1f]", box.left, box.top, box.right,
                  box.bottom);
    return box.what + place;
}

// The defaults hold for a text whose class has no rule with a font size in the style sheet.
struct TextClass {
    int size = 12;
    bool bold = false;
    bool centred = false;
};

// Reads a picture once, front to back, into boxes for its lines of text and its arrowheads. The
// style sheet has to come before the texts and paths, because their classes are looked up as they
// are met: an earlier path would count as having no head, and an earlier text would be measured
// with the defaults.
class Geometry {
public:
    explicit Geometry(const std::string& svg) {
        QXmlStreamReader xml(QByteArray::fromStdString(svg));
        // The reader is also at its end after an error, so broken XML stops the loop; the boxes
        // collected until then are incomplete, and wellFormed tells so.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QString name = xml.name().toString();
            if (name == QLatin1String("style"))
                readClasses(xml.readElementText());
            else if (name == QLatin1String("text"))
                readText(xml);
            else if (name == QLatin1String("path"))
                readPath(xml.attributes());
        }
        wellFormed = !xml.hasError();
        error = xml.errorString().toStdString();
    }

    std::vector<Box> texts;
    std::vector<Box> heads;
    bool wellFormed = false;
    std::string error;

private:
    // Takes rules of the form .name{body}. From .t0{fill:#000;font-size:12px;} come the name t0
    // and a size of 12. A class counts as an arrow if its body has marker-end, whether or not it
    // sets a font size.
    void readClasses(const QString& css) {
        static const QRegularExpression rule(QStringLiteral("\\.(\\w+)\\{([^}]*)\\}"));
        static const QRegularExpression size(QStringLiteral("font-size:(\\d+)px"));
        for (auto match = rule.globalMatch(css); match.hasNext();) {
            const auto found = match.next();
            const QString body = found.captured(2);
            if (body.contains(QLatin1String("marker-end")))
                arrowClasses_.insert(found.captured(1));
            // Sizes are whole pixels. A rule without one describes no text and leaves textClasses_
            // alone.
            const auto fontSize = size.match(body);
            if (!fontSize.hasMatch())
                continue;
            TextClass& text = textClasses_[found.captured(1)];
            text.size = fontSize.captured(1).toInt();
            text.bold = body.contains(QLatin1String("font-weight:bold"));
            text.centred = body.contains(QLatin1String("text-anchor:middle"));
        }
    }

    // A text and its lines (tspans that move down by dy and back to x).
    void readText(QXmlStreamReader& xml) {
        // An unknown class is added to the map with the default look, so the lookup always gives a
        // usable one.
        const TextClass look = textClasses_[xml.attributes().value("class").toString()];
        double x = xml.attributes().value("x").toDouble();
        double y = xml.attributes().value("y").toDouble();
        QString line;
        // Turns the text gathered so far into a box at the current x and y, then empties it. It
        // captures by reference, so it has to run before x and y move to the next line. With
        // nothing gathered it adds no box.
        auto addLine = [&] {
            if (line.isEmpty())
                return;
            // The style exists just to carry size and weight to textWidth, so that the check
            // measures a line as the layout does.
            Style style(QStringLiteral("measure"), 0);
            style.fontSize = look.size;
            style.textStyle = look.bold ? TextStyle::Bold : TextStyle::Normal;
            const double width = textWidth(line, &style);
            // For a centred text x is the middle of the line, otherwise its left edge. The y of a
            // text is its baseline: at y 52 and size 12 the box runs from 52 - 9.6 = 42.4 to 52 +
            // 3 = 55.
            const double left = look.centred ? x - width / 2 : x;
            texts.push_back({left, y - 0.8 * look.size, left + width, y + 0.25 * look.size,
                             "text \"" + line.toStdString() + "\""});
            line.clear();
        };
        // The reader stands on the start tag of the text, which counts as the first open element;
        // the loop ends at the matching end tag, or at an XML error.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("title")) {
                // A title is a tooltip and not drawn, so its characters must not widen the line.
                // Skipping consumes its end tag too, so depth stays as it is.
                xml.skipCurrentElement();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("tspan")) {
                // The line before this tspan is finished at its old position. The new x is
                // absolute while dy adds to y; a tspan without an x would land at 0.
                addLine();
                x = xml.attributes().value("x").toDouble();
                y += xml.attributes().value("dy").toDouble();
                ++depth;
            } else if (xml.isStartElement()) {
                ++depth;
            } else if (xml.isEndElement()) {
                --depth;
            } else if (xml.isCharacters()) {
                // The reader may deliver the characters of one line in several pieces, so they are
                // joined until the line ends.
                line += xml.text();
            }
        }
        // The last line, or the single one of a text without tspans, has no tspan after it to
        // finish it.
        addLine();
    }

    // The arrowhead of a path: at its last point, pointing along its last segment.
    void readPath(const QXmlStreamAttributes& attributes) {
        if (!arrowClasses_.count(attributes.value("class").toString()))
            return;
        // Reads one command with one or two whole numbers, parted by a space or just a minus sign.
        // Commands with other letters are passed over, so a curve would not move the point.
        static const QRegularExpression step(QStringLiteral("([MLHVmlhv])(-?\\d+)(?: ?(-?\\d+))?"));
        double x = 0, y = 0, px = 0, py = 0;
        for (auto match = step.globalMatch(attributes.value("d").toString()); match.hasNext();) {
            const auto found = match.next();
            const QChar command = found.captured(1).at(0);
            const double a = found.captured(2).toDouble();
            // Empty for commands with a single number, which gives 0; those cases do not use it.
            const double b = found.captured(3).toDouble();
            // Keeps the point before each command, so that after the loop px, py and x, y are the
            // two ends of the last segment. M200 50H100 ends with 200,50 and 100,50, a head
            // pointing left.
            px = x;
            py = y;
            switch (command.toLatin1()) {
            case 'M':
            case 'L':
                x = a, y = b;
                break;
            case 'm':
            case 'l':
                x += a, y += b;
                break;
            case 'H':
                x = a;
                break;
            case 'h':
                x += a;
                break;
            case 'V':
                y = a;
                break;
            case 'v':
                y += a;
                break;
            }
        }
        const double dx = x - px, dy = y - py;
        const double length = std::hypot(dx, dy);
        // Without a length there is no direction to turn the head to, and the divisions below
        // would be by zero.
        if (length == 0)
            return;
        // The head runs 9 pixels back from the tip and 4.5 to each side.
        const double ux = dx / length, uy = dy / length;
        // The direction is a unit vector, and (uy, -ux) is at right angles to it. For a tip at
        // 100,50 pointing left, the back is at x 109 and the sides are at y 45.5 and 54.5.
        const double bx = x - 9 * ux, by = y - 9 * uy;
        const double corners[4][2] = {{x + 4.5 * uy, y - 4.5 * ux},
                                      {x - 4.5 * uy, y + 4.5 * ux},
                                      {bx + 4.5 * uy, by - 4.5 * ux},
                                      {bx - 4.5 * uy, by + 4.5 * ux}};
        // Starts as a point at the first corner and grows to take in the others. For a slanted
        // arrow this upright box is larger than the turned square, about 12.7 pixels wide at 45
        // degrees, so the check is then stricter.
        Box head{corners[0][0], corners[0][1], corners[0][0], corners[0][1], "arrowhead"};
        for (const auto& corner : corners) {
            head.left = std::min(head.left, corner[0]);
            head.right = std::max(head.right, corner[0]);
            head.top = std::min(head.top, corner[1]);
            head.bottom = std::max(head.bottom, corner[1]);
        }
        heads.push_back(head);
    }

    std::map<QString, TextClass> textClasses_;
    std::set<QString> arrowClasses_;
};

// Every overlap of a text with another text or with an arrowhead, at most a few.
::testing::AssertionResult textsApart(const std::string& svg) {
    const Geometry picture(svg);
    if (!picture.wellFormed)
        return ::testing::AssertionFailure() << "not well-formed: " << picture.error;
    // Each pair of texts is compared once, and each text with each head; heads are not compared
    // with one another. The limit of five is looked at between texts, so one text with many
    // overlaps can take the list beyond it.
    std::vector<std::string> found;
    const auto& texts = picture.texts;
    for (size_t i = 0; i < texts.size() && found.size() < 5; ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (overlap(texts[i], texts[j]))
                found.push_back(describe(texts[i]) + " and " + describe(texts[j]));
        for (const Box& head : picture.heads)
            if (overlap(texts[i], head))
                found.push_back(describe(texts[i]) + " and " + describe(head));
    }
    if (found.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const std::string& overlapping : found)
        failure << overlapping << "\n";
    return failure;
}

// Takes the way from trace to picture: the window's events become a diagram, the diagram is laid
// out, and both go to the writer.
std::string svgOf(const TCFConfig* config, const ChunkedList<TDFObject*>& objects,
                  const TraceWindow& window) {
    const Diagram diagram = buildDiagram(config, objects, window);
    return writeSvg(diagram, layOut(diagram));
}

// The whole trace, and windows whose edges move with the seed.
void expectTextsApart(const TCFConfig* config, const ChunkedList<TDFObject*>& objects,
                      uint64_t seed, const std::string& name) {
    const size_t total = objects.size();
    ASSERT_GT(total, 0u) << name;
    // The false says that no count was given, so the window is the whole trace.
    EXPECT_TRUE(textsApart(svgOf(config, objects, chooseWindow(total, 0, false, 0)))) << name;
    for (uint64_t k = 1; k <= 2 && total > 3; ++k) {
        // The start lies between 1 and total - 1, so a window never begins at event 0 or past the
        // end; the count lies between 3 and 62. For seed 3 and 100 events the first window has 212
        // % 99 + 1 = 15 as its start and 68 % 60 + 3 = 11 events.
        const uint64_t from = (seed * 37 + k * 101) % (total - 1) + 1;
        const uint64_t count = (seed * 13 + k * 29) % 60 + 3;
        EXPECT_TRUE(textsApart(svgOf(config, objects, chooseWindow(total, from, true, count))))
            << name << " --from " << from << " --count " << count;
    }
}

TEST(SvgGeometry, GeneratedTracesKeepTheirTextsApart) {
    const char* const shapes[] = {"tree", "flat", "mix"};
    uint64_t seed = 0;
    for (const char* shapeName : shapes) {
        for (int variant = 0; variant < 4; ++variant) {
            tracegen::Options options;
            ASSERT_TRUE(tracegen::parseShape(shapeName, options.shape));
            // Runs on over all shapes, giving 12 traces with seeds 1 to 12, so the windows differ
            // from trace to trace as well.
            options.seed = ++seed;
            // Gives 40, 60 or 80 messages; seed 2 has 40 + 2 * 20 = 80.
            options.messages = 40 + seed % 3 * 20;
            // Variant 1 is the plain trace. The others have decorations, notes, actions and
            // synchronisations, variants 2 and 3 also threads and input loops, and variant 3 times
            // as well.
            options.decorations = variant != 1;
            options.notes = options.actions = options.synchronisations = variant != 1;
            options.threads = options.inputLoops = variant >= 2;
            options.time =
                variant == 3 ? tracegen::Options::Time::Every : tracegen::Options::Time::None;
            tracefixture::ReaderFixture fixture(tracegen::configurationText().c_str());
            // The static blocks are fed before the trace that refers to them. The fixture stays
            // alive through the check, which works on pointers it hands out.
            fixture.feed(tracegen::staticText());
            fixture.feed(tracegen::dynamicText(options));
            expectTextsApart(fixture.configs().front().get(), fixture.loader().objects(), seed,
                             std::string(shapeName) + " seed " + std::to_string(seed));
        }
    }
}

// Returns a value, so it cannot use an ASSERT; a file that does not open is reported and gives an
// empty text.
std::string fileText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

TEST(SvgGeometry, FixturesKeepTheirTextsApart) {
    const QString fixtures = QStringLiteral(TRACOMP_TEST_DATA_DIR "/fixtures/");
    const QString examples = QStringLiteral(TRACOMP_TEST_DATA_DIR "/../../../examples/");
    const struct {
        QString tcf, tsf, tdf;
    } traces[] = {
        {fixtures + "view.tcf", fixtures + "view.tsf", fixtures + "everything.tdf"},
        {fixtures + "view.tcf", fixtures + "view.tsf", fixtures + "awkward.tdf"},
        {examples + "telephone.tcf", examples + "telephone.tsf", examples + "telephone.tdf"},
    };
    for (const auto& trace : traces) {
        const std::string config = fileText(trace.tcf);
        tracefixture::ReaderFixture fixture(config.c_str());
        fixture.feed(fileText(trace.tsf));
        fixture.feed(fileText(trace.tdf));
        // A fixed seed of 3, so that the windows into a given file are the same in each run.
        expectTextsApart(fixture.configs().front().get(), fixture.loader().objects(), 3,
                         trace.tdf.toStdString());
    }
}

// Guards the check itself, which would also pass if it found no boxes at all. The picture is
// written by hand, so the expected places do not depend on the layout's positions.
TEST(SvgGeometry, TheCheckFindsOverlaps) {
    // Two texts on one spot, and a text over the head of an arrow that ends where it starts.
    const std::string svg =
        "<svg><style>.t0{fill:#000;font-size:12px;}.m0{fill:none;marker-end:url(#a0);}</style>"
        "<text class=\"t0\" x=\"10\" y=\"20\">one</text>"
        "<text class=\"t0\" x=\"14\" y=\"22\">two</text>"
        "<path class=\"m0\" d=\"M200 50H100\"/><text class=\"t0\" x=\"96\" y=\"52\">x</text>"
        "</svg>";
    const ::testing::AssertionResult result = textsApart(svg);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("text \"one\""), std::string::npos);
    // The text has its baseline at 52 and size 12, hence 42.4 to 55.0, and is 7 wide. The path
    // runs left to 100,50, so its head reaches back to 109, with 4.5 above and below.
    EXPECT_NE(std::string(result.message())
                  .find("text \"x\" [96.0,42.4 - 103.0,55.0] and "
                        "arrowhead [100.0,45.5 - 109.0,54.5]"),
              std::string::npos)
        << result.message();
}

} // namespace
