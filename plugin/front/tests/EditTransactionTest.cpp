// Editing a transaction's frame-object values in the frame dialog (action 14).
#include "FrontTestSupport.h"

namespace kivfront {
namespace {

class EditTransaction : public InProcessFixture {
protected:
    EditTransaction() {
        // Has to come first: it replaces driver->options, so definitions added earlier would stay
        // behind in the former document.
        useProtocol(1, 1);
        // The Byte kind gets a truth value, a text and a list besides its hex value.
        pugi::xml_node byte = driver->options->select_node("//*[@Type='Byte']").node();
        addDefinition(byte, "[Flag]", "Boolean", "Flag");
        addDefinition(byte, "[Label]", "Text", "Label");
        // The list's texts are joined by \x01. The literal is split because a hex escape takes in
        // every hex digit after it: unsplit, "\x01fast" would begin with the one escape \x01fa.
        addDefinition(byte, "[Mode]", "List", "Mode")
            .append_child("List")
            .text()
            .set("slow\x01"
                 "fast");
        // One property of each object is static: [Label] in B1 and [Value] in B2. So each of these
        // two names occurs once static and once editable.
        useNewConfiguration(
            "<Transaction Type=\"Transaction\" Name=\"Q\"><Property "
            "Name=\"[InstanceType]\" Value=\"1\"/>"
            "<Byte Type=\"Byte\" Name=\"B1\"><Property Name=\"[Value]\" Value=\"17\"/>"
            "<Property Name=\"[Flag]\" Value=\"True\"/>"
            "<Property Name=\"[Label]\" Value=\"pump\" Static=\"-1\"/>"
            "<Property Name=\"[Mode]\" Value=\"1\"/></Byte>"
            "<Byte Type=\"Byte\" Name=\"B2\"><Property Name=\"[Value]\" Value=\"2\" "
            "Static=\"-1\"/><Property Name=\"[Flag]\" Value=\"False\"/>"
            "<Property Name=\"[Label]\" Value=\"tank\"/>"
            "<Property Name=\"[Mode]\" Value=\"0\"/></Byte></Transaction>");
        windows = std::make_shared<RecordingWindows>();
        object->SetWindows(windows);
        state().Changed = false;
    }
    // Looks in the current configuration at each call, so it sees what edit() wrote. A missing
    // object or property gives an empty string.
    std::string value(const char* object, const char* name) const {
        const std::string xpath =
            std::string("//*[@Name='") + object + "']/Property[@Name='" + name + "']";
        return driver->config->select_node(xpath.c_str()).node().attribute("Value").value();
    }
    void edit() {
        // action() takes the key by reference and may put a reply in it; an unchanged key shows
        // that it did not.
        std::string key = driver->keyAt("//*[@Name='Q']");
        driver->action(14, key);
        EXPECT_EQ(key, driver->keyAt("//*[@Name='Q']")) << "no reply words";
    }

    std::shared_ptr<RecordingWindows> windows;
};

TEST_F(EditTransaction, CellsFollowTheDefinitionsAndCancelChangesNothing) {
    // No answer at all stands for Cancel.
    windows->frameAnswer = std::nullopt;
    const std::string before = contentOf(*driver->config);
    edit();
    EXPECT_EQ(windows->shown, 1);
    EXPECT_EQ(windows->shownInstanceType, 1);
    EXPECT_EQ(windows->sections, (std::vector<std::string>{"B1", "B2"}));
    struct Expected {
        const char* optName;
        int16_t iType;
        const char* value;
    };
    // Cells come object by object, in the order of the definitions. iType depends on the kind and
    // on Static: [Value] is 7 in B1 but 10 where static in B2, [Label] is 6 in B2 but 8 where
    // static in B1. The two kinds with a list have 2.
    const Expected expected[] = {
        {"[Value]", 7, "17"}, {"[Flag]", 2, "True"},  {"[Label]", 8, "pump"}, {"[Mode]", 2, "1"},
        {"[Value]", 10, "2"}, {"[Flag]", 2, "False"}, {"[Label]", 6, "tank"}, {"[Mode]", 2, "0"}};
    // Must stop the test on a mismatch, as the loop below would index past a shorter list.
    ASSERT_EQ(windows->cells.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows->cells[i].OptName, expected[i].optName);
        EXPECT_EQ(windows->cells[i].iType, expected[i].iType);
        EXPECT_EQ(windows->cells[i].Value, expected[i].value);
    }
    // A Boolean gets its two choices from the plug-in; its definition above has no List.
    EXPECT_EQ(windows->cells[1].List, std::string("True\x01"
                                                  "False"));
    EXPECT_EQ(windows->cells[3].List, std::string("slow\x01"
                                                  "fast"));
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_FALSE(state().Changed);
}

TEST_F(EditTransaction, OkWritesTheCellsThatAreNotStatic) {
    // One answer per cell in the order shown, four for B1 and then four for B2. "changed" and "99"
    // fall on the static cells and must be dropped.
    windows->frameAnswer =
        std::vector<std::string>{"18", "False", "changed", "0", "99", "True", "silo", "1"};
    edit();
    EXPECT_EQ(value("B1", "[Value]"), "18");
    EXPECT_EQ(value("B1", "[Flag]"), "False");
    EXPECT_EQ(value("B1", "[Label]"), "pump") << "a static cell is never written";
    EXPECT_EQ(value("B1", "[Mode]"), "0");
    EXPECT_EQ(value("B2", "[Value]"), "2");
    EXPECT_EQ(value("B2", "[Flag]"), "True");
    EXPECT_EQ(value("B2", "[Label]"), "silo");
    EXPECT_TRUE(state().Changed);

    // OK without a changed value leaves the configuration unchanged in the user's eyes.
    state().Changed = false;
    // The same values as stored after the first OK, the static "pump" and "2" included.
    windows->frameAnswer =
        std::vector<std::string>{"18", "False", "pump", "0", "2", "True", "silo", "1"};
    edit();
    EXPECT_FALSE(state().Changed);
}

TEST_F(EditTransaction, MissingPropertyOrWindowRaisesBeforeTheDialog) {
    // Only the last property of the last object is missing, so the zero dialog count below shows
    // that all cells are gathered before anything is shown.
    driver->config->select_node("//*[@Name='B2']/Property[@Name='[Mode]']")
        .parent()
        .remove_child(
            driver->config->select_node("//*[@Name='B2']/Property[@Name='[Mode]']").node());
    std::string key = driver->keyAt("//*[@Name='Q']");
    EXPECT_THROW(driver->action(14, key), qel::AutomationError);
    EXPECT_EQ(windows->shown, 0);

    object->SetWindows(nullptr);
    // This Q has no Byte objects, so a missing property cannot be what raises the error expected
    // next.
    useNewConfiguration("<Transaction Type=\"Transaction\" Name=\"Q\"/>");
    key = driver->keyAt("//*[@Name='Q']");
    try {
        driver->action(14, key);
        ADD_FAILURE() << "a missing frame dialog passed for a Cancel";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_NE(e.description().find("frmTransaction"), std::string::npos) << e.description();
    }
    // A key that names no element does nothing.
    key = "Node-404";
    // The windows are still null here, so the absence of an error also shows that an unknown key
    // ends the action before a dialog is needed.
    EXPECT_NO_THROW(driver->action(14, key));
}

} // namespace
} // namespace kivfront
