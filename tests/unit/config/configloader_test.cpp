// Tests of the configuration loader.
//
// Each case is a configuration text, the canonical dump of what was loaded from it and the
// exact diagnostics. The dump prints one line per configuration, style, default-style table,
// instance type, thread state and glyph, and shows only what differs from the defaults, so a
// wrong default shows up as an unexpected field.
#include "config.h"

#include "diagnostics.h"
#include "resourcefile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A null and an empty QString both come out as two quotes, so callers that must tell them apart
// test isNull() before calling this.
std::string quote(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

std::string dumpRgb(const RGBValue& value) {
    return "rgb(" + std::to_string(value.red) + "," + std::to_string(value.green) + "," +
           std::to_string(value.blue) + ")";
}

// Prints the pattern and then the argument list in parentheses, in list order. The kinds table is
// indexed by the numeric value of ArgumentKind, so its order must follow that enum. Literals never
// reach the table: they print as their own quoted text, so ("%1-%2", "lit", D_OCCURENCE) gives
// "%1-%2"("lit",D_OCCURENCE).
std::string dumpNaming(const TCFNaming* naming) {
    static const char* const kinds[] = {"",        "D_OCCURENCE", "STATIC_NAME",
                                        "LOOP_ID", "LOOP_REPEAT", "LOOP_NUMBER"};
    // The bare word null marks a naming that has no pattern, as when its list starts with an
    // identifier. A pattern that really read "null" would carry quotes, so the two cannot be
    // confused.
    std::string out = naming->pattern.isNull() ? "null" : quote(naming->pattern);
    out += "(";
    for (size_t i = 0; i < naming->arguments.size(); ++i) {
        const TCFNaming::Argument& argument = naming->arguments[i];
        out += i ? "," : "";
        out += argument.kind == TCFNaming::ArgumentKind::Literal
                   ? quote(argument.literal)
                   : kinds[static_cast<int>(argument.kind)];
    }
    return out + ")";
}

// Each condition below repeats a default of Style by value: black text and lines, white
// background, size 12, solid line, plain arrow. A default changed in the loader has to be changed
// here too, or the field turns up in every expected style line. The id and the name are printed
// without a condition.
std::string dumpStyle(const Style& style) {
    std::string out = "style " + std::to_string(style.id) + " " + quote(style.name);
    if (!(style.textColor == RGBValue(0, 0, 0)))
        out += " text=" + dumpRgb(style.textColor);
    if (!(style.backgroundColor == RGBValue(255, 255, 255)))
        out += " background=" + dumpRgb(style.backgroundColor);
    if (!(style.lineColor == RGBValue(0, 0, 0)))
        out += " line=" + dumpRgb(style.lineColor);
    // Text styles add up as bits, as the table's cases show: ITALIC alone prints 2, BOLD alone 1,
    // and BOLD with UNDERLINE 5. Words the loader does not know add nothing, so (BOLD, bold,
    // STRIKE) still prints 1.
    if (style.textStyle != 0)
        out += " text_style=" + std::to_string(style.textStyle);
    // Line styles and arrow heads print as enum values, so the expected strings depend on the
    // order of those enums: DOT_LINE is 1, DASH_LINE 2, DASH_DOT_LINE 3 and DASH_DOT_DOT_LINE 4.
    if (style.lineStyle != LineStyle::Solid)
        out += " line_style=" + std::to_string(static_cast<int>(style.lineStyle));
    if (style.arrow != ArrowHead::Plain)
        out += " arrow=" + std::to_string(static_cast<int>(style.arrow));
    // Only a null font counts as unset. A file that says font = "" gets font="" in the dump, which
    // shows that the loader kept the empty string.
    if (!style.font.isNull())
        out += " font=" + quote(style.font);
    if (style.fontSize != 12)
        out += " size=" + std::to_string(style.fontSize);
    return out + "\n";
}

// The sections come in a fixed order: the tcf line, styles, the defaults line, instance types,
// thread states, glyphs. The file may mix them freely; within one section the entries keep the
// order of the loaded list. Expected strings must follow this layout, not the layout of the input.
std::string dumpConfig(const TCFConfig& config) {
    std::string out = "tcf " + quote(config.name);
    if (!config.publicName.isNull())
        out += " public=" + quote(config.publicName);
    if (!config.comment.isNull())
        out += " comment=" + quote(config.comment);
    if (config.idLength != 1)
        out += " id_length=" + std::to_string(config.idLength);
    if (config.controlFlow == ControlFlow::NESTED)
        out += " NESTED";
    if (!config.displayWorldActor)
        out += " no_world_actor";
    if (config.loopNaming)
        out += " loop_naming=" + dumpNaming(config.loopNaming.get());
    out += "\n";
    for (const auto& style : config.styles)
        out += dumpStyle(*style);
    // The defaults line appears as soon as one slot is set. A configuration without styles has no
    // first style to fill the slots with, so the line is left out altogether instead of being
    // printed as a row of dashes.
    bool anyDefault = false;
    for (const Style* style : config.defaultStyles)
        anyDefault = anyDefault || style;
    if (anyDefault) {
        out += "defaults=";
        for (int slot = 0; slot < defaultStyleCount; ++slot) {
            const Style* style = config.defaultStyles[slot];
            out += slot ? "," : "";
            // An empty slot prints a dash, which keeps the other values at their positions. Slots
            // 0 to 13 can then be read off by counting: in 1,1,1,1,1,1,2,1,1,1,2,2,2,1 the style 2
            // stands in slots 6 (message body), 10 (action), 11 and 12 (loop start and end).
            out += style ? std::to_string(style->id) : "-";
        }
        out += "\n";
    }
    for (const auto& type : config.instanceTypes) {
        out += "type " + type->name.toStdString();
        if (!type->iconTag.isNull())
            out += " icon=" + quote(type->iconTag);
        if (type->style)
            out += " style=" + std::to_string(type->style->id);
        // The flag, not the value, decides whether a flow is printed. A type that sets NESTED
        // inside a NESTED configuration therefore shows flow=NESTED, while one that sets nothing
        // shows no flow, although both behave alike.
        if (type->hasControlFlow)
            out += type->controlFlow == ControlFlow::FLAT ? " flow=FLAT" : " flow=NESTED";
        if (type->naming)
            out += " naming=" + dumpNaming(type->naming.get());
        // Checks the link back to the owner: each type must point to the very configuration that
        // holds it. No expected string contains "(foreign owner)", so a wrong or null link fails
        // the case. Thread states and glyphs are checked the same way below.
        out += type->config == &config ? "\n" : " (foreign owner)\n";
    }
    for (const auto& state : config.threadStates) {
        out += "state " + std::to_string(state->id) + " " + quote(state->name);
        out += state->isActiveState ? " active" : "";
        out += state->config == &config ? "\n" : " (foreign owner)\n";
    }
    for (const auto& glyph : config.glyphs) {
        out += "glyph " + std::to_string(glyph->id) + " " + quote(glyph->name);
        // CallFailed is the default, so a glyph with type = CALL_FAILED looks the same as one
        // without a type. Keywords are matched by exact case: Unexpected_Data is not recognised,
        // raises no diagnostic and leaves the default in place.
        if (glyph->glyphType != GlyphType::CallFailed)
            out += " type=" + std::to_string(static_cast<int>(glyph->glyphType));
        if (!glyph->iconTag.isNull())
            out += " icon=" + quote(glyph->iconTag);
        out += glyph->config == &config ? "\n" : " (foreign owner)\n";
    }
    return out;
}

// Reads the text as t.tcf and loads it; the tree stays alive with the configurations.
struct Load {
    // Parses and loads in one go while the capture is active, then copies out what was printed.
    // The capture is declared after the stream it writes to, so it is destroyed first. A text that
    // cannot be parsed leaves the tree null, and loadTcf then gives null configs; tests therefore
    // check the pointers before using them.
    explicit Load(const std::string& text) {
        std::ostringstream out;
        DiagnosticCapture capture(out);
        // The counter is global and keeps running from one load to the next, so only the
        // difference between before and after belongs to this text.
        const int before = errorCount;
        // The name given here is the prefix of every expected diagnostic, as in t.tcf:3:7.
        tree.reset(ResourceNode::readText(QByteArray::fromStdString(text), "t.tcf"));
        configs = loadTcf(tree.get());
        diagnostics = out.str();
        errors = errorCount - before;
    }
    // Null configs and an empty list both give an empty string, so a test that cares about the
    // difference has to look at configs itself.
    std::string dump() const {
        std::string out;
        if (configs) {
            for (const auto& config : *configs)
                out += dumpConfig(*config);
        }
        return out;
    }

    // Members are destroyed in reverse order of declaration, so with the tree first the
    // configurations go before the tree they were loaded from. Keep this order.
    ResourceTree tree;
    std::unique_ptr<TCFConfigList> configs;
    std::string diagnostics;
    int errors = 0;
};

// One row of the table. The text in what only labels failures; dump and diagnostics are compared
// as whole strings, so the order of messages and every line end count.
struct LoadCase {
    const char* what;
    const char* input;
    const char* dump;
    const char* diagnostics;
};

// Diagnostics carry line and column, both counted from 1, so the inputs start right after the
// opening of the raw string and are not indented; reformatting them shifts the expected positions.
// A bad value is reported at its own entry, a missing one at the group that lacks it. In the case
// of unusable names, "tcf { name = x; }" on the third line gives 3:7, as name follows six
// characters, while the group without a name on the second line gives 2:1.
const LoadCase loadCases[] = {
    {"configurations come in file order, other entries are ignored",
     R"tcf(tcf { name = "a"; }
other = 1;
tcf { name = "b"; id_length = 3; }
g { tcf { name = "nested"; } })tcf",
     "tcf \"a\"\ntcf \"b\" id_length=3\n", ""},

    {"every top-level setting",
     R"tcf(tcf {
name = "telecom"; public_name = "Telecom"; comment = "c";
id_length = 2; control_flow = NESTED; display_world_actor = false;
loop_naming = ("Loop %1 (x%2)", LOOP_ID, LOOP_REPEAT);
}
tcf { name = "flat"; control_flow = FLAT; display_world_actor = true; public_name = ""; })tcf",
     "tcf \"telecom\" public=\"Telecom\" comment=\"c\" id_length=2 NESTED no_world_actor "
     "loop_naming=\"Loop %1 (x%2)\"(LOOP_ID,LOOP_REPEAT)\n"
     "tcf \"flat\" public=\"\"\n",
     ""},

    {"a configuration without a usable name is skipped",
     R"tcf(tcf = 1;
tcf { id_length = 2; }
tcf { name = x; }
tcf { name = "ok"; })tcf",
     "tcf \"ok\"\n",
     "t.tcf:1:1:tcf must be a group\n"
     "t.tcf:2:1:tcf.name must be a defined string\n"
     "t.tcf:3:7:tcf.name must be a string\n"},

    {"a bad top-level setting abandons its configuration, checked in a fixed order",
     R"tcf(tcf { name = "a";
comment = 1;
id_length = "2"; }
tcf { name = "b";
control_flow = "FLAT"; }
tcf { name = "c";
control_flow = flat; }
tcf { name = "d";
public_name = FOO; }
tcf { name = "e";
display_world_actor = 1; }
tcf { name = "f";
loop_naming = "x"; }
tcf { name = "g";
comment = 1;
style = 1; })tcf",
     "",
     "t.tcf:3:1:tcf.id_length must be an integer\n"
     "t.tcf:5:1:tcf.control_flow must be FLAT or NESTED identifier.\n"
     "t.tcf:7:1:tcf.control_flow must be FLAT or NESTED identifier.\n"
     "t.tcf:9:1:tcf.public_name must be a string\n"
     "t.tcf:11:1:tcf.display_world_actor must be a boolean\n"
     "t.tcf:13:1:tcf.loop_naming must be a list\n"
     "t.tcf:15:1:tcf.comment must be a string\n"},

    {"a refused loop naming is reported and leaves the configuration without one",
     R"tcf(tcf { name = "a";
loop_naming = ("L%1", LOOP_NUMBER,
LOOPID); }
tcf { name = "b";
loop_naming = ("L%1",
5); }
tcf { name = "c"; loop_naming = (LOOP_NUMBER); })tcf",
     "tcf \"a\"\ntcf \"b\"\ntcf \"c\" loop_naming=null()\n",
     "t.tcf:3:1:unknown identifier into tcf.loop_naming list\n"
     "t.tcf:6:1:unhandled resource type (3) into tcf.loop_naming list\n"},

    {"style attributes and keywords",
     R"tcf(tcf { name = "a";
style { name = "plain"; id = 1;
text { color = rgb(1, 2, 3); font = "Helvetica"; size = 10; style = (BOLD, UNDERLINE); }
background { color = rgb(4, 5, 6); }
line { color = rgb(200, 0, 0); style = DASH_LINE; arrow = OPEN_ARROW; } }
style { name = "bare"; id = 2; }
style { name = "empty groups"; id = 3; text { } background { } line { font = 1; } }
style { name = "i"; id = 4; text { style = ITALIC; } line { style = DASH_DOT_DOT_LINE; arrow = HALF_ARROW; } }
style { name = "words"; id = 5; text { style = (BOLD, bold, STRIKE); font = ""; } line { style = DOTTED; arrow = NONE; } }
style { name = "zero"; id = 0; text { style = NORMAL; size = 0; } line { style = SOLID_LINE; arrow = PLAIN_ARROW; } }
style { name = "dot"; id = -1; text { style = (); } line { style = DOT_LINE; } }
style { name = "dash dot"; id = 7; text { style = UNKNOWN; } line { style = DASH_DOT_LINE; } }
})tcf",
     "tcf \"a\"\n"
     "style 1 \"plain\" text=rgb(1,2,3) background=rgb(4,5,6) line=rgb(200,0,0) text_style=5 "
     "line_style=2 arrow=1 font=\"Helvetica\" size=10\n"
     "style 2 \"bare\"\n"
     "style 3 \"empty groups\"\n"
     "style 4 \"i\" text_style=2 line_style=4 arrow=2\n"
     "style 5 \"words\" text_style=1 font=\"\"\n"
     "style 0 \"zero\" size=0\n"
     "style -1 \"dot\" line_style=1\n"
     "style 7 \"dash dot\" line_style=3\n"
     "defaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\n",
     ""},

    {"a bad style is reported and skipped, the first error only",
     R"tcf(tcf { name = "a";
style = 1;
style { id = 1; }
style { name = 1; id = 1; }
style { name = "n"; }
style { name = "n"; id = "1"; }
style { name = "first"; id = 1; }
style { name = "second"; id = 1; }
style { name = "t"; id = 2; text = 1; }
style { name = "t"; id = 2; text { color = 1; } }
style { name = "t"; id = 2; text { font = 1; } }
style { name = "t"; id = 2; text { size = "10"; } line { style = "x"; } }
style { name = "t"; id = 2; text { style = "BOLD"; } }
style { name = "t"; id = 2; text { style = (BOLD, 1); } }
style { name = "t"; id = 2; background = 1; }
style { name = "t"; id = 2; background { color = (1, 2, 3); } }
style { name = "t"; id = 2; line = 1; }
style { name = "t"; id = 2; line { color = 1; } }
style { name = "t"; id = 2; line { style = "x"; } }
style { name = "t"; id = 2; line { arrow = 1; } }
style { name = "taken"; id = 2; }
})tcf",
     "tcf \"a\"\nstyle 1 \"first\"\nstyle 2 \"taken\"\ndefaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\n",
     "t.tcf:2:1:tcf.style must be a group\n"
     "t.tcf:3:1:tcf.style.name must be a defined string\n"
     "t.tcf:4:9:tcf.style.name must be a string\n"
     "t.tcf:5:1:tcf.style.id must be a defined integer\n"
     "t.tcf:6:21:tcf.style.id must be an integer\n"
     "t.tcf:8:26:tcf.style.id \"1\" already defined.\n"
     "t.tcf:9:29:tcf.style.text must be a group\n"
     "t.tcf:10:36:tcf.style.text.color must be a rgb value\n"
     "t.tcf:11:36:tcf.style.text.font must be a string\n"
     "t.tcf:12:36:tcf.style.text.size must be an integer\n"
     "t.tcf:13:36:tcf.style.text.style must be an identifier or an identifier list\n"
     "t.tcf:14:36:tcf.style.text.style must be an identifier list\n"
     "t.tcf:15:29:tcf.style.background must be a group\n"
     "t.tcf:16:42:tcf.style.background.color must be a rgb value\n"
     "t.tcf:17:29:tcf.style.line must be a group\n"
     "t.tcf:18:36:tcf.style.line.color must be a rgb value\n"
     "t.tcf:19:36:tcf.style.line.style must be an identifier\n"
     "t.tcf:20:36:tcf.style.line.arrow must be an identifier\n"},

    {"default styles: the first style, then the file's choices in slot order",
     R"tcf(tcf { name = "a";
style { name = "broken"; id = 1; text { size = "x"; } }
style { name = "one"; id = 1; }
style { name = "two"; id = 2; }
default_style {
message { body = 2;
return = 9; }
world = "2";
instance = 1;
loop { start = 2; end = 2; }
action = 2; action = 1;
}
default_style { time = 2; }
})tcf",
     "tcf \"a\"\nstyle 1 \"one\"\nstyle 2 \"two\"\n"
     "defaults=1,1,1,1,1,1,2,1,1,1,2,2,2,1\n",
     "t.tcf:2:41:tcf.style.text.size must be an integer\n"
     "t.tcf:8:1:tcf.default_style.world must be an integer\n"
     "t.tcf:9:1:tcf.default_style.instance must be a group\n"
     "t.tcf:7:1:undefined style 9 for tcf.default_style.message.return\n"},

    {"default styles that cannot be set",
     R"tcf(tcf { name = "a";
style { name = "one"; id = 1; }
default_style = 2;
}
tcf { name = "b";
default_style { world = 1; }
})tcf",
     "tcf \"a\"\nstyle 1 \"one\"\ndefaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\ntcf \"b\"\n",
     "t.tcf:3:1:tcf.default_style must be a group\n"
     "t.tcf:6:17:undefined style 1 for tcf.default_style.world\n"},

    {"instance types",
     R"tcf(tcf { name = "a"; control_flow = NESTED;
instance_type { id = Early; style = 2; }
style { name = "s"; id = 1; }
style { name = "t"; id = 2; }
instance_type { id = Process; icon_tag = "p.png"; style = 1; control_flow = FLAT;
naming = ("%2_%1", D_OCCURENCE, STATIC_NAME, "lit"); }
instance_type { id = Thread; control_flow = NESTED; }
instance_type { id = Named; naming = (); }
instance_type { id = process; } })tcf",
     "tcf \"a\" NESTED\nstyle 1 \"s\"\nstyle 2 \"t\"\n"
     "defaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\n"
     "type Early style=2\n"
     "type Process icon=\"p.png\" style=1 flow=FLAT "
     "naming=\"%2_%1\"(D_OCCURENCE,STATIC_NAME,\"lit\")\n"
     "type Thread flow=NESTED\n"
     "type Named naming=null()\n"
     "type process\n",
     ""},

    {"a bad instance type is reported and skipped, a refused naming only dropped",
     R"tcf(tcf { name = "a";
style { name = "s"; id = 1; }
instance_type = 1;
instance_type { icon_tag = "x"; }
instance_type { id = "P"; }
instance_type { id = P; }
instance_type { id = P; icon_tag = "second"; }
instance_type { id = Q; icon_tag = 1; }
instance_type { id = Q; control_flow = SOMETIMES; }
instance_type { id = Q; control_flow = "FLAT"; }
instance_type { id = Q; style = "1"; }
instance_type { id = Q; style = 9; }
instance_type { id = Q; naming = "x"; }
instance_type { id = Q; naming = ("%1", D_OCCURENCE, OCCURENCE); }
instance_type { id = R; naming = ("%1", 1); }
instance_type { id = S; naming = (FIRST, D_OCCURENCE); }
})tcf",
     "tcf \"a\"\nstyle 1 \"s\"\ndefaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\n"
     "type P\ntype Q\ntype R\ntype S naming=null()\n",
     "t.tcf:3:1:tcf.instance_type must be a group\n"
     "t.tcf:4:1:tcf.instance_type.id must be a defined identifier\n"
     "t.tcf:5:17:tcf.instance_type.id must be an identifier\n"
     "t.tcf:7:17:tcf.instance_type \"P\" already defined.\n"
     "t.tcf:8:25:tcf.instance_type.icon_tag must be a string\n"
     "t.tcf:9:25:tcf.instance_type.control_flow must be a defined identifier\n"
     "t.tcf:10:25:tcf.instance_type.control_flow must be a defined identifier\n"
     "t.tcf:11:25:tcf.instance_type.style must be an integer\n"
     "t.tcf:12:25:undefined style 9 for tcf.instance_type.style.\n\n"
     "t.tcf:13:1:tcf.instance_type.naming must be a list\n"
     "t.tcf:14:54:unknown identifier into tcf.instance_type.naming list\n"
     "t.tcf:15:41:unhandled resource type (3) into tcf.instance_type.naming list\n"},

    {"styles belong to their configuration",
     R"tcf(tcf { name = "a"; style { name = "s"; id = 1; } }
tcf { name = "b";
instance_type { id = P;
style = 1; } })tcf",
     "tcf \"a\"\nstyle 1 \"s\"\ndefaults=1,1,1,1,1,1,1,1,1,1,1,1,1,1\ntcf \"b\"\n",
     "t.tcf:4:1:undefined style 1 for tcf.instance_type.style.\n\n"},

    {"thread states",
     R"tcf(tcf { name = "a";
thread_state { name = "running"; id = 1; is_active_state = true; }
thread_state { name = "waiting"; id = 2; is_active_state = false; }
thread_state { name = "idle"; id = -3; }
thread_state = 1;
thread_state { name = "x"; }
thread_state { id = "4"; }
thread_state { id = 1; name = "again"; }
thread_state { id = 4; }
thread_state { id = 4; name = 4; }
thread_state { id = 4; name = "x"; is_active_state = 1; }
thread_state { id = 4; name = "last"; }
})tcf",
     "tcf \"a\"\nstate 1 \"running\" active\nstate 2 \"waiting\"\nstate -3 \"idle\"\n"
     "state 4 \"last\"\n",
     "t.tcf:5:1:tcf.thread_state must be a group\n"
     "t.tcf:6:1:tcf.thread_state.id must be an integer\n"
     "t.tcf:7:16:tcf.thread_state.id must be an integer\n"
     "t.tcf:8:16:tcf.thread_state \"1\" already defined.\n"
     "t.tcf:9:1:tcf.thread_state.name must defined.\n"
     "t.tcf:10:24:tcf.thread_state.name must be a string\n"
     "t.tcf:11:36:tcf.thread_state.is_active_state must be a boolean\n"},

    {"glyphs",
     R"tcf(tcf { name = "a";
glyph { name = "failed call"; id = 0; }
glyph { name = "unexpected"; id = 1; type = UNEXPECTED_CALL; icon_tag = "u.png"; }
glyph { name = "vp"; id = 2; type = VERIFICATION_POINT_FAILED; }
glyph { name = "data"; id = 3; type = UNEXPECTED_DATA; }
glyph { name = "cf"; id = 4; type = CALL_FAILED; }
glyph { name = "other"; id = 5; type = Unexpected_Data; }
glyph = 1;
glyph { name = "x"; }
glyph { id = x; }
glyph { id = 2; name = "again"; }
glyph { id = 6; }
glyph { id = 6; name = 6; }
glyph { id = 6; name = "x"; icon_tag = 1; }
glyph { id = 6; name = "x"; type = "CALL_FAILED"; }
})tcf",
     "tcf \"a\"\nglyph 0 \"failed call\"\nglyph 1 \"unexpected\" type=1 icon=\"u.png\"\n"
     "glyph 2 \"vp\" type=2\nglyph 3 \"data\" type=3\nglyph 4 \"cf\"\nglyph 5 \"other\"\n",
     "t.tcf:8:1:tcf.glyph must be a group\n"
     "t.tcf:9:1:tcf.glyph.id must be an integer\n"
     "t.tcf:10:9:tcf.glyph.id must be an integer\n"
     "t.tcf:11:9:tcf.glyph \"2\" already defined.\n"
     "t.tcf:12:1:tcf.glyph.name must defined.\n"
     "t.tcf:13:17:tcf.glyph.name must be a string\n"
     "t.tcf:14:29:tcf.glyph.icon_tag must be a string\n"
     "t.tcf:15:29:tcf.glyph.type must be an identifier\n"},

    {"catalogues load in a fixed order, whatever the file order",
     R"tcf(tcf { name = "a";
glyph = 1;
thread_state = 1;
instance_type = 1;
default_style = 1;
style = 1;
})tcf",
     "tcf \"a\"\n",
     "t.tcf:6:1:tcf.style must be a group\n"
     "t.tcf:5:1:tcf.default_style must be a group\n"
     "t.tcf:4:1:tcf.instance_type must be a group\n"
     "t.tcf:3:1:tcf.thread_state must be a group\n"
     "t.tcf:2:1:tcf.glyph must be a group\n"},
};

