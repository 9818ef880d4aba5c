#pragma once

#include "DrawingSurface.h"
#include "FormState.h"

// The three charts of the data file named by fn, drawn onto the surface in the band above
// the window's controls. Each clears the surface first and reads the file afresh; afterwards
// Values holds y coordinates (histogram, curve) or slice angles (pie), not the data.
// A chart that cannot be drawn prints why instead.
void drawHistogram(FormState &state, DrawingSurface &surface);
void drawCurve(FormState &state, DrawingSurface &surface);
void drawPie(FormState &state, DrawingSurface &surface);
