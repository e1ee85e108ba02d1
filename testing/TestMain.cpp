/*
 * Makes the sandbox before GoogleTest starts and keeps it until the last test's folders have been
 * compared and removed.
 */
#include "testing/FreshLink.h"
#include "testing/TestEnvironment.h"
#include "testing/TestIsolation.h"
#include "testing/UnansweredPrompts.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    qel::test::TestIsolation::install(sandbox.root());
    qel::test::FreshLink::install();
    qel::test::failUnansweredPrompts();
    return RUN_ALL_TESTS();
}
