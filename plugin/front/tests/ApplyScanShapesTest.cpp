// Configurations of every shape the tree menus, paste and node files build, applied to the
// simulated gateway and scanned back: the tree comes back with the same elements, names and slave
// addresses, or differs only where the image cannot hold what was built. The plug-in object is the
// one the host drives, the gateway is on a pseudo-terminal behind the real link library.
#include "LinkTestSupport.h"

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/editors/commands/frmCommands.h"
#include "plugin/editors/mailbox/frmMailboxEdit.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>

namespace kivfront {
namespace {

namespace fs = std::filesystem;

// The menus' action numbers.
constexpr int32_t kNewTransaction = 4;
constexpr int32_t kSaveNodeFile = 27;
constexpr int32_t kLoadNodeFile = 28;
constexpr int32_t kLoadNodeFileBefore = 29;
constexpr int32_t kAddBroadcaster = 30;
constexpr int32_t kPropertyChanged = -12;
constexpr int32_t kPaste = -14;
constexpr int32_t kCopy = -15;
constexpr int32_t kCut = -16;
constexpr int32_t kDelete = -17;
const char* const kFirstFolderTransaction =
    "(//*[@Type='Transactions'])[1]/*[@Type='Transaction'][1]";

std::string nth(const char* xpath, int n) {
    return "(" + std::string(xpath) + ")[" + std::to_string(n) + "]";
}

// The building steps are public: the table's rows call them.
class ApplyScan : public LinkFixture {
public:
    ApplyScan() {
        qel::setPromptHandler([this](const qel::Prompt& p) {
            if (p.kind == qel::Prompt::Kind::OpenFile || p.kind == qel::Prompt::Kind::SaveFile) {
                qel::PromptAnswer a;
                if (!files.empty()) {
                    a.text = files.front().string();
                    files.pop_front();
                }
                return a;
            }
            messages.push_back(p.text);
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (!cancelOn.empty() && p.text.find(cancelOn) != std::string::npos) {
                a.button = qel::mb::Cancel;
            }
            return a;
        });
        // The warning before writing shows just the parts it names.
        writeLanguage(folder.path(), {{1280, "XXXX"},
                                      {1638, "XXXX"},
                                      {1281, "XXXX @YYYY"},
                                      {1342, "XXXX #ZZZZ @YYYY"},
                                      {1522, "XXXX #YYYY after ZZZZ"},
                                      {1523, "XXXX #YYYY off"},
                                      {1285, "Off:%nXXXX"},
                                      {1286, "XXXX sends to YYYY, node ZZZZ"},
                                      {1287, "XXXX sends to YYYY, broadcast ZZZZ"}});
        driver->start();
        startLink();
        goOnline();
    }
    ~ApplyScan() override { qel::setPromptHandler({}); }
    using LinkFixture::folder;
    using LinkFixture::state;
    using LinkFixture::windows;

    pugi::xml_node options() const { return driver->options->document_element(); }
    pugi::xml_node at(const std::string& xpath) const {
        return driver->config->select_node(xpath.c_str()).node();
    }

    void newConfiguration() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        validate();
    }
    void validate() {
        driver->rekey();
        std::string key;
        (*driver)->Validate(driver->options, driver->config, key);
    }
    void act(int32_t index, const std::string& xpath) {
        const std::string key = driver->keyAt(xpath);
        ASSERT_FALSE(key.empty()) << xpath;
        driver->nodeAction(index, key);
    }
    // As the grid does: the value written into the element, then the change announced.
    void setAddress(const std::string& node, int address) {
        pugi::xml_node e = at(node);
        if (!kiv::OwnProperty(e, "[SlaveAddress]")) {
            pugi::xml_node p = e.prepend_child("Property");
            p.append_attribute("Name") = "[SlaveAddress]";
            p.append_attribute("Value") = "1";
        }
        kiv::OwnProperty(e, "[SlaveAddress]").attribute("Value") = address;
        act(kPropertyChanged, node);
    }
    // As the tree's label edit does: the new name, then the rename announced.
    void rename(const std::string& element, const char* name) {
        at(element).attribute("Name") = name;
        act(kRenamed, element);
    }
    // The node saved to a node file, edited there as `edit` says, and loaded in front of the
    // node it came from (as the sub-network's last node with `asChild`).
    void throughNodeFile(const std::string& node, const std::function<void(pugi::xml_node)>& edit,
                         bool asChild = false) {
        const fs::path file = folder.path() / ("node" + std::to_string(++nodeFiles) + ".xml");
        files.push_back(file);
        std::string key = driver->keyAt(node);
        driver->action(kSaveNodeFile, key);
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(file.c_str()));
        edit(saved.document_element().select_node("*[@Type='Node']").node());
        ASSERT_TRUE(saved.save_file(file.c_str()));
        files.push_back(file);
        act(asChild ? kLoadNodeFile : kLoadNodeFileBefore, asChild ? kSubNetwork : node);
    }
    // The largest configuration the protocol's image holds, its broadcaster and error-handler
    // transactions as their menus make them: a broadcast carries the broadcast value, an
    // error-handler transaction is its command's frame without the filler objects.
    void useLargest() {
        driver->config = kiv::BuildLargestConfiguration(state(), options()).config;
        kiv::CModbusCommands& commands = *state().Commands;
        const std::string link =
            commands.Query(0)->Link(static_cast<int16_t>(commands.BroadcastReference + 1));
        for (const pugi::xml_node t :
             kiv::DescendantsOfType(at("//*[@Type='Broadcaster']"), kiv::doctype::Transaction)) {
            kiv::SetPropertyValue(t, link, commands.BroadcastValue);
        }
        for (pugi::xml_node t :
             kiv::DescendantsOfType(at("//*[@Type='ErrorHandler']"), kiv::doctype::Transaction)) {
            auto objects = kiv::FrameObjects(t);
            while (!objects.empty() && kiv::IdentifyCommand(&commands, t, options(), false) == 0) {
                t.remove_child(objects.back());
                objects.pop_back();
            }
        }
        validate();
    }
    // Takes the transactions of a node's folder out, by position (1-based) in the node.
    static void dropTransactions(pugi::xml_node node, int folder,
                                 const std::vector<int>& transactions) {
        pugi::xml_node f = kiv::ChildrenOfType(node, "Transactions").at(folder - 1);
        const auto all = kiv::ChildrenOfType(f, "Transaction");
        for (int t : transactions) {
            f.remove_child(all.at(t - 1));
        }
    }

