#pragma once
// Paints the cells of the data monitor's grids: background, then the short text laid out once per
// distinct text and font. A refresh that changes every byte repaints hundreds of cells whose texts
// come from a few hundred values, and the style's full item painting (eliding, shaping each text
// again) costs most of a refresh.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kiv {

class ByteCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QHash<QString, QStaticText> texts_;
    mutable QFont textsFont_;
};

} // namespace kiv
