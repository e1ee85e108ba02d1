/*
 * Loads the link library from an absolute path and looks up its exports by name, filling the table
 * of function pointers that callers then use. The constructor does all the loading and binding, so
 * an object that exists has a mapped library, though single entries may still be null. A failed
 * load is reported at once, while a missing export stays silent here and is meant to surface
 * through requireEntry, which calls raiseMissingEntry when the pointer is null.
 */
#include "plugin/model/GwycomTable.h"

#include <dlfcn.h>

#include "platform/AutomationError.h"
#include "plugin/controls/PluginFolder.h"

namespace kiv {
namespace {
const char* const kTableSource = "gwycfgDecl";

// Takes the pointer type from the slot itself, so each call is made with the signature declared in
// the link header. dlsym gives null for an unknown name, and that null is what later marks the
// entry as missing. The compiler cannot check that slot and name belong together, so a new entry
// needs the same care in both places.
template <typename Fn> void bind(void* handle, Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
}
} // namespace

GwycomLibrary::GwycomLibrary(const std::filesystem::path& file) {
    // dlopen searches the system's library paths for a name without a slash; insisting on an
    // absolute path rules that search out.
    if (!file.is_absolute()) {
        throw qel::AutomationError(qel::rterr::FileNotFound, kTableSource,
                                   "File not found: " + file.string());
    }
    // RTLD_NOW resolves the library's own undefined functions here, so an unmet dependency fails
    // the load instead of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror clears its message when read and may return null, hence the single call and the
        // test below.
        const char* why = dlerror();
        throw qel::AutomationError(qel::rterr::FileNotFound, kTableSource,
                                   "File not found: " + file.string() +
                                       (why ? std::string(" (") + why + ")" : ""));
    }
    GwycomTable& t = table_;
    bind(handle_, t.Init, "GWYCOM_Init");
    bind(handle_, t.Close, "GWYCOM_Close");
    bind(handle_, t.OpenComPort, "GWYCOM_OpenComPort");
    bind(handle_, t.CloseComPort, "GWYCOM_CloseComPort");
    bind(handle_, t.OpenCfgFile, "GWYCOM_OpenCfgFile");
    bind(handle_, t.ReadCfgFile, "GWYCOM_ReadCfgFile");
    bind(handle_, t.SaveCfgFile, "GWYCOM_SaveCfgFile");
    bind(handle_, t.iGetConfigValue, "GWYCOM_iGetConfigValue");
    bind(handle_, t.SetConfigValue, "GWYCOM_SetConfigValue");
    bind(handle_, t.CalculateChecksum, "GWYCOM_CalculateChecksum");
    bind(handle_, t.UploadCfgRequest, "GWYCOM_UploadCfgRequest");
    bind(handle_, t.DownloadCfgRequest, "GWYCOM_DownloadCfgRequest");
    bind(handle_, t.PasswordCfgRequest, "GWYCOM_PasswordCfgRequest");
    bind(handle_, t.FirmwareDownloadRequest, "GWYCOM_FirmwareDownloadRequest");
    bind(handle_, t.FirmwareDownloadToKIVRequest, "GWYCOM_FirmwareDownloadToKIVRequest");
    bind(handle_, t.DownloadAllRequest, "GWYCOM_DownloadAllRequest");
    bind(handle_, t.ErasePswdRequest, "GWYCOM_ErasePswdRequest");
    bind(handle_, t.MonReadStatusRequest, "GWYCOM_MonReadStatusRequest");
    bind(handle_, t.MonReadInformationRequest, "GWYCOM_MonReadInformationRequest");
    bind(handle_, t.MonReadFbDataRequest, "GWYCOM_MonReadFbDataRequest");
    bind(handle_, t.MonWriteFbDataRequest, "GWYCOM_MonWriteFbDataRequest");
    bind(handle_, t.MonProductionTestRequest, "GWYCOM_MonProductionTestRequest");
    bind(handle_, t.MonStartNodeRequest, "GWYCOM_MonStartNodeRequest");
    bind(handle_, t.MonStopNodeRequest, "GWYCOM_MonStopNodeRequest");
    bind(handle_, t.MonStartNetRequest, "GWYCOM_MonStartNetRequest");
    bind(handle_, t.MonStopNetRequest, "GWYCOM_MonStopNetRequest");
    bind(handle_, t.MonStartListenRequest, "GWYCOM_MonStartListenRequest");
    bind(handle_, t.MonStopListenRequest, "GWYCOM_MonStopListenRequest");
    bind(handle_, t.MonTelegramSendRequest, "GWYCOM_MonTelegramSendRequest");
    bind(handle_, t.MonTelegramResponseRequest, "GWYCOM_MonTelegramResponseRequest");
    bind(handle_, t.CtlResetRequest, "GWYCOM_CtlResetRequest");
    bind(handle_, t.BlockConfigurationRequest, "GWYCOM_BlockConfigurationRequest");
    bind(handle_, t.GetFatalEventRecordRequest, "GWYCOM_GetFatalEventRecordRequest");
    bind(handle_, t.ProdTestSetRs232Rs422Rs485, "GWYCOM_ProdTestSetRs232Rs422Rs485");
    bind(handle_, t.PollRequest, "GWYCOM_PollRequest");
    bind(handle_, t.CommandResponse, "GWYCOM_CommandResponse");
}

GwycomLibrary::~GwycomLibrary() {
    // The library stays mapped until the process ends: its threads may still be finishing.
}

// Only builds the path; whether the file exists shows when the constructor loads it.
std::filesystem::path GwycomLibrary::besidePlugin() {
    return pluginFolder() / "libgwycom.so";
}

void raiseMissingEntry(const char* name) {
    throw qel::AutomationError(qel::rterr::EntryPointNotFound, kTableSource,
                               std::string("Can't find DLL entry point ") + name + " in gwycom");
}

} // namespace kiv