    // The tree under the sub-network as the host shows it: type and name of every element, the
    // slave address of a node, the instance type of a transaction.
    std::string outline() const {
        std::string out;
        outlineOf(at(kSubNetwork), 0, out);
        return out;
    }
    void outlineOf(pugi::xml_node parent, int depth, std::string& out) const {
        for (const pugi::xml_node e : parent.children()) {
            const std::string_view type = kiv::TypeOf(e);
            if (type.empty() || type == "Property") {
                continue;
            }
            out += std::string(2 * depth, ' ') + std::string(type) + " \"" +
                   e.attribute("Name").value() + "\"";
            if (type == "Node") {
                out += " @" + std::to_string(static_cast<int>(
                                  kiv::PropertyValue(e, "[SlaveAddress]", options())));
            } else if (type == "Transaction") {
                out += " i" + std::to_string(static_cast<int>(
                                  kiv::PropertyValue(e, "[InstanceType]", options())));
            }
            out += "\n";
            outlineOf(e, depth + 1, out);
        }
    }

    // Apply as the host does it (-6, then the configuration to the gateway, naming it in the name
    // window), then Scan: the messages the plug-in showed on the way.
    std::vector<std::string> applyAndScan() {
        const std::vector<std::string> applied = apply();
        qel::XmlDocument scanned = scan();
        EXPECT_TRUE(scanned);
        if (scanned) {
            driver->config = scanned;
            validate();
        }
        return applied;
    }
    std::vector<std::string> apply() {
        messages.clear();
        std::string key;
        driver->action(kApply, key);
        write(qel::DevModule, "");
        return messages;
    }
    // The configuration written (Apply, Save As), its name typed into the name window when the
    // plug-in asks for one: a configuration without a name of its own.
    void write(int16_t device, std::string path) {
        const auto run = [&] {
            std::string language;
            (*driver)->Config(device, driver->options, path, language, driver->config);
        };
        if (!state().ConfigName.empty() && state().ConfigName != state().Text(1112)) {
            run();
            return;
        }
        qel::test::driveModal(
            "frmInputCfgName",
            [](QWidget* w) {
                auto* name = w->findChild<QLineEdit*>("Text1");
                QTest::mouseClick(name, Qt::LeftButton);
                name->selectAll();
                QTest::keyClicks(name, "line");
                QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            },
            run);
    }
    // The configuration as the gateway gives it back, before any naming pass.
    qel::XmlDocument scan() {
        int16_t device = qel::DevModule;
        std::string path, language;
        return (*driver)->Config(device, driver->options, path, language);
    }
    // Save as File > Save As does; the messages shown on the way.
    std::vector<std::string> save(const fs::path& file) {
        messages.clear();
        write(qel::DevDisk, file.string());
        return messages;
    }
    // The file as Open reads it (with its names file when there is one), before any naming pass.
    qel::XmlDocument read(const fs::path& file) {
        int16_t device = qel::DevDisk;
        std::string path = file.string(), language;
        return (*driver)->Config(device, driver->options, path, language);
    }
    // Open: the file read, then named as the host's Validate names it.
    void open(const fs::path& file) {
        qel::XmlDocument opened = read(file);
        ASSERT_TRUE(opened);
        driver->config = opened;
        validate();
    }

    std::deque<fs::path> files;
    std::vector<std::string> messages;
    std::string cancelOn; // a message holding this text is answered Cancel
    int nodeFiles = 0;
};

struct Shape {
    const char* name;
    std::function<void(ApplyScan&)> build;
    std::string expected; // the tree scanned back; empty: the tree built
    std::string asked;    // the messages Apply shows, one a line
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"NewConfiguration", [](ApplyScan&) {}, "", ""},
        {"OneNodeWithAFolder", [](ApplyScan& t) { t.act(kAddTransactionsFolder, kNode); }, "", ""},
        {"SeveralNamedNodesWithTheirAddresses",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             for (int n = 2; n <= 3; ++n) {
                 t.act(kNewNode, kSubNetwork);
                 t.act(kAddTransactionsFolder, nth(kNode, n));
                 t.act(kAddTransactionsFolder, nth(kNode, n));
                 t.setAddress(nth(kNode, n), 3 + n);
             }
             t.rename(nth(kNode, 3), "Pump 9");
         },
         "", ""},
        {"EmptyNodeBeforeOneWithTransactions",
         [](ApplyScan& t) {
             t.rename(kNode, "Idle");
             t.act(kNewNode, kSubNetwork);
             t.act(kAddTransactionsFolder, nth(kNode, 2));
             t.setAddress(nth(kNode, 2), 2);
         },
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @2\n"
         "  Transactions \"T1017 1\"\n"
         "    Transaction \"Response\" i2\n"
         "    Transaction \"Query\" i1\n",
         "Idle @1\n"},
        {"FolderOfOneTransactionBeforeAnotherNode",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.throughNodeFile(kNode,
                               [](pugi::xml_node n) { ApplyScan::dropTransactions(n, 1, {1}); });
             t.rename(nth(kNode, 1), "Pump 9");
             t.setAddress(nth(kNode, 1), 5);
             t.setAddress(nth(kNode, 2), 6);
         },
         "", ""},
        // Node files holding such folders are refused, and no menu deletes a transaction of a
        // folder: the delete is sent as the host would send it without its menu.
        {"FolderOfOneTransactionBeforeAnotherFolder",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.act(kAddTransactionsFolder, kNode);
             t.act(kDelete, kFirstFolderTransaction);
         },
         // Read back two by two in the image's order.
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @1\n"
         "  Transactions \"T1017 1\"\n"
         "    Transaction \"Query\" i1\n"
         "    Transaction \"Response\" i2\n"
         "  Transactions \"T1017 2\"\n"
         "    Transaction \"Query\" i1\n",
         "T1117 @1 / T1017 1\nT1117 @1 / T1017 2\n"},
        {"EmptyFolder",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.act(kAddTransactionsFolder, kNode);
             t.act(kDelete, kFirstFolderTransaction);
             t.act(kDelete, kFirstFolderTransaction);
         },
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @1\n"
         "  Transactions \"T1017 1\"\n"
         "    Transaction \"Response\" i2\n"
         "    Transaction \"Query\" i1\n",
         "T1117 @1 / T1017 1\nT1117 @1 / T1017 2\n"},
        {"EmptyBroadcaster", [](ApplyScan& t) { t.act(kAddBroadcaster, kSubNetwork); },
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @1\n",
         "T1133\n"},
        {"BroadcasterWithATransaction",
         [](ApplyScan& t) {
             t.act(kAddBroadcaster, kSubNetwork);
             t.act(kNewTransaction, "//*[@Type='Broadcaster']");
             t.act(kAddTransactionsFolder, kNode);
         },
         "", ""},
        {"PastedCopyOfANode",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.act(kCopy, kNode);
             t.act(kPaste, kSubNetwork);
         },
         // The copy has the address of the node before: one node polls that device.
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @1\n"
         "  Transactions \"T1017 1\"\n"
         "    Transaction \"Response\" i2\n"
         "    Transaction \"Query\" i1\n"
         "  Transactions \"T1017 2\"\n"
         "    Transaction \"Response\" i2\n"
         "    Transaction \"Query\" i1\n",
         // The duplicate address is asked about first; the first node comes back with the
         // copy's folder.
         "T1343\nT1117 #1 @1\nT1117 #2 @1\n"},
        {"LargestConfiguration", [](ApplyScan& t) { t.useLargest(); }, "", ""},
    };
    return all;
}

