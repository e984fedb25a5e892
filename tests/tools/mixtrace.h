// The configuration and static trace of the random traces of tdfrandom, also read by the
// fuzzer of the trace reader: one configuration, and two blocks that declare the same numbers,
// so that a statement reads the same in either.
#pragma once

#include <string>

namespace mixtrace {

inline const char* configurationText() {
    return "tcf {\n"
           "    name = \"mix\";\n"
           "    id_length = 1;\n"
           "    display_world_actor = false;\n"
           "    style { name = \"plain\"; id = 1; }\n"
           "    style { name = \"bold\"; id = 2; text { style = BOLD; } }\n"
           "    instance_type { id = Task; }\n"
           "    thread_state { name = \"running\"; id = 1; is_active_state = true; }\n"
           "    thread_state { name = \"waiting\"; id = 2; }\n"
           "    glyph { name = \"failed\"; id = 3; }\n"
           "    glyph { name = \"checked\"; id = 4; }\n"
           "}\n";
}

inline std::string staticText() {
    std::string text;
    for (int block = 1; block <= 2; ++block) {
        text += "DB \"mix\"\nID " + std::to_string(block) + "\n";
        for (int i = 1; i <= 4; ++i)
            text += "IN \"Task\" " + std::to_string(i) + " \"t" + std::to_string(i) + "\"\n";
        for (int m = 10; m <= 14; ++m)
            text += "MS " + std::to_string(m) + " \"m" + std::to_string(m) + "\"\n";
        text += "TX 20 \"twenty\"\nTX 21 \"twenty-one\"\nED\n";
    }
    return text;
}

} // namespace mixtrace
