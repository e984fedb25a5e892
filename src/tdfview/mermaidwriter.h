// The diagram as Mermaid text.
//
// Participants are declared at the top in diagram order. Mermaid has no diagram border, so
// messages from or to no lifeline go to one more participant shown as an ellipsis, declared
// last. Activations open and close with activate and deactivate; a deletion is destroy
// followed by the message it needs: the destructor's return when that is the next arrow of the
// deleted lifeline, else a crossed arrow of the lifeline to itself. Mermaid sets no colours per
// message, so styles are not written.
#pragma once

#include "diagram.h"

#include <QString>

QString writeMermaid(const Diagram& diagram);