class ApplyScanShape : public ApplyScan, public ::testing::WithParamInterface<size_t> {};

TEST_P(ApplyScanShape, ComesBackOrDiffersOnlyWhereTheImageCannotHoldIt) {
    const Shape& shape = shapes()[GetParam()];
    newConfiguration();
    // The shipped default protocol: paired transactions and an error handler.
    ASSERT_EQ(state().MessageScheme, 2);
    shape.build(*this);
    const std::string built = outline();
    const std::vector<std::string> asked = applyAndScan();
    std::string said;
    for (const std::string& m : asked) {
        said += m + "\n";
    }
    EXPECT_EQ(outline(), shape.expected.empty() ? built : shape.expected)
        << "built:\n"
        << built << "asked on Apply:\n"
        << said;
    // What comes back whole needs no word before it is written; what does not is named.
    EXPECT_EQ(said, shape.asked);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ApplyScanShape, ::testing::Range<size_t>(0, shapes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(shapes()[info.param].name);
                         });

// The telegrams a written configuration sends: the Broadcaster's and every node's transactions
// with the slave-address byte of each (the first object of the frame), as "@node: byte byte ..."
// ("*:" for the Broadcaster).
std::string telegramAddresses(const qel::XmlDocument& written, pugi::xml_node options) {
    if (!written) {
        return "nothing read";
    }
    std::string out;
    for (const pugi::xpath_node& found :
         written->document_element().select_nodes(".//*[@Type='Broadcaster' or @Type='Node']")) {
        const pugi::xml_node holder = found.node();
        out += kiv::HasType(holder, kiv::doctype::Broadcaster)
                   ? "*:"
                   : "@" +
                         std::to_string(static_cast<int>(
                             kiv::PropertyValue(holder, "[SlaveAddress]", options))) +
                         ":";
        for (const pugi::xml_node t : kiv::DescendantsOfType(holder, kiv::doctype::Transaction)) {
            const auto objects = kiv::FrameObjects(t);
            out += objects.empty() ? std::string(" -")
                                   : " " + std::to_string(static_cast<int>(kiv::PropertyValue(
                                               objects.front(), "[Value]", options)));
        }
        out += "\n";
    }
    return out;
}

constexpr int32_t kNewReadHoldingRegisters = 10003; // Node > New Command, command number 3
constexpr int32_t kInsertErrorHandlerCommand = 36;
const char* const kErrorHandler = "//*[@Type='ErrorHandler']";

struct TelegramRoute {
    const char* name;
    std::function<void(ApplyScan&)> step;
    const char* folderName; // what the tree shows for the folder afterwards
};

const std::vector<TelegramRoute>& telegramRoutes() {
    static const std::vector<TelegramRoute> all = {
        {"SystemNamedFolder", [](ApplyScan&) {}, "Read Holding Registers"},
        {"RenamedFolder", [](ApplyScan& t) { t.rename(kFolder, "Pumps"); },
         "Pumps####(Read Holding Registers)"},
        {"RenamedTransaction",
         [](ApplyScan& t) {
             t.rename(std::string(kFolder) + "/*[@Type='Transaction'][2]", "Poll");
         },
         "Read Holding Registers"},
        {"CommandEditedSoItNoLongerMatches",
         [](ApplyScan& t) {
             // As the command list window stores an edited standard command: the query without
             // its quantity column.
             kiv::CModbusCommands& commands = *t.state().Commands;
             const int32_t i = commands.IndexFromCommandNumber(3);
             auto query = std::make_shared<kiv::CModbusTransaction>();
             const auto& old = *commands.Query(i);
             for (int16_t j = 1; j <= old.Count(); ++j) {
                 if (old.Name(j) != "Quantity of registers") {
                     query->Add(old.Name(j), old.ID(j), old.IsStatic(j), old.Link(j), old.Value(j),
                                old.Master(j), old.EditMode(j));
                 }
             }
             ASSERT_LT(query->Count(), old.Count());
             commands.EditStandard = true;
             commands.ReplaceCustomCommand(i, commands.Name(i), commands.CommandID(i),
                                           commands.TypeOfCommand(i), query, commands.Response(i),
                                           commands.InstanceUsed(i));
             t.validate();
         },
         "T1017 1"},
        {"RenamedFolderSavedAndOpened",
         [](ApplyScan& t) {
             t.rename(kFolder, "Pumps");
             const fs::path file = t.folder.path() / "pumps.cfg";
             t.save(file);
             ASSERT_TRUE(fs::exists(fs::path(file).replace_extension(".cfx")));
             t.open(file);
         },
         "Pumps####(Read Holding Registers)"},
        {"RenamedFolderOpenedWithoutItsNamesFile",
         [](ApplyScan& t) {
             t.rename(kFolder, "Pumps");
             const fs::path file = t.folder.path() / "pumps.cfg";
             t.save(file);
             fs::remove(fs::path(file).replace_extension(".cfx"));
             t.open(file);
         },
         "Read Holding Registers"},
        {"RenamedFolderScanned",
         [](ApplyScan& t) {
             t.rename(kFolder, "Pumps");
             t.applyAndScan();
         },
         "Pumps####(Read Holding Registers)"},
    };
    return all;
}

