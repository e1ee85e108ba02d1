// Node files: saving and loading back, the overwrite question, files of another kind, interface
// or protocol, files that are no node file at all, and a file that cannot be written.
#include "FrontTestSupport.h"

#include "testing/FileSizeLimit.h"
#include "testing/PromptExpectations.h"

#include <fstream>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using Kind = qel::Prompt::Kind;

qel::PromptAnswer file(const fs::path& p) {
    qel::PromptAnswer a;
    a.text = p.string();
    return a;
}
qel::PromptAnswer cancelled() {
    qel::PromptAnswer a;
    a.text = std::nullopt;
    return a;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NodeFiles : public InProcessFixture {
protected:
    NodeFiles() {
        useProtocol(1, 1);
        useNewConfiguration("<Transaction Type=\"Transaction\" Name=\"Query\"/>");
        driver->config->select_node("//*[@Type='Node']")
            .node()
            .attribute("Name")
            .set_value("Pump1");
        driver->config->select_node("//*[@Type='Node']").node().append_attribute("UserName") = "1";
    }
    std::string node() const { return driver->keyAt("//*[@Name='Pump1']"); }
    std::string subNetwork() const { return driver->keyAt("//*[@Type='Sub-network']"); }
    size_t nodes() const { return driver->config->select_nodes("//*[@Type='Node']").size(); }

    qel::test::TempDir files;
};

TEST_F(NodeFiles, SavedNodeLoadsBackAsChildOrInFront) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"));
        std::string key = node();
        driver->action(27, key);
        EXPECT_EQ(key, node()) << "saving writes no reply";
    }
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file((files / "pump.xml").c_str()));
    const pugi::xml_node root = saved.document_element();
    EXPECT_STREQ(root.name(), "NodeFile");
    EXPECT_STREQ(root.attribute("Name").value(), "NodeFile");
    EXPECT_STREQ(root.child_value("Type"), "NodeFile");
    EXPECT_EQ(root.child_value("Interface"), state().Paths[0]);
    EXPECT_EQ(root.child_value("Protocol"), state().ProtocolFiles[0]);
    EXPECT_STREQ(root.select_node("*[4]").node().attribute("Name").value(), "Pump1");
    EXPECT_FALSE(state().Changed);

    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "in front" : "as child");
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "pump.xml"));
        const auto r = driver->nodeAction(before ? 29 : 28, before ? node() : subNetwork());
        EXPECT_EQ(r.nodeKey, before ? "Rebuild" : "ExpandedRebuild");
        EXPECT_TRUE(state().Changed);
    }
    EXPECT_EQ(nodes(), 3u);
    EXPECT_TRUE(driver->config->select_node(
        "//*[@Type='Sub-network']/*[1][@Name='Pump1'][*[@Name='Query']]"));
    EXPECT_TRUE(driver->config->select_node(
        "//*[@Type='Sub-network']/*[last()][@Name='Pump1'][*[@Name='Query']]"));
}

TEST_F(NodeFiles, NoToOverwriteAsksForAnotherName) {
    std::ofstream(files / "old.xml") << "old content";
    qel::ExpectPrompts prompts;
    prompts.expect(Kind::SaveFile, T(1105), file(files / "old.xml"))
        .expectMessageStyled(T(1107), qel::mb::YesNoCancel | qel::mb::Question, qel::mb::No)
        .expect(Kind::SaveFile, T(1105), file(files / "new.xml"));
    std::string key = node();
    driver->action(27, key);
    EXPECT_EQ(readFile(files / "old.xml"), "old content");
    EXPECT_TRUE(fs::exists(files / "new.xml"));

    // Yes replaces the old file; Cancel writes nothing.
    qel::ExpectPrompts again;
    again.expect(Kind::SaveFile, T(1105), file(files / "old.xml"))
        .expectMessage(T(1107), qel::mb::Yes)
        .expect(Kind::SaveFile, T(1105), file(files / "new.xml"))
        .expectMessage(T(1107), qel::mb::Cancel)
        .expect(Kind::SaveFile, T(1105), cancelled());
    const std::string newContent = readFile(files / "new.xml");
    fs::remove(files / "new.xml");
    std::ofstream(files / "new.xml") << "kept";
    for (int i = 0; i < 3; ++i) {
        key = node();
        driver->action(27, key);
    }
    EXPECT_EQ(readFile(files / "old.xml"), newContent);
    EXPECT_EQ(readFile(files / "new.xml"), "kept");
}

TEST_F(NodeFiles, FileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    std::ofstream(files / "pump.xml") << "old";
    qel::ExpectPrompts prompts;
    prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"))
        .expectMessage(T(1107), qel::mb::Yes);
    std::string key = node();
    try {
        // Room for a few bytes only, as on a full disk.
        qel::test::FileSizeLimit limit(16);
        driver->action(27, key);
        ADD_FAILURE() << "a failed save passed for a saved node";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.description().rfind(T(1058) + " " + (files / "pump.xml").string(), 0), 0u)
            << e.description();
    }
    EXPECT_EQ(readFile(files / "pump.xml"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

TEST_F(NodeFiles, FilesThatHoldNoFittingNodeChangeNothing) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"));
        std::string key = node();
        driver->action(27, key);
    }
    const std::string saved = readFile(files / "pump.xml");
    auto variant = [&](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string deep = "<NodeFile Name=\"NodeFile\"><Type>NodeFile</Type>";
    for (int i = 0; i < 20000; ++i) {
        deep += "<a>";
    }
    struct Case {
        const char* what;
        std::string content;
        bool reported; // error 0x80040200 with text 1123; else silent
    };
    const Case cases[] = {
        {"no XML", "this is not XML", false},
        {"cut short", saved.substr(0, saved.size() / 2), false},
        {"deeply nested", deep, false},
        {"interface in other letter case",
         variant(saved, "<Interface>" + state().Paths[0], "<Interface>" + std::string("rs232\\")),
         true},
        {"other protocol", variant(saved, "<Protocol>Modbus", "<Protocol>Generic"), true},
        {"other kind", variant(saved, "<Type>NodeFile</Type>", "<Type>Other</Type>"), true},
        {"other root",
         variant(variant(saved, "<NodeFile Name", "<Other Name"), "</NodeFile>", "</Other>"), true},
        {"no node", variant(saved, "Type=\"Node\"", "Type=\"Broadcaster\""), true},
        {"mailbox in the node",
         variant(saved, "<Transaction",
                 "<Mailbox Type=\"Mailbox\" MailBoxIndex=\"3\"/><Transaction"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(files / "bad.xml", std::ios::binary) << c.content;
        const std::string before = contentOf(*driver->config);
        state().Changed = false;
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "bad.xml"));
        std::string key = subNetwork();
        try {
            driver->action(28, key);
            EXPECT_FALSE(c.reported) << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_TRUE(c.reported) << e.description();
            EXPECT_EQ(e.number(), qel::kErrShowAndGoOn);
            EXPECT_EQ(e.source(), "Action");
            EXPECT_EQ(e.description(), T(1123));
        }
        EXPECT_EQ(contentOf(*driver->config), before);
        EXPECT_FALSE(state().Changed);
    }
}

} // namespace
} // namespace kivfront
