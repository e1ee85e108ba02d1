#pragma once
// A combo box that places its own open list, so that a box drawn without its frame inside an
// in-cell editor gets a list that lines up with what the user sees: 2 pixels in from each side of
// the box, at most 8 items high plus the list's two borders, hanging below the box over its lowest
// 3 pixels, or standing above it over its top 3 pixels when the screen has no room below. Every
// box places its own list, so any number of boxes may be open one after another.
#include <QComboBox>

namespace qel {

class ComboHook : public QComboBox {
    Q_OBJECT
public:
    explicit ComboHook(QWidget* parent = nullptr);

    // Where the open list goes for a box at `box` (screen pixels) with `count` items of
    // `itemHeight` pixels, on a screen whose lowest pixel row ends at `screenBottom`.
    static QRect ListRect(const QRect& box, int count, int itemHeight, int border,
                          int screenBottom);

    // Raises aboutToDrop, then opens and places the list. An empty box opens no list.
    void showPopup() override;

signals:
    void aboutToDrop();
};

} // namespace qel