class TelegramFollowsNode : public ApplyScan, public ::testing::WithParamInterface<size_t> {};

TEST_P(TelegramFollowsNode, WrittenTelegramCarriesTheNodesNewSlaveAddress) {
    const TelegramRoute& route = telegramRoutes()[GetParam()];
    newConfiguration();
    setAddress(kNode, 5);
    act(kNewReadHoldingRegisters, kNode);
    validate();
    ASSERT_STREQ(at(kFolder).attribute("Name").value(), "Read Holding Registers");
    route.step(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_STREQ(at(kFolder).attribute("Name").value(), route.folderName);

    setAddress(kNode, 7);
    const std::string expected = "@7: 7 7\n";
    const fs::path file = folder.path() / "moved.cfg";
    save(file);
    EXPECT_EQ(telegramAddresses(read(file), options()), expected) << "saved";
    EXPECT_EQ(apply(), std::vector<std::string>{});
    EXPECT_EQ(telegramAddresses(scan(), options()), expected) << "applied";
}

INSTANTIATE_TEST_SUITE_P(Routes, TelegramFollowsNode,
                         ::testing::Range<size_t>(0, telegramRoutes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(telegramRoutes()[info.param].name);
                         });

TEST_F(ApplyScan, TelegramToAnotherDeviceIsNamedBeforeWriting) {
    newConfiguration();
    setAddress(kNode, 5);
    // As the command list window stores a user's command whose address column holds a typed
    // number instead of the link: a copy of Read Holding Registers under function code 65.
    kiv::CModbusCommands& commands = *state().Commands;
    const int32_t standard = commands.IndexFromCommandNumber(3);
    const auto typed = [](const kiv::CModbusTransaction& from) {
        auto to = std::make_shared<kiv::CModbusTransaction>();
        for (int16_t j = 1; j <= from.Count(); ++j) {
            const bool address = from.Link(j) == "[SlaveAddress]";
            const bool function = from.Name(j) == "Function code";
            to->Add(from.Name(j), from.ID(j), from.IsStatic(j), address ? "" : from.Link(j),
                    address ? 5 : (function ? 65 : from.Value(j)), from.Master(j),
                    from.EditMode(j));
        }
        return to;
    };
    commands.AddCustomCommand("Pump poll", 65, 0, typed(*commands.Query(standard)),
                              typed(*commands.Response(standard)), 1);
    act(10065, kNode);
    validate();
    ASSERT_STREQ(at(kFolder).attribute("Name").value(), "Pump poll");
    const fs::path file = folder.path() / "pump.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{});

    setAddress(kNode, 7);
    const std::string named = "Off:\n"
                              "T1117 @7 / Pump poll / Response sends to 5, node 7\n"
                              "T1117 @7 / Pump poll / Query sends to 5, node 7";
    const auto names = [&](const std::vector<std::string>& shown) {
        return std::find(shown.begin(), shown.end(), named) != shown.end();
    };
    cancelOn = "Off:";
    EXPECT_TRUE(names(save(file)));
    EXPECT_EQ(telegramAddresses(read(file), options()), "@5: 5 5\n") << "Cancel wrote the file";
    cancelOn.clear();
    EXPECT_TRUE(names(save(file)));
    EXPECT_EQ(telegramAddresses(read(file), options()), "@7: 5 5\n");
    EXPECT_TRUE(names(apply()));
    EXPECT_EQ(telegramAddresses(scan(), options()), "@7: 5 5\n");
}

TEST_F(ApplyScan, ErrorHandlerCommandStaysInTheErrorHandler) {
    newConfiguration();
    ASSERT_EQ(state().MessageScheme, 2);
    act(kNewReadHoldingRegisters, kNode);
    windows->commandAnswer = "Exception Response";
    act(kInsertErrorHandlerCommand, kErrorHandler);
    EXPECT_EQ(windows->commandTypeAsked, 2); // the list offers the error handler's commands
    validate();
    const std::string built = outline();
    EXPECT_EQ(built, "ErrorHandler \"T1158\"\n"
                     "  Transaction \"Exception Response\" i2\n"
                     "    Byte \"Slave address\"\n"
                     "    Byte \"Function code\"\n"
                     "    Byte \"Exception code\"\n"
                     "    Checksum \"CRC\"\n"
                     "Node \"T1117\" @1\n"
                     "  Transactions \"Read Holding Registers\"\n"
                     "    Transaction \"Response\" i2\n"
                     "      Byte \"Slave address\"\n"
                     "      Byte \"Function code\"\n"
                     "      Byte \"Byte count\"\n"
                     "      Data \"Register values\"\n"
                     "      Checksum \"CRC\"\n"
                     "    Transaction \"Query\" i1\n"
                     "      Byte \"Slave address\"\n"
                     "      Byte \"Function code\"\n"
                     "      Word \"Starting address\"\n"
                     "      Word \"Quantity of registers\"\n"
                     "      Checksum \"CRC\"\n");

    const fs::path file = folder.path() / "handler.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{});
    open(file);
    EXPECT_EQ(outline(), built) << "opened";

    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(outline(), built) << "scanned";
}

constexpr int32_t kNewReadCoils = 10001; // Node > New Command, command number 1
const char* const kHandlerCommand = "//*[@Type='ErrorHandler']/*[@Type='Transaction']";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ErrorHandlerCommand : public ApplyScan {
public:
    // Exception Response in the Error Handler, Read Coils at the node of slave address 7.
    void build() {
        newConfiguration();
        setAddress(kNode, 7);
        windows->commandAnswer = "Exception Response";
        act(kInsertErrorHandlerCommand, kErrorHandler);
        act(kNewReadCoils, kNode);
        validate();
    }
    // The block's slave address and the telegram's first byte (its slave address).
    std::string addresses() const {
        const pugi::xml_node t = at(kHandlerCommand);
        const auto objects = kiv::FrameObjects(t);
        return std::to_string(
                   static_cast<int>(kiv::PropertyValue(t, "[SlaveAddress]", options()))) +
               " " +
               (objects.empty() ? std::string("-")
                                : std::to_string(static_cast<int>(
                                      kiv::PropertyValue(objects.front(), "[Value]", options()))));
    }
    std::string name() const { return at(kHandlerCommand).attribute("Name").value(); }
};

// The command the gateway receives in place of an answer comes from no node: it keeps the slave
// address it was written with through Open, Save and Apply + Scan, whatever the nodes' addresses.
TEST_F(ErrorHandlerCommand, KeepsItsOwnSlaveAddressAndSavesBackByteForByte) {
    build();
    ASSERT_EQ(addresses(), "1 1");
    const fs::path file = folder.path() / "handler.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{});
    const std::string written = bytesOf(file);
    open(file);
    EXPECT_EQ(addresses(), "1 1") << "opened";
    EXPECT_EQ(save(file), std::vector<std::string>{});
    EXPECT_TRUE(bytesOf(file) == written) << "opened and saved again, the file changed";

    setAddress(kHandlerCommand, 3);
    EXPECT_EQ(addresses(), "3 3") << "typed";
    setAddress(kNode, 9);
    act(kNewNode, kSubNetwork);
    setAddress(nth(kNode, 2), 4);
    act(kNewReadCoils, nth(kNode, 2));
    EXPECT_EQ(addresses(), "3 3") << "the nodes' addresses changed";
    applyAndScan();
    EXPECT_EQ(addresses(), "3 3") << "applied and scanned";
    EXPECT_EQ(telegramAddresses(driver->config, options()), "@9: 9 9\n@4: 4 4\n");
}

// A name the user gives an Error Handler command stays, the command's name shown behind it, as
// for a transaction of the Broadcaster.
TEST_F(ErrorHandlerCommand, KeepsTheNameTheUserGaveIt) {
    build();
    ASSERT_EQ(name(), "Exception Response");
    rename(kHandlerCommand, "Pump fault");
    EXPECT_EQ(name(), "Pump fault####(Exception Response)");
    const fs::path file = folder.path() / "named.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{});
    open(file);
    EXPECT_EQ(name(), "Pump fault####(Exception Response)") << "opened";
    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(name(), "Pump fault####(Exception Response)") << "applied and scanned";
    // The command's own name given back hands the naming back to the system.
    rename(kHandlerCommand, "exception response");
    validate();
    EXPECT_EQ(name(), "Exception Response");
}

// The recording windows, but with the command list the plug-in library opens.
class RealCommandList : public LogWindows {
public:
    int32_t SelectCommand(const qel::PicturePtr& icon, kiv::CModbusCommands& commands,
                          const std::vector<std::string>& inLinks,
                          const std::vector<std::string>& outLinks, int32_t messageScheme,
                          bool editOnDblClick, int32_t typeOfCommand, const std::string& errorList,
                          const std::string& errorListData, pugi::xml_node options) override {
        kiv::frmCommands dialog;
        kiv::SetDialogIcon(dialog, icon);
        return dialog.SelectCommand(commands, inLinks, outLinks, messageScheme, editOnDblClick,
                                    typeOfCommand, errorList, errorListData, options);
    }
};

constexpr int32_t kNewCommand = 17;
constexpr int32_t kInsertCommandBefore = 24;
constexpr int32_t kNewByte = 11;
const char* const kBroadcast = "//*[@Type='Broadcaster']/*[@Type='Transaction']";
const char* const kFirstQuery =
    "(//*[@Type='Node'])[1]/*[@Type='Transactions']/*[@Type='Transaction'][2]";

// Two named nodes polling their devices and a Broadcaster, the command list the real window.
class Broadcast : public ApplyScan {
public:
    Broadcast() {
        windows = std::make_shared<RealCommandList>();
        object->SetWindows(windows);
    }
    void build() {
        newConfiguration();
        act(kNewReadHoldingRegisters, kNode);
        rename(kNode, "Pump station 1");
        setAddress(kNode, 10);
        act(kNewNode, kSubNetwork);
        act(kNewReadHoldingRegisters, nth(kNode, 2));
        rename(nth(kNode, 2), "Flow meter 2");
        setAddress(nth(kNode, 2), 20);
        act(kAddBroadcaster, kSubNetwork);
    }
    // The command list opened by the action on the element, the command's row clicked, then
    // File > OK, all with the mouse.
    void chooseCommand(int32_t action, const std::string& on, const QString& name) {
        qel::test::driveModal(
            "frmCommands",
            [&](QWidget* w) {
                auto* list = w->findChild<QTreeWidget*>("List1");
                const auto rows = list->findItems(name, Qt::MatchExactly, 2);
                ASSERT_EQ(rows.size(), 1) << name.toStdString();
                list->scrollToItem(rows.front());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(rows.front()).center());
                auto* bar = w->findChild<QMenuBar*>();
                auto* file = w->findChild<QMenu*>("mnuFile");
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(file->menuAction()).center());
                ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
                w->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() / "broadcast-list.png").string()));
                QTest::mouseClick(file, Qt::LeftButton, {},
                                  file->actionGeometry(w->findChild<QAction*>("mnuOK")).center());
            },
            [&] { act(action, on); });
    }
};

