#pragma once
// For tests only (includes GoogleTest and QtTest): real modal windows for scripted prompts.
#include "platform/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qel {

// Installed over a scripted answerer: every prompt first puts a real modal window up and waits
// until it is active, so the focus leaves the window behind it as with a real message box; then
// the scripted answerer answers and the window closes, and the window behind it is active again.
class ModalPrompts {
public:
    ModalPrompts() : scripted_(promptHandler()) {
        setPromptHandler([this](const Prompt& p) { return show(p); });
    }
    ~ModalPrompts() { setPromptHandler(scripted_); }
    ModalPrompts(const ModalPrompts&) = delete;
    ModalPrompts& operator=(const ModalPrompts&) = delete;

private:
    PromptAnswer show(const Prompt& p) {
        QDialog box;
        box.setObjectName(QStringLiteral("scriptedPrompt"));
        box.setWindowTitle(QString::fromStdString(p.title));
        box.resize(200, 80);
        PromptAnswer answer;
        QTimer::singleShot(0, &box, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            answer = scripted_(p);
            box.accept();
        });
        const QPointer<QWidget> before = QApplication::activeWindow();
        box.exec();
        // What the window manager does when the box closes.
        if (before)
            QApplication::setActiveWindow(before);
        return answer;
    }

    PromptHandler scripted_;
};

} // namespace qel
