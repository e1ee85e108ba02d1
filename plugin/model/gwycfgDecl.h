#pragma once
// The plug-in's only way to the gateway: the link library's request exports wrapped so that they
// respect the online/offline state, the waits for request results, the one-time lost-link report,
// the gateway's status and information answers as records, and the list of serial ports.
// One object per plug-in; everything here runs on the user-interface thread.
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/model/GwycomTable.h"

class QPlainTextEdit;
class QWidget;

namespace kiv {

// The gateway's status answer as the plug-in reads it.
struct StatusRecord {
    int32_t ProtocolType = 0;
    int32_t PhysicalInterface = 0;
    int32_t FieldbusType = 0;
    int32_t SoftwareVersionHigh = 0;
    int32_t SoftwareVersionLow = 0;

    // From the answer bytes (fewer than 2 bytes: all zero).
    static StatusRecord fromBytes(const std::vector<uint8_t>& answer);
};

// The gateway's information answer as the plug-in reads it.
struct InformationRecord {
    int32_t FieldbusIdentifier = 0;
    int32_t SubNetworkType = 0;
    int32_t ProtocolType = 0;
    int32_t GatewaySoftwareVersionHigh = 0;
    int32_t GatewaySoftwareVersionLow = 0;
    double SerialNumber = 0; // 48-bit unsigned, held exactly
    int32_t VendorIdentifier = 0;
    int32_t FieldbusType = 0;
    int32_t FieldbusSoftwareVersionHigh = 0;
    int32_t FieldbusSoftwareVersionLow = 0;
    int32_t BootLoaderVersionHigh = 0;
    int32_t BootLoaderVersionLow = 0;
    int32_t Byte22 = 0;
    int32_t Byte23 = 0;
    int32_t ProductType = 0;

    static InformationRecord fromBytes(const std::vector<uint8_t>& answer);
};

// A serial port as the machine reports it (for the port listing window).
struct SerialPortEntry {
    std::string name; // device path
    std::string description;
    std::string monitor; // manufacturer
    uint32_t type = 3;   // 1 write, 2 read, 4 redirected, 8 network attached
};

class gwycfgDecl {
public:
    // Texts by number (the language control's GetString).
    using TextSource = std::function<std::string(int32_t)>;
    // The machine's serial ports; the default asks Qt SerialPort and adds QELCONFIG_EXTRA_PORTS.
    using PortSource = std::function<std::vector<SerialPortEntry>()>;

    // Binds libgwycom.so beside the plug-in on first use.
    explicit gwycfgDecl(TextSource texts);
    // Uses the given table instead of the library.
    gwycfgDecl(TextSource texts, const GwycomTable& table);
    ~gwycfgDecl();
    gwycfgDecl(const gwycfgDecl&) = delete;
    gwycfgDecl& operator=(const gwycfgDecl&) = delete;

    // The bound exports (binds the library on the first call; errors 53 and 453 as they come).
    const GwycomTable& api();
    // Binds a library file other than the one beside the plug-in (absolute path).
    void bindLibrary(const std::filesystem::path& file);

    // --- online state
    bool IsOffline() const { return offlineFlag_; }
    void SetOffline(bool Mode);
    bool CheckOffline(bool Flag);
    const std::string& CurrentPort() const { return currentPort_; }
    void setCurrentPort(const std::string& port) { currentPort_ = port; }
    bool LinkLossReported() const { return linkLossReported_; }
    // The front takes the report over: a quiet collection asked for by the go-online question is
    // forgotten as well.
    void setLinkLossReported(bool v) {
        linkLossReported_ = v;
        quietUntilCollected_ = false;
    }
    int16_t LastWaitResult() const { return lastWaitResult_; }

