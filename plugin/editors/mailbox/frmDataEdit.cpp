/*
 * Edits a byte array through a modal pop-up that works on a copy. EditData fills the working copy,
 * runs a Window that holds references to that copy and its count, and then writes both back. In
 * the grid, row 0 is the count and row n is byte n - 1; the CFlexEdit binding signals when a row
 * is entered or left, and the handlers load the editor from the copy or store its value there. The
 * row still being edited is stored by finish(), which therefore has to run after exec() and before
 * the copy back.
 */
#include "plugin/editors/mailbox/frmDataEdit.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "common/FlexGrid.h"
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/controls/CFlexEdit.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"
#include "plugin/editors/mailbox/TypedByte.h"

namespace kiv {
namespace {

constexpr int kTextDataOK = 1000;
constexpr int kInnerHeightTwips = 5175;
constexpr int kBorder = 1;

// A whole number from the value editor's decimal text; empty counts as 0 and a half goes to the
// even neighbour.
int wholeByteValue(const QString& text, int max) {
    // Text that is no number counts as 0 too. The clamp comes before the conversion so that a huge
    // number cannot overflow the int: with max 255, "300" gives 255 and "2.5" gives 2.
    const double v = qel::TryParseDecimal(text.toStdString()).value_or(0);
    return std::clamp<int>(qel::ToInt32(std::clamp<double>(v, 0, max)), 0, max);
}

// The byte index of a row: two digits as far as they go, more above 255 so no index is cut.
QString indexText(int index) {
    // Index 255 shows as FF, index 256 as 100.
    return QString::fromStdString(qel::FormatHex(index > 0xFF ? 3 : 2, index));
}

QString byteText(int value) {
    return QString::fromStdString(qel::FormatHex(2, value));
}

} // namespace

class frmDataEdit::Window : public QDialog {
public:
    // Both arguments are kept as references, so edits land directly in the caller's copy, which
    // must outlive the window.
    Window(std::array<uint8_t, kMaxCount + 1>& data, int16_t& count)
        : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), data_(data), count_(count) {
        setObjectName("frmDataEdit");
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, qel::sys::Window(this));
        setPalette(p);
        grid = new qel::FlexGrid(this);
        grid->setObjectName("MSFlexGrid1");
        scroll = new QScrollBar(Qt::Vertical, this);
        scroll->setObjectName("VScroll1");
        editor = new FrameObject(this);
        editor->setObjectName("FrameObject1");
        editor->hide();
        ok = new QPushButton("OK", this);
        ok->setObjectName("cmdOK");
        ok->setProperty(qel::kTextIdProperty, kTextDataOK);
        // Enter belongs to the value editor: on the count row it must not close the pop-up.
        ok->setAutoDefault(false);
        ok->setDefault(false);
        ok->setFocusPolicy(Qt::NoFocus);

