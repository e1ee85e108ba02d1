// Node files: saving and loading back, the overwrite question, files of another kind, interface
// or protocol, files that are no node file at all, and a file that cannot be written.
#include "FrontTestSupport.h"

#include "common/XMLFunctions.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "testing/FileSizeLimit.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <regex>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using Kind = qel::Prompt::Kind;

qel::PromptAnswer cancelled() {
    qel::PromptAnswer a;
    a.text = std::nullopt;
    return a;
}

// The texts that name what is wrong with a node file, as the shipped language has them.
const std::map<int, std::string> kRefusalTexts = {
    {1290, "The node file XXXX cannot be used."},
    {1291, "It is no complete XML document (YYYY at byte ZZZZ)."},
    {1292, "The value \"XXXX\" of YYYY in ZZZZ is no number."},
    {1293, "The value XXXX of YYYY in ZZZZ lies outside the range LLLL to HHHH."},
    {1361, "The value of YYYY in ZZZZ is missing."},
    {1481, "XXXX, a YYYY, stands in ZZZZ, where this protocol never has a YYYY."},
    {1550, "Number of transactions in XXXX of YYYY: NNNN. Read back from a file or the gateway, "
           "every folder of a node holds MMMM; only its last one may hold fewer, but at least "
           "one. This node would not come back as it stands."},
    {1358, "The name \"XXXX\" holds the character \"CCCC\": the node keeps the name \"NNNN\"."},
    {1651, "The node in PPPP is named \"XXXX\", which holds \"CCCC\" (code page YYYY). It is "
           "inserted as \"NNNN\"."},
    {1652, "The node in PPPP is named \"XXXX\", which has ZZZZ characters of YYYY. It is "
           "inserted as \"NNNN\"."},
    {1660, "The node in PPPP is named \"XXXX\", which shows nothing. It is inserted as "
           "\"NNNN\"."}};

// The refusal of a folder that reading back would regroup, a pair per folder.
std::string regrouped(const std::string& folder, const std::string& node, int transactions) {
    return "Number of transactions in " + folder + " of " + node + ": " +
           std::to_string(transactions) +
           ". Read back from a file or the gateway, every folder of a node holds 2; only its last "
           "one may hold fewer, but at least one. This node would not come back as it stands.";
}

class NodeFiles : public InProcessFixture {
protected:
    NodeFiles() {
        writeLanguage(folder.path(), kRefusalTexts);
        driver->start();
        useProtocol(1, 1);
        useNewConfiguration("<Property Name=\"[SlaveAddress]\" Value=\"5\"/>"
                            "<Transactions Type=\"Transactions\" Name=\"Transactions\">"
                            "<Transaction Type=\"Transaction\" Name=\"Query\">"
                            "<Property Name=\"[SlaveAddress]\" Value=\"5\"/>"
                            "<Byte Type=\"Byte\" Name=\"Byte\"><Property Name=\"[Value]\" "
                            "Value=\"7\"/></Byte></Transaction></Transactions>");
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
        "//*[@Type='Sub-network']/*[1][@Name='Pump1'][*/*[@Name='Query']]"));
    EXPECT_TRUE(driver->config->select_node(
        "//*[@Type='Sub-network']/*[last()][@Name='Pump1'][*/*[@Name='Query']]"));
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

