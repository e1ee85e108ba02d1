// Command lists (".cmd"): the same bytes are read once as the protocol's standard file and once
// as the user's file. A file that loads must save without a message and load again to the same
// commands, and the second save must write the same bytes as the first.
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kiv;

namespace {

// These names go to every Load and match the folder and file that LLVMFuzzerInitialize makes,
// product/RS485/Modbus.cmd, so change them together.
const std::string kInterface = "RS485\\";
const std::string kProtocol = "Modbus";

// The frame layout the commands are made from; the files themselves carry their frames.
const char kLayout[] = "[FrameLayout]\r\nCommandIDReference=1\r\nInName=Response\r\n"
                       "OutName=Query\r\nNumberOfObjects=2\r\n[SlaveAddr]\r\nDisplayName=Slave\r\n"
                       "ObjectType=0x10\r\nMaster=Query\r\n[Function]\r\nDisplayName=Function\r\n"
                       "ObjectType=0x111\r\nMaster=Response\r\n";

// The paths and the layout are set once at start and reused for each input; only the contents of
// the two command files change between passes.
fs::path scratch;
fs::path standardFile;
fs::path userFile;
std::unique_ptr<COptReader> opt;
std::vector<std::string> messages;

// Truncating matters: a short input after a longer one must not keep the old tail. The temporary
// stream closes at the end of the statement, so the bytes can be read back at once.
void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each call builds a new object, so the second load can know only what the files hold. `opt` must
// be loaded first, as it is dereferenced here.
std::unique_ptr<CModbusCommands> load(bool editStandard) {
    auto c = std::make_unique<CModbusCommands>([](int32_t) { return std::string("Save failed"); });
    c->setProductBase(scratch / "product");
    c->EditStandard = editStandard;
    c->Load(*opt, standardFile.string(), kInterface, kProtocol);
    return c;
}

void checkSame(CModbusCommands& a, CModbusCommands& b) {
    // Compared first, because the loop below runs to a's count and indexes both lists, from 1.
    QEL_FUZZ_CHECK(a.Count() == b.Count(),
                   std::to_string(a.Count()) + " " + std::to_string(b.Count()));
    QEL_FUZZ_CHECK(a.NumberOfStandardCommands == b.NumberOfStandardCommands, "standard count");
    QEL_FUZZ_CHECK(a.InName == b.InName && a.OutName == b.OutName, "frame names");
    QEL_FUZZ_CHECK(a.BroadcastReference == b.BroadcastReference &&
                       a.BroadcastValue == b.BroadcastValue && a.CommandIDRef() == b.CommandIDRef(),
                   "broadcast and command id position");
    for (int32_t i = 1; i <= a.Count(); ++i) {
        const std::string at = "command " + std::to_string(i);
        QEL_FUZZ_CHECK(a.Name(i) == b.Name(i) && a.CommandID(i) == b.CommandID(i) &&
                           a.TypeOfCommand(i) == b.TypeOfCommand(i) &&
                           a.InstanceUsed(i) == b.InstanceUsed(i),
                       at);
        QEL_FUZZ_CHECK(*a.Query(i) == *b.Query(i) && *a.Response(i) == *b.Response(i), at);
    }
}

void roundTrip(std::string_view bytes, bool standard) {
    const fs::path& file = standard ? standardFile : userFile;
    writeBytes(standardFile, standard ? bytes : std::string_view());
    // The file not under test is emptied, so that nothing from the previous pass or input mixes
    // into this one.
    writeBytes(userFile, standard ? std::string_view() : bytes);
    std::unique_ptr<CModbusCommands> first;
    try {
        first = load(standard);
    } catch (const qel::AutomationError&) {
        // Only this error type counts as a refusal; any other exception escapes and ends the run
        // as a finding.
        return; // refused as corrupt, with the file named
    }
    // Prompts raised while loading are dropped here, so that the next check sees only those of
    // Save.
    messages.clear();
    first->Save();
    QEL_FUZZ_CHECK(messages.empty(), messages.empty() ? "" : messages[0]);
    // Kept before the second Save, which writes to the same path.
    const std::string saved = readBytes(file);
    std::unique_ptr<CModbusCommands> second;
    try {
        second = load(standard);
    } catch (const qel::AutomationError& e) {
        QEL_FUZZ_CHECK(false, std::string("a saved file is refused: ") + e.what());
    }
    checkSame(*first, *second);
    second->Save();
    // The list was not cleared since the first Save, so a prompt from the second load fails here
    // too.
    QEL_FUZZ_CHECK(messages.empty(), messages.empty() ? "" : messages[0]);
    QEL_FUZZ_CHECK(readBytes(file) == saved, "second save differs");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzzers running side by side out of each other's files.
    scratch = fs::temp_directory_path() / ("qel-cmd-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "product" / "RS485");
    std::atexit([] { fs::remove_all(scratch); });
    // The user's file goes below this folder, never below the real user's.
    setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
    // Answers each prompt with its default, so that no run waits for a person, and keeps the text
    // for roundTrip.
    qel::setPromptHandler([](const qel::Prompt& p) {
        messages.push_back(p.text);
        return qel::defaultAnswer(p);
    });
    writeBytes(scratch / "layout.opt", kLayout);
    opt = std::make_unique<COptReader>();
    opt->Load((scratch / "layout.opt").string());
    standardFile = scratch / "product" / "RS485" / "Modbus.cmd";
    writeBytes(standardFile, "");
    // The object itself names the user's path, so this must follow the XDG_DATA_HOME setting, the
    // layout and the standard file. The folder is made next because writeBytes creates none.
    userFile = load(false)->userWritePath();
    fs::create_directories(userFile.parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    roundTrip(bytes, true);
    roundTrip(bytes, false);
    return 0;
}
