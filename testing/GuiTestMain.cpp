#include "testing/TestEnvironment.h"
#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need one application object for the whole run, on the offscreen platform unless a
// run by hand asks for another.
int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
