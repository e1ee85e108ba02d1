#pragma once
// Shared set-up of the grid's widget tests: a pinned locale, a shown and active control, and
// keys sent to whatever holds the focus, as a user's keys would be.
#include "EditBox.h"
#include "Tabulon.h"
#include "common/FlexGrid.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace qel::test {

inline const QString kSep = QString(QChar(1));

inline QString Packed(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    return l.join(kSep);
}

inline void PinLocale() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

inline void ShowActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

inline QWidget* Focus() {
    return QApplication::focusWidget();
}

inline void Key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* f = Focus();
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, k, mods);
}

inline void Type(const QString& text) {
    for (QChar c : text) {
        QWidget* f = Focus();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, c.toLatin1());
    }
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        PinLocale();
        grid = std::make_unique<Tabulon>();
        grid->resize(360, 400);
        ShowActive(*grid);
    }

    // The grid row showing a property, -1 when it is not shown.
    int GridRowOf(const QString& name) const {
        FlexGrid* g = grid->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == name)
                return r;
        return -1;
    }
    QStringList ShownNames() const {
        QStringList out;
        for (int n : grid->DisplayOrder())
            out << grid->row(n).Name;
        return out;
    }
    QString CurrentName() const { return grid->grid()->text(grid->grid()->row(), 1); }
    QPoint CellCentre(int row, int col) const {
        FlexGrid* g = grid->grid();
        return {g->colPos(col) + g->colWidth(col) / 2, row * g->rowHeight() + g->rowHeight() / 2};
    }
    void ClickCell(int row, int col) {
        QTest::mouseClick(grid->grid(), Qt::LeftButton, {}, CellCentre(row, col));
    }
    // The platform turns the second press of a double click into the double-click event.
    void DoubleClickCell(int row, int col) {
        ClickCell(row, col);
        QTest::mouseDClick(grid->grid(), Qt::LeftButton, {}, CellCentre(row, col));
    }
    void FocusGrid() { grid->keyFocusBox()->setFocus(Qt::OtherFocusReason); }

    std::unique_ptr<Tabulon> grid;
};

} // namespace qel::test
