#include "testing/TestEnvironment.h"
#include "testing/TestIsolation.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    qel::test::TestIsolation::install(sandbox.root());
    return RUN_ALL_TESTS();
}
