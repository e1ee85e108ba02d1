#pragma once
// The design-time texts of the editors' windows: each carries its language text number, so the
// language control relabels it, and an English default shown until (or unless) that happens.
#include <QString>

class QObject;

namespace kiv {

// Window title, menu title, action, label or check box text; other objects are left alone.
void setTextNumber(QObject* o, int textId, const QString& text);

} // namespace kiv
