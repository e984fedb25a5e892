// The diagram as PlantUML text.
//
// Participants are declared at the top in diagram order (a lifeline created inside the window
// is announced with create where it begins); each event becomes one statement: arrows, notes
// on the arrow just written or over a lifeline, activate and deactivate as the diagram opens
// and closes activations, destroy, loop and end. Messages from or to no lifeline use the
// diagram border. Arrow colours, line and head shapes come from the styles.
#pragma once

#include "diagram.h"

#include <QString>

QString writePlantUml(const Diagram& diagram);
