// SPDX-License-Identifier: MIT
#pragma once

class QAbstractScrollArea;

// Qt blends a shape more than 95 rows tall through a pool of painting threads. For a scroll bar
// that costs far more than it saves: starting the pool and handing each fill over to it was
// three quarters of a millisecond of the window's first paint. The scroll bars of this area are
// painted in bands of fewer rows instead, in the application's style, to the same pixels.
void paintScrollBarsInBands(QAbstractScrollArea *area);
