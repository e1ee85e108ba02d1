/*
 * Keeps a protocol's commands in one vector, the standard ones first and the user's after them,
 * with NumberOfStandardCommands as the border between the two. Load fills it from the frame
 * layout, the standard file and, unless EditStandard is set, the user file; it also remembers the
 * paths and names that Save needs later. Edits change only the vector in memory, and Save then
 * writes either the whole list or just the part behind the border. Callers' indices start at 1,
 * and at() turns them into vector positions.
 */
#include "plugin/model/CModbusCommands.h"

#include <cstdlib>
#include <utility>

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/OCFileHandler.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommandsSource = "CModbusCommands";
constexpr int32_t kSaveFailedText = 1058;
// Name, CommandID, TypeOfCommand, InstanceUsed and two entry counts.
constexpr int64_t kMinCommandBytes = 24;

// Product paths may carry "\" separators.
std::string slashes(std::string s) {
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}

// Reads a command file whose head names the given interface and protocol (letter case aside);
// a file made for another pair is passed over. `body` reads what follows the head. An error that
// does not name the file yet gets its path.
template <typename F>
void readCommandFile(const fs::path& file, const std::string& interfaceName,
                     const std::string& protocol, F&& body) {
    try {
        OCFileHandler f;
        f.setStrict(true);
        f.OpenIt(file.string());
        // The head is read in file order, interface name before protocol. If the first differs,
        // the second is not read at all; that does no harm, because nothing else is taken from the
        // file then.
        if (equalsNoCase(f.ReadString(), interfaceName) && equalsNoCase(f.ReadString(), protocol)) {
            body(f);
        }
        f.CloseIt();
    } catch (const qel::AutomationError& e) {
        // The count checks in readCommands and LoadCustom already put the path in their messages,
        // so wrapping those would name the file twice. The error number is kept either way.
        if (e.description().find(file.string()) != std::string::npos) {
            throw;
        }
        throw qel::AutomationError(e.number(), kCommandsSource,
                                   "The file " + file.string() + " is corrupt: " + e.description());
    }
}

// Anchor for the folder of the module the model is linked into.
void moduleAnchor() {}

} // namespace

// The address of moduleAnchor lies inside the module this code is linked into, so the default
// product folder is that module's folder and not the host program's. setProductBase replaces it.
CModbusCommands::CModbusCommands(TextLookup language)
    : language_(std::move(language)),
      productBase_(qel::moduleDir(reinterpret_cast<const void*>(&moduleAnchor))) {}

const ModbusCommand& CModbusCommands::at(int32_t index) const {
    if (index < 1 || index > Count()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kCommandsSource,
                                   "Subscript out of range: command " + std::to_string(index));
    }
    return commands_[static_cast<size_t>(index - 1)];
}

// Shares the range check of the const overload. Casting const away is sound because this overload
// is only reachable on a non-const list.
ModbusCommand& CModbusCommands::at(int32_t index) {
    return const_cast<ModbusCommand&>(std::as_const(*this).at(index));
}

int32_t CModbusCommands::IndexFromCommandNumber(double commandNumber) const {
    for (size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i].CommandID == commandNumber) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

// Builds a separate frame on each call, so editing it leaves the layout alone. An entry is fixed
// if the layout says so, or if it belongs to the other direction: master 2 (In) in a query, master
// 1 (Out) in a response.
std::shared_ptr<CModbusTransaction> CModbusCommands::newFrame(bool query) const {
    if (!hasLayout_) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, kCommandsSource,
                                   "Object variable not set: the protocol has no frame layout");
    }
    auto t = std::make_shared<CModbusTransaction>();
    for (const auto& e : layout_.entries()) {
        const bool fixed = e.IsStatic || (query ? e.Master == 2 : e.Master == 1);
        t->Add(e.Name, e.ID, fixed, e.Link, -1, e.Master, e.EditMode);
    }
    return t;
}

// For an index above 0 the caller shares the frame with the list, so a change made through the
// pointer changes the stored command. Zero and negative indices both ask for a new frame.
std::shared_ptr<CModbusTransaction> CModbusCommands::Query(int32_t index) {
    return index > 0 ? at(index).Query : newFrame(true);
}

std::shared_ptr<CModbusTransaction> CModbusCommands::Response(int32_t index) {
    return index > 0 ? at(index).Response : newFrame(false);
}

std::string CModbusCommands::userFileName(const std::string& standardPath) {
    const auto dot = standardPath.rfind('.');
    return (dot == std::string::npos ? std::string() : standardPath.substr(0, dot)) + "User.cmd";
}

// With the base /p, the standard file /p/bus/A.cmd gives bus/AUser.cmd. /q/bus/A.cmd lies outside
// the base and gives the same name through the fallback, which keeps only the last folder. Both
// paths are normalised first so that "." and ".." parts do not disturb the comparison.
std::string CModbusCommands::userRelativeName() const {
    const fs::path standard = fs::path(slashes(standardPath_)).lexically_normal();
    const fs::path base = productBase_.lexically_normal();
    fs::path rel = standard.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") {
        // Not below the product folder: keep the folder name so that the interfaces' lists
        // stay apart.
        rel = standard.parent_path().filename() / standard.filename();
    }
    return userFileName(rel.generic_string());
}

