#pragma once
// For the host's widget tests (includes GoogleTest and QtTest): a menu of the main window's menu
// bar chosen with the mouse, as the user does.
#include "host/frmMain.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace hosttest {

// The visible item of menu whose text is text, its '&' aside; null when there is none.
inline QAction* visibleItem(const QMenu* menu, const QString& text) {
    QAction* found = nullptr;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text().remove('&') == text)
            found = a;
    return found;
}

// Opens menu from the menu bar with the mouse and clicks item in it.
inline void choose(host::frmMain& main, QMenu* menu, QAction* item) {
    // The menu bar lays its titles out again after a caption changed.
    QApplication::processEvents();
    QMenuBar* bar = main.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    ASSERT_TRUE(title.isValid()) << menu->objectName().toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    for (int i = 0; i < 200 && !menu->isVisible(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
    const QRect at = menu->actionGeometry(item);
    ASSERT_TRUE(at.isValid()) << item->objectName().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    // A submenu opens a moment after the click.
    if (QMenu* sub = item->menu()) {
        for (int i = 0; i < 200 && !sub->isVisible(); ++i)
            QTest::qWait(5);
    }
}

// File > OK of an editor window with its own menu bar, chosen with the mouse.
inline void okByFileMenu(QWidget* window) {
    auto* bar = window->findChild<QMenuBar*>();
    auto* file = window->findChild<QMenu*>("mnuFile");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(window->findChild<QAction*>("mnuOK")).center());
}

} // namespace hosttest
