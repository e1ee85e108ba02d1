#pragma once
// The build's folders as the test mains publish them (see TestEnvironment.h): the output folder
// with the deliverables and data files, the build and source trees, and the folder for artefacts a
// person may look at.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qel::test {

inline std::filesystem::path folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set: run the test through its main");
    return value;
}

inline std::filesystem::path binDir() {
    return folderFromEnvironment("QEL_BIN_DIR");
}

// The build and source trees. Tests name the fixtures, expected files and test libraries below
// them rather than being compiled with their full paths, so that a test compiles to the same in
// every clone and a compiler cache filled by one clone serves another.
inline std::filesystem::path buildDir() {
    return folderFromEnvironment("QEL_BUILD_DIR");
}
inline std::filesystem::path sourceDir() {
    return folderFromEnvironment("QEL_SOURCE_DIR");
}
// A file the build made, named below the build tree.
inline std::filesystem::path built(const std::filesystem::path& belowBuild) {
    return buildDir() / belowBuild;
}

// Created on first use.
inline std::filesystem::path artifactDir() {
    std::filesystem::path dir = folderFromEnvironment("QEL_ARTIFACT_DIR");
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace qel::test
