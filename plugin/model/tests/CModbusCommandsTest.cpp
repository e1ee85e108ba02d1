/*
 * Checks how a command list takes its frame layout from an option file, is saved and loaded again,
 * and guards its standard commands. The CommandsTest cases work in a temporary folder that holds
 * both the product's standard file and, through XDG_DATA_HOME, the user's own file. load() builds
 * a new object from those files, so a test that saves and loads again sees only what reached the
 * disk. Saved files are compared byte for byte with golden fixtures, and damaged copies of one
 * must raise an error that names the file. The last test stores and reads a single transaction
 * without a command list.
 */
#include "plugin/model/CModbusCommands.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/OCFileHandler.h"
#include "testing/TestEnvironment.h"

using namespace kiv;
using kivtest::fixture;
using kivtest::readBytes;
using kivtest::writeBytes;
namespace fs = std::filesystem;

namespace {

const std::string kInterface = "RS485\\";

// Stands in for the text table and keeps the number visible, so a test can tell which text was
// asked for: 1058 gives "Text 1058".
std::string texts(int32_t n) {
    return "Text " + std::to_string(n);
}

// A product folder with the protocol's files and a per-user data folder, both temporary.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(product);
        userData.emplace("XDG_DATA_HOME", (dir / "xdg").string());
        ASSERT_TRUE(opt.Load(fixture("proto.opt").string(), texts));
    }
    // Filled in SetUp because dir is declared further down and does not exist yet when this member
    // is constructed.
    std::optional<qel::test::ScopedEnv> userData;

    fs::path userFile() const { return dir / "xdg" / "qelconfig" / "RS485" / "ProtoUser.cmd"; }
    std::string standardPath() const { return (product / "RS485" / "Proto.cmd").string(); }
    void installStandard(const std::string& bytes) {
        fs::create_directories(product / "RS485");
        writeBytes(standardPath(), bytes);
    }
    // EditStandard must be set before Load, since it decides whether the user's commands are read
    // as well.
    std::unique_ptr<CModbusCommands> load(bool editStandard = false,
                                          const std::string& interfaceName = kInterface) {
        auto c = std::make_unique<CModbusCommands>(texts);
        c->setProductBase(product);
        c->EditStandard = editStandard;
        c->Load(opt, standardPath(), interfaceName, "Proto");
        return c;
    }
    static std::shared_ptr<CModbusTransaction> frame(std::initializer_list<TransactionEntry> es) {
        auto t = std::make_shared<CModbusTransaction>();
        for (const auto& e : es) {
            t->Add(e.Name, e.ID, e.IsStatic, e.Link, e.Value, e.Master, e.EditMode);
        }
        return t;
    }
    // These values are the content of golden-Proto.cmd; changing one breaks the byte comparison.
    static void addRead(CModbusCommands& c) {
        c.AddCustomCommand("Read", 3, 0,
                           frame({{"Slave address", 16, true, "[SlaveAddress]", 1, 12, true},
                                  {"Function code", 17, true, "", 0, 3, false}}),
                           frame({{"Data", 32, false, "", 2, -1, true}}), 2);
    }
    // Collects the awkward values of golden-ProtoUser.cmd: a name with non-ASCII letters, a type
    // of -1, an empty response and 4294967295, which is too large for a signed 32-bit number but
    // exact in a double.
    static void addMine(CModbusCommands& c) {
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the "e" would become part of \x9F.
        const std::string name = "Gr\xC3\xBC\xC3\x9F"
                                 "e";
        c.AddCustomCommand("Mine", 200, -1, frame({{name, 18, false, "", 0, 4294967295.0, false}}),
                           frame({}), 1);
    }

    kivtest::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    fs::path product = dir / "product";
    COptReader opt;
};

