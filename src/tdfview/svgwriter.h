// The diagram as an SVG picture.
//
// The picture is kept lean for diagrams of tens of thousands of events: integer coordinates,
// paths in their short forms, and one shared CSS class per element for its look (see
// SvgStyles). Drawing order gives the layers: frames, lifelines and activation bars first,
// then heads, then arrows, boxes and labels on top. All text is escaped for XML, and a label
// cut to fit carries its whole text as a tooltip.
#pragma once

#include "diagram.h"
#include "layout.h"

#include <string>

// The whole SVG document, UTF-8.
std::string writeSvg(const Diagram& diagram, const SvgLayout& layout);
