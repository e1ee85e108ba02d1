// Keys, cell entry and leave, clicks, the editor's events and focus of the property grid.
#include "Tabulon.h"

#include "EditBox.h"
#include "MyCombo.h"
#include "MyText.h"
#include "common/EditFocus.h"
#include "common/FlexGrid.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>

namespace qel {

void Tabulon::focusBoxKeyDown(short code, short shift) {
    emit KeyDown(code, shift);
    switch (code) {
    case vk::Shift:
    case vk::Delete:
    case vk::Back:
    case vk::Home:
    case vk::End:
    case vk::Prior:
    case vk::Next:
    case vk::Insert:
        return;
    default:
        break;
    }
    if (rowCount_ == 0)
        return;
    // On a list row these keys belong to its drop-down list, as on any other drop-down list;
    // elsewhere they keep their place in moving through the rows.
    if (MyCombo::IsOpenListKey(code, shift) && !editBox_->isHidden() && editBox_->OpenList())
        return;
    const int r = grid_->row();
    if ((code == vk::Up || code == vk::Left) && r > 0) {
        grid_->setCurrent(r - 1, grid_->col());
        return;
    }
    if ((code == vk::Down || code == vk::Right) && r < grid_->Rows() - 1) {
        grid_->setCurrent(r + 1, grid_->col());
        return;
    }
    const int n = currentStoreRow();
    if (n < 1 || n > rowCount_)
        return;
    const int kind = rows_[static_cast<size_t>(n)].Kind;
    if (kind == tbCustom) {
        keyToEditor_ = true;
    } else if (kind == kCategoryRow) {
        if (code == vk::Return) {
            ToggleCategory(n);
            Paint();
            grid_->setFocus(Qt::OtherFocusReason);
        }
    } else if (code != vk::Return) {
        keyToEditor_ = true;
    }
}

void Tabulon::focusBoxKeyPress(short ascii) {
    emit KeyPress(ascii);
    if (keyToEditor_) {
        keyToEditor_ = false;
        if (ascii != 0)
            editBox_->TakeAscii(ascii);
    }
}

bool Tabulon::rowTakesShortcut(QKeySequence::StandardKey key) const {
    const int n = currentStoreRow();
    if (rowCount_ == 0 || n < 1 || n > rowCount_ || editBox_->isHidden())
        return false;
    switch (rows_[static_cast<size_t>(n)].Kind) {
    case tbNumber:
    case tbText:
    case tbHex:
        // Nothing typed yet: nothing to take back.
        return key != QKeySequence::Undo && key != QKeySequence::Redo;
    case tbStaticText:
    case tbStaticNumber:
    case tbStaticHex:
        return key == QKeySequence::Copy;
    default:
        return false;
    }
}

void Tabulon::focusBoxKeyUp(short code, short shift) {
    emit KeyUp(code, shift);
}

void Tabulon::cellEntry() {
    if (cellBusy_ || rowCount_ == 0)
        return;
    cellBusy_ = true;
    if (reselectRow_ >= 0)
        grid_->setCurrent(reselectRow_, grid_->col());
    reselectRow_ = -1;
    PlaceEditor();
    const int n = currentStoreRow();
    if (n >= 1 && n <= rowCount_) {
        if (rows_[static_cast<size_t>(n)].Kind == kCategoryRow) {
            // The editor belongs to property rows only; a repaint can land on a category row
            // while it still shows the row that was current before.
            if (!editBox_->isHidden()) {
                editBox_->hide();
                editBox_->SetInactive();
            }
            if (grid_->col() == 0) {
                ToggleCategory(n);
                noteSelected(n);
                Paint();
                if (grid_->isVisible())
                    grid_->setFocus(Qt::OtherFocusReason);
            }
        } else if (editBox_->isHidden() || n != editorRow_) {
            const PropertyRow& r = rows_[static_cast<size_t>(n)];
            editBox_->Init(static_cast<short>(r.Kind), r.Value, r.Min, r.Max, r.Alternatives);
            QFont hf = label3_->font();
            hf.setBold(true);
            label2_->setFont(hf);
            label2_->setText(r.HeadLine);
            label3_->setText(r.Body);
            editBox_->show();
            editBox_->SetActive();
            editorRow_ = n;
        }
        // Otherwise the editor stays open on its row, as it was: a resize or a repaint of the
        // same rows moves it without touching what is being typed, or where the keyboard is.
        noteSelected(n);
    }
    grid_->setCurrent(grid_->row(), 1);
    colourCurrentCell();
    EnsureRowVisible();
    cellBusy_ = false;
}

void Tabulon::colourCurrentCell() {
    const int g = grid_->row();
    if (hasFocus_) {
        grid_->setCellBackColor(g, grid_->col(), sys::Highlight(this));
        grid_->setCellForeColor(g, grid_->col(), sys::HighlightText(this));
    } else {
        grid_->setCellBackColor(g, grid_->col(), sys::InactiveBorder(this));
        grid_->setCellForeColor(g, grid_->col(), sys::WindowText(this));
    }
}

void Tabulon::cellLeave() {
    if (cellBusy_ || rowCount_ == 0)
        return;
    cellBusy_ = true;
    const int g = grid_->row();
    const int n = currentStoreRow();
    int kind = 0;
    if (n >= 1 && n <= rowCount_) {
        kind = rows_[static_cast<size_t>(n)].Kind;
        if (kind != kCategoryRow) {
            rows_[static_cast<size_t>(n)].Value = editBox_->Value();
            grid_->setText(g, 2, editBox_->Text());
            editBox_->hide();
            editBox_->SetInactive();
            label2_->clear();
            label3_->clear();
        }
    }
    grid_->setCellBackColor(g, grid_->col(), sys::Window(this));
    grid_->setCellForeColor(g, grid_->col(),
                            kind >= tbStaticText && kind <= tbStaticBoolean
                                ? sys::GrayText(this)
                                : sys::WindowText(this));
    cellBusy_ = false;
}

void Tabulon::gridClick() {
    emit Click(static_cast<short>(currentStoreRow()));
}

void Tabulon::gridDblClick() {
    const int n = currentStoreRow();
    if (rowCount_ == 0 || n < 1 || n > rowCount_)
        return;
    if (rows_[static_cast<size_t>(n)].Kind == kCategoryRow) {
        // The press of this double click has toggled an expander already; cell entry has moved
        // the current cell to the name since, so ask where the mouse is.
        if (grid_->mouseCol() == 0)
            return;
        ToggleCategory(n);
        Paint();
    } else {
        editBox_->DblClickMe();
    }
}

void Tabulon::editorKeyUp(short& code, short& shift) {
    emit KeyUp(code, shift);
    if (code == vk::Return)
        grid_->setFocus(Qt::OtherFocusReason);
}

void Tabulon::editorChange() {
    const int n = currentStoreRow();
    if (rowCount_ == 0 || n < 1 || n > rowCount_)
        return;
    rows_[static_cast<size_t>(n)].Value = editBox_->Value();
    const QString name = rows_[static_cast<size_t>(n)].Name;
    emit Change(name, rows_[static_cast<size_t>(n)].Kind, static_cast<short>(n));
}

void Tabulon::editorInvalid(QString& invalidValue, QString& resetValue) {
    int n = currentStoreRow();
    QString name;
    int kind = 0;
    if (n >= 1 && n <= rowCount_) {
        name = rows_[static_cast<size_t>(n)].Name;
        kind = rows_[static_cast<size_t>(n)].Kind;
    } else {
        n = 0;
    }
    bool ignore = false;
    // A value refused on Enter leaves the user on its row already, with the value put back: the
    // next move goes where the user sends it. Only a refusal on leaving the row brings the user
    // back to it.
    const bool onEnter = editBox_->RefusingOnEnter();
    emit InvalidPropertyValue(invalidValue, resetValue, name, kind, ignore, static_cast<short>(n));
    if (ignore)
        return;
    if (!onEnter)
        reselectRow_ = grid_->row();
    else if (picture4_->isVisible())
        // Enter ends the edit, refused or not: the rows take the keys again, whichever key
        // answered the report.
        picture4_->setFocus(Qt::OtherFocusReason);
}

void Tabulon::focusChanged(QWidget* old, QWidget* now) {
    const bool wasIn = old && isAncestorOf(old);
    const bool isIn = now && isAncestorOf(now);
    if (wasIn != isIn) {
        hasFocus_ = isIn;
        if (rowCount_ > 0 && grid_->Rows() > 0)
            colourCurrentCell();
        // A keyboard only lent gives the editor back its edit still open.
        if (!isIn && LeavesTheEdit(this, now))
            emit LostFocus();
    }
    // Also a move inside the control ends an edit (from the editor to the rows).
    noteEditorUse();
}

void Tabulon::noteEditorUse() {
    const bool editing = EditorHasKeyboard();
    if (editorHadKeyboard_ && !editing) {
        editorHadKeyboard_ = false;
        emit EditorClosed();
    }
    editorHadKeyboard_ = editing;
}

void Tabulon::tabClicked(int index) {
    if (index < 0)
        return;
    if (picture4_->isVisible())
        picture4_->setFocus(Qt::OtherFocusReason);
    setMode(index);
}

bool Tabulon::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picture4_) {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            // Tab keeps moving the focus between controls.
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;
        }
        if (e->type() == QEvent::ShortcutOverride) {
            // The line-edit shortcuts of a text row belong to its editor, not to the window's
            // menu items of the same keys.
            QKeySequence::StandardKey key{};
            if (MyText::IsEditShortcut(static_cast<QKeyEvent*>(e), &key) && rowTakesShortcut(key)) {
                e->accept();
                return true;
            }
            return false;
        }
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            focusBoxKeyDown(vk::KeyCode(ke->key()), vk::ShiftMask(ke->modifiers()));
            // A key held with Ctrl is a command, never a character that starts an edit.
            if (ke->modifiers() & Qt::ControlModifier)
                keyToEditor_ = false;
            const short ascii = vk::Ascii(ke);
            if (ascii != 0)
                focusBoxKeyPress(ascii);
            QKeySequence::StandardKey key{};
            if (MyText::IsEditShortcut(ke, &key) && rowTakesShortcut(key))
                editBox_->TakeShortcut(key);
            return true;
        }
        if (e->type() == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (!ke->isAutoRepeat())
                focusBoxKeyUp(vk::KeyCode(ke->key()), vk::ShiftMask(ke->modifiers()));
            return true;
        }
        return false;
    }
    if (watched == editBox_->listWindow()) {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
            noteEditorUse();
        return false;
    }
    if (watched == picture2_) {
        if (e->type() == QEvent::Paint)
            return paintDescriptionPane();
        return false;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qel