TEST_F(CommandsTest, LayoutComesFromTheFrameLayoutSection) {
    auto c = load();
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->CommandIDRef(), 1);
    EXPECT_EQ(c->InName, "Response");
    EXPECT_EQ(c->OutName, "Query");
    // Index 0 asks for the blank frame of the layout; stored commands count from 1.
    const auto q = c->Query(0);
    const auto r = c->Response(0);
    ASSERT_EQ(q->Count(), 4);
    EXPECT_EQ(q->Name(1), "Slave address");
    EXPECT_EQ(q->ID(2), 17); // ObjectType 0x111: kind 17, static
    EXPECT_TRUE(q->IsStatic(2));
    EXPECT_EQ(q->Link(1), "[SlaveAddress]");
    EXPECT_EQ(q->Master(1), 1);
    EXPECT_EQ(q->Master(3), 2); // "response" matches InName in any case
    EXPECT_TRUE(q->EditMode(3));
    EXPECT_EQ(q->Value(4), -1);
    // The frame fed by the other side is fixed.
    EXPECT_FALSE(q->IsStatic(1));
    // Entry 1 has master 1 and is fixed in the response only; entry 3 has master 2 and is fixed in
    // the query only.
    EXPECT_TRUE(r->IsStatic(1));
    EXPECT_TRUE(q->IsStatic(3));
    EXPECT_FALSE(r->IsStatic(3));
    EXPECT_NE(c->Query(0), q); // a new frame each time

    // A file without a layout section still loads; the error comes only when a blank frame is
    // asked for.
    COptReader none;
    ASSERT_TRUE(none.Load(fixture("nolayout.opt").string()));
    CModbusCommands empty;
    empty.Load(none, standardPath(), kInterface, "Proto");
    try {
        empty.Query(0);
        FAIL();
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

TEST_F(CommandsTest, SavedFilesEqualTheGoldenBytes) {
    {
        // With EditStandard on, the added command counts as a standard one and Save writes the
        // product's file, creating its RS485 folder, which SetUp did not make.
        auto c = load(true);
        addRead(*c);
        EXPECT_EQ(c->NumberOfStandardCommands, 1);
        c->Save();
    }
    EXPECT_EQ(readBytes(standardPath()), readBytes(fixture("golden-Proto.cmd")));

    // Loaded without EditStandard, the saved command is number 1 and the added one is a user
    // command, so Save writes the user's file.
    auto c = load();
    ASSERT_EQ(c->Count(), 1);
    addMine(*c);
    c->Save();
    EXPECT_EQ(readBytes(userFile()), readBytes(fixture("golden-ProtoUser.cmd")));
    // The product folder is not written to.
    EXPECT_EQ(std::distance(fs::directory_iterator(product / "RS485"), fs::directory_iterator()),
              1);
}

TEST_F(CommandsTest, LoadSaveLoadIsByteExact) {
    installStandard(readBytes(fixture("golden-Proto.cmd")));
    // A user file shipped beside the product is read when the user has none of their own.
    writeBytes(product / "RS485" / "ProtoUser.cmd", readBytes(fixture("golden-ProtoUser.cmd")));
    auto c = load();
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->NumberOfStandardCommands, 1);
    EXPECT_EQ(c->Name(1), "Read");
    EXPECT_EQ(c->Query(1)->Value(1), 12);
    EXPECT_TRUE(c->Query(1)->IsStatic(1));
    EXPECT_EQ(c->Response(1)->Master(1), 2);
    EXPECT_EQ(c->Query(2)->Name(1), "Gr\xC3\xBC\xC3\x9F"
                                    "e");
    EXPECT_EQ(c->Query(2)->Value(1), 4294967295.0);
    EXPECT_EQ(c->TypeOfCommand(2), -1);
    EXPECT_EQ(c->InstanceUsed(2), 1);
    EXPECT_EQ(c->Response(2)->Count(), 0);
    // The user commands were read from the product folder, but Save puts them in the user's data
    // folder.
    c->Save();
    EXPECT_EQ(readBytes(userFile()), readBytes(fixture("golden-ProtoUser.cmd")));

    auto s = load(true);
    EXPECT_EQ(s->Count(), 1); // user commands are not loaded while standard ones are edited
    s->Save();
    EXPECT_EQ(readBytes(standardPath()), readBytes(fixture("golden-Proto.cmd")));
    auto again = load();
    // The frames are dereferenced to compare their contents; the shared pointers themselves would
    // differ.
    EXPECT_EQ(*again->Query(1), *c->Query(1));
    EXPECT_EQ(*again->Query(2), *c->Query(2));
}

