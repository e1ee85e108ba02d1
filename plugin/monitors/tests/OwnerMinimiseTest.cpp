#include "plugin/monitors/OwnerMinimise.h"

#include <QWidget>

#include <gtest/gtest.h>

using kiv::OwnerToMinimise;

namespace {

TEST(OwnerMinimise, AnOwnedWindowHandsItsMinimiseToTheTopOfItsOwners) {
    QWidget main;
    auto* child = new QWidget(&main, Qt::Window);   // owned by main
    auto* dialog = new QWidget(child, Qt::Window);  // owned by child, whose owner has none
    auto* inner = new QWidget(dialog);              // a plain child inside the dialog
    auto* deeper = new QWidget(dialog, Qt::Window); // three steps below main
    QWidget alone;
    struct Case {
        const char* what;
        const QWidget* window;
        const QWidget* minimise;
    };
    const Case cases[] = {
        {"no owner", &alone, nullptr},
        {"owned by the main window", child, &main},
        {"owner owned by the main window", dialog, &main},
        {"a control inside that window", inner, &main},
        {"three steps below the main window", deeper, &main},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OwnerToMinimise(c.window), c.minimise) << c.what;
    }
}

} // namespace