struct BroadcastRoute {
    const char* name;
    std::function<void(Broadcast&)> add;
};

const std::vector<BroadcastRoute>& broadcastRoutes() {
    static const std::vector<BroadcastRoute> all = {
        {"NewCommandFromTheList",
         [](Broadcast& t) {
             t.chooseCommand(kNewCommand, kBroadcaster, "Broadcast Write Multiple Registers");
         }},
        {"InsertedBeforeAHandMadeOne",
         [](Broadcast& t) {
             t.act(kNewTransaction, kBroadcaster);
             t.chooseCommand(kInsertCommandBefore, kBroadcast,
                             "Broadcast Write Multiple Registers");
         }},
        // Function code 16: the list's first command of that number, an ordinary one.
        {"CommandByItsNumber", [](Broadcast& t) { t.act(10016, kBroadcaster); }},
        {"HandMadeWithAnAddressByte",
         [](Broadcast& t) {
             t.act(kNewTransaction, kBroadcaster);
             t.act(kNewByte, kBroadcast);
         }},
        // A node's query carries that node's address as a property of its own.
        {"QueryOfANodeCopiedAndPasted",
         [](Broadcast& t) {
             t.act(kCopy, kFirstQuery);
             t.act(kPaste, kBroadcaster);
         }},
        {"QueryOfANodeCutAndPasted",
         [](Broadcast& t) {
             t.act(kCut, kFirstQuery);
             t.act(kPaste, kBroadcaster);
         }},
    };
    return all;
}

