// The minimise rule: only the chain window, owner, top window closes the window and minimises the
// owner; any other chain minimises the ordinary way.
#include <gtest/gtest.h>

#include <QWidget>

#include "plugin/monitors/MinimiseToOwner.h"

namespace {

TEST(MinimiseToOwner, OnlyTheThreeWindowChainMinimisesTheOwner) {
    QWidget top;
    auto* owner = new QWidget(&top, Qt::Window);
    auto* monitor = new QWidget(owner, Qt::Window);
    auto* deeper = new QWidget(monitor, Qt::Window);
    QWidget alone;
    auto* child = new QWidget(&top, Qt::Window);
    EXPECT_EQ(kiv::OwnerToMinimise(monitor), owner);
    EXPECT_EQ(kiv::OwnerToMinimise(deeper), nullptr) << "the owner's owner has an owner";
    EXPECT_EQ(kiv::OwnerToMinimise(child), nullptr) << "the owner has no owner";
    EXPECT_EQ(kiv::OwnerToMinimise(&alone), nullptr);
    EXPECT_FALSE(kiv::MinimiseToOwner(child));

    top.show();
    owner->show();
    monitor->show();
    ASSERT_TRUE(kiv::MinimiseToOwner(monitor));
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_TRUE(owner->isMinimized());
}

} // namespace
