#include "plugin/controls/CFlexEdit.h"

#include "common/EditFocus.h"
#include "common/FlexGrid.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "platform/AutomationError.h"
#include "plugin/controls/EventErrors.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace kiv {

namespace {

// Sets a flag for one step and puts it back on every way out, errors of handlers included. A
// step nested in another (a focus change while the editor is being shown) leaves it set for the
// outer one.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

bool within(const QWidget* w, const QWidget* area) {
    return w && area && (w == area || area->isAncestorOf(w));
}

} // namespace

CFlexEdit::CFlexEdit(QObject* parent) : QObject(parent) {}

CFlexEdit::~CFlexEdit() {
    Clear();
}

void CFlexEdit::requireBound() const {
    if (!grid_ || !scroll_ || !frameObj_ || !frameObj1_)
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "CFlexEdit",
                                   "Object variable not set");
}

void CFlexEdit::Init(qel::FlexGrid& grid, QScrollBar& scroll, IRowEditor& editor) {
    Clear();
    grid_ = &grid;
    scroll_ = &scroll;
    frameObj_ = editor.placed();
    frameObj1_ = &editor;
    scroll.setFocusPolicy(Qt::NoFocus);
    scroll.setMinimum(0);
    grid.setCols(2);
    grid.setPlainFirstColumn(true);
    grid.setRowHeight(editor.FullHeight() + 1);

    connect(&grid, &qel::FlexGrid::enterCell, this, &CFlexEdit::enterStep);
    connect(&grid, &qel::FlexGrid::leaveCell, this, &CFlexEdit::leaveStep);
    connect(&grid, &qel::FlexGrid::gotFocus, this, &CFlexEdit::gridFocused);
    // Value changes cover the thumb being dragged too: the scroll bar tracks.
    connect(&scroll, &QScrollBar::valueChanged, this, &CFlexEdit::scrolled);
    connect(qApp, &QApplication::focusChanged, this, &CFlexEdit::focusChanged);
    // Row changes by the user's keys and clicks: an error of the owner's handler is shown there,
    // where no caller could take it.
    editor.setKeyDownHandler([this](short& code, short& shift) {
        raiseEvent([&] { m_FrameObj1_KeyDown(code, shift); });
    });
    grid.installEventFilter(this);
}

void CFlexEdit::Clear() {
    // The editor object lives as long as its placed control.
    if (frameObj1_ && frameObj_)
        frameObj1_->setKeyDownHandler({});
    if (grid_) {
        grid_->disconnect(this);
        grid_->removeEventFilter(this);
    }
    if (scroll_)
        scroll_->disconnect(this);
    if (qApp)
        qApp->disconnect(this);
    if (onlyWithKeys_ && grid_)
        grid_->setFocusPolicy(Qt::ClickFocus);
    grid_ = nullptr;
    scroll_ = nullptr;
    frameObj_ = nullptr;
    frameObj1_ = nullptr;
    entered_ = false;
}

void CFlexEdit::setOpenOnlyWithKeys(bool only) {
    onlyWithKeys_ = only;
    if (grid_)
        grid_->setFocusPolicy(Qt::ClickFocus);
    updateGridFocus();
}

