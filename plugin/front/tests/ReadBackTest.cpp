// Saving and opening again: the configuration shapes the tree's menus, paste and node files can
// build come back with the same tree, names and slave addresses, or the warning before the saving
// named exactly what does not come back.
#include "FrontTestSupport.h"

#include "common/XMLFunctions.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/ShapeComparison.h"
#include "plugin/front/ElementInserts.h"
#include "testing/PromptExpectations.h"

#include <functional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;

const char* const kFirstNode = "//*[@Type='Node']";
const char* const kLastNode = "(//*[@Type='Node'])[last()]";

// The warning's own text shows only the list, so the test reads the names from it; the tree's
// names read as in the shipped language.
const std::map<int, std::string> kTexts = {{1280, "Not read back:%nXXXX"},
                                           {1281, "XXXX (slave address YYYY)"},
                                           {1342, "XXXX (node ZZZZ, slave address YYYY)"},
                                           {1343, "Same address:%nXXXX"},
                                           {1017, "Transactions"},
                                           {1117, "Node"},
                                           {1133, "Broadcaster"}};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

class ReadBack : public InProcessFixture {
public:
    ReadBack() {
        writeLanguage(folder.path(), kTexts);
        driver->start();
        std::string startOptions; // opens the link library, which reads and writes the files
        driver->action(-11, startOptions);
        useProtocol(1, 2); // queries and responses paired into folders
    }

    void newConfiguration() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
        validate();
        state().ConfigName = "line";
    }
    // As the tree's label editing ends.
    void rename(const std::string& xpath, const char* name) {
        driver->config->select_node(xpath.c_str()).node().attribute("Name").set_value(name);
        act(-32, xpath);
    }
    // As the grid's editing of the slave address ends.
    void setAddress(const std::string& xpath, int address) {
        kiv::SetPropertyValue(driver->config->select_node(xpath.c_str()).node(), "[SlaveAddress]",
                              address);
        act(-12, xpath);
    }

    // Saves with the warning answered OK; the names the warning listed (none without one). The
    // question about nodes sharing an address, answered Yes, lists its nodes in `sharing`.
    std::vector<std::string> save(const fs::path& file, bool sameAddresses) {
        qel::ScriptedAnswerer answers;
        sharing.clear();
        if (sameAddresses) {
            answers.expectMessage("Same address:", qel::mb::Yes);
        }
        answers.expectMessageStyled("Not read back:", qel::mb::OKCancel | qel::mb::Exclamation,
                                    qel::mb::OK);
        int16_t device = qel::DevDisk;
        std::string path = file.string(), language;
        (*driver)->Config(device, driver->options, path, language, driver->config);
        EXPECT_EQ(device, qel::DevDisk);
        EXPECT_TRUE(answers.failures().empty());
        if (sameAddresses && !answers.seen().empty()) {
            sharing = lines(answers.seen().front().text);
            sharing.erase(sharing.begin());
        }
        if (answers.seen().size() == (sameAddresses ? 1u : 0u)) {
            return {};
        }
        std::vector<std::string> listed = lines(answers.seen().back().text);
        listed.erase(listed.begin());
        return listed;
    }

    // The node saved to a node file and loaded back as the sub-network's last node.
    void nodeFileRoundTrip(const std::string& xpath) {
        const fs::path nodeFile = files / "node.xml";
        fs::remove(nodeFile);
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = nodeFile.string();
        prompts.expect(qel::Prompt::Kind::SaveFile, T(1105), answer)
            .expect(qel::Prompt::Kind::OpenFile, T(1106), answer);
        act(27, xpath);
        act(28, kSubNetwork);
    }

    qel::test::TempDir files;
    std::vector<std::string> sharing;
};

struct Shape {
    const char* what;
    std::function<void(ReadBack&)> build;
    std::vector<std::string> lost;
    // The nodes the question before the saving names as sharing a slave address.
    std::vector<std::string> sharing = {};
    // What opening gives otherwise, as the comparison with the built configuration lists it (an
    // element that comes back holding more as "holds more: " and its label); empty: `lost`.
    std::vector<std::string> readBack = {};
};

// The comparison's differences one a line, as the table states them.
std::vector<std::string> listed(const kiv::PluginState& state,
                                const std::vector<kiv::ShapeDifference>& differences,
                                pugi::xml_node options) {
    std::vector<std::string> out;
    for (const auto& d : differences) {
        if (!d.onlyInOther) {
            out.push_back(d.label);
        } else if (!d.element) {
            out.push_back("new: " + d.label);
        } else {
            out.push_back("holds more: " + kiv::ShapeLabel(state, d.element, options));
        }
    }
    return out;
}

