// Configurations of every shape the tree menus, paste and node files build, applied to the
// simulated gateway and scanned back: the tree comes back with the same elements, names and slave
// addresses, or differs only where the image cannot hold what was built. The plug-in object is the
// one the host drives, the gateway is on a pseudo-terminal behind the real link library.
#include "LinkTestSupport.h"

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "testing/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;

// The menus' action numbers.
constexpr int32_t kNewNode = 2;
constexpr int32_t kNewTransaction = 4;
constexpr int32_t kAddTransactionsFolder = 15;
constexpr int32_t kSaveNodeFile = 27;
constexpr int32_t kLoadNodeFile = 28;
constexpr int32_t kLoadNodeFileBefore = 29;
constexpr int32_t kAddBroadcaster = 30;
constexpr int32_t kPropertyChanged = -12;
constexpr int32_t kPaste = -14;
constexpr int32_t kCopy = -15;
constexpr int32_t kDelete = -17;
constexpr int32_t kRenamed = -32;
constexpr int32_t kApply = -6;

const char* const kNode = "//*[@Type='Node']";
const char* const kSubNetwork = "//*[@Type='Sub-network']";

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
            return qel::defaultAnswer(p);
        });
        // The warning before writing shows just the parts it names.
        writeLanguage(folder.path(), {{1280, "XXXX"}, {1281, "XXXX @YYYY"}});
        driver->start();
        startLink();
        goOnline();
    }
    ~ApplyScan() override { qel::setPromptHandler({}); }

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
        messages.clear();
        std::string key;
        driver->action(kApply, key);
        qel::test::driveModal(
            "frmInputCfgName",
            [](QWidget* w) {
                auto* name = w->findChild<QLineEdit*>("Text1");
                QTest::mouseClick(name, Qt::LeftButton);
                name->selectAll();
                QTest::keyClicks(name, "line");
                QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            },
            [&] {
                int16_t device = qel::DevModule;
                std::string path, language;
                (*driver)->Config(device, driver->options, path, language, driver->config);
            });
        const std::vector<std::string> applied = messages;
        int16_t device = qel::DevModule;
        std::string path, language;
        qel::XmlDocument scanned = (*driver)->Config(device, driver->options, path, language);
        EXPECT_TRUE(scanned);
        if (scanned) {
            driver->config = scanned;
            validate();
        }
        return applied;
    }

    std::deque<fs::path> files;
    std::vector<std::string> messages;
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
                               [](pugi::xml_node n) { ApplyScan::dropTransactions(n, 1, {2}); });
             t.rename(nth(kNode, 1), "Pump 9");
             t.setAddress(nth(kNode, 1), 5);
             t.setAddress(nth(kNode, 2), 6);
         },
         "", ""},
        {"FolderOfOneTransactionBeforeAnotherFolder",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.act(kAddTransactionsFolder, kNode);
             t.throughNodeFile(kNode,
                               [](pugi::xml_node n) { ApplyScan::dropTransactions(n, 1, {2}); });
             t.act(kDelete, nth(kNode, 2));
         },
         // Read back two by two in the image's order.
         "ErrorHandler \"T1158\"\n"
         "Node \"T1117\" @1\n"
         "  Transactions \"T1017 1\"\n"
         "    Transaction \"Response\" i2\n"
         "    Transaction \"Response\" i2\n"
         "  Transactions \"T1017 2\"\n"
         "    Transaction \"Query\" i1\n",
         "T1117 @1 / T1017 1\nT1117 @1 / T1017 2\n"},
        {"EmptyFolder",
         [](ApplyScan& t) {
             t.act(kAddTransactionsFolder, kNode);
             t.act(kAddTransactionsFolder, kNode);
             t.throughNodeFile(kNode, [](pugi::xml_node n) {
                 ApplyScan::dropTransactions(n, 1, {1, 2});
             });
             t.act(kDelete, nth(kNode, 2));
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
         // The duplicate address is asked about first.
         "T1343\nT1117 @1\n"},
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

} // namespace
} // namespace kivfront
