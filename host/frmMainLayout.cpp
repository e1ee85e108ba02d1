// The main window's layout: every position follows from the inner size, the visibility of the
// toolbar and the status bar, and the splitter position.
#include "common/SplitterBar.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr int kMinimumOuterWidth = 200; // 3000 twips
// The splitter's own limits: no closer to either window edge than a drag may bring it.
constexpr int kSplitterMargin = 10;
// Lines of text the property grid keeps at the least: its tabs, a row or two and a line of
// description.
constexpr int kMinimumGridLines = 6;
// The grid stops short of the window's right edge: its panes' right edges are the light side of
// their sunken frames and on the window's last column they read as no edge at all.
constexpr int kGridRightMargin = 2;

} // namespace

void frmMain::LayoutPanes() {
    const int W = surface_->width();
    const int H = surface_->height();
    surface_->update();

    int toolBarHeight = 0;
    if (!tbToolBar->isHidden())
        toolBarHeight = tbToolBar->sizeHint().height() + 2;
    const int top = Label2->height() + toolBarHeight;
    const int statusHeight = sbStatusBar->isHidden() ? 0 : sbStatusBar->height();
    // The window keeps room for the panes below the band and above the status bar. A grid
    // squeezed to nothing would lose its own division between rows and description for good.
    const int minimumHeight =
        top + statusHeight + frameGridTitle.Height() + kMinimumGridLines * fontMetrics().height();
    if (surface_->minimumHeight() != minimumHeight) {
        surface_->setMinimumHeight(minimumHeight);
        if (surface_->height() != H)
            return; // the resize that this caused has laid out the window
    }
    if (toolBarHeight > 0)
        frameToolBar.Move(0, 0, W, toolBarHeight);
    // The status bar keeps to the bottom edge, and below the band should the window manager
    // make the window lower than it asks for.
    sbStatusBar->setGeometry(0, std::max(top, H - sbStatusBar->height()), W, sbStatusBar->height());
    const int paneHeight = std::max(0, H - top - statusHeight);
    const int gridHeight = std::max(0, paneHeight - frameGridTitle.Height());

    sbSplitterBar->place(SplitterX - 1, top, 6, paneHeight);
    sbSplitterBar->setMaxPos(W - kSplitterMargin);
    sbSplitterBar->setMinPos(kSplitterMargin);
    frameTree.Move(0, top, SplitterX - 2, paneHeight);
    frameGridTitle.Move(SplitterX + 5, top, W - SplitterX - 5, -1);
    tbTabulon->setGeometry(SplitterX + 5, top + frameGridTitle.Height(),
                           std::max(0, W - SplitterX - 5 - kGridRightMargin), gridHeight);
    Label2->setGeometry(0, toolBarHeight, W, Label2->height());
    Label1->setGeometry(0, toolBarHeight + 4, W, std::max(0, Label2->height() - 8));
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!toolBarWidthChecked_) {
        toolBarWidthChecked_ = true;
        widenForToolBar();
    }
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The resizes that come while the window is minimised lay nothing out (a maximised window is
    // given up and back in steps as it goes down): it is laid out at the size it comes back in.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void frmMain::widenForToolBar() {
    if (isMaximized() || isFullScreen() || tbToolBar->isHidden())
        return;
    // The toolbar spans the window inside its border.
    const int missing = tbToolBar->sizeHint().width() - (width() - 2 * frameToolBar.inset());
    if (missing <= 0)
        return;
    int widest = width() + missing;
    if (const QScreen* screen = this->screen())
        widest = std::min(widest, screen->availableGeometry().width());
    if (widest <= width())
        return;
    // Before the first show no resize keeps the splitter's share: it is kept here.
    if (!isVisible())
        SplitterX = static_cast<int32_t>(
            std::lround(static_cast<double>(SplitterX) * widest / std::max(1, width())));
    resize(widest, height());
}

void frmMain::Form_Resize() {
    if (isMinimized())
        return;
    if (width() < kMinimumOuterWidth) {
        resize(kMinimumOuterWidth, height());
        return; // the resize that follows lays out the window
    }
    const int innerWidth = surface_->width();
    if (innerWidth != LastScaleWidth) {
        if (LastScaleWidth > 0) {
            // The splitter keeps its share of the width; halves go to the even pixel.
            const float share = static_cast<float>(SplitterX) / static_cast<float>(LastScaleWidth);
            SplitterX = static_cast<int32_t>(
                std::nearbyint(static_cast<double>(innerWidth) * static_cast<double>(share)));
            // Neither pane is narrowed to nothing by a resize.
            if (innerWidth > 2 * kSplitterMargin)
                SplitterX = std::clamp(SplitterX, kSplitterMargin, innerWidth - kSplitterMargin);
        }
        LastScaleWidth = innerWidth;
    }
    LayoutPanes();
}

void frmMain::Form_Paint(QPainter& p) {
    frameTree.Paint(p);
    frameGridTitle.Paint(p);
    frameToolBar.Paint(p);
}

void frmMain::picTreeView_Paint(QPainter& p) {
    frameTreeTitle.Paint(p);
}

void frmMain::picTreeView_Resize() {
    const int treeHeight = std::max(0, picTreeView->height() - frameTreeTitle.Height());
    const int treeWidth = std::max(0, picTreeView->width());
    tvTreeView->setGeometry(0, frameTreeTitle.Height(), treeWidth, treeHeight);
    frameTreeTitle.Move(0, 0, picTreeView->width(), -1);
}

void frmMain::sbSplitterBar_Moved(int& centre) {
    // The bar reports its centre line. Placed one pixel left of the division and six wide, its
    // centre lies two pixels right of it; the position the layout counts from (one pixel right of
    // the division) is one pixel left of the centre. A drop where the bar was keeps the division.
    const int position = centre - 1;
    SplitterX = position - 1;
    LayoutPanes();
}

} // namespace host