fs::path CModbusCommands::userWritePath() const {
    return qel::userWritePath(userRelativeName());
}

void CModbusCommands::readCommands(OCFileHandler& f, int32_t count,
                                   std::vector<ModbusCommand>& out) {
    // The product is computed in 64 bits, so a huge count cannot wrap round and pass. Ten
    // commands, for example, need at least 240 bytes left in the file; a damaged count is refused
    // before the loop starts.
    if (count < 0 || count * kMinCommandBytes > f.remaining()) {
        throw qel::AutomationError(qel::rterr::InputPastEndOfFile, kCommandsSource,
                                   "The file " + f.path() + " is truncated or corrupt: " +
                                       std::to_string(count) + " commands announced");
    }
    for (int32_t i = 0; i < count; ++i) {
        ModbusCommand c;
        // The order of these reads is the file format and must stay in step with writeCommand.
        c.Name = f.ReadString();
        c.CommandID = f.ReadLong();
        c.TypeOfCommand = f.ReadLong();
        c.InstanceUsed = f.ReadLong();
        c.Query = std::make_shared<CModbusTransaction>();
        c.Query->LoadCustom(f);
        c.Response = std::make_shared<CModbusTransaction>();
        c.Response->LoadCustom(f);
        c.Serial = ++lastSerial_;
        out.push_back(std::move(c));
    }
}

void CModbusCommands::Load(COptReader& opt, const std::string& path,
                           const std::string& interfaceName, const std::string& protocol) {
    // FindSection also answers false for a section that has no NumberOfObjects line. In both cases
    // the list keeps what it had before.
    if (!opt.FindSection("[FrameLayout]")) {
        return;
    }
    standardPath_ = path;
    interfaceName_ = interfaceName;
    protocol_ = protocol;

    // These head values have to be copied here, since they apply when there is no command file or
    // it is made for another pair. A matching standard file overrides them further down.
    commandIdPosition_ = qel::ToInt16(qel::TryParseDecimal(opt.CommandIDRef).value_or(-1));
    InName = opt.InName;
    OutName = opt.OutName;
    BroadcastReference = opt.BroadcastReference;
    BroadcastValue = opt.BroadcastValue;
    CModbusTransaction layout;
    while (opt.MoveToNextSubSection()) {
        int16_t master = 0;
        if (equalsNoCase(opt.Master, opt.OutName)) {
            master = 1;
        }
        // Tested after OutName, so if both names are equal the entry counts as In (2). A master
        // text that equals neither leaves 0.
        if (equalsNoCase(opt.Master, opt.InName)) {
            master = 2;
        }
        // The low byte of the object type is the entry's ID and bit 8 marks it static: 0x103 gives
        // ID 3 and IsStatic true.
        layout.Add(opt.DisplayName, opt.FrameObjID & 0xFF, (opt.FrameObjID & 0x100) != 0, opt.Link,
                   -1, master, opt.EditMode);
    }
    layout_ = std::move(layout);
    hasLayout_ = true;

    std::vector<ModbusCommand> loaded;
    if (!path.empty()) {
        std::error_code ec;
        fs::path file = slashes(path);
        if (!fs::is_regular_file(file, ec)) {
            file = qel::findProductFile(productBase_, path).value_or(fs::path());
        }
        // Under EditStandard this is the file Save writes. If none was found, the given path is
        // kept so that Save still has a target.
        resolvedStandard_ = file.empty() ? fs::path(slashes(path)) : file;
        // A zero-byte file holds no commands (and is no reason to refuse the protocol).
        if (!file.empty() && fs::file_size(file, ec) > 0 && !ec) {
            readCommandFile(file, interfaceName, protocol, [&](OCFileHandler& f) {
                const int16_t idPos = qel::ToInt16(f.ReadLong());
                const int32_t bref = f.ReadLong();
                const int32_t bval = f.ReadLong();
                std::string in = f.ReadString();
                std::string out = f.ReadString();
                readCommands(f, f.ReadLong(), loaded);
                // Assigned only after the commands were read without error, so a corrupt file does
                // not leave half of its head in the members.
                commandIdPosition_ = idPos;
                BroadcastReference = bref;
                BroadcastValue = bval;
                InName = std::move(in);
                OutName = std::move(out);
            });
        }
    }
    commands_ = std::move(loaded);
    // Must be set before the user's commands are appended, because it marks where they start. With
    // 20 standard and 3 user commands it stays 20 while Count is 23, and index 21 is the first
    // user command.
    NumberOfStandardCommands = Count();
    // While the standard file is being edited the user's commands stay out of the list; Save would
    // otherwise write them into the standard file, as it stores the whole list there.
    if (EditStandard || path.empty()) {
        // With no protocol path there is no user file either: nothing is read from, or later
        // written to, the current folder.
        return;
    }
    const auto user = qel::findUserOrProductFile(productBase_, userRelativeName());
    std::error_code ec;
    if (user && fs::file_size(*user, ec) > 0 && !ec) {
        readCommandFile(*user, interfaceName, protocol, [&](OCFileHandler& f) {
            // Collected apart first, so that an error in the middle of the user file adds none of
            // its commands to the list.
            std::vector<ModbusCommand> userCommands;
            readCommands(f, f.ReadLong(), userCommands);
            for (auto& c : userCommands) {
                commands_.push_back(std::move(c));
            }
        });
    }
}

