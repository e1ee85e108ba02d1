#include "platform/GuardedApplication.h"
#include "testing/TestEnvironment.h"
#include <gtest/gtest.h>

// Widget tests need one application object for the whole run, on the offscreen platform unless a
// run by hand asks for another; it is the programs' own, so an error that escapes a handler comes
// up in an error box (a prompt the test can see) instead of ending the run.
int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qel::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
