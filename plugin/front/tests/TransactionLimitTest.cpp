// The protocol's transaction limit against every action that adds transactions: at the edge each
// one is refused with a box that names the limit and leaves the configuration as it was, or goes
// through when all it adds still fits.
#include "FrontTestSupport.h"

#include "plugin/model/CModbusCommands.h"
#include "testing/PromptExpectations.h"

#include <functional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using Kind = qel::Prompt::Kind;

// The node that node() builds. The rows use it as the target of menu actions, as what is copied,
// and as the place a copied or saved node goes in front of.
const char* const kPump = "//*[@Name='Pump']";
// The parentheses make last() count over the whole node. Without them it would pick the last
// transaction of each folder. The match is a query because node() writes the query second.
const char* const kLastQuery = "(//*[@Name='Pump']//*[@Type='Transaction'])[last()]";
const char* const kLastFolder = "(//*[@Name='Pump']/*[@Type='Transactions'])[last()]";

// InstanceType tells the two kinds apart: node() writes 2 for the response and 1 for the query,
// and the Broadcaster's transactions are queries too.
std::string transaction(int instance) {
    return "<Transaction Type=\"Transaction\" Name=\"Transaction\"><Property "
           "Name=\"[InstanceType]\" Value=\"" +
           std::to_string(instance) + "\"/></Transaction>";
}

// A node of `pairs` Transactions folders, each a response and a query.
std::string node(int pairs) {
    std::string body;
    for (int i = 0; i < pairs; ++i) {
        body += "<Transactions Type=\"Transactions\" Name=\"Transactions\">" + transaction(2) +
                transaction(1) + "</Transactions>";
    }
    return "<Node Type=\"Node\" Name=\"Pump\" UserName=\"1\">" + body + "</Node>";
}

// The number of transactions is 2 * pairs + broadcasts, so 24 pairs and 1 broadcast make 49. With
// no broadcasts the Broadcaster element is left out altogether.
std::string configuration(int pairs, int broadcasts) {
    std::string broadcaster;
    if (broadcasts > 0) {
        broadcaster = "<Broadcaster Type=\"Broadcaster\" Name=\"Broadcaster\">";
        for (int i = 0; i < broadcasts; ++i) {
            broadcaster += transaction(1);
        }
        broadcaster += "</Broadcaster>";
    }
    return "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\"/>"
           "<Device Type=\"GWY\" Name=\"GWY\"/>"
           "<Device Type=\"Sub-network\" Name=\"Sub-network\">" +
           broadcaster + node(pairs) + "</Device></Config>";
}

class TransactionLimit : public InProcessFixture {
protected:
    // Text 1335 is cut down to its two placeholders, so a refusal reads as two numbers: the total
    // the action would reach, then the limit, as in "51 of 50".
    TransactionLimit() {
        writeLanguage(folder.path(), {{1335, "XXXX of YYYY"}});
        driver->start();
        useProtocol(1, 1);
    }
    // Counts the whole tree, Broadcaster included. The comparison is exact, so the folders of type
    // Transactions don't count.
    size_t transactions() const {
        return driver->config->select_nodes("//*[@Type='Transaction']").size();
    }
    qel::test::TempDir files;
    // Numbers the saved node files, so that each row that saves one gets a file name of its own.
    int nodeFiles = 0;
};

// One row of the table: the configuration to start from, what happens before, the action with its
// target, and the outcome.
struct Adding {
    const char* name;
    int pairs;      // in the node
    int broadcasts; // in the Broadcaster
    // What the user did before (copy, save to a node file); may set prompts.
    std::function<void(qel::ExpectPrompts&)> before;
    // Gives the action's index. It is a function because the command list's index must be read
    // from the state when the row runs.
    std::function<int32_t(kiv::PluginState&)> action;
    const char* target;
    const char* refusal; // the box's text; empty: the action goes through
    // For a refused row this is the starting total, such as 2 * 24 + 1 = 49. For the row that fits
    // it is 48 + 2 = 50.
    size_t after;        // transactions afterwards
};