// Mirrors readCommands field by field. A missing query or response is written as an empty
// transaction, since the reader expects two of them for each command.
void CModbusCommands::writeCommand(OCFileHandler& f, const ModbusCommand& c) const {
    f.AppendString(c.Name);
    f.AppendLong(c.CommandID);
    f.AppendLong(c.TypeOfCommand);
    f.AppendLong(c.InstanceUsed);
    (c.Query ? *c.Query : CModbusTransaction()).Save(f);
    (c.Response ? *c.Response : CModbusTransaction()).Save(f);
}

void CModbusCommands::writeFile(const fs::path& target, bool standard) const {
    std::error_code dirError;
    fs::create_directories(target.parent_path(), dirError);
    qel::SaveFile out(target);
    {
        // The inner block ends the handler's life before commit(). An exception on the way skips
        // the commit, which is what leaves the old file in place.
        OCFileHandler f;
        f.OpenDescriptor(out.fd(), out.target().string());
        f.AppendString(interfaceName_);
        f.AppendString(protocol_);
        if (standard) {
            f.AppendLong(commandIdPosition_);
            f.AppendLong(BroadcastReference);
            f.AppendLong(BroadcastValue);
            f.AppendString(InName);
            f.AppendString(OutName);
            f.AppendLong(Count());
            for (const auto& c : commands_) {
                writeCommand(f, c);
            }
        } else {
            // NumberOfStandardCommands is a public field, so both ends are clamped: a negative
            // border counts as 0, and one beyond Count writes a count of 0 and no commands.
            const int32_t first = std::max(NumberOfStandardCommands, 0);
            f.AppendLong(std::max(Count() - first, 0));
            for (int32_t i = first; i < Count(); ++i) {
                writeCommand(f, commands_[static_cast<size_t>(i)]);
            }
        }
        f.CloseIt();
    }
    out.commit();
}

void CModbusCommands::Save() {
    if (standardPath_.empty()) {
        return;
    }
    try {
        if (EditStandard) {
            writeFile(resolvedStandard_, true);
        } else {
            writeFile(userWritePath(), false);
        }
    } catch (const std::exception& e) {
        qel::tellSaveFailure(lookupText(language_, kSaveFailedText), e,
                             EditStandard ? resolvedStandard_ : userWritePath());
    }
}

void CModbusCommands::AddCustomCommand(const std::string& name, int32_t id, int32_t typeOfCommand,
                                       std::shared_ptr<CModbusTransaction> query,
                                       std::shared_ptr<CModbusTransaction> response,
                                       int32_t instanceUsed) {
    // The initialisers follow the member order of ModbusCommand, where the type stands before the
    // ID, the reverse of this method's parameters. Swapping them would still compile.
    commands_.push_back(ModbusCommand{name, typeOfCommand, id, std::move(query),
                                      std::move(response), instanceUsed, ++lastSerial_});
    if (EditStandard) {
        NumberOfStandardCommands = Count();
    }
}

void CModbusCommands::ReplaceCustomCommand(int32_t index, const std::string& name, int32_t id,
                                           int32_t typeOfCommand,
                                           std::shared_ptr<CModbusTransaction> query,
                                           std::shared_ptr<CModbusTransaction> response,
                                           int32_t instanceUsed) {
    // Without EditStandard this also swallows 0 and negative indices silently; an index above
    // Count still raises the subscript error in at().
    if (index <= NumberOfStandardCommands && !EditStandard) {
        return;
    }
    ModbusCommand& command = at(index);
    // The right side is built completely before the assignment, so the old Serial is read in time
    // and the command keeps it.
    command = ModbusCommand{name,         typeOfCommand, id, std::move(query), std::move(response),
                            instanceUsed, command.Serial};
}

void CModbusCommands::DeleteCustomCommand(int32_t index) {
    if (index <= NumberOfStandardCommands && !EditStandard) {
        return;
    }
    // Called only for its range check, which has to come before the iterator arithmetic. Later
    // commands move down one index but keep their Serial.
    at(index);
    commands_.erase(commands_.begin() + (index - 1));
    if (EditStandard) {
        NumberOfStandardCommands = Count();
    }
}

} // namespace kiv
