// The minimise rule: an owned window closes and the top of its owners goes down; a window without
// an owner minimises the ordinary way, and one that refuses to close comes back.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QWidget>

#include "plugin/monitors/MinimiseToOwner.h"

namespace {

TEST(MinimiseToOwner, TheWindowClosesAndTheTopOwnerGoesDown) {
    QWidget top;
    auto* owner = new QWidget(&top, Qt::Window);
    auto* monitor = new QWidget(owner, Qt::Window);
    QWidget alone;
    EXPECT_FALSE(kiv::MinimiseToOwner(&alone));

    top.show();
    owner->show();
    monitor->show();
    ASSERT_TRUE(kiv::MinimiseToOwner(monitor));
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_TRUE(top.isMinimized());
    EXPECT_FALSE(owner->isMinimized()) << "only the top window goes down";
}

// A window that refuses the close (a monitor while it sends) is not left minimised.
class RefusesClose : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(MinimiseToOwner, AWindowThatRefusesTheCloseComesBack) {
    QWidget top;
    auto* monitor = new RefusesClose(&top, Qt::Window);
    top.show();
    monitor->showMinimized();
    ASSERT_TRUE(kiv::MinimiseToOwner(monitor));
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->isMinimized());
    EXPECT_FALSE(top.isMinimized());
}

} // namespace