class BroadcastComesBack : public Broadcast, public ::testing::WithParamInterface<size_t> {};

// Whatever put it there, a transaction of the Broadcaster goes to every device: slave address 0
// in its block and its telegram, written without a word, and back in the Broadcaster from the
// file and from the gateway, the nodes keeping their names and addresses.
TEST_P(BroadcastComesBack, ItReachesEveryDeviceAndTheNodesKeepTheirNames) {
    build();
    broadcastRoutes()[GetParam()].add(*this);
    ASSERT_FALSE(HasFatalFailure());
    validate();
    const std::string built = outline();
    ASSERT_NE(built.find("Broadcaster \"T1133\"\n  Transaction"), std::string::npos) << built;
    for (const pugi::xml_node t :
         kiv::DescendantsOfType(at(kBroadcaster), kiv::doctype::Transaction)) {
        EXPECT_EQ(kiv::PropertyValue(t, "[SlaveAddress]", options()), 0) << built;
    }
    const std::string telegrams = telegramAddresses(driver->config, options());
    EXPECT_EQ(telegrams.substr(0, telegrams.find('\n')).find_first_not_of("*: 0-"),
              std::string::npos)
        << telegrams;

    const fs::path file = folder.path() / "plant.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{});
    EXPECT_EQ(telegramAddresses(read(file), options()), telegrams) << "saved";
    open(file);
    EXPECT_EQ(outline(), built) << "opened";
    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(outline(), built) << "scanned";
    EXPECT_EQ(telegramAddresses(driver->config, options()), telegrams) << "scanned";
}

INSTANTIATE_TEST_SUITE_P(Routes, BroadcastComesBack,
                         ::testing::Range<size_t>(0, broadcastRoutes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(broadcastRoutes()[info.param].name);
                         });

// The broadcast the user chose keeps its name in the Broadcaster, its telegram to every device.
TEST_F(Broadcast, TheChosenBroadcastCommandShowsAsChosen) {
    build();
    chooseCommand(kNewCommand, kBroadcaster, "Broadcast Write Multiple Registers");
    validate();
    EXPECT_STREQ(at(kBroadcast).attribute("Name").value(), "Broadcast Write Multiple Registers");
    EXPECT_EQ(telegramAddresses(driver->config, options()), "*: 0\n@10: 10 10\n@20: 20 20\n");
}

// A broadcaster's telegram whose address byte names one device is named before writing.
TEST_F(Broadcast, ABroadcastToOneDeviceIsNamedBeforeWriting) {
    build();
    // A user's command whose address column holds a typed 5 instead of the link.
    kiv::CModbusCommands& commands = *state().Commands;
    const int32_t standard = commands.IndexFromCommandNumber(16);
    auto query = std::make_shared<kiv::CModbusTransaction>();
    const auto& from = *commands.Query(standard);
    for (int16_t j = 1; j <= from.Count(); ++j) {
        const bool address = from.Link(j) == "[SlaveAddress]";
        const bool function = from.Name(j) == "Function code";
        query->Add(from.Name(j), from.ID(j), from.IsStatic(j), address ? "" : from.Link(j),
                   address ? 5 : (function ? 66 : from.Value(j)), from.Master(j), from.EditMode(j));
    }
    commands.AddCustomCommand("Valve reset", 66, -1, query,
                              std::make_shared<kiv::CModbusTransaction>(), 1);
    chooseCommand(kNewCommand, kBroadcaster, "Valve reset");
    validate();
    const std::string named = "Off:\nT1133 / Valve reset sends to 5, broadcast 0";
    const auto names = [&](const std::vector<std::string>& shown) {
        return std::find(shown.begin(), shown.end(), named) != shown.end();
    };
    const fs::path file = folder.path() / "reset.cfg";
    EXPECT_TRUE(names(save(file)));
    EXPECT_TRUE(names(apply()));
}

// Two nodes given one slave address read back as one: the node that takes in the other's folders
// is named before writing as well as the one that goes.
TEST_F(ApplyScan, BothNodesOfASharedSlaveAddressAreNamed) {
    newConfiguration();
    const char* const names[] = {"Pump station 1", "Flow meter 2", "Valve block 3"};
    for (int n = 1; n <= 3; ++n) {
        if (n > 1) {
            act(kNewNode, kSubNetwork);
        }
        act(kNewReadHoldingRegisters, nth(kNode, n));
        rename(nth(kNode, n), names[n - 1]);
        setAddress(nth(kNode, n), 10 * n);
    }
    setAddress(nth(kNode, 3), 20);
    const std::vector<std::string> asked = applyAndScan();
    EXPECT_EQ(asked, (std::vector<std::string>{"T1343", "Flow meter 2 @20\nValve block 3 @20"}));
    EXPECT_EQ(outline(), "ErrorHandler \"T1158\"\n"
                         "Node \"Pump station 1\" @10\n"
                         "  Transactions \"Read Holding Registers\"\n"
                         "    Transaction \"Response\" i2\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Byte \"Byte count\"\n"
                         "      Data \"Register values\"\n"
                         "      Checksum \"CRC\"\n"
                         "    Transaction \"Query\" i1\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Word \"Starting address\"\n"
                         "      Word \"Quantity of registers\"\n"
                         "      Checksum \"CRC\"\n"
                         "Node \"Flow meter 2\" @20\n"
                         "  Transactions \"Read Holding Registers\"\n"
                         "    Transaction \"Response\" i2\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Byte \"Byte count\"\n"
                         "      Data \"Register values\"\n"
                         "      Checksum \"CRC\"\n"
                         "    Transaction \"Query\" i1\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Word \"Starting address\"\n"
                         "      Word \"Quantity of registers\"\n"
                         "      Checksum \"CRC\"\n"
                         "  Transactions \"Read Holding Registers\"\n"
                         "    Transaction \"Response\" i2\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Byte \"Byte count\"\n"
                         "      Data \"Register values\"\n"
                         "      Checksum \"CRC\"\n"
                         "    Transaction \"Query\" i1\n"
                         "      Byte \"Slave address\"\n"
                         "      Byte \"Function code\"\n"
                         "      Word \"Starting address\"\n"
                         "      Word \"Quantity of registers\"\n"
                         "      Checksum \"CRC\"\n");
}

