// The SVG picture: well-formed XML holding the expected elements.
//
// Each case reads a small trace, draws it and parses the picture with QXmlStreamReader. The
// drawn elements become a list such as "text.u obj0:a" (a centred text "a"), "path.m" (a message
// arrow), "rect.h" (an activation bar); a case names the items that must appear in that
// order, and how many lifelines the picture has. Style cases read the style sheet.
#include "view_fixture.h"

#include "layout.h"
#include "svgwriter.h"

#include <algorithm>
#include <map>

namespace {

using viewtest::Trace;

struct Picture {
    std::vector<std::string> items;
    std::string css;
    std::string defs;
    std::map<std::string, std::vector<std::string>> pathsByClass;
    bool wellFormed = false;
    std::string error;

    int count(const std::string& item) const {
        return static_cast<int>(std::count(items.begin(), items.end(), item));
    }
};

// "t3" -> "t", "ll" -> "ll", "h4" -> "h".
std::string kindOf(const QString& cls) {
    if (cls == QLatin1String("ll"))
        return "ll";
    return cls.left(1).toStdString();
}

Picture parse(const std::string& svg) {
    Picture picture;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int textDepth = 0;
    bool inTitle = false;
    bool inStyle = false;
    bool inDefs = false;
    std::string text;
    std::string textItem;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("style")) {
                inStyle = true;
            } else if (name == QLatin1String("defs")) {
                inDefs = true;
            } else if (inDefs) {
                picture.defs += "<" + name.toStdString() + " " +
                                xml.attributes().value("d").toString().toStdString() + ">";
            } else if (name == QLatin1String("title")) {
                inTitle = true;
            } else if (name == QLatin1String("text")) {
                textDepth = 1;
                text.clear();
                textItem = "text." + kindOf(xml.attributes().value("class").toString());
            } else if (name == QLatin1String("tspan")) {
                text += "|";
            } else if (name != QLatin1String("svg")) {
                const QString cls = xml.attributes().value("class").toString();
                std::string item = name.toStdString();
                if (!cls.isEmpty())
                    item += "." + kindOf(cls);
                if (name == QLatin1String("use"))
                    item += " " + xml.attributes().value("href").toString().toStdString();
                if (name == QLatin1String("path"))
                    picture.pathsByClass[kindOf(cls)].push_back(
                        xml.attributes().value("d").toString().toStdString());
                picture.items.push_back(item);
            }
        } else if (xml.isEndElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("style"))
                inStyle = false;
            else if (name == QLatin1String("defs"))
                inDefs = false;
            else if (name == QLatin1String("title"))
                inTitle = false;
            else if (name == QLatin1String("text")) {
                textDepth = 0;
                picture.items.push_back(textItem + " " + text);
            }
        } else if (xml.isCharacters()) {
            if (inStyle)
                picture.css += xml.text().toString().toStdString();
            else if (textDepth > 0 && !inTitle)
                text += xml.text().toString().toStdString();
        }
    }
    picture.wellFormed = !xml.hasError();
    picture.error = xml.errorString().toStdString();
    return picture;
}

Picture draw(Trace& trace, uint64_t from = 0, bool countGiven = false, uint64_t count = 0) {
    const Diagram diagram = trace.diagram(from, countGiven, count);
    return parse(writeSvg(diagram, layOut(diagram)));
}

