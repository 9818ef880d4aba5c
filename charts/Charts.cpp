#include "Charts.h"

// Placeholder until the charts land.
void drawHistogram(FormState &, DrawingSurface &surface) { surface.clear(); }
void drawCurve(FormState &, DrawingSurface &surface) { surface.clear(); }
void drawPie(FormState &, DrawingSurface &surface) { surface.clear(); }
