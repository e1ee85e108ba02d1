// Linked into every benchmark program: the sandbox is made before main and removed after it, so the
// benchmarks keep their mains as they are (BENCHMARK_MAIN or their own).
#include "testing/TestEnvironment.h"

namespace {
const qel::test::ProgramSandbox sandbox;
}