// A name of the user's own that the image would not keep as it stands is changed on the way in to
// the one the image gives back, with a message naming the character; one the naming pass
// replaces anyway is left to it. A rename refused later never leaves the node without a name, even
// where the name it had does not fit either.
TEST_F(NodeFiles, ANameTheImageCannotKeepIsChangedOnTheWayIn) {
    std::string key = node();
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"));
        driver->action(27, key);
    }
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file((files / "pump.xml").c_str()));
    pugi::xml_node named = saved.select_node("//*[@Type='Node']").node();
    named.attribute("Name") = "Ωmega";
    ASSERT_TRUE(saved.save_file((files / "pump.xml").c_str()));
    named.attribute("UserName") = "0";
    ASSERT_TRUE(saved.save_file((files / "unnamed.xml").c_str()));
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "pump.xml"));
        prompts.expectMessage("The node in " + (files / "pump.xml").string() +
                              " is named \"Ωmega\", which holds \"Ω\" (code page 1252). It is "
                              "inserted as \"?mega\".");
        driver->nodeAction(28, subNetwork());
    }
    EXPECT_TRUE(driver->config->select_node("//*[@Type='Sub-network']/*[last()][@Name='?mega']"));
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "unnamed.xml"));
        driver->nodeAction(28, subNetwork());
    }
    validate();
    EXPECT_STRNE(driver->config->select_node("//*[@Type='Sub-network']/*[last()]")
                     .node()
                     .attribute("Name")
                     .value(),
                 "Ωmega");

    // A configuration made before names were held to the image: a node named "Ωmega".
    pugi::xml_node pump = driver->config->select_node("//*[@Name='Pump1']").node();
    pump.attribute("Name") = "Ωmega";
    key = "anything";
    driver->action(61, key); // any action keeps the configuration as it is then
    for (const char* typed : {"Ωx", "ΩΩ"}) {
        SCOPED_TRACE(typed);
        const std::string given = typed == std::string("Ωx") ? "?x" : "??";
        pump.attribute("Name") = typed;
        qel::ExpectPrompts prompts;
        prompts.expectMessage(std::string("The name \"") + typed +
                              "\" holds the character \"Ω\": the node keeps the name \"" + given +
                              "\".");
        key = pump.attribute("NodeKey").value();
        driver->action(kRenamed, key);
        EXPECT_EQ(std::string(pump.attribute("Name").value()), given);
        pump.attribute("Name") = "Ωmega";
        driver->action(61, key);
    }
}

// A node file edited by hand: a name that shows nothing, written as the characters themselves or
// as references to them, the numbering mark "####" that shows as a blank among them, or that
// shows nothing once cut to the 18 bytes the gateway keeps, gives the inserted node the standard
// name, with the message that names the file, the name and the one given. A name that shows a
// letter after its blanks and fits is taken as it stands.
TEST_F(NodeFiles, ANameThatShowsNothingGetsTheStandardNameWithAMessage) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"));
        std::string key = node();
        driver->action(27, key);
    }
    const std::string saved = readFile(files / "pump.xml");
    const std::string blanks20(20, ' ');
    const struct {
        const char* what;
        std::string written; // in the file's XML
        std::string name;    // as read
        std::string message; // after the name, which it quotes with tabs as blanks; empty: none
        std::string given;
    } cases[] = {
        {"a tab, as a reference", "&#9;", "\t", "which shows nothing", T(1117)},
        {"a no-break space, as a reference", "&#160;", "\u00A0", "which shows nothing", T(1117)},
        {"a no-break space", "\u00A0", "\u00A0", "which shows nothing", T(1117)},
        {"a tab between blanks", " &#9; ", " \t ", "which shows nothing", T(1117)},
        {"a zero-width space", "&#x200B;", "\u200B", "which shows nothing", T(1117)},
        {"the numbering mark, which shows as a blank", "####", "####", "which shows nothing",
         T(1117)},
        {"twenty blanks and a name", blanks20 + "Pump", blanks20 + "Pump",
         "which has 24 characters of 18", T(1117)},
        {"blanks before a name that fits", "  Pump", "  Pump", "", "  Pump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = saved;
        const std::string pump1 = "Name=\"Pump1\"";
        const size_t at = text.find(pump1);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, pump1.size(), "Name=\"" + c.written + "\"");
        std::ofstream(files / "edited.xml", std::ios::binary) << text;
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "edited.xml"));
        if (!c.message.empty()) {
            std::string quoted = c.name;
            std::ranges::replace(quoted, '\t', ' ');
            prompts.expectMessage("The node in " + (files / "edited.xml").string() +
                                  " is named \"" + quoted + "\", " + c.message +
                                  ". It is inserted as \"" + c.given + "\".");
        }
        driver->nodeAction(28, subNetwork());
        EXPECT_EQ(prompts.pending(), 0u);
        const char* const inserted = "//*[@Type='Sub-network']/*[last()]";
        EXPECT_EQ(
            std::string(driver->config->select_node(inserted).node().attribute("Name").value()),
            c.given);
        driver->nodeAction(-17, driver->keyAt(inserted)); // room for the next one
    }
}

