#pragma once
// The program's command line, read as whole arguments: a switch is an argument equal to its name
// (letter case ignored), so a path such as "/dev/ttyUSB0" or "devices.cfg" is never "dev".
#include <string>
#include <vector>

namespace host {

bool hasSwitch(const std::vector<std::string>& args, const std::string& name);

struct ConfigPathCut {
    std::string path; // empty when the command line names no configuration file
    std::string rest; // the other arguments, joined by blanks, for the plug-in
};

// The configuration path is the first argument that is an absolute path ending in "." and
// fileType (letter case ignored); every argument equal to it is taken out of the rest.
ConfigPathCut cutConfigPath(const std::vector<std::string>& args, const std::string& fileType);

} // namespace host
