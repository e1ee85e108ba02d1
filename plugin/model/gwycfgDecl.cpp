#include "plugin/model/gwycfgDecl.h"

#include <utility>

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/AutomationError.h"
#include "platform/CodePage.h"
#include "platform/EventPump.h"
#include "platform/Prompts.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

const char* const kLinkSource = "gwycfgDecl";

constexpr int32_t kTitle = 1079;
constexpr int32_t kLinkLost = 1161;
constexpr int32_t kGoOnline = 1162;
constexpr int32_t kCannotOpen = 1183;
constexpr int32_t kPasswordLetters = 1365;

#define GWY_CALL(name) requireEntry(api().name, "GWYCOM_" #name)

// Thread priorities are not changed during waits: an ordinary Linux process cannot raise its
// priority again once lowered, and the waits sleep until the request ends anyway.

int32_t be16(const std::vector<uint8_t>& b, size_t at) {
    return (b[at] << 8) | b[at + 1];
}

} // namespace

StatusRecord StatusRecord::fromBytes(const std::vector<uint8_t>& answer) {
    StatusRecord r;
    if (answer.size() < 2) {
        return r;
    }
    std::vector<uint8_t> b(answer);
    b.resize(16, 0);
    r.ProtocolType = be16(b, 12);
    r.PhysicalInterface = be16(b, 10);
    r.FieldbusType = be16(b, 8);
    r.SoftwareVersionHigh = b[14];
    r.SoftwareVersionLow = b[15];
    return r;
}

InformationRecord InformationRecord::fromBytes(const std::vector<uint8_t>& answer) {
    InformationRecord r;
    if (answer.size() < 2) {
        return r;
    }
    std::vector<uint8_t> b(answer);
    b.resize(32, 0);
    r.FieldbusIdentifier = be16(b, 0);
    r.SubNetworkType = be16(b, 2);
    r.ProtocolType = be16(b, 4);
    r.GatewaySoftwareVersionHigh = b[6];
    r.GatewaySoftwareVersionLow = b[7];
    uint64_t serial = 0;
    for (size_t i = 8; i < 14; ++i) {
        serial = (serial << 8) | b[i];
    }
    r.SerialNumber = static_cast<double>(serial); // below 2^53: exact
    r.VendorIdentifier = be16(b, 14);
    r.FieldbusType = be16(b, 16);
    r.FieldbusSoftwareVersionHigh = b[18];
    r.FieldbusSoftwareVersionLow = b[19];
    r.BootLoaderVersionHigh = b[20];
    r.BootLoaderVersionLow = b[21];
    r.Byte22 = b[22];
    r.Byte23 = b[23];
    r.ProductType = be16(b, 24);
    return r;
}

gwycfgDecl::gwycfgDecl(TextSource texts) : texts_(std::move(texts)) {}

gwycfgDecl::gwycfgDecl(TextSource texts, const GwycomTable& table)
    : texts_(std::move(texts)), table_(table) {}

gwycfgDecl::~gwycfgDecl() {
    delete listingForm_.data();
    // The link library outlives this object and serves the next one in the process: a port left
    // open here, with a request still running on it, would reach the next object as its own lost
    // link. Quietly, as nobody is left to be told.
    if (portOpened_ && table_ && table_->CommandResponse && table_->CloseComPort) {
        try {
            uint8_t length = 0;
            const uint8_t* data = nullptr;
            qel::waitUntil([&] { return table_->CommandResponse(&length, &data) != 1; },
                           qel::WaitEvents::Hold);
            table_->CloseComPort();
        } catch (const std::exception&) {
        }
    }
}

const GwycomTable& gwycfgDecl::api() {
    if (!table_) {
        bindLibrary(GwycomLibrary::besidePlugin());
    }
    return *table_;
}

void gwycfgDecl::bindLibrary(const std::filesystem::path& file) {
    library_ = std::make_unique<GwycomLibrary>(file);
    table_ = library_->table();
}

std::string gwycfgDecl::text(int32_t number) const {
    return texts_ ? texts_(number) : std::string();
}

// --- online state

void gwycfgDecl::SetOffline(bool Mode) {
    if (Mode == offlineFlag_) {
        return;
    }
    WaitResponse();
    if (Mode) {
        GWY_CALL(CloseComPort)();
        portOpened_ = false;
    } else {
        // An empty port list still tries the current port: going online without a port would
        // report success and then fail every request as a lost link.
        const bool havePort = PortCount() > 0 || !currentPort_.empty();
        if (!havePort || GWY_CALL(OpenComPort)(currentPort_.c_str()) != 1) {
            qel::msgBox(currentPort_ + " " + text(kCannotOpen), qel::mb::OKOnly, text(kTitle));
            return;
        }
        portOpened_ = true;
    }
    offlineFlag_ = Mode;
}

