#pragma once
// Driving the value editors and grids of the mailbox editors as the user does: typing into a
// value editor's box, pressing a key there, clicking a grid row.
#include "DialogDriving.h"

#include <QComboBox>

#include "common/FlexGrid.h"
#include "plugin/editors/frame/FrameObject.h"

namespace kiv::test {

// The box of the editor that takes the keys: the text box, or the editable list's line.
inline QWidget* keyTarget(FrameObject& editor) {
    auto* combo = editor.findChild<QComboBox*>("Combo2");
    if (combo && combo->isVisible() && combo->lineEdit())
        return combo->lineEdit();
    return editor.findChild<QLineEdit*>("Text1");
}

inline void typeIntoEditor(FrameObject& editor, const QString& text) {
    QWidget* target = keyTarget(editor);
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        typeInto(*line, text);
    }
}

inline void keyInEditor(FrameObject& editor, Qt::Key key) {
    QTest::keyClick(keyTarget(editor), key);
}

// Types a value and commits it with Enter.
inline void enterInEditor(FrameObject& editor, const QString& text) {
    typeIntoEditor(editor, text);
    keyInEditor(editor, Qt::Key_Return);
}

inline void clickRow(qel::FlexGrid& grid, int row) {
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(4, grid.rowPos(row) + grid.rowHeight() / 2));
}

} // namespace kiv::test
