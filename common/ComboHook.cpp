#include "common/ComboHook.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace qel {

namespace {
constexpr int kMaxRows = 8;
}

ComboHook::ComboHook(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(kMaxRows);
    // A plain list for every box: styles that open a pick-only box as a menu over its current
    // item would ignore the row limit and size the list to all entries.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

QRect ComboHook::ListRect(const QRect& box, int count, int itemHeight, int border,
                          int screenBottom) {
    const int h = itemHeight * std::clamp(count, 0, kMaxRows) + 2 * border;
    const int left = box.left() + 2;
    const int width = box.width() - 4;
    const int boxBottom = box.top() + box.height();
    const int top = screenBottom >= boxBottom + h ? boxBottom - 3 : box.top() - h + 3;
    return {left, top, width, h};
}

void ComboHook::showPopup() {
    emit aboutToDrop();
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (!popup || popup == window() || !popup->isVisible())
        return;
    const int itemH = count() > 0 ? std::max(1, view()->sizeHintForRow(0)) : 0;
    // The style's own list has room for its items plus its frame and margins: half of that
    // stands for the system border, so that every row the rule allows shows whole.
    const int rows = std::min(count(), kMaxRows);
    const int border = std::max(1, (popup->height() - rows * itemH + 1) / 2);
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenBottom = scr ? scr->geometry().y() + scr->geometry().height() : 0;
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    popup->setGeometry(ListRect(box, count(), itemH, border, screenBottom));
    popup->update();
}

} // namespace qel