// Every input must parse as a resource file, because the first assertion demands a tree; the
// errors under test lie in the content, not in the syntax. A failed assertion ends the whole test
// and leaves the later rows unrun, whereas a mismatch in dump, diagnostics or count lets the loop
// go on.
TEST(TcfLoad, CasesGiveTheirConfigurationsAndDiagnostics) {
    for (const LoadCase& c : loadCases) {
        Load load(c.input);
        ASSERT_TRUE(load.tree) << c.what << "\n" << load.diagnostics;
        ASSERT_TRUE(load.configs) << c.what;
        EXPECT_EQ(load.dump(), c.dump) << c.what;
        EXPECT_EQ(load.diagnostics, c.diagnostics) << c.what;
        // Every printed diagnostic is an error, and counted once.
        int lines = 0;
        // Counts messages by their line feeds, but takes a double line feed as one, since the
        // message about an undefined style of an instance type ends in two. The case of bad
        // instance types thus has 13 line feeds and 12 errors. Looking at p[1] is fine at the last
        // character, where it reads the terminating zero.
        for (const char* p = c.diagnostics; *p; ++p)
            lines += *p == '\n' && p[1] != '\n';
        EXPECT_EQ(load.errors, lines) << c.what;
    }
}

// Each key under default_style fills its own slot, and only that one.
TEST(TcfLoad, DefaultStyleKeysFillTheirSlots) {
    // The position in this list is the slot number in defaultStyles, so the order must match the
    // slots: "message { return" is at index 7 and must fill slot 7. A key inside a group is
    // written with its opening brace, which the loop below closes.
    const char* const keys[defaultStyleCount] = {"world",
                                                 "instance { title",
                                                 "instance { activated",
                                                 "instance { desactivated",
                                                 "instance { delete",
                                                 "instance { note",
                                                 "message { body",
                                                 "message { return",
                                                 "message { note",
                                                 "synchronisation",
                                                 "action",
                                                 "loop { start",
                                                 "loop { end",
                                                 "time"};
    for (int slot = 0; slot < defaultStyleCount; ++slot) {
        const std::string key = keys[slot];
        const bool nested = key.find('{') != std::string::npos;
        // The first style, 1, fills all slots, so style 2 marks exactly the slot that the key
        // reached. For "loop { end" the text finishes as default_style { loop { end = 2; } } },
        // for "world" as default_style { world = 2; } }; the last two braces close default_style
        // and tcf.
        const std::string text = "tcf { name = \"a\"; style { name = \"s\"; id = 1; } "
                                 "style { name = \"t\"; id = 2; } default_style { " +
                                 key + " = 2; " + (nested ? "} " : "") + "} }";
        Load load(text);
        ASSERT_TRUE(load.configs && load.configs->size() == 1) << key << load.diagnostics;
        const TCFConfig& config = *load.configs->front();
        for (int i = 0; i < defaultStyleCount; ++i) {
            // Asserted, not merely expected, because the next line dereferences the pointer.
            ASSERT_TRUE(config.defaultStyles[i]) << key;
            EXPECT_EQ(config.defaultStyles[i]->id, i == slot ? 2 : 1) << key << " slot " << i;
        }
        EXPECT_EQ(load.diagnostics, "") << key;
    }
}

