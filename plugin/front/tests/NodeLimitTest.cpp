// The node limit against every action that adds a node, as the host sends it: at the limit each
// one is refused with a box that names the limit and leaves the configuration as it was, also
// when no menu offered it (a command kept from a click made while another action ran); below the
// limit each goes through.
#include "FrontTestSupport.h"

#include "common/XMLFunctions.h"
#include "plugin/document/ConfigurationDocument.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using Kind = qel::Prompt::Kind;

const char* const kFirstPump = "//*[@Type='Node']";
const char* const kPastLimit = "to 5 nodes, but the gateway takes only 4.";

// A configuration of `count` nodes "Pump 1" to "Pump n" with slave addresses 1 to n, each with a
// query and its response.
std::string pumps(int count) {
    std::string nodes;
    for (int i = 1; i <= count; ++i) {
        nodes += "<Node Type=\"Node\" Name=\"Pump " + std::to_string(i) +
                 "\" UserName=\"1\"><Property Name=\"[SlaveAddress]\" Value=\"" +
                 std::to_string(i) +
                 "\"/><Transactions Type=\"Transactions\" Name=\"Transactions\">"
                 "<Transaction Type=\"Transaction\" Name=\"Transaction\">"
                 "<Property Name=\"[InstanceType]\" Value=\"1\"/></Transaction>"
                 "<Transaction Type=\"Transaction\" Name=\"Transaction\">"
                 "<Property Name=\"[InstanceType]\" Value=\"2\"/></Transaction>"
                 "</Transactions></Node>";
    }
    return "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\"/>"
           "<Device Type=\"GWY\" Name=\"GWY\"/>"
           "<Device Type=\"Sub-network\" Name=\"Sub-network\">" +
           nodes + "</Device></Config>";
}

class NodeLimit : public InProcessFixture {
protected:
    NodeLimit() {
        // The box's title and text as the shipped language has them.
        writeLanguage(folder.path(),
                      {{1079, "GWY Gateway Configuration"},
                       {1551, "This change would bring the configuration to XXXX nodes, but the "
                              "gateway takes only YYYY. Nothing is changed."}});
        driver->start();
        useProtocol(1, 2);
    }
    size_t nodes() const { return driver->config->select_nodes(kNode).size(); }
    // The tree's menu of the element with this caption is shown after the host's validation.
    bool shown(const char* xpath, int caption) {
        std::string key = driver->keyAt(xpath);
        (*driver)->Validate(driver->options, driver->config, key);
        const pugi::xml_node element = driver->config->select_node(xpath).node();
        const pugi::xml_node folder = kiv::OptionsFolder(*driver->options, kiv::TypeOf(element));
        const pugi::xml_node menu = qel::FindByAttribute("Name", T(caption), folder);
        return menu && !menu.select_node(".//Hidden[text()='True']");
    }

    qel::test::TempDir files;
};

struct NodeAdding {
    const char* name;
    int nodes; // in the configuration before
    // What the user did before (copy, save to a node file); may expect prompts.
    std::function<void(qel::ExpectPrompts&)> before;
    int32_t action;
    const char* target;
    const char* refusal; // part of the box's text; empty: the node is added
};

TEST_F(NodeLimit, AddingPastTheLimitIsRefusedOnEveryPath) {
    ASSERT_EQ(state().MaxNodes, 4) << "the rows count to the product's default limit";
    const auto none = [](qel::ExpectPrompts&) {};
    const auto copy = [this](qel::ExpectPrompts&) {
        driver->nodeAction(-15, driver->keyAt(kFirstPump));
    };
    // The node saved to a file; the load asks for it only where it can be inserted.
    const auto saveNode = [this](bool asked) {
        return [this, asked](qel::ExpectPrompts& prompts) {
            const fs::path path = files / "pump.xml";
            fs::remove(path);
            prompts.expect(Kind::SaveFile, T(1105), file(path));
            driver->nodeAction(27, driver->keyAt(kFirstPump));
            if (asked) {
                prompts.expect(Kind::OpenFile, T(1106), file(path));
            }
        };
    };
    const NodeAdding rows[] = {
        {"New Node", 4, none, 2, kSubNetwork, kPastLimit},
        {"New Node in front of a node", 4, none, 22, kFirstPump, kPastLimit},
        {"a copied node pasted", 4, copy, -14, kSubNetwork, kPastLimit},
        {"a copied node pasted in front of a node", 4, copy, -20, kFirstPump, kPastLimit},
        {"Insert Node from File", 4, saveNode(false), 28, kSubNetwork, kPastLimit},
        {"Insert Node from File in front of a node", 4, saveNode(false), 29, kFirstPump,
         kPastLimit},
        {"New Node to the limit", 3, none, 2, kSubNetwork, ""},
        {"a copied node pasted to the limit", 3, copy, -20, kFirstPump, ""},
        {"a node file inserted to the limit", 3, saveNode(true), 28, kSubNetwork, ""},
    };
    for (const NodeAdding& row : rows) {
        SCOPED_TRACE(row.name);
        driver->useConfiguration(pumps(row.nodes));
        std::string names;
        (*driver)->Validate(driver->options, driver->config, names);
        state().Changed = false;
        qel::ExpectPrompts prompts;
        row.before(prompts);
        if (*row.refusal != '\0') {
            prompts.expectMessage(row.refusal);
        }
        const std::string entry = contentOf(*driver->config);
        const std::string key = driver->keyAt(row.target);
        const auto reply = driver->nodeAction(row.action, key);
        if (*row.refusal != '\0') {
            EXPECT_EQ(contentOf(*driver->config), entry);
            EXPECT_EQ(reply.nodeKey, key) << "no reply words: nothing to show";
            EXPECT_FALSE(state().Changed);
        } else {
            EXPECT_EQ(nodes(), static_cast<size_t>(row.nodes + 1));
            EXPECT_TRUE(state().Changed);
        }
    }
}

// New Node clicked while an action waits runs later, when the menu may no longer offer it: five
// of them in a row on a configuration of one node give the four the gateway takes, and a box for
// each one past the limit (the last one shown as the user sees it).
TEST_F(NodeLimit, NewNodesSentInARowStopAtTheLimit) {
    driver->useConfiguration(pumps(1));
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(kPastLimit);
        for (int i = 0; i < 4; ++i) {
            driver->nodeAction(kNewNode, driver->keyAt(kSubNetwork));
        }
    }
    std::string text;
    qel::test::driveModal(
        "",
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            text = box->text().toStdString();
            EXPECT_EQ(box->windowTitle().toStdString(), "GWY Gateway Configuration");
            box->grab().save(
                QString::fromStdString((qel::test::artifactDir() / "node-limit.png").string()));
            box->button(QMessageBox::Ok)->click();
        },
        [&] { driver->nodeAction(kNewNode, driver->keyAt(kSubNetwork)); });
    EXPECT_EQ(text, "This change would bring the configuration to 5 nodes, but the gateway takes "
                    "only 4. Nothing is changed.");
    EXPECT_EQ(nodes(), 4u);
    EXPECT_FALSE(shown(kSubNetwork, 1019)) << "New Node is offered no more";
}

} // namespace
} // namespace kivfront
