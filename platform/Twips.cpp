/*
 * Converts between twips and pixels at the primary screen's logical resolution, asked afresh at
 * each call.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qel {

double logicalDpi() {
    // The cast gives null for a plain QCoreApplication or none at all.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        if (QScreen* s = QGuiApplication::primaryScreen();
            s != nullptr && s->logicalDotsPerInch() > 0)
            return s->logicalDotsPerInch();
    return 96.0;
}

// At 96 dpi, 22 twips are 1.47 pixels and give 1; halves round away from zero.
int twipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips * logicalDpi() / kTwipsPerInch));
}

double pixelsToTwips(double pixels) {
    return pixels * kTwipsPerInch / logicalDpi();
}

} // namespace qel