TEST_F(ReadBack, SavedAndOpenedAgainEachShapeComesBackOrIsNamed) {
    const std::string query = "(//*[@Type='Transaction'])[1]";
    const std::string response = "(//*[@Type='Transaction'])[2]";
    const std::string folder1 = "(//*[@Type='Transactions'])[1]";
    const std::string folder2 = "(//*[@Type='Transactions'])[2]";
    const Shape shapes[] = {
        {"a new configuration", [](ReadBack&) {}, {}},
        {"a node with one folder", [](ReadBack& t) { t.act(15, kFirstNode); }, {}},
        {"a renamed node with its own address and no transactions",
         [](ReadBack& t) {
             t.rename(kFirstNode, "Pump 9");
             t.setAddress(kFirstNode, 5);
         },
         {"Pump 9 (slave address 5)"},
         {},
         // Reading makes up the default node for a configuration without transactions.
         {"Pump 9 (slave address 5)", "new: Node (slave address 1)"}},
        {"a node whose name holds a place holder of the list's text",
         [](ReadBack& t) {
             t.rename(kFirstNode, "Pump YYYY");
             t.setAddress(kFirstNode, 5);
         },
         {"Pump YYYY (slave address 5)"},
         {},
         {"Pump YYYY (slave address 5)", "new: Node (slave address 1)"}},
        {"two nodes with a folder each",
         [](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(2, kSubNetwork);
             t.setAddress(kLastNode, 2);
             t.act(15, kLastNode);
         },
         {}},
        {"a folder with one transaction, the node's last",
         [&](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(-17, folder1 + "/*[@Type='Transaction'][2]");
         },
         {}},
        {"a folder with one transaction before a whole one",
         [&](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(-17, folder1 + "/*[@Type='Transaction'][2]");
             t.act(15, kFirstNode);
         },
         // The lone query is paired with the next one, the next response stands alone.
         {"Node (slave address 1) / Transactions 1", "Node (slave address 1) / Transactions 2"},
         {},
         {"Node (slave address 1) / Transactions 1", "Node (slave address 1) / Transactions 2",
          "holds more: Node (slave address 1)", "holds more: Node (slave address 1)"}},
        {"an empty folder",
         [&](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(-17, folder1 + "/*[@Type='Transaction'][2]");
             t.act(-17, folder1 + "/*[@Type='Transaction'][1]");
         },
         {"Node (slave address 1) / Transactions 1"}},
        {"a transaction straight under the node",
         [](ReadBack& t) { t.act(4, kFirstNode); },
         {"Node (slave address 1) / Transaction"},
         {},
         // It comes back in a folder of its own.
         {"Node (slave address 1) / Transaction", "holds more: Node (slave address 1)"}},
        {"an empty node after one with a folder",
         [](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(2, kSubNetwork);
             t.setAddress(kLastNode, 2);
         },
         {"Node (slave address 2)"}},
        {"an empty Broadcaster", [](ReadBack& t) { t.act(30, kSubNetwork); }, {"Broadcaster"}},
        {"a pasted copy of a node, same address",
         [](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(-15, kFirstNode);
             t.act(-14, kSubNetwork);
         },
         // Reading puts its transactions into the node before, which comes back changed; name
         // and address alone would not tell which of the two is meant.
         {"Node (node 1, slave address 1)", "Node (node 2, slave address 1)"},
         {"Node (node 1, slave address 1)", "Node (node 2, slave address 1)"},
         {"holds more: Node (node 1, slave address 1)", "Node (node 2, slave address 1)"}},
        {"a pasted copy renamed, same address",
         [](ReadBack& t) {
             t.act(15, kFirstNode);
             t.act(-15, kFirstNode);
             t.act(-14, kSubNetwork);
             t.rename(kLastNode, "Valve");
         },
         {"Node (slave address 1)", "Valve (slave address 1)"},
         {"Node (slave address 1)", "Valve (slave address 1)"},
         {"holds more: Node (slave address 1)", "Valve (slave address 1)"}},
        {"a node from a node file with an address of its own",
         [](ReadBack& t) {
             t.act(15, kFirstNode);
             t.nodeFileRoundTrip(kFirstNode);
             t.setAddress(kLastNode, 7);
         },
         {}},
    };
    int n = 0;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        newConfiguration();
        s.build(*this);
        const auto built = kiv::CopyDocument(*driver->config);
        const fs::path file = files / ("shape" + std::to_string(++n) + ".cfg");
        const std::vector<std::string> warned = save(file, !s.sharing.empty());
        EXPECT_EQ(warned, s.lost);
        EXPECT_EQ(sharing, s.sharing);
        const qel::XmlDocument opened = open(file);
        ASSERT_TRUE(opened);
        EXPECT_EQ(listed(state(), kiv::CompareShapes(state(), *built, *opened, *driver->options),
                         *driver->options),
                  s.readBack.empty() ? s.lost : s.readBack)
            << xmlText(*built) << "\n----\n"
            << xmlText(*opened);
    }
}