bool gwycfgDecl::CheckOffline(bool Flag) {
    if (!offlineFlag_) {
        return false;
    }
    if (!Flag) {
        // A failure right after going online this way is not reported as a lost link: the caller
        // reports its own failure. Only that one: a loss met later is reported as after any
        // other way online.
        linkLossReported_ = true;
    }
    const int answer =
        qel::msgBox(text(kGoOnline), qel::mb::YesNo | qel::mb::Question | qel::mb::DefaultButton2,
                    text(kTitle));
    if (answer == qel::mb::Yes) {
        SetOffline(false);
        quietUntilCollected_ = !Flag && !offlineFlag_;
    }
    return offlineFlag_;
}

bool gwycfgDecl::askingOffline() {
    return CheckOffline(false);
}

// --- request wrappers

int16_t gwycfgDecl::MonStartListenRequest(int32_t Mode, int32_t Length) {
    if (askingOffline()) {
        return 2;
    }
    if (Mode < 0 || Mode > 255 || Length < INT16_MIN || Length > INT16_MAX) {
        throw qel::AutomationError(qel::rterr::Overflow, kLinkSource, "Overflow");
    }
    return GWY_CALL(MonStartListenRequest)(static_cast<uint8_t>(Mode), Length);
}

int16_t gwycfgDecl::MonStopListenRequest() {
    return askingOffline() ? 2 : GWY_CALL(MonStopListenRequest)();
}

int16_t gwycfgDecl::UploadCfgRequest() {
    return askingOffline() ? 2 : GWY_CALL(UploadCfgRequest)();
}

// File paths go to the library as the file system names them; only texts that travel to the
// gateway are converted to the 8-bit code page.
int16_t gwycfgDecl::FirmwareDownloadRequest(const std::string& Path) {
    return askingOffline() ? 2 : GWY_CALL(FirmwareDownloadRequest)(Path.c_str());
}

int16_t gwycfgDecl::FirmwareDownloadToKIVRequest(const std::string& Path) {
    return askingOffline() ? 2 : GWY_CALL(FirmwareDownloadToKIVRequest)(Path.c_str());
}

int16_t gwycfgDecl::DownloadAllRequest(const std::string& Path) {
    return askingOffline() ? 2 : GWY_CALL(DownloadAllRequest)(Path.c_str());
}

int16_t gwycfgDecl::MonReadFbDataRequest(uint16_t Offset, uint8_t Length) {
    return offlineFlag_ ? 2 : GWY_CALL(MonReadFbDataRequest)(Offset, Length);
}

int16_t gwycfgDecl::BlockConfigurationRequest() {
    return offlineFlag_ ? 2 : GWY_CALL(BlockConfigurationRequest)();
}

int16_t gwycfgDecl::GetFatalEventRecordRequest() {
    return offlineFlag_ ? 2 : GWY_CALL(GetFatalEventRecordRequest)();
}

int16_t gwycfgDecl::MonWriteFbDataRequest(uint16_t Offset, uint8_t Length, const uint8_t* Data) {
    return askingOffline() ? 2 : GWY_CALL(MonWriteFbDataRequest)(Offset, Length, Data);
}

int16_t gwycfgDecl::MonProductionTestRequest() {
    return askingOffline() ? 2 : GWY_CALL(MonProductionTestRequest)();
}

int16_t gwycfgDecl::MonTelegramSendRequest(uint8_t Length, const uint8_t* Data) {
    return askingOffline() ? 2 : GWY_CALL(MonTelegramSendRequest)(Length, Data);
}

int16_t gwycfgDecl::CtlResetRequest() {
    return askingOffline() ? 2 : GWY_CALL(CtlResetRequest)();
}

int16_t gwycfgDecl::MonStartNodeRequest(uint8_t Node) {
    return askingOffline() ? 2 : GWY_CALL(MonStartNodeRequest)(Node);
}

int16_t gwycfgDecl::MonStopNodeRequest(uint8_t Node) {
    return askingOffline() ? 2 : GWY_CALL(MonStopNodeRequest)(Node);
}

int16_t gwycfgDecl::MonStartNetRequest() {
    return askingOffline() ? 2 : GWY_CALL(MonStartNetRequest)();
}

int16_t gwycfgDecl::MonStopNetRequest() {
    return askingOffline() ? 2 : GWY_CALL(MonStopNetRequest)();
}

int16_t gwycfgDecl::DownloadCfgRequest() {
    return askingOffline() ? 2 : GWY_CALL(DownloadCfgRequest)();
}

int16_t gwycfgDecl::MonReadStatusRequest() {
    return offlineFlag_ ? 2 : GWY_CALL(MonReadStatusRequest)();
}

int16_t gwycfgDecl::MonReadInformationRequest() {
    return offlineFlag_ ? 2 : GWY_CALL(MonReadInformationRequest)();
}

int16_t gwycfgDecl::PollRequest() {
    return offlineFlag_ ? 0 : GWY_CALL(PollRequest)();
}

int gwycfgDecl::PasswordCodePage() const {
    return codePageSource_ ? codePageSource_() : qel::kDefaultCodePage;
}

