#pragma once
// What the mailbox editors' tests share: finding a control of a window by its objectName, typing
// into a text box as the user does, and a screenshot in the artefacts folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <string>

#include "testing/TestFolders.h"

namespace kiv::test {

template <class T> T& control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no control " << name << " in " << window->objectName().toStdString();
        throw std::runtime_error(name);
    }
    return *found;
}

// Replaces a box's text by typing, as the user does (select all, then the keys).
inline void typeInto(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}
inline void typeInto(QPlainTextEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

inline void screenshot(QWidget* window, const std::string& name) {
    const auto path = qel::test::artifactDir() / (name + ".png");
    EXPECT_TRUE(window->grab().save(QString::fromStdString(path.string()))) << path;
}

} // namespace kiv::test
