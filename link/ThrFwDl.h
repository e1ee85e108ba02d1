#pragma once
// Request threads of the gateway firmware download (`THR_FwDl`), of download-all (`THR_DlAll`)
// and of the fieldbus module firmware download (`THR_FwDlKiv`). Each runs in the library's
// request thread and returns the final status.
#include "FirmwareLink.h"

#include <string>

namespace gwycom {

class THR_FwDl {
public:
    THR_FwDl(std::string path, FirmwareTiming timing) : path_(std::move(path)), timing_(timing) {}
    int16_t execute(FirmwareLink& link);

private:
    std::string path_;
    FirmwareTiming timing_;
};

class THR_DlAll {
public:
    THR_DlAll(std::string path, FirmwareTiming timing) : path_(std::move(path)), timing_(timing) {}
    int16_t execute(FirmwareLink& link);

private:
    std::string path_;
    FirmwareTiming timing_;
};

class THR_FwDlKiv {
public:
    THR_FwDlKiv(std::string path, FirmwareTiming timing)
        : path_(std::move(path)), timing_(timing) {}
    int16_t execute(FirmwareLink& link);

private:
    std::string path_;
    FirmwareTiming timing_;
};

// True when the file can be opened for reading.
bool firmwareFileOpens(const std::string& path);

} // namespace gwycom