// Tells the two kinds of nothing apart: no tree gives a null pointer, whereas a tree without a
// usable configuration gives a list that exists but is empty.
TEST(TcfLoad, NullRootGivesNullAndAFileWithoutConfigurationAnEmptyList) {
    EXPECT_EQ(loadTcf(nullptr), nullptr);
    Load load("other = 1; tcf = 2;");
    ASSERT_TRUE(load.configs);
    EXPECT_TRUE(load.configs->empty());
    // The entry other is passed over silently; the single error comes from tcf = 2, which is not a
    // group.
    EXPECT_EQ(load.errors, 1);
}

// Two configurations may share a name; both are kept and the lookup returns the earlier one. The
// comparison is by address, since the name alone could not show which of them was found. Names are
// matched by exact case, and a null list is accepted and finds nothing.
TEST(TcfLoad, FindConfigTakesTheFirstOfAName) {
    Load load(R"tcf(tcf { name = "a"; id_length = 1; }
tcf { name = "b"; }
tcf { name = "a"; id_length = 2; })tcf");
    ASSERT_TRUE(load.configs);
    ASSERT_EQ(load.configs->size(), 3u);
    EXPECT_EQ(findConfig(load.configs.get(), "a"), (*load.configs)[0].get());
    EXPECT_EQ(findConfig(load.configs.get(), "b"), (*load.configs)[1].get());
    EXPECT_EQ(findConfig(load.configs.get(), "A"), nullptr);
    EXPECT_EQ(findConfig(load.configs.get(), "c"), nullptr);
    EXPECT_EQ(findConfig(nullptr, "a"), nullptr);

    const TCFConfig& config = *(*load.configs)[0];
    // Lookups in a configuration that has no styles or types give null, so callers must test the
    // result before using it.
    EXPECT_EQ(config.findStyle(1), nullptr);
    EXPECT_EQ(config.findInstanceType("P"), nullptr);
}

