#pragma once
// For the monitors' tests: a shown modal window sized the ways a program and a user size it, one
// way per turn of its own event loop, and whether the other windows take the mouse afterwards.
#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kivmontest {

struct SizingLook {
    std::string after;
    bool shown;
    bool modal;
};

// Runs from the window's own event loop: a resize() call, a resize by the window system,
// maximise, restore, each looked at on the next turn; then the window is closed. A window whose
// exec() ended is gone by the next turn, so fewer looks come.
inline void sizeTheWaysThenClose(QWidget* window, std::shared_ptr<std::vector<SizingLook>> looks) {
    struct Sizing {
        QPointer<QWidget> target;
        std::shared_ptr<std::vector<SizingLook>> looks;
        size_t next = 0;

        // A window may refuse a close while it waits on the line.
        static void closeUntilGone(QPointer<QWidget> w) {
            if (!w || !w->isVisible())
                return;
            w->close();
            QTimer::singleShot(50, w, [w] { closeUntilGone(w); });
        }

        static void turn(const std::shared_ptr<Sizing>& self) {
            using Way = std::pair<const char*, void (*)(QWidget*)>;
            static const Way ways[] = {
                {"resize()", [](QWidget* w) { w->resize(w->width() + 40, w->height() + 30); }},
                {"a resize by the window system",
                 [](QWidget* w) { w->windowHandle()->resize(w->width() + 60, w->height() + 20); }},
                {"showMaximized()", [](QWidget* w) { w->showMaximized(); }},
                {"showNormal()", [](QWidget* w) { w->showNormal(); }},
            };
            QWidget* w = self->target;
            if (w == nullptr)
                return;
            if (self->next > 0)
                self->looks->push_back({ways[self->next - 1].first, w->isVisible(),
                                        QApplication::activeModalWidget() == w});
            if (self->next == std::size(ways)) {
                closeUntilGone(w);
                return;
            }
            ways[self->next++].second(w);
            QTimer::singleShot(50, w, [self] { turn(self); });
        }
    };
    Sizing::turn(std::make_shared<Sizing>(Sizing{window, std::move(looks)}));
}

inline void expectStayedOpenAndModal(const std::vector<SizingLook>& looks) {
    EXPECT_EQ(looks.size(), 4u) << "the window's exec() ended early";
    for (const SizingLook& look : looks) {
        EXPECT_TRUE(look.shown) << "after " << look.after;
        EXPECT_TRUE(look.modal) << "after " << look.after;
    }
}

// A click on another window, after the modal one has gone, reaches it.
inline bool aClickReachesAnotherWindow() {
    QPushButton other("Other");
    other.show();
    if (!QTest::qWaitForWindowExposed(&other))
        return false;
    bool clicked = false;
    QObject::connect(&other, &QPushButton::clicked, [&] { clicked = true; });
    QTest::mouseClick(&other, Qt::LeftButton);
    return clicked && QApplication::activeModalWidget() == nullptr;
}

// The ways a modal window gets minimised: by the program, and by the window system (as a window
// manager's minimise arrives).
using MinimiseWay = std::pair<const char*, void (*)(QWidget*)>;
inline const MinimiseWay kMinimiseWays[] = {
    {"setWindowState()",
     [](QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMinimized); }},
    {"the window system's minimise", [](QWidget* w) { w->windowHandle()->showMinimized(); }},
};

// A stand-in for the program's main window, shown and active: a window the plug-in opens now
// takes it as its owner, as it takes the real main window.
class MainWindowStandIn {
public:
    MainWindowStandIn() : button_(new QPushButton("Tree", &window_)) {
        window_.setObjectName("frmMain");
        window_.setCentralWidget(button_);
        window_.resize(400, 300);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        window_.show();
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    QMainWindow& window() { return window_; }
    bool waitMinimised() {
        return QTest::qWaitFor([this] { return window_.isMinimized(); }, 2000);
    }
    // Brought back as a user does (task-bar button), it takes a click, no modal window in the way.
    bool restoredTakesAClick() {
        window_.showNormal();
        window_.activateWindow();
        if (!QTest::qWaitForWindowActive(&window_))
            return false;
        const int before = clicks_;
        QTest::mouseClick(button_, Qt::LeftButton);
        return clicks_ == before + 1 && QApplication::activeModalWidget() == nullptr;
    }

private:
    QMainWindow window_;
    QPushButton* button_;
    int clicks_ = 0;
};

} // namespace kivmontest
