#pragma once
// For tests only: runs this very test program again, its disabled tests included, so that a test
// can show what the test main does between the tests of one run (on tests kept disabled for it,
// named in `arguments` by --gtest_filter, run in the order they are declared).
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace qel::test {

struct ChildRun {
    int exitCode = -1;  // -1 when the run could not be started or did not end by itself
    std::string output; // standard output and error
};

inline ChildRun runThisProgram(const std::string& arguments) {
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " +
                                arguments + " --gtest_also_run_disabled_tests 2>&1";
    ChildRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> chunk{};
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        run.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace qel::test
