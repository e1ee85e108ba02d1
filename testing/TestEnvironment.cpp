#include "testing/TestEnvironment.h"

namespace qel::test {

void setTestEnvironment() {
    ::setenv("QEL_BIN_DIR", QEL_TEST_BIN_DIR, 0);
    ::setenv("QEL_SOURCE_DIR", QEL_TEST_SOURCE_DIR, 0);
    ::setenv("QEL_ARTIFACT_DIR", QEL_TEST_ARTIFACT_DIR, 0);
}

} // namespace qel::test