// The message about a node file's name comes only when the node stays in the configuration: a
// node refused after it was read, as past the transaction limit or too large for the image, is
// told of by that refusal alone, and never said to be inserted.
TEST_F(NodeFiles, TheNameIsToldOnlyWhenTheNodeStaysIn) {
    const auto blankNodeFile = [&](const std::string& key, const fs::path& path) {
        {
            qel::ExpectPrompts prompts;
            prompts.expect(Kind::SaveFile, T(1105), file(path));
            std::string k = key;
            driver->action(27, k);
        }
        pugi::xml_document edited;
        ASSERT_TRUE(edited.load_file(path.c_str()));
        pugi::xml_node n = edited.select_node("//*[@Type='Node']").node();
        n.attribute("Name") = "   ";
        (n.attribute("UserName") ? n.attribute("UserName") : n.append_attribute("UserName")) = "1";
        ASSERT_TRUE(edited.save_file(path.c_str()));
    };
    const auto loadRefused = [&](const fs::path& path, const std::string& refusal) {
        const std::string entry = contentOf(*driver->config);
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(path)).expectMessage(refusal);
        driver->nodeAction(28, subNetwork());
        EXPECT_EQ(prompts.seen().size(), 2u) << "the refusal alone";
        EXPECT_EQ(contentOf(*driver->config), entry);
    };

    // Past the transaction limit: a node of 25 pairs beside itself.
    std::string pairs;
    for (int i = 0; i < 25; ++i) {
        pairs += "<Transactions Type=\"Transactions\" Name=\"Transactions\">"
                 "<Transaction Type=\"Transaction\"><Property Name=\"[InstanceType]\" "
                 "Value=\"2\"/></Transaction><Transaction Type=\"Transaction\"><Property "
                 "Name=\"[InstanceType]\" Value=\"1\"/></Transaction></Transactions>";
    }
    useNewConfiguration(pairs);
    validate();
    blankNodeFile(driver->keyAt(kNode), files / "fifty.xml");
    loadRefused(files / "fifty.xml", T(1335));

    // Too large for the image: the largest configuration without its last node, and that node
    // back from its file with more frame objects than the image has room for. The node as it was
    // fits again, and only then is its name told.
    kiv::LargestConfiguration largest =
        kiv::BuildLargestConfiguration(state(), driver->options->document_element());
    driver->config = largest.config;
    driver->rekey();
    const std::string last = driver->keyAt("(//*[@Type='Node'])[last()]");
    blankNodeFile(last, files / "fits.xml");
    pugi::xml_document large;
    ASSERT_TRUE(large.load_file((files / "fits.xml").c_str()));
    pugi::xml_node transaction = large.select_node("//*[@Type='Transaction']").node();
    for (int i = 0; i < 40; ++i) {
        transaction.append_copy(transaction.select_node("*[@Type]").node());
    }
    ASSERT_TRUE(large.save_file((files / "large.xml").c_str()));
    driver->nodeAction(-17, last);
    loadRefused(files / "large.xml", T(1275));

    qel::ExpectPrompts prompts;
    prompts.expect(Kind::OpenFile, T(1106), file(files / "fits.xml"))
        .expectMessage("The node in " + (files / "fits.xml").string() +
                       " is named \"   \", which shows nothing. It is inserted as \"" + T(1117) +
                       "\".");
    driver->nodeAction(28, subNetwork());
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_EQ(nodes(), static_cast<size_t>(largest.nodes));
}