// True when every expected item appears in the picture, in that order.
::testing::AssertionResult inOrder(const Picture& picture,
                                   const std::vector<std::string>& expected) {
    auto at = picture.items.begin();
    for (const std::string& item : expected) {
        at = std::find(at, picture.items.end(), item);
        if (at == picture.items.end()) {
            std::string all;
            for (const std::string& drawn : picture.items)
                all += "  " + drawn + "\n";
            return ::testing::AssertionFailure() << "missing (in order): " << item << "\npicture:\n"
                                                 << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* name;
    const char* lines;
    int lifelines;
    std::vector<std::string> expected;
};

const Case cases[] = {
    {"lifelines in order, message, return and deletion",
     "NI 1 1\nNI 2 2\nCI 1\nME 10 2\nMR\nDI 2\n",
     2,
     {"text.u obj0:a", "text.u obj0:b<&>", "path.m", "text.t call", "path.r", "path.l"}},
    {"a lifeline created by a message starts where it appears",
     "NI 1 1\nCI 1\nME 10 1\nMR\nME 11 5\n",
     2,
     {"text.u obj0:a", "path.m", "text.t call", "path.r", "rect.b", "text.u obj0:?", "path.m",
      "text.t other"}},
    {"the message's own text wins over its model's name",
     "NI 1 1\nNI 2 2\nCI 1\nME 10 2 \"own\"\n",
     2,
     {"path.m", "text.t own"}},
    {"a message without target leaves the picture",
     "NI 1 1\nCI 1\nME 10 0\n",
     1,
     {"path.m", "text.t call"}},
    {"notes on a message and on a lifeline",
     "NI 1 1\nNI 2 2\nCI 1\nNO \"on the message\"\nME 10 2\nNO \"on a\"\nCI 1\n",
     2,
     {"path.m", "text.t call", "path.b", "text.t on the message", "path.b", "text.t on a"}},
    {"a static note text",
     "NI 1 1\nNI 2 2\nCI 1\nNO 20\nME 10 2\n",
     2,
     {"path.b", "text.t static text"}},
    {"an action box on its lifeline", "NI 1 1\nAC \"act\" 1\n", 1, {"rect.b", "text.t act"}},
    {"a synchronisation across lifelines and the world actor",
     "NI 1 1\nNI 2 2\nSY \"both\" 1 2\nSA \"all\"\n",
     3,
     {"text.u World", "text.u obj0:a", "text.u obj0:b<&>", "rect.b", "text.t both", "rect.b",
      "text.t all"}},
    {"a glyph marks the message it decorates",
     "NI 1 1\nNI 2 2\nCI 1\nGL 3 \"bad\"\nME 10 2\n",
     2,
     {"path.m", "text.t call", "use #g2", "text.t bad"}},
    {"a call and the message that completes it",
     "NI 1 1\nNI 2 2\nCI 1\nMC 4 10\nME 10 2 4\nMR\n",
     2,
     {"path.m", "text.t call #4", "path.m", "text.t call #4", "path.r"}},
    {"nested loop frames with their names and counts",
     "NI 1 1\nNI 2 2\nCI 1\nLS 2\nME 10 2\nMR\nLS 3\nME 11 2\nMR\nLE\nLE\n",
     2,
     {"path.b", "text.t Loop1:2", "path.m", "path.r", "path.b", "text.t Loop1.1:3", "path.m",
      "text.t other"}},
    {"the running thread colours the activation and the legend names it",
     "TI 1 1 0 \"main\"\nNI 1 1\nNI 2 2\nCI 1\nME 10 2\nMR\n",
     2,
     {"rect.h", "path.m", "rect.h", "text.t main"}},
    {"a deletion of everything crosses the lifelines shown",
     "NI 1 1\nNI 2 2\nCI 1\nME 10 2\nDA\n",
     2,
     {"path.m", "path.l", "path.l"}},
};

TEST(Svg, DrawsTheElementsOfEachCase) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace(c.lines);
        const Picture picture = draw(trace);
        ASSERT_TRUE(picture.wellFormed) << picture.error;
        EXPECT_EQ(picture.count("path.ll"), c.lifelines);
        EXPECT_TRUE(inOrder(picture, c.expected));
    }
}

TEST(Svg, StylesBecomeSharedClasses) {
    // The loud style on a message, the dotted default for returns, the plain style for the
    // lifeline heads (the first style is every default).
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nST 2\nME 10 2\nMR\nST 2\nME 10 2\nMR\n");
    const Picture picture = draw(trace);
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    const std::string& css = picture.css;
    // One class per style and use: the two loud messages share one.
    EXPECT_EQ(picture.count("path.m"), 2);
    const size_t arrow = css.find("{fill:none;stroke:#0000ff;stroke-dasharray:6 3 1 3;marker-end");
    EXPECT_NE(arrow, std::string::npos) << css;
    EXPECT_NE(css.find("fill:#c80000;font-size:14px;font-family:'Helvetica',sans-serif;"
                       "font-weight:bold;font-style:italic;"),
              std::string::npos)
        << css;
    // Returns: dotted (their default slot), with half arrow heads.
    EXPECT_NE(css.find("stroke:#000000;stroke-dasharray:1 3;marker-end"), std::string::npos) << css;
    EXPECT_NE(picture.defs.find("<path M0 0L10 5H0z>"), std::string::npos) << picture.defs;
    // The open head of the loud style.
    EXPECT_NE(picture.defs.find("<path M0 0L10 5L0 10>"), std::string::npos) << picture.defs;
}

