// A program without Qt application object binds the library by name and talks to the gateway.
#include "GatewaySimulator.h"

#include "testing/TestFolders.h"
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Nothing here checks a signature against the library: each one is restated by hand in a cast on
// the dlsym result. When an export's parameters or return type change, the matching cast must
// change too, as the compiler cannot tell.
TEST(Binding, EveryExportResolvesByNameAndAPollWorks) {
    const std::string bin = qel::test::binDir().string();
    // RTLD_NOW binds the library's undefined functions at load, so a missing dependency fails here
    // with dlerror's text and not at some later call. RTLD_LOCAL keeps its symbols out of the
    // global scope, so the lookups go through this handle.
    void* lib = dlopen((bin + "/libgwycom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"GWYCOM_Init",
                             "GWYCOM_Close",
                             "GWYCOM_OpenComPort",
                             "GWYCOM_CloseComPort",
                             "GWYCOM_OpenCfgFile",
                             "GWYCOM_ReadCfgFile",
                             "GWYCOM_SaveCfgFile",
                             "GWYCOM_iGetConfigValue",
                             "GWYCOM_SetConfigValue",
                             "GWYCOM_CalculateChecksum",
                             "GWYCOM_UploadCfgRequest",
                             "GWYCOM_DownloadCfgRequest",
                             "GWYCOM_PasswordCfgRequest",
                             "GWYCOM_ErasePswdRequest",
                             "GWYCOM_MonReadStatusRequest",
                             "GWYCOM_MonReadInformationRequest",
                             "GWYCOM_MonReadFbDataRequest",
                             "GWYCOM_MonWriteFbDataRequest",
                             "GWYCOM_MonProductionTestRequest",
                             "GWYCOM_MonStartNodeRequest",
                             "GWYCOM_MonStopNodeRequest",
                             "GWYCOM_MonStartNetRequest",
                             "GWYCOM_MonStopNetRequest",
                             "GWYCOM_MonStartListenRequest",
                             "GWYCOM_MonStopListenRequest",
                             "GWYCOM_MonTelegramSendRequest",
                             "GWYCOM_MonTelegramSend",
                             "GWYCOM_MonTelegramResponseRequest",
                             "GWYCOM_CtlResetRequest",
                             "GWYCOM_BlockConfigurationRequest",
                             "GWYCOM_GetFatalEventRecordRequest",
                             "GWYCOM_ProdTestSetRs232Rs422Rs485",
                             "GWYCOM_PollRequest",
                             "GWYCOM_CommandResponse"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;

    auto init = reinterpret_cast<void (*)(void*, int32_t)>(dlsym(lib, "GWYCOM_Init"));
    auto open = reinterpret_cast<uint8_t (*)(const char*)>(dlsym(lib, "GWYCOM_OpenComPort"));
    auto poll = reinterpret_cast<int16_t (*)()>(dlsym(lib, "GWYCOM_PollRequest"));
    auto response = reinterpret_cast<int16_t (*)(uint8_t*, const uint8_t**)>(
        dlsym(lib, "GWYCOM_CommandResponse"));
    auto close = reinterpret_cast<void (*)()>(dlsym(lib, "GWYCOM_Close"));
    // Stops the test before a null pointer is called; the name loop above reports a missing name
    // but goes on.
    ASSERT_TRUE(init && open && poll && response && close);

    qel::sim::GatewaySimulator sim;
    ASSERT_TRUE(sim.start());
    // Set before the poll is sent, so that the value collected at the end can be told from a zero
    // byte.
    sim.lock()->statusByte = 0x21;
    init(nullptr, 0);
    ASSERT_EQ(open(sim.devicePath().c_str()), 1);
    ASSERT_EQ(poll(), 0);
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    int16_t status = 1;
    // Status 1 means still busy. 2000 rounds of 5 ms give the request at least 10 s; if it is
    // still busy then, status stays 1 and the check below fails.
    for (int i = 0; i < 2000 && status == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        status = response(&length, &data);
    }
    EXPECT_EQ(status, 0);
    // Must hold before data[0] is read, since data stays null when no answer came.
    ASSERT_EQ(length, 1);
    EXPECT_EQ(data[0], 0x21);
    // The order matters: dlclose may unmap the library's code, after which none of these function
    // pointers, close included, may be called.
    close();
    dlclose(lib);
}

} // namespace
