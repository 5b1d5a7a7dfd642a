#pragma once

class QComboBox;

// In the open list of `box` with nothing chosen, the first Down (or Up)
// highlights the first entry, as Windows lists do; Qt would skip to the
// second, and Return would then pick the wrong one.
void firstDownPicksFirst(QComboBox* box);
