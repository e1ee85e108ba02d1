#pragma once
// Positions and sizes given in twips: 1440 per logical inch of the screen.
namespace qel {

constexpr double kTwipsPerInch = 1440.0;

// Logical dots per inch of the primary screen; 96 when there is no screen (no GUI application).
double logicalDpi();
// Rounded to the nearest pixel.
int twipsToPixels(double twips);
double pixelsToTwips(double pixels);

} // namespace qel