TEST_F(TransactionLimit, AddingPastTheLimitIsRefusedAndChangesNothing) {
    ASSERT_EQ(state().MessageScheme, 2) << "the rows count pairs of the shipped protocol";
    const auto fixed = [](int32_t index) { return [index](kiv::PluginState&) { return index; }; };
    // The key is looked up when the row runs, because the row's configuration isn't loaded yet
    // while the table is being built.
    const auto copy = [this](const char* xpath) {
        return
            [this, xpath](qel::ExpectPrompts&) { driver->nodeAction(-15, driver->keyAt(xpath)); };
    };
    const auto saveNode = [this](qel::ExpectPrompts& prompts) {
        const fs::path path = files / ("pump" + std::to_string(++nodeFiles) + ".xml");
        prompts.expect(Kind::SaveFile, T(1105), file(path));
        driver->nodeAction(27, driver->keyAt(kPump));
        // This prompt is for the row's own action, 28 or 29, which reads back the file just saved
        // by action 27.
        prompts.expect(Kind::OpenFile, T(1106), file(path));
    };
    const auto none = [](qel::ExpectPrompts&) {};
    // Command list entries are called by 10000 plus the command's id, here that of the first
    // command.
    const auto firstCommand = [](kiv::PluginState& s) { return 10000 + s.Commands->CommandID(1); };
    const std::vector<Adding> rows = {
        {"49 and a pair from the folder menu", 24, 1, none, fixed(15), kPump, "51 of 50", 49},
        {"49 and a pair from the command list", 24, 1, none, firstCommand, kPump, "51 of 50", 49},
        {"49 and a pair in front of a folder", 24, 1, none, fixed(23), kLastFolder, "51 of 50", 49},
        {"48 and a pair fit exactly", 24, 0, none, fixed(15), kPump, "", 50},
        {"50 and one in the Broadcaster", 24, 2, none, fixed(4), kBroadcaster, "51 of 50", 50},
        {"50 and one pasted before", 25, 0, copy(kLastQuery), fixed(-20), kLastQuery, "51 of 50",
         50},
        {"a node of 50 pasted on the Sub-network", 25, 0, copy(kPump), fixed(-14), kSubNetwork,
         "100 of 50", 50},
        {"a node of 50 pasted before", 25, 0, copy(kPump), fixed(-20), kPump, "100 of 50", 50},
        {"a node file of 50 loaded", 25, 0, saveNode, fixed(28), kSubNetwork, "100 of 50", 50},
        {"a node file of 50 inserted before", 25, 0, saveNode, fixed(29), kPump, "100 of 50", 50},
    };
    for (const Adding& row : rows) {
        SCOPED_TRACE(row.name);
        driver->useConfiguration(configuration(row.pairs, row.broadcasts));
        std::string names; // named as the tree shows it before the user acts
        (*driver)->Validate(driver->options, driver->config, names);
        // Cleared after the naming, so the flag checked at the end tells of the row's own steps
        // alone.
        state().Changed = false;
        qel::ExpectPrompts prompts;
        row.before(prompts);
        if (*row.refusal != '\0') {
            prompts.expectMessage(row.refusal);
        }
        // Taken after the naming and the row's preparation, so what those changed isn't held
        // against the refused action.
        const std::string entry = contentOf(*driver->config);
        // Kept for its address alone: a refusal must leave the same document object in place, not
        // an equal copy of it.
        const pugi::xml_document* document = driver->config.get();
        const std::string key = driver->keyAt(row.target);
        const auto reply = driver->nodeAction(row.action(state()), key);
        EXPECT_EQ(transactions(), row.after);
        if (*row.refusal != '\0') {
            EXPECT_EQ(contentOf(*driver->config), entry);
            EXPECT_EQ(driver->config.get(), document) << "the host keeps its tree";
            EXPECT_EQ(reply.nodeKey, key) << "no reply words: nothing to show";
            EXPECT_FALSE(state().Changed);
        } else {
            EXPECT_TRUE(state().Changed);
        }
    }
}

} // namespace
} // namespace kivfront
