#pragma once
// The link library's exports as a table of function pointers. The plug-in binds libgwycom.so
// beside itself by its absolute path on first use; tests hand the link wrappers a table of their
// own. An entry that the library lacks stays null and raises "entry point not found" when used.
#include <filesystem>
#include <memory>

#include "link/gwycom.h"

namespace kiv {

struct GwycomTable {
    decltype(&GWYCOM_Init) Init = nullptr;
    decltype(&GWYCOM_Close) Close = nullptr;
    decltype(&GWYCOM_OpenComPort) OpenComPort = nullptr;
    decltype(&GWYCOM_CloseComPort) CloseComPort = nullptr;
    decltype(&GWYCOM_OpenCfgFile) OpenCfgFile = nullptr;
    decltype(&GWYCOM_ReadCfgFile) ReadCfgFile = nullptr;
    decltype(&GWYCOM_SaveCfgFile) SaveCfgFile = nullptr;
    decltype(&GWYCOM_iGetConfigValue) iGetConfigValue = nullptr;
    decltype(&GWYCOM_SetConfigValue) SetConfigValue = nullptr;
    decltype(&GWYCOM_CalculateChecksum) CalculateChecksum = nullptr;
    decltype(&GWYCOM_UploadCfgRequest) UploadCfgRequest = nullptr;
    decltype(&GWYCOM_DownloadCfgRequest) DownloadCfgRequest = nullptr;
    decltype(&GWYCOM_PasswordCfgRequest) PasswordCfgRequest = nullptr;
    decltype(&GWYCOM_FirmwareDownloadRequest) FirmwareDownloadRequest = nullptr;
    decltype(&GWYCOM_FirmwareDownloadToKIVRequest) FirmwareDownloadToKIVRequest = nullptr;
    decltype(&GWYCOM_DownloadAllRequest) DownloadAllRequest = nullptr;
    decltype(&GWYCOM_ErasePswdRequest) ErasePswdRequest = nullptr;
    decltype(&GWYCOM_MonReadStatusRequest) MonReadStatusRequest = nullptr;
    decltype(&GWYCOM_MonReadInformationRequest) MonReadInformationRequest = nullptr;
    decltype(&GWYCOM_MonReadFbDataRequest) MonReadFbDataRequest = nullptr;
    decltype(&GWYCOM_MonWriteFbDataRequest) MonWriteFbDataRequest = nullptr;
    decltype(&GWYCOM_MonProductionTestRequest) MonProductionTestRequest = nullptr;
    decltype(&GWYCOM_MonStartNodeRequest) MonStartNodeRequest = nullptr;
    decltype(&GWYCOM_MonStopNodeRequest) MonStopNodeRequest = nullptr;
    decltype(&GWYCOM_MonStartNetRequest) MonStartNetRequest = nullptr;
    decltype(&GWYCOM_MonStopNetRequest) MonStopNetRequest = nullptr;
    decltype(&GWYCOM_MonStartListenRequest) MonStartListenRequest = nullptr;
    decltype(&GWYCOM_MonStopListenRequest) MonStopListenRequest = nullptr;
    decltype(&GWYCOM_MonTelegramSendRequest) MonTelegramSendRequest = nullptr;
    decltype(&GWYCOM_MonTelegramResponseRequest) MonTelegramResponseRequest = nullptr;
    decltype(&GWYCOM_CtlResetRequest) CtlResetRequest = nullptr;
    decltype(&GWYCOM_BlockConfigurationRequest) BlockConfigurationRequest = nullptr;
    decltype(&GWYCOM_GetFatalEventRecordRequest) GetFatalEventRecordRequest = nullptr;
    decltype(&GWYCOM_ProdTestSetRs232Rs422Rs485) ProdTestSetRs232Rs422Rs485 = nullptr;
    decltype(&GWYCOM_PollRequest) PollRequest = nullptr;
    decltype(&GWYCOM_CommandResponse) CommandResponse = nullptr;
};

// The loaded library; it stays loaded for the life of the object.
class GwycomLibrary {
public:
    // Loads the file at this absolute path (never a bare name searched for elsewhere) and resolves
    // every export it has. A file that cannot be loaded raises AutomationError 53 (file not found).
    explicit GwycomLibrary(const std::filesystem::path& file);
    ~GwycomLibrary();
    GwycomLibrary(const GwycomLibrary&) = delete;
    GwycomLibrary& operator=(const GwycomLibrary&) = delete;

    const GwycomTable& table() const { return table_; }

    // The library file beside the plug-in.
    static std::filesystem::path besidePlugin();

private:
    void* handle_ = nullptr;
    GwycomTable table_;
};

// Raises AutomationError 453 (entry point not found) for a missing export.
template <typename Fn> Fn requireEntry(Fn fn, const char* name);
[[noreturn]] void raiseMissingEntry(const char* name);

template <typename Fn> Fn requireEntry(Fn fn, const char* name) {
    if (fn == nullptr) {
        raiseMissingEntry(name);
    }
    return fn;
}

} // namespace kiv