        flex.Init(*grid, *scroll, *editor);
        editor->KeepRefusedText(true);
        flex.setRowLeaveCheck([this] { return byteTyped(); });
        // The binding's row keys first, then the pop-up's own.
        editor->setKeyDownHandler([this](short& code, short& shift) {
            // The code is passed by reference through both steps, so keyDown sees whatever the
            // binding left in it.
            raiseEvent([&] {
                flex.m_FrameObj1_KeyDown(code, shift);
                keyDown(code);
            });
        });
        connect(&flex, &CFlexEdit::EnterRow, this, [this] { enterRow(); });
        connect(&flex, &CFlexEdit::LeaveRow, this, [this] { leaveRow(); });
        // Fires for byte rows as well; applyCount ignores those, so only typing in row 0 resizes
        // the grid.
        connect(editor, &FrameObject::Change, this,
                [this] { applyCount(wholeByteValue(editor->Value(), kMaxCount)); });
        connect(ok, &QPushButton::clicked, this, [this] {
            raiseEvent([this] {
                editor->setFocus(Qt::OtherFocusReason);
                // A refused byte leaves the pop-up open with the text still in the editor.
                if (byteTyped()) {
                    done(Accepted);
                }
            });
        });
        relabelForm(this);
    }
    // The grid, scroll bar and editor are child widgets, deleted later by the base class
    // destructor, so the binding is cleared while they still exist.
    ~Window() override { flex.Clear(); }

    void openAt(int x, int y, int width) {
        // At 96 dpi 5175 twips are 345 pixels; with one border pixel above and below, the window
        // is 347 high.
        setGeometry(x, y, width, qel::twipsToPixels(kInnerHeightTwips) + 2 * kBorder);
        fillGrid();
        flex.EnterCell();
        layOut();
    }
    // Takes the value being edited back.
    void finish() { flex.LeaveCell(); }

    qel::FlexGrid* grid = nullptr;
    QScrollBar* scroll = nullptr;
    FrameObject* editor = nullptr;
    QPushButton* ok = nullptr;
    CFlexEdit flex;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QDialog::resizeEvent(e);
        layOut();
    }
    void paintEvent(QPaintEvent* e) override {
        QDialog::paintEvent(e);
        QPainter painter(this);
        painter.setPen(qel::sys::WindowText(this));
        // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it
        // is shrunk by one to stay visible. The layout keeps the controls off these border pixels.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void fillGrid() {
        // One row more than there are bytes, for the count; with a count of 0 only that row is
        // left.
        grid->setRows(count_ + 1);
        grid->setText(0, 0, "Byte count");
        grid->setText(0, 1, QString::number(count_));
        for (int i = 1; i <= count_; ++i) {
            grid->setText(i, 0, indexText(i - 1));
            grid->setText(i, 1, byteText(data_[static_cast<size_t>(i - 1)]));
        }
        flex.Scroll();
    }
    void layOut() {
        const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
        // The button keeps its preferred height and the grid gets the rest, never a negative
        // height in a very small window.
        const int gridHeight = std::max(0, inner.height() - ok->sizeHint().height());
        flex.Move(inner.left(), inner.top(), inner.width(), gridHeight);
        ok->setGeometry(inner.left(), inner.top() + gridHeight, inner.width(),
                        ok->sizeHint().height());
    }
    void enterRow() {
        const int row = grid->row();
        if (row == 0) {
            editor->Init({}, frame::Numeric, QString::number(count_), 0, kMaxCount);
        } else {
            // The editor is loaded from the stored byte, not from the grid's text, and takes it in
            // decimal even for a Hex row: byte 1F goes in as "31". leaveRow reads the value back
            // as decimal too.
            editor->Init({}, frame::Hex, QString::number(data_[static_cast<size_t>(row - 1)]), 0,
                         255);
        }
    }
    void leaveRow() {
        const int row = grid->row();
        if (row == 0) {
            applyCount(wholeByteValue(editor->Value(), kMaxCount));
            return;
        }
        const int value = wholeByteValue(editor->Value(), 255);
        // The value is already clamped to 0 to 255, so the cast cuts nothing.
        data_[static_cast<size_t>(row - 1)] = static_cast<uint8_t>(value);
        grid->setText(row, 1, byteText(value));
    }
    void applyCount(int n) {
        // Called on each change and again on leaving the row, so an unchanged count must do
        // nothing. Going from 3 to 5 bytes, Rows() is 4 and not 6, so the grid is rebuilt; the
        // call on leaving then finds 6 and returns. The row test keeps a byte's value from being
        // taken as a count.
        if (grid->row() != 0 || grid->Rows() == n + 1) {
            return;
        }
        count_ = static_cast<int16_t>(n);
        grid->setText(0, 1, QString::number(n));
        fillGrid();
        layOut();
    }
    void keyDown(short& code) {
        if (code == qel::vk::Return && grid->row() > 0 && !byteTyped()) {
            code = 0; // the value editor must not take the refused text back on this Enter
            return;
        }
        // Escape closes without the byte test. Both keys answer Accepted, but EditData does not
        // look at the result and writes back either way.
        if (code == qel::vk::Escape || (code == qel::vk::Return && grid->row() > 0)) {
            done(Accepted);
        }
    }
    // The pop-up closes with what is typed, and a click or a row key leaves the row with it: a
    // text that is no byte is refused and left in the cell to mend.
    bool byteTyped() {
        const int row = grid->row();
        // The count needs no check here, because wholeByteValue forces it into 0 to 511. A byte is
        // named by its index, so row 1 is reported as 00.
        return row == 0 || TypedByteAccepted(*editor, indexText(row - 1));
    }

    std::array<uint8_t, kMaxCount + 1>& data_;
    int16_t& count_;
};

void frmDataEdit::EditData(std::span<uint8_t> DataArray, int16_t& Count, int32_t X, int32_t Y,
                           int32_t Width) {
    count_ = static_cast<int16_t>(std::clamp<int>(Count, 0, kMaxCount));
    // Limited by the array as well as by the count: a count of 10 over an 8-byte array copies 8
    // bytes, and the last two rows show what the working copy already held.
    const size_t in = std::min<size_t>(static_cast<size_t>(count_), DataArray.size());
    std::copy_n(DataArray.begin(), in, data_.begin());
    {
        Window window(data_, count_);
        window.openAt(qel::twipsToPixels(X), qel::twipsToPixels(Y), qel::twipsToPixels(Width));
        window.exec();
        // Stores the row that was still open when the pop-up closed; without it the last edit
        // would be missing from the copy back.
        window.finish();
    }
    Count = count_;
    const size_t out = std::min<size_t>(static_cast<size_t>(count_), DataArray.size());
    std::copy_n(data_.begin(), out, DataArray.begin());
}

} // namespace kiv