// The node file dialogs open in the folder of the node file last written, or read and inserted;
// a save where nothing can be written, a file that cannot be used, a node that the configuration
// refuses once read, and a cancelled dialog leave them where they were.
TEST_F(NodeFiles, TheDialogsFollowOnlyANodeFileWrittenOrInserted) {
    qel::setFileDialogFolder("");
    const fs::path home = QDir::homePath().toStdString();
    const fs::path saved = files / "nodes", other = files / "other";
    fs::create_directories(saved);
    fs::create_directories(other);
    // Each runs its action with the dialog expected at `start`; the error it raised, 0 for none.
    const auto save = [&](const fs::path& start, const std::string& chosen) {
        qel::ExpectPrompts prompts;
        prompts.expectAt(Kind::SaveFile, T(1105), start.string(), {.text = chosen});
        std::string key = node();
        try {
            driver->action(27, key);
        } catch (const qel::AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    const auto load = [&](const fs::path& start, const std::optional<fs::path>& chosen,
                          const std::string& refusal = {}) {
        qel::ExpectPrompts prompts;
        std::optional<std::string> text;
        if (chosen) {
            text = chosen->string();
        }
        prompts.expectAt(Kind::OpenFile, T(1106), start.string(), {.text = text});
        if (!refusal.empty()) {
            prompts.expectMessage(refusal);
        }
        try {
            driver->nodeAction(28, subNetwork());
        } catch (const qel::AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(save(home / "Pump1.xml", (saved / "pump.xml").string()), 0);
    EXPECT_EQ(save(saved / "Pump1.xml", "/proc/pump.xml"), qel::kErrAbort);
    std::ofstream(other / "notes.xml") << "no XML";
    EXPECT_EQ(load(saved, other / "notes.xml"), qel::kErrShowAndGoOn);
    // Past the transaction limit once read: the node's pair 26 times.
    pugi::xml_document big;
    ASSERT_TRUE(big.load_file((saved / "pump.xml").c_str()));
    pugi::xml_node folder = big.select_node("//*[@Type='Transactions']").node();
    folder.append_copy(folder.select_node("*[@Type='Transaction']").node());
    for (int i = 1; i < 26; ++i) {
        folder.parent().append_copy(folder);
    }
    ASSERT_TRUE(big.save_file((other / "big.xml").c_str()));
    const size_t before = nodes();
    EXPECT_EQ(load(saved, other / "big.xml", T(1335)), 0);
    EXPECT_EQ(nodes(), before);
    EXPECT_EQ(load(saved, std::nullopt), 0);
    fs::copy_file(saved / "pump.xml", other / "pump.xml");
    EXPECT_EQ(load(saved, other / "pump.xml"), 0);
    EXPECT_EQ(nodes(), before + 1);
    EXPECT_EQ(load(other, std::nullopt), 0);
    qel::setFileDialogFolder("");
}

// Every file that cannot be used is refused with one message naming the file and what is wrong
// (for a value: its display name, the element and the value), checked whole before anything is
// inserted; a cancelled dialog ends silently. Neither changes the configuration, the mailbox
// books or the changed flag.
TEST_F(NodeFiles, FilesThatCannotBeUsedAreRefusedNamingFileAndFault) {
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
    // The whole line holding the node's slave address deleted, as in a text editor; its
    // transaction keeps 5.
    const size_t addressAt = saved.find("[SlaveAddress]");
    EXPECT_NE(addressAt, std::string::npos);
    const size_t lineStart = saved.rfind('\n', addressAt) + 1;
    const std::string noAddress =
        saved.substr(0, lineStart) + saved.substr(saved.find('\n', addressAt) + 1);
    std::string deep = "<NodeFile Name=\"NodeFile\"><Type>NodeFile</Type>";
    for (int i = 0; i < 20000; ++i) {
        deep += "<a>";
    }
    const std::string noXml = "It is no complete XML document (";
    struct Case {
        const char* what;
        std::string content;
        std::string reason; // ends with "..." when only its start is fixed
    };
    const Case cases[] = {
        {"no XML", "this is not XML", noXml + "..."},
        {"cut short", saved.substr(0, saved.size() / 2), noXml + "..."},
        {"deeply nested", deep, noXml + "..."},
        {"interface in other letter case",
         variant(saved, "<Interface>" + state().Paths[0], "<Interface>" + std::string("rs232\\")),
         T(1123)},
        {"other protocol", variant(saved, "<Protocol>Modbus", "<Protocol>Generic"), T(1123)},
        {"other kind", variant(saved, "<Type>NodeFile</Type>", "<Type>Other</Type>"), T(1123)},
        {"other root",
         variant(variant(saved, "<NodeFile Name", "<Other Name"), "</NodeFile>", "</Other>"),
         T(1123)},
        {"no node", variant(saved, "Type=\"Node\"", "Type=\"Broadcaster\""), T(1123)},
        {"mailbox in the node",
         variant(saved, "<Transaction",
                 "<Mailbox Type=\"Mailbox\" MailBoxIndex=\"3\"/><Transaction"),
         T(1123)},
        {"slave address missing", noAddress, "The value of Slave address in Pump1 is missing."},
        {"slave address empty", variant(saved, "Value=\"5\"", "Value=\"\""),
         "The value of Slave address in Pump1 is missing."},
        {"slave address without a value", variant(saved, " Value=\"5\"", ""),
         "The value of Slave address in Pump1 is missing."},
        {"slave address no number", variant(saved, "Value=\"5\"", "Value=\"seven\""),
         "The value \"seven\" of Slave address in Pump1 is no number."},
        {"slave address with a sign", variant(saved, "Value=\"5\"", "Value=\"-5\""),
         "The value \"-5\" of Slave address in Pump1 is no number."},
        {"slave address above its range", variant(saved, "Value=\"5\"", "Value=\"999\""),
         "The value 999 of Slave address in Pump1 lies outside the range 1 to 247."},
        {"slave address below its range", variant(saved, "Value=\"5\"", "Value=\"0\""),
         "The value 0 of Slave address in Pump1 lies outside the range 1 to 247."},
        {"frame byte above its range", variant(saved, "Value=\"7\"", "Value=\"999\""),
         "The value 999 of Value in Byte lies outside the range 0 to 255."},
        {"name mark no number", variant(saved, "UserName=\"1\"", "UserName=\"x\""),
         "The value \"x\" of UserName in Pump1 is no number."},
    };
    const int16_t mailboxes = state().MailboxCount;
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
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrShowAndGoOn);
            EXPECT_EQ(e.source(), "Action");
            const std::string head =
                "The node file " + (files / "bad.xml").string() + " cannot be used.\n";
            const bool open = c.reason.size() > 3 && c.reason.ends_with("...");
            const std::string fixed = open ? c.reason.substr(0, c.reason.size() - 3) : c.reason;
            EXPECT_EQ(e.description().substr(0, head.size() + fixed.size()), head + fixed);
            if (open) {
                EXPECT_TRUE(
                    std::regex_search(e.description(), std::regex(".+ at byte \\d+\\)\\.$")))
                    << e.description();
            } else {
                EXPECT_EQ(e.description(), head + fixed);
            }
        }
        EXPECT_EQ(key, subNetwork()) << "no reply words after a refusal";
        EXPECT_EQ(contentOf(*driver->config), before);
        EXPECT_FALSE(state().Changed);
        EXPECT_EQ(state().MailboxCount, mailboxes);
    }

    // A cancelled dialog: nothing, and no message.
    qel::ExpectPrompts prompts;
    prompts.expect(Kind::OpenFile, T(1106), cancelled());
    const std::string before = contentOf(*driver->config);
    std::string key = subNetwork();
    EXPECT_NO_THROW(driver->action(28, key));
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_FALSE(state().Changed);
}

// A node file edited by hand so that a transaction, its folder or a frame object stands where
// reading a configuration back never puts one, or so that a folder holds other than a pair where
// it is not the node's last (reading would pair its transactions anew), is refused naming the
// element; the shapes reading gives (pairs in their folders, an odd last transaction in a folder
// of its own, transactions straight in a node of scheme 3) load.
TEST_F(NodeFiles, ShapesThatDoNotReadBackAreRefused) {
    const std::string address = "<Property Name=\"[SlaveAddress]\" Value=\"5\"/>";
    const auto transaction = [&](const char* name, int instance) {
        return "<Transaction Type=\"Transaction\" Name=\"" + std::string(name) +
               "\"><Property Name=\"[InstanceType]\" Value=\"" + std::to_string(instance) + "\"/>" +
               address + "</Transaction>";
    };
    const auto folder = [](const std::string& body) {
        return "<Transactions Type=\"Transactions\" Name=\"Read\">" + body + "</Transactions>";
    };
    const std::string byte = "<Byte Type=\"Byte\" Name=\"Byte\"/>";
    const std::string misplaced = ", stands in ";
    struct Case {
        const char* what;
        // 1 pairs response and query (scheme 2), 2 query and response (scheme 1), 3 does not
        // pair (scheme 3)
        int32_t protocol;
        std::string body;
        std::string refusal; // empty: the node loads
    };
    const Case cases[] = {
        {"a lone response in the node", 1, transaction("Response", 2),
         "Response, a Transaction, stands in Pump1, where this protocol never has a Transaction."},
        {"a pair out of its folder", 1, transaction("Response", 2) + transaction("Query", 1),
         "Response, a Transaction" + misplaced + "Pump1..."},
        {"a folder in a folder", 1, folder(folder(transaction("Query", 1))),
         "Read, a Transactions" + misplaced + "Read..."},
        {"a frame object in the node", 1, folder(transaction("Query", 1)) + byte,
         "Byte, a Byte" + misplaced + "Pump1..."},
        {"a node in the node", 1, "<Node Type=\"Node\" Name=\"Inner\"/>",
         "Inner, a Node" + misplaced + "Pump1..."},
        {"a folder in a node of scheme 3", 3, folder(transaction("In", 2)),
         "Read, a Transactions" + misplaced + "Pump1..."},
        {"a query alone before a whole folder", 2,
         folder(transaction("Query", 1)) +
             folder(transaction("Query", 1) + transaction("Response", 2)),
         regrouped("Read", "Pump1", 1)},
        {"a response after its query's folder", 1,
         folder(transaction("Query", 1)) + folder(transaction("Response", 2)),
         regrouped("Read", "Pump1", 1)},
        {"three in a folder", 1,
         folder(transaction("Response", 2) + transaction("Query", 1) + transaction("Query", 1)),
         regrouped("Read", "Pump1", 3)},
        {"an empty folder", 1, folder(""), regrouped("Read", "Pump1", 0)},
        {"a response with its query in their folder", 1,
         folder(transaction("Response", 2) + transaction("Query", 1)), ""},
        // As reading gives an odd number of transactions: the last keeps a folder of its own.
        {"a lone response in its folder", 1, folder(transaction("Response", 2)), ""},
        {"two queries, then their response", 2,
         folder(transaction("Query", 1) + transaction("Query", 1)) +
             folder(transaction("Response", 2)),
         ""},
        {"a lone transaction in a node of scheme 3", 3, transaction("In", 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useProtocol(1, c.protocol);
        useNewConfiguration(address + c.body);
        pugi::xml_node pump = driver->config->select_node("//*[@Type='Node']").node();
        pump.attribute("Name").set_value("Pump1");
        pump.append_attribute("UserName") = "1";
        fs::remove(files / "pump.xml");
        {
            qel::ExpectPrompts prompts;
            prompts.expect(Kind::SaveFile, T(1105), file(files / "pump.xml"));
            std::string key = node();
            driver->action(27, key);
        }
        const std::string before = contentOf(*driver->config);
        state().Changed = false;
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(files / "pump.xml"));
        std::string key = subNetwork();
        std::string refusal;
        try {
            driver->action(28, key);
        } catch (const qel::AutomationError& e) {
            refusal = e.description();
        }
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(nodes(), 2u);
            EXPECT_TRUE(state().Changed);
            continue;
        }
        const std::string head =
            "The node file " + (files / "pump.xml").string() + " cannot be used.\n";
        const bool open = c.refusal.ends_with("...");
        const std::string fixed = open ? c.refusal.substr(0, c.refusal.size() - 3) : c.refusal;
        EXPECT_EQ(refusal.substr(0, head.size() + fixed.size()), head + fixed) << refusal;
        EXPECT_EQ(contentOf(*driver->config), before);
        EXPECT_FALSE(state().Changed);
    }
}

// As a technician meets it: a new configuration of three nodes, a node saved and its file changed
// outside the program, Insert Node from File through the action, then Save As and Open through
// the configuration file.
class NodeFileInUse : public InProcessFixture {
protected:
    NodeFileInUse() {
        writeLanguage(folder.path(), kRefusalTexts);
        driver->start();
        std::string startOptions; // opens the link library, which reads and writes the files
        driver->action(-11, startOptions);
        useProtocol(1, 2); // Generic: its transactions come back from a file at their nodes
        newConfiguration();
        while (nodes().size() < 3) {
            driver->nodeAction(2, driver->keyAt("//*[@Type='Sub-network']"));
        }
        // Slave addresses 1 to 3, as the property grid writes them; keys change with each insert.
        for (size_t i = 0; i < 3; ++i) {
            kiv::SetPropertyValue(nodes()[i], "[SlaveAddress]", static_cast<double>(i + 1));
            driver->nodeAction(15, nodeKeys()[i]); // a query and its response
        }
    }
    void newConfiguration() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
    }
    std::vector<pugi::xml_node> nodes() const {
        std::vector<pugi::xml_node> out;
        for (pugi::xpath_node n : driver->config->select_nodes("//*[@Type='Node']")) {
            out.push_back(n.node());
        }
        return out;
    }
    std::vector<std::string> nodeKeys() const {
        std::vector<std::string> keys;
        for (pugi::xml_node n : nodes()) {
            keys.push_back(n.attribute("NodeKey").value());
        }
        return keys;
    }
    std::vector<double> slaveAddresses() const {
        std::vector<double> out;
        for (pugi::xml_node n : nodes()) {
            out.push_back(kiv::PropertyValue(n, "[SlaveAddress]", *driver->options));
        }
        return out;
    }
    // The sub-network's menu item with this caption is shown.
    bool subNetworkMenuShown(int text) const {
        const pugi::xml_node folder =
            driver->options->select_node("//*[@Type='Sub-network']").node();
        const pugi::xml_node menu = qel::FindByAttribute("Name", T(text), folder);
        return menu && !menu.select_node(".//Hidden");
    }
    // Save As: the name window comes for a new configuration; the name is typed into it.
    void saveAs(const fs::path& path, bool nameWindow) {
        int16_t device = qel::DevDisk;
        std::string where = path.string(), language;
        auto save = [&] {
            (*driver)->Config(device, driver->options, where, language, driver->config);
        };
        if (!nameWindow) {
            save();
            return;
        }
        qel::test::driveModal(
            "frmInputCfgName",
            [](QWidget* w) {
                // On a loaded machine the window may show a moment before it has the keyboard.
                static_cast<void>(QTest::qWaitFor(
                    [w] {
                        return QApplication::focusWidget() != nullptr &&
                               w->isAncestorOf(QApplication::focusWidget());
                    },
                    3000));
                QWidget* name = QApplication::focusWidget();
                ASSERT_NE(name, nullptr);
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name, "Line 3");
                QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            },
            save);
    }
    void open(const fs::path& path) {
        int16_t device = qel::DevDisk;
        std::string where = path.string(), language;
        driver->config = (*driver)->Config(device, driver->options, where, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
    }
    // Inserts the node file as the sub-network's last node; the error's text, empty without one.
    std::string insert(const fs::path& nodeFile) {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::OpenFile, T(1106), file(nodeFile));
        try {
            driver->nodeAction(28, driver->keyAt("//*[@Type='Sub-network']"));
            return {};
        } catch (const qel::AutomationError& e) {
            return e.description();
        }
    }

    qel::test::TempDir files;
};