void CFlexEdit::updateGridFocus() {
    if (!onlyWithKeys_ || !grid_ || !frameObj_)
        return;
    if (grid_->Rows() == 0)
        grid_->setFocusPolicy(Qt::NoFocus);
    else
        grid_->setFocusPolicy(frameObj_->isHidden() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool CFlexEdit::keysElsewhere() const {
    // The window's own focus widget: it holds the keys the window gets back from a message box,
    // and it is set already before the window first shows.
    const QWidget* keys = grid_->window()->focusWidget();
    return keys != nullptr && keys != grid_ && !within(keys, frameObj_);
}

void CFlexEdit::closeEditor() {
    if (entered_ && grid_->Rows() > 0)
        grid_->setText(grid_->row(), 1, frameObj1_->Text());
    frameObj_->hide();
    updateGridFocus();
}

void CFlexEdit::gridFocused() {
    if (!grid_ || !frameObj_)
        return;
    if (!onlyWithKeys_) {
        if (frameObj_->isVisible())
            frameObj_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A step under way places the keys itself (a left row's editor parks them here).
    if (busy_ || grid_->Rows() == 0)
        return;
    raiseEvent([this] { TakeKeys(); });
}

void CFlexEdit::TakeKeys() {
    requireBound();
    if (grid_->Rows() == 0)
        return;
    if (!entered_) {
        if (busy_)
            return;
        const FlagScope busy(busy_);
        enterRow(true);
        return;
    }
    openWithKeys();
}

void CFlexEdit::openWithKeys() {
    clampCurrentRow();
    placeEditor();
    frameObj_->show();
    updateGridFocus();
    // A hidden window keeps the focus for the editor until it is shown.
    frameObj_->setFocus(Qt::OtherFocusReason);
    paintCaption(Caption::Selected);
}

bool CFlexEdit::eventFilter(QObject* watched, QEvent* e) {
    if (watched != grid_ ||
        (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick))
        return QObject::eventFilter(watched, e);
    // The grid handles the click inside, so that its row change runs under the error guard.
    raiseEvent([&] {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton &&
            !mayLeaveFor(grid_->rowAt(m->position().toPoint().y())))
            return;
        static_cast<QObject*>(grid_.data())->event(e);
    });
    return true;
}

bool CFlexEdit::mayLeaveFor(int target) {
    return !leaveCheck_ || target < 0 || target == grid_->row() || leaveCheck_();
}

void CFlexEdit::placeEditor() {
    const int w = std::max(0, grid_->colWidth(1) - 1);
    const int x = grid_->x() + grid_->colPos(1);
    const int y = grid_->y() + grid_->rowPos(grid_->row());
    frameObj_->setGeometry(x, y, w, grid_->rowHeight());
}

void CFlexEdit::Scroll() {
    requireBound();
    placeEditor();
}

void CFlexEdit::Move(int Left, int Top, int Width, int Height) {
    requireBound();
    areaTop_ = Top;
    areaHeight_ = Height;
    const int rows = grid_->Rows();
    // One row more than the grid holds: the last row never ends flush with the area.
    const int contentH = rows > 0 ? grid_->rowPos(rows - 1) + 2 * grid_->rowHeight() : 0;
    grid_->setGeometry(Left, Top, Width, contentH);
    int gw = Width;
    if (rows > 0 && contentH > Height) {
        const int sw = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        scroll_->setGeometry(Width - sw, Top, sw, Height);
        scroll_->show();
        scroll_->setMaximum(contentH - Height);
        scroll_->setPageStep(contentH);
        scroll_->setSingleStep(grid_->rowHeight());
        grid_->move(Left, Top - scroll_->value());
        gw -= sw;
    } else {
        scroll_->hide();
        scroll_->setValue(0);
    }
    // The captions show whole where the width allows; the values keep at least a third.
    const int col0 = std::max(gw / 2, std::min(grid_->textWidth(0), gw - gw / 3));
    grid_->setColWidth(0, col0);
    grid_->setColWidth(1, gw - col0 + 1);
    grid_->resize(gw, contentH);
    placeEditor();
    updateGridFocus();
}

void CFlexEdit::scrolled(int value) {
    if (!grid_ || !frameObj_)
        return;
    grid_->move(grid_->x(), areaTop_ - value);
    placeEditor();
}

void CFlexEdit::clampCurrentRow() {
    const int rows = grid_->Rows();
    if (rows > 0 && grid_->row() >= rows)
        grid_->setCurrent(rows - 1, grid_->col());
}

void CFlexEdit::paintCaption(Caption look) {
    grid_->setCurrent(grid_->row(), 0);
    const int row = grid_->row();
    const QWidget* g = grid_;
    switch (look) {
    case Caption::Selected:
        grid_->setCellBackColor(row, 0, qel::sys::Highlight(g));
        grid_->setCellForeColor(row, 0, qel::sys::HighlightText(g));
        break;
    case Caption::Plain:
        grid_->setCellBackColor(row, 0, qel::sys::Window(g));
        grid_->setCellForeColor(row, 0, qel::sys::WindowText(g));
        break;
    case Caption::Inactive:
        grid_->setCellBackColor(row, 0, qel::sys::InactiveBorder(g));
        grid_->setCellForeColor(row, 0, qel::sys::WindowText(g));
        break;
    }
}

void CFlexEdit::EnterCell() {
    requireBound();
    enterStep();
}

void CFlexEdit::enterStep() {
    if (busy_ || !grid_ || !frameObj_)
        return;
    const FlagScope busy(busy_);
    enterRow(false);
}

void CFlexEdit::enterRow(bool takeKeys) {
    clampCurrentRow();
    placeEditor();
    updateGridFocus();
    if (grid_->Rows() == 0)
        return;
    clampCurrentRow();
    emit EnterRow();
    entered_ = true;
    const bool open = !onlyWithKeys_ || takeKeys || !keysElsewhere();
    if (open)
        frameObj_->show();
    // Into view: the editor's bottom to the area's bottom when it ends below the area, or one
    // editor height down from where it was when it starts above the area.
    const int top = frameObj_->y();
    const int h = frameObj_->height();
    const int areaBottom = areaTop_ + areaHeight_;
    int v = scroll_->value();
    if (top + h > areaBottom)
        v += top + h - areaBottom;
    else if (top < areaTop_)
        v += top - h;
    v = std::clamp(v, scroll_->minimum(), scroll_->maximum());
    if (v != scroll_->value())
        scroll_->setValue(v);
    if (!open) {
        closeEditor();
        paintCaption(Caption::Inactive);
        return;
    }
    openWithKeys();
}

void CFlexEdit::LeaveCell() {
    requireBound();
    leaveStep();
}

void CFlexEdit::leaveStep() {
    if (busy_ || !grid_ || !frameObj_)
        return;
    const FlagScope busy(busy_);
    if (grid_->Rows() == 0)
        return;
    emit LeaveRow();
    entered_ = false;
    // After the owner's handler, so the cell shows what the editor shows.
    grid_->setText(grid_->row(), 1, frameObj1_->Text());
    if (!navigating_) {
        // Hiding the editor that holds the keys would hand them on to the next control of the
        // window, where they open another editor; the grid keeps them for this one.
        if (onlyWithKeys_ && within(grid_->window()->focusWidget(), frameObj_))
            grid_->setFocus(Qt::OtherFocusReason);
        frameObj_->hide();
        updateGridFocus();
    }
    paintCaption(Caption::Plain);
}

void CFlexEdit::focusChanged(QWidget* old, QWidget* now) {
    if (!grid_ || !frameObj_)
        return;
    const bool was = within(old, frameObj_);
    const bool is = within(now, frameObj_);
    // The keys left the edit, also when this editor was opened before the window first got them;
    // a keyboard only lent (a message box, a list's pop-up, the menu bar) comes back to it.
    const bool close = onlyWithKeys_ && !is && now != grid_ && !frameObj_->isHidden() &&
                       qel::LeavesTheEdit(frameObj_, now);
    if (was == is && !close)
        return;
    const FlagScope busy(busy_);
    if (close)
        closeEditor();
    if (grid_->Rows() == 0)
        return;
    clampCurrentRow();
    paintCaption(is ? Caption::Selected : Caption::Inactive);
}

void CFlexEdit::m_FrameObj1_KeyDown(short& KeyCode, short& Shift) {
    requireBound();
    if (Shift > 0)
        return;
    const int rows = grid_->Rows();
    const int row = grid_->row();
    int target = row;
    switch (KeyCode) {
    case qel::vk::Up:
        target = row > 0 ? row - 1 : row;
        break;
    case qel::vk::Down:
        target = row < rows - 1 ? row + 1 : row;
        break;
    case qel::vk::Prior:
        target = 0;
        break;
    case qel::vk::Next:
        target = rows - 1;
        break;
    default:
        return;
    }
    KeyCode = 0;
    if (!mayLeaveFor(target))
        return;
    const FlagScope navigating(navigating_);
    if (target != row && target >= 0)
        grid_->setCurrent(target, grid_->col());
}

} // namespace kiv