// The recording windows, but with the mailbox message editor the plug-in library opens.
class RealMessageEditor : public LogWindows {
public:
    bool EditMessage(const qel::PicturePtr& icon, kiv::MbxMessageRecord& record, bool allowEdit,
                     const kiv::CmbxCustomFields& customFields) override {
        kiv::frmMailboxEdit window;
        kiv::SetDialogIcon(window, icon);
        return window.EditMessage(record, allowEdit, customFields);
    }
};

constexpr int32_t kEditMessage = 19;
constexpr int32_t kNewMessageBefore = 21;
constexpr int32_t kPasteBefore = -20;
constexpr int32_t kWriteMailboxFile = 31;
const char* const kFieldbus = "//*[@Type='Fieldbus']";
const char* const kMailbox = "//*[@Type='Mailbox']";

// The program started with the switch that opens the message editor's name box.
class MailboxNames : public ApplyScan {
public:
    MailboxNames() {
        windows = std::make_shared<RealMessageEditor>();
        object->SetWindows(windows);
        state().StartOptions = "mbxedit";
        newConfiguration();
    }
    // The editor opened by the action, its name box clicked, everything in it replaced by the
    // name typed (emptied when the name is empty), then File > OK with the mouse. The name box's
    // text when the editor opened.
    QString nameInEditor(int32_t action, const std::string& on, const QString& name) {
        QString shown;
        qel::test::driveModal(
            "frmMailboxEdit",
            [&](QWidget* w) {
                auto* box = w->findChild<QLineEdit*>("txtName");
                shown = box->text();
                QTest::mouseClick(box, Qt::LeftButton);
                EXPECT_TRUE(box->hasFocus());
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClicks(box, name);
                w->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() / "mailbox-name.png").string()));
                okByMenu(w);
            },
            [&] { reply = driver->nodeAction(action, driver->keyAt(on)).nodeKey; });
        validate();
        return shown;
    }
    // The editor opened by the action, a header word typed into its row (reached with the arrow
    // keys from the first) and ended with Enter, then File > OK with the mouse.
    void typeHeaderWord(int32_t action, const std::string& on, int row, int value) {
        qel::test::driveModal(
            "frmMailboxEdit",
            [&](QWidget* w) {
                auto* box = w->findChild<QWidget*>("HeaderEditor")->findChild<QLineEdit*>("Text1");
                QTest::mouseClick(box, Qt::LeftButton);
                ASSERT_TRUE(box->hasFocus());
                for (int i = 0; i < row; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                }
                QWidget* typed = QApplication::focusWidget();
                QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(typed, QString::number(value));
                QTest::keyClick(typed, Qt::Key_Return);
                okByMenu(w);
            },
            [&] { reply = driver->nodeAction(action, driver->keyAt(on)).nodeKey; });
        validate();
    }
    static void okByMenu(QWidget* w) {
        auto* bar = w->findChild<QMenuBar*>();
        auto* file = w->findChild<QMenu*>("mnuFile");
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
        QTest::mouseClick(file, Qt::LeftButton, {},
                          file->actionGeometry(w->findChild<QAction*>("mnuOK")).center());
    }
    // The record of the n-th message (from 1) as the plug-in holds it.
    const kiv::MbxMessageRecord& recordOf(int n) {
        return state().MailboxRecord(kiv::MailboxIndexOf(at(nth(kMailbox, n))));
    }
    std::string reply; // the reply words of the editor's action
    // A new message named in the editor, placed before the preloaded message that ends the
    // initialisation (reading the image stops there).
    void newMessage(const QString& name) {
        nameInEditor(kNewMessageBefore, nth(kMailbox, mailboxCount()), name);
    }
    int mailboxCount() const {
        return static_cast<int>(driver->config->select_nodes(kMailbox).size());
    }
    // The messages as the tree shows them, one a line, those the user named marked.
    std::string messages() const {
        std::string out;
        for (const pugi::xpath_node& m : driver->config->select_nodes(kMailbox)) {
            out += std::string(m.node().attribute("Name").value()) +
                   (kiv::UserNameOf(m.node()) == kiv::namedby::User ? " (user)" : "") + "\n";
        }
        return out;
    }
    // The preloaded messages with these lines before their last.
    static std::string withBeforeLast(const std::string& preloaded, const std::string& lines) {
        const size_t last = preloaded.rfind('\n', preloaded.size() - 2) + 1;
        return preloaded.substr(0, last) + lines + preloaded.substr(last);
    }
};