TEST(TcfLoad, LookupsFindTheLoadedEntries) {
    Load load(R"tcf(tcf { name = "a"; control_flow = NESTED;
style { name = "s"; id = 4; }
instance_type { id = P; style = 4; }
instance_type { id = F; control_flow = FLAT; }
thread_state { name = "run"; id = 1; }
glyph { name = "g"; id = 7; } })tcf");
    ASSERT_TRUE(load.configs && load.configs->size() == 1) << load.diagnostics;
    const TCFConfig& config = *load.configs->front();
    ASSERT_TRUE(config.findStyle(4));
    EXPECT_EQ(config.findStyle(4)->name, "s");
    ASSERT_TRUE(config.findInstanceType("P"));
    // The type refers to the style object held by the configuration itself, not to an equal copy,
    // hence the comparison of pointers.
    EXPECT_EQ(config.findInstanceType("P")->style, config.findStyle(4));
    // P sets no flow of its own and takes NESTED from its configuration; F sets FLAT, which wins
    // over the configuration's value.
    EXPECT_EQ(config.findInstanceType("P")->effectiveControlFlow(), ControlFlow::NESTED);
    EXPECT_EQ(config.findInstanceType("F")->effectiveControlFlow(), ControlFlow::FLAT);
    EXPECT_EQ(config.findInstanceType("p"), nullptr);
    ASSERT_TRUE(config.findThreadState(1));
    EXPECT_EQ(config.findThreadState(1)->name, "run");
    EXPECT_EQ(config.findThreadState(2), nullptr);
    ASSERT_TRUE(config.findGlyph(7));
    EXPECT_EQ(config.findGlyph(7)->name, "g");
}

