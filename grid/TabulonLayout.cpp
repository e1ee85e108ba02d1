// Pixel layout of the property grid: tab strip with the grid pane, splitter, description pane,
// scroll bars and the editor over the value cell.
#include "Tabulon.h"

#include "EditBox.h"
#include "common/FlexGrid.h"
#include "common/SplitterBar.h"
#include "common/SysColors.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <qdrawutil.h>

namespace qel {

namespace {
int NonNeg(int v) {
    return std::max(0, v);
}
} // namespace

int Tabulon::scrollBarWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void Tabulon::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    firstPaint();
}

// The layout waits for the first show: layoutControl returns at once until this flag is set, so
// earlier resizes place nothing. The split starts at three quarters of the height, 300 of 400.
void Tabulon::firstPaint() {
    if (firstPainted_)
        return;
    firstPainted_ = true;
    splitterPos_ = height() * 3 / 4;
    layoutControl();
}

void Tabulon::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutControl();
}

void Tabulon::splitterMoved(int& pos) {
    splitterPos_ = pos - 4;
    layoutControl();
}

void Tabulon::layoutControl() {
    if (!firstPainted_)
        return;
    const int W = width();
    const int H = height();
    if (H != layoutHeight_) {
        // Keeps the split in proportion: 300 of 400 becomes 450 of 600. The first layout has no
        // earlier height to scale from and only records this one.
        if (layoutHeight_ > 0) {
            const float scaled = static_cast<float>(splitterPos_) /
                                 static_cast<float>(layoutHeight_) * static_cast<float>(H);
            splitterPos_ = static_cast<int>(std::nearbyint(scaled));
        }
        layoutHeight_ = H;
    }
    // The parts stack from the split: at 300 the tab strip ends at 302, the bar fills 302 to 306
    // and the description starts at 306.
    const int t = NonNeg(splitterPos_ + 2);
    tabStrip_->setGeometry(0, 0, W, t);
    tabBar_->setGeometry(0, 0, W, tabBar_->sizeHint().height());
    const int c = tabBar_->height();

    const QSize oldPane = picture1_->size();
    picture1_->setGeometry(3, c + 4, NonNeg(W - 6), NonNeg(t - c - 7));

    const int d = std::min(splitterPos_ + 6, H);
    picture2_->setGeometry(0, d, W, NonNeg(H - d));
    picture3_->setGeometry(1, 1, NonNeg(picture2_->width() - 2), NonNeg(picture2_->height() - 2));
    picture2_->update();
    LayoutDescription();

    splitter_->place(0, splitterPos_ + 2, W, 4);
    splitter_->setMaxPos(H - 10);
    splitter_->setMinPos(10);
    // A mere move carries the grid along with its pane; only a new size calls for new columns and
    // another cell entry.
    if (picture1_->size() != oldPane)
        layoutGridPane();
}

bool Tabulon::paintDescriptionPane() {
    QPainter p(picture2_);
    p.fillRect(picture2_->rect(), sys::Window(this));
    qDrawShadePanel(&p, picture2_->rect(), picture2_->palette(), true, 1);
    // True makes eventFilter consume the paint event, so the pane's own painting does not follow.
    return true;
}

void Tabulon::LayoutDescription() {
    const int innerH = picture3_->height();
    int w = NonNeg(width() - 6);
    const int hh = label2_->height();
    label2_->move(3, 3);
    int bh = label3_->text().isEmpty() ? 0 : label3_->heightForWidth(w);
    label3_->setGeometry(3, hh, w, NonNeg(bh));
    if (hh + bh <= innerH) {
        vscroll2_->hide();
        return;
    }
    const int sb = scrollBarWidth();
    // The bar narrows the text, which may wrap into more lines, so the height is measured again
    // before the range is set.
    w = NonNeg(w - (sb - 4));
    bh = label3_->heightForWidth(w);
    label3_->resize(w, NonNeg(bh));
    vscroll2_->setGeometry(w, 0, sb, innerH);
    vscroll2_->setRange(0, NonNeg(hh + bh - innerH));
    vscroll2_->setSingleStep(1);
    vscroll2_->setPageStep(hh);
    vscroll2_->show();
    // Read after setRange, which clamps the old position. With a headline of 20, a body of 100 and
    // a pane of 80, the maximum 40 brings the body's end to the pane's bottom.
    const int v = vscroll2_->value();
    label2_->move(3, 3 - v);
    label3_->move(3, hh - v);
}

void Tabulon::layoutGridPane() {
    const int paneW = picture1_->width();
    const int paneH = picture1_->height();
    const int rowH = grid_->rowHeight();
    // The grid keeps inside its pane: its last column's line is the rows' right edge.
    int gw = paneW;
    int top = 0;
    if (paneH >= fullHeight_) {
        vscroll1_->hide();
        const QSignalBlocker block(vscroll1_);
        vscroll1_->setValue(0);
    } else {
        const int sb = scrollBarWidth();
        gw = NonNeg(gw - sb);
        vscroll1_->setGeometry(gw, 0, sb, paneH);
        // The bar counts rows, and a part row counts as a whole one: 104 hidden pixels at 20 a row
        // give 5.2 + 0.5, rounded to 6.
        const double maxValue =
            std::nearbyint(static_cast<double>(fullHeight_ - paneH) / rowH + 0.5);
        {
            const QSignalBlocker block(vscroll1_);
            vscroll1_->setRange(0, static_cast<int>(maxValue));
        }
        vscroll1_->setSingleStep(1);
        vscroll1_->setPageStep(std::max(1, paneH / rowH));
        vscroll1_->show();
        top = -(rowH * vscroll1_->value());
    }
    grid_->setGeometry(0, top, gw, fullHeight_);
    // Columns come before cellEntry, whose PlaceEditor reads the value column's place and width.
    SetNameColumnWidth(gw);
    cellEntry();
}

void Tabulon::PlaceEditor() {
    // cellEntry calls this with the flag already set, so the old state is put back; clearing it
    // would let cell events nest.
    const bool saved = cellBusy_;
    cellBusy_ = true;
    int cw = grid_->colWidth(2);
    if (cw <= 0)
        cw = 1;
    editBox_->setGeometry(grid_->x() + grid_->colPos(2),
                          grid_->y() - 1 + grid_->row() * grid_->rowHeight(), cw - 1,
                          editBox_->height());
    cellBusy_ = saved;
}

void Tabulon::EnsureRowVisible() {
    const int o = -grid_->y();
    const int r = grid_->row();
    const int rowH = grid_->rowHeight();
    const int paneH = picture1_->height();
    if (o > r * rowH)
        vscroll1_->setValue(r);
    else if (paneH + o < (r + 1) * rowH)
        vscroll1_->setValue(r - paneH / rowH + 1);
    // cellEntry may just have put another row's texts into the labels, so their heights are worked
    // out anew.
    LayoutDescription();
}

} // namespace qel
