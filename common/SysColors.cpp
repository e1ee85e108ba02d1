/*
 * Answers each colour request from the palette of the widget passed in, reading the Active group
 * whatever the widget's state, so losing focus changes no colour; GrayText alone reads the
 * Disabled group, where the palette keeps its text for disabled widgets.
 */
#include "common/SysColors.h"

#include <QPalette>
#include <QWidget>

namespace qel::sys {

QColor Window(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Base);
}
QColor WindowText(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Text);
}
QColor GrayText(const QWidget* w) {
    return w->palette().color(QPalette::Disabled, QPalette::Text);
}
QColor Highlight(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Highlight);
}
QColor HighlightText(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::HighlightedText);
}
QColor InactiveBorder(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Button);
}
QColor DarkShadow(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Shadow);
}

} // namespace qel::sys
