#pragma once
#include <cstdlib>

// Tests find the build's output, the sources and the artefact folder through these variables;
// a run by hand or through CTest gets the build's own folders unless they are set already.
inline void qelSetTestEnvironment() {
    setenv("QEL_BIN_DIR", QEL_TEST_BIN_DIR, 0);
    setenv("QEL_SOURCE_DIR", QEL_TEST_SOURCE_DIR, 0);
    setenv("QEL_ARTIFACT_DIR", QEL_TEST_ARTIFACT_DIR, 0);
}
