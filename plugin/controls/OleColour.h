#pragma once
// Colours as the controls' colour properties hold them: 0x00BBGGRR for a plain colour, or
// 0x80000000 plus the number of a system colour (15 button face, 18 button text, ...), which is
// taken from the application's palette when the colour is used.
#include <QColor>

#include <cstdint>

namespace kiv {

// The red, green and blue of a plain colour 0x00BBGGRR (the top byte is ignored).
QRgb bgrToRgb(uint32_t colour);
// The colour shown for a colour property; unknown system colour numbers give the button face.
QColor oleColour(uint32_t colour);

} // namespace kiv