// Named in the editor, a message keeps its name in the file and in the editor, whether or not
// its definition went to the mailbox file first (then reading the file finds it preloaded).
TEST_F(MailboxNames, ANameGivenInTheEditorComesBackFromTheFile) {
    const std::string preloaded = messages();
    ASSERT_EQ(preloaded.substr(preloaded.rfind('\n', preloaded.size() - 2) + 1), "T1269\n");
    for (const bool definitionsWritten : {false, true}) {
        SCOPED_TRACE(definitionsWritten ? "mailbox file written" : "mailbox file not written");
        newConfiguration();
        newMessage("Pump start");
        const int named = mailboxCount() - 1;
        const std::string built = messages();
        EXPECT_EQ(built, withBeforeLast(preloaded, "Pump start (user)\n"));
        if (definitionsWritten) {
            act(kWriteMailboxFile, kFieldbus);
        }

        const fs::path file = folder.path() / "named.cfg";
        EXPECT_EQ(save(file), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(folder.path() / "named.cfx"));
        open(file);
        EXPECT_EQ(messages(), built) << "opened";
        EXPECT_FALSE(state().Changed);
        EXPECT_EQ(nameInEditor(kEditMessage, nth(kMailbox, named), "Pump stop"), "Pump start");
        EXPECT_EQ(messages(), withBeforeLast(preloaded, "Pump stop (user)\n"));
        EXPECT_TRUE(state().Changed) << "a new name is a change to save";
        EXPECT_NE(reply.find("Rename"), std::string::npos) << "the tree shows it";
        // Emptied, the name goes back to the program's: a preloaded message's caption.
        nameInEditor(kEditMessage, nth(kMailbox, named), "");
        EXPECT_EQ(messages(),
                  withBeforeLast(preloaded, definitionsWritten ? "T1130\n" : "T1134 1\n"));
        fs::remove(folder.path() / "named.cfx");
    }
}

// Named, renamed and unnamed in the editor, the messages come back so from the gateway.
TEST_F(MailboxNames, NamesGivenInTheEditorComeBackFromTheGateway) {
    const std::string preloaded = messages();
    const int first = mailboxCount();
    newMessage("Pump start");
    newMessage("Valve test");
    newMessage("Spare");
    nameInEditor(kEditMessage, nth(kMailbox, first), "Pump stop");
    nameInEditor(kEditMessage, nth(kMailbox, first + 2), "");
    const std::string built = messages();
    EXPECT_EQ(built, withBeforeLast(preloaded, "Pump stop (user)\nValve test (user)\nT1134 3\n"));
    EXPECT_TRUE(state().Changed);

    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(messages(), built) << "scanned";
}

// A preloaded message copied in front of the one that ends the initialisation and given another
// frame number in its editor comes back from the gateway as a message of its own: each keeps its
// frame number, and an edit of one leaves the other as it is.
TEST_F(MailboxNames, AlikeMessagesComeBackFromTheGatewayEachAsItWas) {
    const int last = mailboxCount();
    act(kCopy, nth(kMailbox, 3));
    act(kPasteBefore, nth(kMailbox, last));
    ASSERT_EQ(mailboxCount(), last + 1);
    typeHeaderWord(kEditMessage, nth(kMailbox, last), kiv::mbxword::FrameNumber, 3);
    ASSERT_EQ(recordOf(last).Header[kiv::mbxword::FrameNumber], 3);
    const std::string built = messages();

    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(messages(), built) << "scanned";
    EXPECT_EQ(recordOf(3).Header[kiv::mbxword::FrameNumber], 1);
    EXPECT_EQ(recordOf(last).Header[kiv::mbxword::FrameNumber], 3);
    typeHeaderWord(kEditMessage, nth(kMailbox, 3), kiv::mbxword::FrameNumber, 5);
    EXPECT_EQ(recordOf(3).Header[kiv::mbxword::FrameNumber], 5);
    EXPECT_EQ(recordOf(last).Header[kiv::mbxword::FrameNumber], 3) << "the other one kept its own";
}

// A message made to end the initialisation in front of others: the warning before Apply names
// every message the gateway would no longer take, and those a reading would put back switched
// off; Cancel writes nothing.
TEST_F(MailboxNames, MessagesAfterTheEndOfTheInitialisationAreNamedBeforeApplying) {
    struct Case {
        int before; // the message the new one goes in front of
        std::string warning;
    };
    const std::vector<Case> cases = {
        {6, "T1269 #7 after T1134 1"},
        // The optional messages after it come back switched off, after "Module initialisation".
        {3, "TCP/IP settings #4 after T1134 1\nModbus TCP settings #5 after T1134 1\n"
            "Area lengths #6 after T1134 1\nT1269 #7 after T1134 1\nTCP/IP settings #3 off\n"
            "Modbus TCP settings #4 off\nArea lengths #5 off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        newConfiguration();
        nameInEditor(kNewMessageBefore, nth(kMailbox, c.before), "");
        typeHeaderWord(kEditMessage, nth(kMailbox, c.before), kiv::mbxword::Command, 3);
        ASSERT_EQ(recordOf(c.before).Header[kiv::mbxword::Command], 3);

        // Named already: the warning comes before the name window, and Cancel ends the Apply
        // there.
        state().ConfigName = "line";
        cancelOn = "#";
        gateway().sim.clearFrames();
        EXPECT_EQ(apply(), std::vector<std::string>{c.warning});
        EXPECT_EQ(gateway().sim.frameCount(0x21), 0u) << "nothing written";
    }
}

// Names given in the editor belong to the configuration they were applied with: scanned back
// they come, but once the gateway holds another configuration (applied from another computer,
// with as many messages and transactions), none of them shows on its messages.
TEST_F(MailboxNames, NamesReachOnlyTheConfigurationTheyWereAppliedWith) {
    const std::string preloaded = messages();
    // The other computer's configuration: only the preloaded messages, a name of its own.
    state().ConfigName = "Plant B";
    const fs::path other = folder.path() / "other.cfg";
    EXPECT_EQ(save(other), std::vector<std::string>{});
    const std::string otherImage = readFile(other);
    ASSERT_EQ(otherImage.size(), 16368u);

    newConfiguration();
    nameInEditor(kEditMessage, nth(kMailbox, mailboxCount()), "Finish init");
    const std::string named = messages();
    ASSERT_NE(named, preloaded);
    EXPECT_EQ(applyAndScan(), std::vector<std::string>{});
    EXPECT_EQ(messages(), named) << "the gateway holds the configuration they were applied with";

    gateway().sim.lock()->image.assign(otherImage.begin(), otherImage.end());
    const qel::XmlDocument scanned = scan();
    ASSERT_TRUE(scanned);
    driver->config = scanned;
    validate();
    EXPECT_EQ(state().ConfigName, "Plant B");
    EXPECT_EQ(messages(), preloaded);
}

} // namespace
} // namespace kivfront