TEST_F(NodeFileInUse, RefusedFileLeavesNoHiddenNodeBehind) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "node.xml"));
        std::string key = nodeKeys()[1];
        driver->action(27, key);
    }
    pugi::xml_document nodeFile;
    ASSERT_TRUE(nodeFile.load_file((files / "node.xml").c_str()));
    pugi::xml_attribute address =
        nodeFile.select_node("/NodeFile/*[4]/Property[@Name='[SlaveAddress]']/@Value").attribute();
    ASSERT_TRUE(address);
    saveAs(files / "line3.cfg", true);
    state().Changed = false;
    const std::string before = contentOf(*driver->config);
    ASSERT_TRUE(subNetworkMenuShown(1102));

    for (const char* refused : {"seven", "999"}) {
        SCOPED_TRACE(refused);
        address.set_value(refused);
        ASSERT_TRUE(nodeFile.save_file((files / "node.xml").c_str()));
        const std::string error = insert(files / "node.xml");
        EXPECT_NE(error.find((files / "node.xml").string()), std::string::npos) << error;
        EXPECT_NE(error.find("Slave address"), std::string::npos) << error;
        EXPECT_NE(error.find(refused), std::string::npos) << error;
        EXPECT_EQ(contentOf(*driver->config), before);
        EXPECT_FALSE(state().Changed);
        EXPECT_EQ(state().NodeCount, 3) << "the host's validation counts the nodes";
        EXPECT_TRUE(subNetworkMenuShown(1102)) << "a fourth node may still come";
        EXPECT_TRUE(subNetworkMenuShown(1019));
    }
    // Saving and opening again work as before the refusal.
    EXPECT_NO_THROW(saveAs(files / "line3.cfg", false));
    EXPECT_NO_THROW(saveAs(files / "other.cfg", false));
    open(files / "other.cfg");
    EXPECT_EQ(slaveAddresses(), (std::vector<double>{1, 2, 3}));

    // A value inside its range is inserted, saved and read back as it was.
    address.set_value("9");
    ASSERT_TRUE(nodeFile.save_file((files / "node.xml").c_str()));
    EXPECT_EQ(insert(files / "node.xml"), "");
    EXPECT_TRUE(state().Changed);
    saveAs(files / "other.cfg", false);
    open(files / "other.cfg");
    EXPECT_EQ(slaveAddresses(), (std::vector<double>{1, 2, 3, 9}));
}