TEST(Svg, TextIsEscapedAndLongLabelsAreCut) {
    const std::string awkward = "<b>&amp; \\\"quoted\\\" ]]> -- 'x' \x01";
    const std::string longName(200, 'w');
    Trace trace("NI 1 1 \"" + awkward + "\"\nNI 2 2\nCI 1\nME 10 2 \"" + longName + "\"\n");
    const Picture picture = draw(trace);
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    // The head shows the name as written (the control character replaced); the label is cut
    // with an ellipsis and keeps its whole text as a tooltip.
    EXPECT_TRUE(inOrder(picture, {"text.u <b>&amp; \"quoted\" ]]> -- 'x'  "}));
    EXPECT_TRUE(inOrder(picture, {"path.m", "text.t " + std::string(59, 'w') + "\xE2\x80\xA6"}));
}

TEST(Svg, WindowEdgesCutTheFramesOpen) {
    // Events: 0 NI, 1 NI, 2 LS, 3 ME, 4 MR, 5 LE, 6 ME.
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nLS 3\nME 10 2\nMR\nLE\nME 11 2\n");
    // From inside the loop: its frame continues from above, so it has no top edge.
    const Picture from = draw(trace, 4);
    ASSERT_TRUE(from.wellFormed) << from.error;
    EXPECT_TRUE(inOrder(
        from, {"path.b", "text.t \xE2\x80\xA6 Loop1:3", "path.r", "path.m", "text.t other"}));
    // Two sides only: two moves, no horizontal line.
    const std::string& sides = from.pathsByClass.at("l").front();
    EXPECT_EQ(std::count(sides.begin(), sides.end(), 'M'), 2) << sides;
    EXPECT_EQ(sides.find('H'), std::string::npos) << sides;
    // Up to inside the loop: the frame has no bottom edge, and what follows is not drawn.
    const Picture until = draw(trace, 0, true, 4);
    ASSERT_TRUE(until.wellFormed) << until.error;
    ASSERT_EQ(until.pathsByClass.at("l").size(), 1u);
    EXPECT_EQ(until.count("text.t other"), 0);
    EXPECT_EQ(until.count("text.t call"), 1);
}

TEST(Svg, AWindowStartsInsideTheCallsItInherits) {
    // The window starts after the call to b: b is active from the top, and the return
    // closes that bar.
    Trace trace("TI 1 1 0\nNI 1 1\nNI 2 2\nCI 1\nME 10 2\nME 11 1\nMR\nMR\n");
    const Diagram diagram = trace.diagram(5);
    ASSERT_FALSE(diagram.events.empty());
    EXPECT_EQ(diagram.events.front().kind, EventKind::Activate);
    const SvgLayout layout = layOut(diagram);
    // b's bar (from the top) and a's (opened by the message to a before the window) are
    // both closed by the returns of the window.
    ASSERT_EQ(layout.bars.size(), 2u);
    for (const SvgLayout::Bar& bar : layout.bars)
        EXPECT_LT(bar.bottom, layout.lineEnd[bar.participant]);
}

TEST(Layout, NestedFramesLieInsideEachOther) {
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nLS 2\nME 10 2\nLS 3\nME 11 1\nMR\nLE\nMR\nLE\n");
    const Diagram diagram = trace.diagram();
    const SvgLayout layout = layOut(diagram);
    ASSERT_EQ(layout.frames.size(), 2u);
    // The inner frame closes first.
    const SvgLayout::Frame& inner = layout.frames[0];
    const SvgLayout::Frame& outer = layout.frames[1];
    EXPECT_GT(inner.left, outer.left);
    EXPECT_LT(inner.right, outer.right);
    EXPECT_GT(inner.top, outer.top);
    EXPECT_LT(inner.bottom, outer.bottom);
    // Every row lies below the one before.
    for (size_t i = 1; i < diagram.events.size(); ++i)
        if (diagram.events[i].kind != EventKind::Activate &&
            diagram.events[i].kind != EventKind::Glyph)
            EXPECT_GT(layout.y[i], layout.y[i - 1]) << i;
    EXPECT_LE(layout.height, maxDiagramSize);
}

} // namespace
