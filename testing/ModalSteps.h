#pragma once
// For tests only (includes GoogleTest): answers the modal windows of one command in order, as the
// user answers them. Each step waits for the next modal window (a form by its objectName, a
// message box by a part of its text) and acts on it. A window no step expects fails the test and
// is closed, and so is one still open after a minute's watchdog; steps whose window never came
// fail the test when the steps go. Meanwhile a prompt no answerer takes comes up as a real message
// box (see UnansweredPrompts.h), for a step to answer.
#include "testing/UnansweredPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

class ModalSteps {
public:
    struct Step {
        std::string name;
        std::function<void(QWidget*)> act;
    };
    explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ~ModalSteps() {
        EXPECT_EQ(next_, steps_.size()) << "windows that never came, from " << nameOf(next_);
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;
    // The texts of the windows met, in order (a message box's text, else the objectName).
    std::vector<std::string> met;

private:
    std::string nameOf(size_t i) const { return i < steps_.size() ? steps_[i].name : "-"; }
    static std::string textOf(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            return box->text().toStdString();
        return w->objectName().toStdString();
    }
    static bool matches(QWidget* w, const std::string& name) {
        if (qobject_cast<QMessageBox*>(w) != nullptr)
            return textOf(w).find(name) != std::string::npos;
        return w->objectName().toStdString() == name;
    }
    static void close(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr)
            return;
        if (w != handled_) {
            handled_ = w;
            met.push_back(textOf(w));
            if (next_ < steps_.size() && matches(w, steps_[next_].name)) {
                steps_[next_++].act(w);
            } else {
                ADD_FAILURE() << "unexpected window \"" << met.back() << "\", waiting for "
                              << nameOf(next_);
                close(w);
            }
            return;
        }
        if (clock_.elapsed() > 60000) {
            ADD_FAILURE() << "window still open after the watchdog; closed";
            close(w);
        }
    }

    const RealPrompts real_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    QPointer<QWidget> handled_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Types into a box of the window as the user does: a click into it, then the keys.
inline void typeInto(QWidget* window, const char* box, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr) << box;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline void click(QWidget* window, const char* button) {
    auto* b = window->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace qel::test
