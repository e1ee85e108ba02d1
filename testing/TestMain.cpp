#include "testing/TestEnvironment.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
