/*
 * Draws one table cell at a time: paint fills the background, gets the prepared text from laidOut
 * and places it by the item's alignment. The prepared texts are shared by the cells this delegate
 * paints and belong to one font at a time.
 */
#include "plugin/monitors/ByteCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace kiv {

const QStaticText& ByteCellDelegate::laidOut(const QString& text, const QFont& font) const {
    // A layout is valid for one font only, so a change of font empties the whole cache before the
    // lookup.
    if (font != textsFont_) {
        texts_.clear();
        textsFont_ = font;
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        found = texts_.insert(text, shaped);
    }
    // The reference points into the hash; a later call may insert or clear, so use it before
    // asking for another text.
    return *found;
}

void ByteCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant back = index.data(Qt::BackgroundRole);
    if (back.canConvert<QBrush>()) {
        painter->fillRect(option.rect, back.value<QBrush>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect box = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& shaped = laidOut(text, option.font);
    const QSizeF size = shaped.size();
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment horizontal =
        (align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft) & Qt::AlignHorizontal_Mask;
    qreal x = box.left();
    if (horizontal & Qt::AlignRight) {
        // QRect::right() is left + width - 1, hence the 1: with left 3 and width 20 it gives 22,
        // and a text 8 wide starts at 15.
        x = box.right() + 1 - size.width();
    } else if (horizontal & Qt::AlignHCenter) {
        x = box.left() + (box.width() - size.width()) / 2;
    }
    const qreal y = box.top() + (box.height() - size.height()) / 2;
    // The view uses the same painter for the next cells, so clip, font and pen must not leak out.
    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawStaticText(QPointF(x, y), shaped);
    painter->restore();
}

} // namespace kiv