// What a node file may hold is what reading a configuration back gives, and every node the
// program holds, built by its menus or read from a file, is saved to a node file that loads again
// as it was saved. A node whose first folder keeps only its query, as node files were accepted
// before, reads back with that query paired with the next one: such a file is refused, and the
// node as it reads back ([query, query], [response]) goes through a node file unchanged.
TEST_F(NodeFileInUse, EveryNodeTheProgramHoldsGoesThroughANodeFile) {
    const auto keyed = [this](const pugi::xml_node n) {
        return std::string(n.attribute("NodeKey").value());
    };
    const auto saveNode = [this](const std::string& key, const fs::path& path) {
        fs::remove(path);
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(path));
        driver->nodeAction(27, key);
    };
    const auto lastTransaction = [](pugi::xml_node n) {
        return std::string(n.select_node("(.//*[@Type='Transaction'])[last()]")
                               .node()
                               .attribute("NodeKey")
                               .value());
    };

    // A node file as the user had one: its first folder keeps only the query.
    saveNode(nodeKeys()[0], files / "pump.xml");
    pugi::xml_document edited;
    ASSERT_TRUE(edited.load_file((files / "pump.xml").c_str()));
    pugi::xml_node savedNode = edited.select_node("/NodeFile/*[4]").node();
    pugi::xml_node queryOnly =
        savedNode.prepend_copy(savedNode.select_node("*[@Type='Transactions']").node());
    queryOnly.remove_child(queryOnly.select_node("*[@Type='Transaction'][2]").node());
    ASSERT_TRUE(edited.save_file((files / "pump.xml").c_str()));
    const std::string before = contentOf(*driver->config);
    const std::string refusal = insert(files / "pump.xml");
    EXPECT_TRUE(refusal.ends_with(regrouped("T1017 1", "T1117", 1))) << refusal;
    EXPECT_EQ(contentOf(*driver->config), before);

    struct Shape {
        const char* what;
        int32_t protocol;
    };
    for (const Shape& shape :
         {Shape{"query first (scheme 1)", 2}, Shape{"response first", 1}, Shape{"no folders", 3}}) {
        SCOPED_TRACE(shape.what);
        useProtocol(1, shape.protocol);
        newConfiguration();
        while (nodes().size() < 3) {
            driver->nodeAction(kNewNode, driver->keyAt(kSubNetwork));
        }
        const bool paired = state().MessageScheme != 3;
        // The transactions the node's menus add at once: a folder of two, or two transactions.
        const auto addPair = [&](size_t node) {
            if (paired) {
                driver->nodeAction(kAddTransactionsFolder, nodeKeys()[node]);
            } else {
                driver->nodeAction(48, nodeKeys()[node]);
                driver->nodeAction(47, nodeKeys()[node]);
            }
        };
        for (size_t i = 0; i < 3; ++i) {
            kiv::SetPropertyValue(nodes()[i], "[SlaveAddress]", static_cast<double>(i + 1));
            addPair(i);
        }
        addPair(0);
        // A node of one transaction, and one whose first folder lost its second transaction
        // (deleted without the menu, which offers no such delete).
        driver->nodeAction(-17, lastTransaction(nodes()[1]));
        driver->nodeAction(-17, lastTransaction(nodes()[2]));
        addPair(2);
        {
            // Where folders are paired, the warning before the saving names the third node.
            qel::ScriptedAnswerer warned;
            if (paired) {
                warned.expectMessage(T(1280));
            }
            saveAs(files / "shapes.cfg", true);
            EXPECT_TRUE(warned.failures().empty());
            EXPECT_EQ(warned.pending(), 0u);
        }
        open(files / "shapes.cfg");
        ASSERT_EQ(nodes().size(), 3u);
        if (paired) {
            ASSERT_EQ(
                nodes()[2].select_nodes("*[@Type='Transactions'][1]/*[@Type='Transaction']").size(),
                2u)
                << "the lone transaction reads back paired with the next one";
        }
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("node " + std::to_string(i + 1));
            saveNode(keyed(nodes()[i]), files / "node.xml");
            pugi::xml_document saved;
            saved.append_copy(nodes()[i]);
            EXPECT_EQ(insert(files / "node.xml"), "");
            ASSERT_EQ(nodes().size(), 4u);
            pugi::xml_document loaded;
            loaded.append_copy(nodes()[3]);
            EXPECT_EQ(contentOf(loaded), contentOf(saved));
            driver->nodeAction(-17, keyed(nodes()[3]));
        }
    }
}

// A configuration that already holds a value the engine cannot read: the load raises the engine's
// error from the checks after the insertion and still leaves everything as it was.
TEST_F(NodeFileInUse, LoadThatFailsAfterInsertingTakesItBack) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(Kind::SaveFile, T(1105), file(files / "node.xml"));
        std::string key = nodeKeys()[0];
        driver->action(27, key);
    }
    kiv::SetPropertyValue(nodes()[2], "[SlaveAddress]", 3);
    nodes()[2].select_node("Property[@Name='[SlaveAddress]']").node().attribute("Value") = "x";
    state().Changed = false;
    const std::string before = contentOf(*driver->config);
    const pugi::xml_document* document = driver->config.get();
    EXPECT_NE(insert(files / "node.xml").find("Type mismatch"), std::string::npos);
    EXPECT_EQ(driver->config.get(), document) << "the host keeps its document";
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_FALSE(state().Changed);
}

} // namespace
} // namespace kivfront