std::string gwycfgDecl::PasswordBytes(const std::string& password) const {
    // Every code page keeps ASCII as it is: such a password needs no code page at all.
    if (std::ranges::all_of(password,
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return password;
    }
    const int codePage = PasswordCodePage();
    const std::vector<std::string> lacking = qel::lackingCharacters(password, codePage);
    if (!lacking.empty()) {
        throw qel::AutomationError(
            qel::kErrAbort, kLinkSource,
            filledText(text(kPasswordLetters),
                       {{"CCCC", quotedList(lacking)}, {"YYYY", std::to_string(codePage)}}));
    }
    return qel::fromUtf8(password, codePage);
}

double gwycfgDecl::PasswordCfg(const std::string& Password1, const std::string& Password2) {
    // Converted first: a password that cannot be sent as typed is refused before any question.
    const std::string p1 = PasswordBytes(Password1);
    const std::string p2 = PasswordBytes(Password2);
    if (askingOffline()) {
        return 257;
    }
    int16_t status = GWY_CALL(PasswordCfgRequest)(p1.c_str(), p2.c_str());
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    if (status != 0) {
        GetResponse(length, data);
        return 257;
    }
    status = poll(Family::Except2, true, length, data);
    lastWaitResult_ = status;
    if (status == 0 && length > 0 && data != nullptr) {
        // A one-byte answer says nothing of the upload: the missing byte counts as 0.
        const int high = length >= 2 ? data[1] : 0;
        return data[0] + 256.0 * high;
    }
    return 0;
}

// --- result collection and waits

int16_t gwycfgDecl::collect(Family family, uint8_t& length, const uint8_t*& data) {
    if (offlineFlag_) {
        return 2;
    }
    const int16_t status = GWY_CALL(CommandResponse)(&length, &data);
    const bool lost = (status == 2 && family != Family::Except2) ||
                      (status == 3 && family != Family::Except3) || status == 4;
    if (lost && !linkLossReported_) {
        linkLossReported_ = true;
        // The link goes offline whatever the user answers, so the box only informs; offline
        // before it shows, so that the window under it says what the box says.
        SetOffline(true);
        qel::msgBox(text(kLinkLost), qel::mb::OKOnly | qel::mb::Exclamation, text(kTitle));
    }
    if (status != 1 && std::exchange(quietUntilCollected_, false)) {
        linkLossReported_ = false;
    }
    return status;
}

int16_t gwycfgDecl::GetResponse(uint8_t& Length, const uint8_t*& DataAddress) {
    return collect(Family::All, Length, DataAddress);
}

int16_t gwycfgDecl::GetResponseExcept2(uint8_t& Length, const uint8_t*& DataAddress) {
    return collect(Family::Except2, Length, DataAddress);
}

int16_t gwycfgDecl::GetResponseExcept3(uint8_t& Length, const uint8_t*& DataAddress) {
    return collect(Family::Except3, Length, DataAddress);
}

int16_t gwycfgDecl::poll(Family family, bool events, uint8_t& length, const uint8_t*& data) {
    int16_t status = 0;
    qel::waitUntil([&] { return (status = collect(family, length, data)) != 1; },
                   events ? qel::WaitEvents::Run : qel::WaitEvents::Hold);
    return status;
}

int16_t gwycfgDecl::waitLoop(Family family, bool events) {
    qel::WaitCursor hourglass;
    try {
        uint8_t length = 0;
        const uint8_t* data = nullptr;
        return poll(family, events, length, data);
    } catch (const std::exception&) {
        return 6;
    }
}

int16_t gwycfgDecl::WaitResponseLowest() {
    return waitLoop(Family::All, true);
}
int16_t gwycfgDecl::WaitResponse() {
    return waitLoop(Family::All, false);
}
int16_t gwycfgDecl::WaitResponseExcept3() {
    return waitLoop(Family::Except3, false);
}
int16_t gwycfgDecl::WaitResponseEvents() {
    return waitLoop(Family::All, true);
}
int16_t gwycfgDecl::WaitResponseEventsExcept3() {
    return waitLoop(Family::Except3, true);
}

// --- answer readers

std::vector<uint8_t> gwycfgDecl::readAnswer(int16_t (gwycfgDecl::*start)()) {
    std::vector<uint8_t> result(1, 0);
    if ((this->*start)() != 0) {
        return result;
    }
    qel::WaitCursor hourglass;
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    const int16_t status = poll(Family::All, true, length, data);
    lastWaitResult_ = status;
    if (status == 0 && length > 0 && data != nullptr) {
        result.assign(data, data + length);
    }
    return result;
}

std::vector<uint8_t> gwycfgDecl::ReadStatusBytes() {
    return readAnswer(&gwycfgDecl::MonReadStatusRequest);
}

std::vector<uint8_t> gwycfgDecl::ReadInformationBytes() {
    return readAnswer(&gwycfgDecl::MonReadInformationRequest);
}

std::vector<uint8_t> gwycfgDecl::ReadFatalEventBytes() {
    return readAnswer(&gwycfgDecl::GetFatalEventRecordRequest);
}

StatusRecord gwycfgDecl::ReadStatus() {
    return StatusRecord::fromBytes(ReadStatusBytes());
}

InformationRecord gwycfgDecl::ReadInformation() {
    return InformationRecord::fromBytes(ReadInformationBytes());
}

int32_t gwycfgDecl::ReadFieldbusType() {
    return ReadStatus().FieldbusType;
}

} // namespace kiv