TEST_F(CommandsTest, GuardsProtectStandardCommands) {
    {
        auto s = load(true);
        for (int i = 0; i < 3; ++i) {
            // The command numbers become 10, 11 and 7, so number 7 sits at index 3. U1 below
            // repeats it at index 4 to test which one is found.
            s->AddCustomCommand("S" + std::to_string(i), i == 2 ? 7 : 10 + i, 0, frame({}),
                                frame({}), 1);
        }
        s->Save();
    }
    auto c = load();
    ASSERT_EQ(c->NumberOfStandardCommands, 3);
    c->AddCustomCommand("U1", 7, 0, frame({}), frame({}), 1);
    c->AddCustomCommand("U2", 21, 0, frame({}), frame({}), 1);
    EXPECT_EQ(c->IndexFromCommandNumber(7), 3); // the lower index wins
    EXPECT_EQ(c->IndexFromCommandNumber(99), 0);

    // Changes to standard commands are ignored without an error: the count stays 3 + 2 = 5 and the
    // first name stays S0.
    c->DeleteCustomCommand(2);
    c->ReplaceCustomCommand(1, "changed", 1, 0, frame({}), frame({}), 1);
    EXPECT_EQ(c->Count(), 5);
    EXPECT_EQ(c->Name(1), "S0");
    c->ReplaceCustomCommand(5, "U2b", 22, 0, frame({}), frame({}), 2);
    EXPECT_EQ(c->Name(5), "U2b");
    // Removing U1 at index 4 moves U2b down from 5 to 4, where the reloaded list finds it too.
    c->DeleteCustomCommand(4);
    EXPECT_EQ(c->Count(), 4);
    c->Save();
    auto again = load();
    ASSERT_EQ(again->Count(), 4);
    EXPECT_EQ(again->Name(4), "U2b");
    // An index beyond the list throws, unlike a protected one. Name also refuses 0, which Query
    // accepts.
    EXPECT_THROW(c->DeleteCustomCommand(9), qel::AutomationError);
    EXPECT_THROW(c->Name(0), qel::AutomationError);

    // EditStandard lifts the guard at once, without a new Load. The count drops from 4 to 3, while
    // NumberOfStandardCommands keeps its value.
    c->EditStandard = true;
    c->DeleteCustomCommand(2);
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->NumberOfStandardCommands, 3);
}

TEST_F(CommandsTest, FilesOfAnotherInterfaceAreIgnored) {
    installStandard(readBytes(fixture("golden-Proto.cmd")));
    fs::create_directories(userFile().parent_path());
    writeBytes(userFile(), readBytes(fixture("golden-ProtoUser.cmd")));
    auto c = load(false, "rs485\\"); // names match in any letter case
    EXPECT_EQ(c->Count(), 2);
    // standardPath() does not depend on the interface name, so the same standard file is offered;
    // its commands are left out without an error.
    auto other = load(false, "RS232\\");
    EXPECT_EQ(other->Count(), 0);
    EXPECT_EQ(other->NumberOfStandardCommands, 0);
}

TEST_F(CommandsTest, UserCommandsNumberFromOneWithoutStandardFile) {
    fs::create_directories(userFile().parent_path());
    writeBytes(userFile(), readBytes(fixture("golden-ProtoUser.cmd")));
    auto c = load();
    ASSERT_EQ(c->Count(), 1);
    EXPECT_EQ(c->NumberOfStandardCommands, 0);
    EXPECT_EQ(c->Name(1), "Mine");
}

TEST_F(CommandsTest, TruncatedOrCorruptFilesAreErrors) {
    const std::string golden = readBytes(fixture("golden-Proto.cmd"));
    // Neither end is included: an empty file and the whole file are both valid. ADD_FAILURE lets
    // the loop go on, so every cut that loads is reported.
    for (size_t cut = 1; cut < golden.size(); ++cut) {
        installStandard(golden.substr(0, cut));
        try {
            load();
            ADD_FAILURE() << "a file cut at " << cut << " loaded";
        } catch (const qel::AutomationError& e) {
            EXPECT_NE(e.description().find("Proto.cmd"), std::string::npos) << cut;
        }
    }
    // Counts: the command count sits at byte 52, the query's entry count at 76.
    const auto patched = [&](size_t at, int32_t v) {
        std::string b = golden;
        // Four bytes replace four, so all later positions stay where they were.
        b.replace(at, 4, kivtest::le32(v));
        return b;
    };
    // The identifier position at 19 must fit 16 bits; the first Value text "12" sits at 131.
    std::string notANumber = golden;
    // The new text is as long as the old one, so only its content is wrong.
    notANumber.replace(131, 2, "1x");
    // Covers negative counts, one far beyond the file's size, and 40000 and 70000, which do not
    // fit a signed 16-bit number.
    for (const auto& bad : {patched(52, -1), patched(52, 0x7FFFFFFF), patched(76, -5),
                            patched(76, 40000), patched(0, -7), patched(19, 70000), notANumber}) {
        installStandard(bad);
        try {
            load();
            ADD_FAILURE() << "a corrupt file loaded";
        } catch (const qel::AutomationError& e) {
            EXPECT_NE(e.description().find("Proto.cmd"), std::string::npos) << e.description();
        }
    }
    // A zero-byte file holds no commands.
    installStandard("");
    EXPECT_EQ(load()->Count(), 0);
}

