#pragma once
// The command list of the current protocol: named query/response pairs, the standard commands
// that come with the protocol first, the user's own after them, and the frame layout from which
// new frames are made. Stored in the protocol's standard ".cmd" file and the user file beside it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/TextLookup.h"

namespace kiv {

class COptReader;
class OCFileHandler;

struct ModbusCommand {
    std::string Name;
    int32_t TypeOfCommand = 0; // 0 ordinary, -1 broadcast, above 1 an error-handler type
    int32_t CommandID = 0;
    std::shared_ptr<CModbusTransaction> Query;
    std::shared_ptr<CModbusTransaction> Response;
    int32_t InstanceUsed = 0; // 1 output, 2 input
    // Set by the list (Serial below).
    uint64_t Serial = 0;
};

class CModbusCommands {
public:
    // language gives the text of the save-failure message.
    explicit CModbusCommands(TextLookup language = {});

    int32_t NumberOfStandardCommands = 0;
    std::string InName;
    std::string OutName;
    int32_t BroadcastReference = 0;
    int32_t BroadcastValue = 0;
    bool EditStandard = false;

    // Commands are numbered 1 to Count; another index raises the subscript error (9).
    int32_t CommandID(int32_t index) const { return at(index).CommandID; }
    int32_t TypeOfCommand(int32_t index) const { return at(index).TypeOfCommand; }
    int32_t InstanceUsed(int32_t index) const { return at(index).InstanceUsed; }
    // A number that stays with the command while the list lives, whatever is edited in it and
    // wherever a deletion moves it; no two commands of the list share one. Not stored.
    uint64_t Serial(int32_t index) const { return at(index).Serial; }
    // The lowest index whose CommandID equals the number; 0 when none.
    int32_t IndexFromCommandNumber(double commandNumber) const;
    // Index above 0: the stored frame itself. Otherwise a new frame from the layout; without a
    // layout that raises the missing-object error (91).
    std::shared_ptr<CModbusTransaction> Query(int32_t index);
    std::shared_ptr<CModbusTransaction> Response(int32_t index);
    const std::string& Name(int32_t index) const { return at(index).Name; }
    int16_t CommandIDRef() const { return commandIdPosition_; }
    int32_t Count() const { return static_cast<int32_t>(commands_.size()); }

    // Reads the layout from the protocol file's "[FrameLayout]" and the commands from the
    // standard file at path and from the user file. A corrupt file raises an error naming it.
    void Load(COptReader& opt, const std::string& path, const std::string& interfaceName,
              const std::string& protocol);
    // Writes the standard file (EditStandard) or the user file. A failure leaves the old file as
    // it was and shows the save-failure message; nothing is raised.
    void Save();

    void AddCustomCommand(const std::string& name, int32_t id, int32_t typeOfCommand,
                          std::shared_ptr<CModbusTransaction> query,
                          std::shared_ptr<CModbusTransaction> response, int32_t instanceUsed);
    // Standard commands are left alone unless EditStandard is set.
    void ReplaceCustomCommand(int32_t index, const std::string& name, int32_t id,
                              int32_t typeOfCommand, std::shared_ptr<CModbusTransaction> query,
                              std::shared_ptr<CModbusTransaction> response, int32_t instanceUsed);
    void DeleteCustomCommand(int32_t index);

    // The folder the product files lie in ("beside the plug-in"). The user file keeps its place
    // relative to it, but is written below the per-user data folder and read from there first.
    void setProductBase(const std::filesystem::path& base) { productBase_ = base; }
    // "Modbus.cmd" gives "ModbusUser.cmd"; a path without "." gives "User.cmd".
    static std::string userFileName(const std::string& standardPath);
    // Where the user file is written.
    std::filesystem::path userWritePath() const;
    const std::string& standardPath() const { return standardPath_; }

private:
    const ModbusCommand& at(int32_t index) const;
    ModbusCommand& at(int32_t index);
    std::shared_ptr<CModbusTransaction> newFrame(bool query) const;
    std::string userRelativeName() const;
    void readCommands(OCFileHandler& f, int32_t count, std::vector<ModbusCommand>& out);
    void writeCommand(OCFileHandler& f, const ModbusCommand& c) const;
    void writeFile(const std::filesystem::path& target, bool standard) const;

    TextLookup language_;
    std::filesystem::path productBase_;
    int16_t commandIdPosition_ = -1;
    std::vector<ModbusCommand> commands_;
    uint64_t lastSerial_ = 0;
    CModbusTransaction layout_;
    bool hasLayout_ = false;
    std::string standardPath_;
    std::filesystem::path resolvedStandard_;
    std::string interfaceName_;
    std::string protocol_;
};

} // namespace kiv