// The menus offer an insert or a paste only where the node then reads back as it stands: behind
// a folder that reading leaves short (a node's odd last transaction), a new or pasted folder would
// come back regrouped, a short folder pasted in front of another as well, and a node copied where
// folders are paired would lose them where they are not.
TEST_F(ReadBack, MenusOfferOnlyWhatReadsBackAsItStands) {
    useProtocol(1, 3);
    newConfiguration();
    save(files / "unpaired.cfg", false);
    useProtocol(1, 2);
    newConfiguration();
    act(15, kFirstNode);
    act(15, kFirstNode);
    // The last folder keeps its query only, as reading leaves a node's odd last transaction.
    act(-17, "(//*[@Type='Transaction'])[last()]");
    act(2, kSubNetwork);
    setAddress(kLastNode, 2);
    act(15, kLastNode);
    ASSERT_EQ(save(files / "short.cfg", false), std::vector<std::string>{});
    driver->config = open(files / "short.cfg");
    ASSERT_TRUE(driver->config);
    driver->rekey();

    const std::string shortFolder = "(//*[@Type='Transactions'])[2]";
    const std::string wholeFolder = "(//*[@Type='Transactions'])[1]";
    const std::string otherNode = kLastNode;
    struct Row {
        const char* what;
        std::string copied; // empty: the clipboard as the row before left it
        std::string target;
        int32_t action; // -14: the paste-as-child menu, found by its caption
        bool offered;
    };
    const Row rows[] = {
        {"new folder behind the short one", "", kFirstNode, 15, false},
        {"new folder in front of the short one", "", shortFolder, 23, true},
        {"new folder on a node of whole folders", "", otherNode, 15, true},
        {"whole folder pasted behind the short one", wholeFolder, kFirstNode, -14, false},
        {"whole folder pasted in front of the short one", "", shortFolder, -20, true},
        {"whole folder pasted on a node of whole folders", "", otherNode, -14, true},
        {"short folder pasted in front of a whole one", shortFolder, wholeFolder, -20, false},
        {"short folder pasted behind the short one", "", kFirstNode, -14, false},
        {"short folder pasted last on a node of whole folders", "", otherNode, -14, true},
        {"node pasted on the sub-network", otherNode, kSubNetwork, -14, true},
        {"node pasted in front of a node", "", kFirstNode, -20, true},
    };
    const auto offered = [&](const std::string& xpath, int32_t action) {
        std::string key = driver->keyAt(xpath);
        (*driver)->Validate(driver->options, driver->config, key);
        const pugi::xml_node element = driver->config->select_node(xpath.c_str()).node();
        const pugi::xml_node folder = kiv::OptionsFolder(*driver->options, kiv::TypeOf(element));
        const pugi::xml_node menu = action == -14 ? qel::FindByAttribute("Name", T(1014), folder)
                                                  : qel::FindMenuByAction(folder, action);
        EXPECT_TRUE(menu) << xpath << " has no menu " << action;
        const pugi::xml_node hidden = qel::FindDescendant("Hidden", menu);
        return menu && !(hidden && std::string_view(hidden.text().get()) == "True");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.copied.empty()) {
            act(-15, row.copied);
        }
        EXPECT_EQ(offered(row.target, row.action), row.offered);
    }

    // The node copied here, pasted into a configuration whose protocol puts transactions
    // straight into the node, would lose its folders on reading.
    const qel::XmlDocument unpaired = open(files / "unpaired.cfg");
    ASSERT_TRUE(unpaired);
    driver->config = unpaired;
    driver->rekey();
    EXPECT_FALSE(offered(kSubNetwork, -14));
    EXPECT_FALSE(offered(kFirstNode, -20));
}

} // namespace
} // namespace kivfront