// SIGXFSZ is ignored because its default action would end the test process; the write then fails
// with EFBIG, which Save has to report. The 20 extra commands push the new file over the 200-byte
// limit.
TEST_F(CommandsTest, FailedSaveKeepsTheOldFileAndTellsTheUser) {
    fs::create_directories(userFile().parent_path());
    writeBytes(userFile(), readBytes(fixture("golden-ProtoUser.cmd")));
    auto c = load();
    for (int i = 0; i < 20; ++i) {
        addMine(*c);
    }
    // A file size limit makes every larger write fail, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // afterwards.
    rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        qel::ScriptedAnswerer answers;
        // The answer must be scripted before Save, which asks for it while it runs.
        answers.expectMessage("Text 1058");
        c->Save();
        EXPECT_TRUE(answers.failures().empty());
        EXPECT_EQ(answers.pending(), 0u);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].title, "Text 1058");
        // Only the bits under the mask are compared; the other style bits may vary.
        EXPECT_EQ(answers.seen()[0].style & 0x70, qel::mb::Exclamation);
        // One box names the file and the system's reason.
        EXPECT_EQ(answers.seen()[0].text,
                  "Text 1058\nCannot write file: " + std::string(std::strerror(EFBIG)) + " (" +
                      userFile().string() + ")");
    }
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readBytes(userFile()), readBytes(fixture("golden-ProtoUser.cmd")));
    // No temporary file is left behind.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(userFile().parent_path()), fs::directory_iterator()),
        1);
}

TEST_F(CommandsTest, NoProtocolPathWritesNothing) {
    const fs::path cwd = fs::current_path();
    // A file written under a relative name would land in the temporary folder, where the checks
    // below would find it.
    fs::current_path(dir.path());
    CModbusCommands c;
    c.Load(opt, "", kInterface, "Proto");
    addMine(c);
    c.Save();
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(dir / "User.cmd"));
    EXPECT_FALSE(fs::exists(dir / "xdg" / "qelconfig" / "User.cmd"));
    EXPECT_EQ(CModbusCommands::userFileName("C:\\P\\Modbus.cmd"), "C:\\P\\ModbusUser.cmd");
    EXPECT_EQ(CModbusCommands::userFileName("Modbus"), "User.cmd");
}

TEST(CModbusTransaction, ValuesAndFlagsAsStored) {
    kivtest::TempDir dir;
    const auto p = dir / "t.bin";
    CModbusTransaction t;
    t.Add("A", 16, true, "L", 12, 1, false);
    t.Add("B", 18, false, "", 2.5, 0, true);
    {
        OCFileHandler f;
        f.OpenIt(p.string());
        t.Save(f);
        f.CloseIt();
    }
    const std::string bytes = readBytes(p);
    // Values are stored as text, a whole number without a decimal part: "12", not "12.0".
    EXPECT_NE(bytes.find(kivtest::text8("12")), std::string::npos);
    EXPECT_NE(bytes.find(kivtest::text8("2.5")), std::string::npos);
    // True is stored as -1, four FF bytes, at position 4 + 5 + 4 + 5 + 4 = 22. Each 5 is a
    // one-letter text behind its four-byte length.
    EXPECT_EQ(bytes.substr(4 + 5 + 4 + 5 + 4, 4), kivtest::le32(-1)); // IsStatic true
    CModbusTransaction back;
    // This entry must vanish: LoadCustom replaces the contents, and appending would leave three
    // entries, unequal to t.
    back.Add("old", 1, false, "", 0, 0, false);
    OCFileHandler f;
    f.OpenIt(p.string());
    back.LoadCustom(f);
    EXPECT_EQ(back, t);
    EXPECT_THROW(back.Name(3), qel::AutomationError);
}

} // namespace
