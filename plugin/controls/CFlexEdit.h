#pragma once
// Turns a two-column grid, a vertical scroll bar and one value editor, siblings in one container,
// into a list of named values edited in place: column 0 shows each row's caption, column 1 its
// value, and the editor sits over the value cell of the current row (where a window has several
// bindings, only while it holds the window's keys: setOpenOnlyWithKeys). Moving to another row
// (mouse, or Up, Down, Page Up and Page Down inside the editor) raises LeaveRow for the old row and
// EnterRow for the new one, each while the grid's current row is the row concerned. The grid is
// made as tall as its rows plus one and slides up and down inside its area under the scroll bar,
// so the editor is laid over a cell with plain container pixels.
//
// Owners: Init when the window loads, Move whenever the area changes, fill the rows, EnterCell,
// show the window, LeaveCell to take the last edit back, Clear at unload. Before Init and after
// Clear every member but Init raises 91. Errors of the owner's handlers reach the code that
// caused the row change, or show in a message box when the user's key or click caused it; the
// binding keeps working after them.
#include "plugin/controls/IRowEditor.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QScrollBar;
class QWidget;

namespace qel {
class FlexGrid;
}

namespace kiv {

class CFlexEdit : public QObject {
    Q_OBJECT
public:
    explicit CFlexEdit(QObject* parent = nullptr);
    ~CFlexEdit() override;

    // Binds the three controls; the grid gets two plain columns and rows one pixel taller than
    // the editor, the scroll bar leaves the tab order.
    void Init(qel::FlexGrid& grid, QScrollBar& scroll, IRowEditor& editor);
    // Puts the editor on the current row (nothing is raised without rows).
    void EnterCell();
    // Hands the editor's value back for the current row and hides the editor.
    void LeaveCell();
    // The editor's key handler: without Shift, Ctrl or Alt, Up, Down, Page Up and Page Down
    // change the current row and are kept from the editor, also when the row stays.
    void m_FrameObj1_KeyDown(short& KeyCode, short& Shift);
    // Places the editor over the current row again, after the grid was refilled.
    void Scroll();
    // Lays grid, scroll bar and editor out in the given area (container pixels).
    void Move(int Left, int Top, int Width, int Height);
    void Clear();
    // Asked before a click or a key of the user moves to another row: false keeps the current
    // row with the editor as it is (the check has told the user why). Without one every move
    // goes. Kept across Clear and Init.
    void setRowLeaveCheck(std::function<bool()> check) { leaveCheck_ = std::move(check); }
    // For a window with more than one binding: the editor shows only while the window's keys are
    // in it, so that one value box at a time looks open and the keys go where the user sees one;
    // meanwhile its value stands in its cell. The grid then takes Tab and clicks, which open the
    // editor on the current row with the keys. Rows are entered and left as without it. Kept
    // across Clear and Init.
    void setOpenOnlyWithKeys(bool only);
    // Opens the editor on the current row and gives it the keys; the row's editing goes on as it
    // was. Nothing without rows.
    void TakeKeys();

signals:
    void EnterRow();
    void LeaveRow();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void requireBound() const;
    void placeEditor();
    void enterStep();
    void leaveStep();
    // Enters the current row; the editor opens with the keys unless they are elsewhere in the
    // window while only the editor with the keys may be open.
    void enterRow(bool takeKeys);
    void openWithKeys();
    // The value stands in its cell while the editor is hidden.
    void closeEditor();
    // The window's keys (its focus widget, also while another window is active) are in another
    // control of the window.
    bool keysElsewhere() const;
    void gridFocused();
    // Tab reaches the grid only while its editor is closed and it has rows: from the open editor
    // it would lead straight back into it.
    void updateGridFocus();
    enum class Caption { Selected, Plain, Inactive };
    void paintCaption(Caption look);
    void scrolled(int value);
    void focusChanged(QWidget* old, QWidget* now);
    void clampCurrentRow();
    // Whether the user may move from the current row to `target`.
    bool mayLeaveFor(int target);

    QPointer<qel::FlexGrid> grid_;
    QPointer<QScrollBar> scroll_;
    QPointer<QWidget> frameObj_;
    IRowEditor* frameObj1_ = nullptr;
    std::function<bool()> leaveCheck_;
    bool busy_ = false;
    bool navigating_ = false;
    bool onlyWithKeys_ = false;
    // The current row is entered: the editor holds its value.
    bool entered_ = false;
    int areaTop_ = 0;
    int areaHeight_ = 0;
};

} // namespace kiv
