/*
 * Turns stored colour values into Qt colours. The top bit decides the path: set, the low 24 bits
 * pick a role from a palette built afresh on each call; clear, the three low bytes are reordered.
 */
#include "plugin/controls/OleColour.h"

#include <QPalette>

namespace kiv {
namespace {

QColor systemColour(uint32_t index) {
    const QPalette pal;
    switch (index) {
    case 5: // window
        return pal.color(QPalette::Base);
    case 8: // window text
        return pal.color(QPalette::Text);
    case 13:
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 16:
        return pal.color(QPalette::Dark);
    case 18:
        return pal.color(QPalette::ButtonText);
    case 20:
        return pal.color(QPalette::Light);
    default: // 15, the button face, and the others
        return pal.color(QPalette::Button);
    }
}

} // namespace

QRgb bgrToRgb(uint32_t colour) {
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QColor oleColour(uint32_t colour) {
    if (colour & 0x80000000u) {
        return systemColour(colour & 0xFFFFFFu);
    }
    return QColor(bgrToRgb(colour));
}

} // namespace kiv
