/*
 * Searches the arguments without changing them, comparing switches and file endings through one
 * case-blind test. cutConfigPath settles the path first and only then gathers the rest, since the
 * rest depends on which path won.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes must match first, as std::equal reads b for the whole length of a. tolower is
    // undefined for negative char values, hence the casts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isConfigPath(const std::string& arg, const std::string& suffix) {
    return arg.size() > suffix.size() && arg.front() == '/' &&
           equalIgnoringCase(arg.substr(arg.size() - suffix.size()), suffix);
}

} // namespace

bool hasSwitch(const std::vector<std::string>& args, const std::string& name) {
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return equalIgnoringCase(a, name); });
}

ConfigPathCut cutConfigPath(const std::vector<std::string>& args, const std::string& fileType) {
    ConfigPathCut cut;
    // With no file type the suffix would be a bare "." and match a path ending in a dot.
    if (!fileType.empty()) {
        const std::string suffix = "." + fileType;
        auto it = std::find_if(args.begin(), args.end(),
                               [&](const std::string& a) { return isConfigPath(a, suffix); });
        if (it != args.end())
            cut.path = *it;
    }
    for (const std::string& a : args) {
        // Compared exactly, unlike the suffix: from "/a.cfg", "/A.CFG", "-x", "/a.cfg" the path is
        // "/a.cfg" and the rest "/A.CFG -x".
        if (!cut.path.empty() && a == cut.path)
            continue;
        if (!cut.rest.empty())
            cut.rest += ' ';
        cut.rest += a;
    }
    return cut;
}

} // namespace host