    // --- request wrappers (2 offline unless noted)
    int16_t MonStartListenRequest(int32_t Mode, int32_t Length);
    int16_t MonStopListenRequest();
    int16_t UploadCfgRequest();
    int16_t FirmwareDownloadRequest(const std::string& Path);
    int16_t FirmwareDownloadToKIVRequest(const std::string& Path);
    int16_t DownloadAllRequest(const std::string& Path);
    // byte 0 + 256 * byte 1 of the answer; 257 when the request could not be made.
    double PasswordCfg(const std::string& Password1, const std::string& Password2);
    int16_t MonReadFbDataRequest(uint16_t Offset, uint8_t Length);
    int16_t BlockConfigurationRequest();
    int16_t GetFatalEventRecordRequest();
    int16_t MonWriteFbDataRequest(uint16_t Offset, uint8_t Length, const uint8_t* Data);
    int16_t MonProductionTestRequest();
    int16_t MonTelegramSendRequest(uint8_t Length, const uint8_t* Data);
    int16_t CtlResetRequest();
    int16_t MonStartNodeRequest(uint8_t Node);
    int16_t MonStopNodeRequest(uint8_t Node);
    int16_t MonStartNetRequest();
    int16_t MonStopNetRequest();
    int16_t DownloadCfgRequest();
    int16_t MonReadStatusRequest();
    int16_t MonReadInformationRequest();
    int16_t PollRequest(); // 0 offline

    // --- result collection and waits
    int16_t GetResponse(uint8_t& Length, const uint8_t*& DataAddress);
    int16_t GetResponseExcept2(uint8_t& Length, const uint8_t*& DataAddress);
    int16_t GetResponseExcept3(uint8_t& Length, const uint8_t*& DataAddress);
    int16_t WaitResponseLowest();
    int16_t WaitResponse();
    int16_t WaitResponseExcept3();
    int16_t WaitResponseEvents();
    int16_t WaitResponseEventsExcept3();

    // --- answer readers
    std::vector<uint8_t> ReadStatusBytes();
    std::vector<uint8_t> ReadInformationBytes();
    std::vector<uint8_t> ReadFatalEventBytes();
    StatusRecord ReadStatus();
    InformationRecord ReadInformation();
    int32_t ReadFieldbusType();

    // --- serial ports
    std::vector<std::string> EnumComPorts(bool ShowDebug);
    static bool PortExists(const std::string& Name);
    void FindPorts(bool ShowDebug);
    void RefreshPorts(bool ShowDebug);
    // Entry Index (1-based); error 9 outside 1..PortCount.
    std::string PortName(int16_t Index) const;
    int16_t PortCount() const { return static_cast<int16_t>(portList_.size()); }
    void setPortSource(PortSource source) { portSource_ = std::move(source); }
    // --- passwords
    // The code page the gateway gets passwords in; Windows-1252 until a source is set.
    using CodePageSource = std::function<int()>;
    void setCodePageSource(CodePageSource source) { codePageSource_ = std::move(source); }
    int PasswordCodePage() const;
    // A password as the gateway keeps it: its bytes in the password code page. A password with
    // letters that code page lacks raises kErrAbort (language text 1365 naming them) before
    // anything is sent: it never reaches the gateway as other bytes.
    std::string PasswordBytes(const std::string& password) const;
    // The machine's ports as Qt SerialPort reports them, plus QELCONFIG_EXTRA_PORTS.
    static std::vector<SerialPortEntry> systemPorts();
    // The port listing window, or null before its first use.
    QPlainTextEdit* portListing() const;

private:
    enum class Family { All, Except2, Except3 };
    int16_t collect(Family family, uint8_t& length, const uint8_t*& data);
    // Collects until the request is no longer pending (status 1), pumping events when asked.
    int16_t poll(Family family, bool events, uint8_t& length, const uint8_t*& data);
    int16_t waitLoop(Family family, bool events);
    bool askingOffline(); // asks to go online; true when still offline
    std::vector<uint8_t> readAnswer(int16_t (gwycfgDecl::*start)());
    std::string text(int32_t number) const;
    std::vector<std::string> acceptPorts(const std::vector<std::string>& candidates, bool keepOpen,
                                         const std::function<void(const std::string&)>& each);
    void showListing(const std::vector<SerialPortEntry>& ports);

    TextSource texts_;
    PortSource portSource_;
    std::unique_ptr<GwycomLibrary> library_;
    std::optional<GwycomTable> table_;

    bool offlineFlag_ = false;
    // This object opened the link library's port and has not closed it.
    bool portOpened_ = false;
    std::string currentPort_;
    bool linkLossReported_ = false;
    // Going online through the question keeps only the next request's failure quiet: set when the
    // question took the link online, cleared with the report mark once a request has ended.
    bool quietUntilCollected_ = false;
    int16_t lastWaitResult_ = 0;
    std::vector<std::string> portList_;
    QPointer<QWidget> listingForm_;
    QPointer<QPlainTextEdit> listing_;
    CodePageSource codePageSource_;
};

} // namespace kiv
