#pragma once
// The system colours the grids and in-cell editors paint with, taken from the widget palette in
// one place.
#include <QColor>

class QWidget;

namespace qel::sys {

QColor Window(const QWidget* w);     // window background
QColor WindowText(const QWidget* w); // window text
QColor GrayText(const QWidget* w);   // read-only text
QColor Highlight(const QWidget* w);
QColor HighlightText(const QWidget* w);
QColor InactiveBorder(const QWidget* w); // background of a current cell without focus
QColor DarkShadow(const QWidget* w);     // 3-D dark shadow

} // namespace qel::sys