// Generated names of instances and loops, with and without naming lists.
TEST(TcfNaming, NamesFollowTheirLists) {
    // The placeholders count the arguments after the pattern: with ("%2_%1", D_OCCURENCE,
    // STATIC_NAME), %1 is the occurrence and %2 the static name. Arguments that do not apply to
    // what is being named are accepted by the loader without a diagnostic, which the check after
    // loading confirms.
    Load load(R"tcf(tcf { name = "plain";
instance_type { id = Server; } }
tcf { name = "named";
loop_naming = ("Loop %1 (x%2)", LOOP_ID, LOOP_REPEAT);
instance_type { id = Server; naming = ("%2_%1", D_OCCURENCE, STATIC_NAME); }
instance_type { id = Lit; naming = ("%1-%2", "lit", D_OCCURENCE); }
instance_type { id = Skip; naming = ("%1", LOOP_ID, LOOP_NUMBER, STATIC_NAME); }
instance_type { id = Null; naming = (FIRST, D_OCCURENCE); } }
tcf { name = "number"; loop_naming = ("L%1", LOOP_NUMBER, STATIC_NAME, D_OCCURENCE); }
tcf { name = "null"; loop_naming = (LOOP_NUMBER); })tcf");
    ASSERT_TRUE(load.configs && load.configs->size() == 4) << load.diagnostics;
    EXPECT_EQ(load.diagnostics, "");
    const TCFConfig& plain = *(*load.configs)[0];
    const TCFConfig& named = *(*load.configs)[1];

    // Without a naming list the built-in forms apply: obj, occurrence, colon and static name for
    // an instance; Loop, id, colon and repeat count for a loop. The loop number, 0 here, does not
    // show in the built-in form.
    EXPECT_EQ(plain.findInstanceType("Server")->instanceName(1, "Server"), "obj1:Server");
    EXPECT_EQ(plain.loopName(0, "2.1", 5), "Loop2.1:5");
    EXPECT_EQ(modelessInstanceName(4), "obj4:?");

    // Occurrence 3 goes to %1 and Server to %2, so "%2_%1" becomes Server_3.
    EXPECT_EQ(named.findInstanceType("Server")->instanceName(3, "Server"), "Server_3");
    EXPECT_EQ(named.findInstanceType("Lit")->instanceName(4, "X"), "lit-4");
    // Loop values mean nothing for an instance and use up no placeholder: LOOP_ID and LOOP_NUMBER
    // are passed over, so %1 receives the static name that follows them.
    EXPECT_EQ(named.findInstanceType("Skip")->instanceName(4, "Server"), "Server");
    // The list starts with the identifier FIRST where the pattern string belongs, so the pattern
    // is null and so is the generated name. It does not fall back to the built-in obj form.
    EXPECT_TRUE(named.findInstanceType("Null")->instanceName(4, "Server").isNull());
    EXPECT_EQ(named.loopName(0, "2.1", 5), "Loop 2.1 (x5)");

    // The arguments of loopName are the number, the id and the repeat count, in that order; this
    // pattern uses only the number, 7. The instance arguments STATIC_NAME and D_OCCURENCE in the
    // list leave no trace in a loop name.
    EXPECT_EQ((*load.configs)[2]->loopName(7, "1.2", 3), "L7");
    EXPECT_TRUE((*load.configs)[3]->loopName(7, "1.2", 3).isNull());
}

} // namespace
