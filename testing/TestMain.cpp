#include "testing/TestEnvironment.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qel::test::setTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
