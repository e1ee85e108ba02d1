#pragma once
// The build's folders as the test mains publish them (see TestEnvironment.h): the output folder
// with the deliverables and data files, and the folder for artefacts a person may look at.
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

// Created on first use.
inline std::filesystem::path artifactDir() {
    std::filesystem::path dir = folderFromEnvironment("QEL_ARTIFACT_DIR");
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace qel::test
