/*
 * Turns protocol description files into the XML folders and menus for frame object kinds, then
 * checks the document and the kind table that is filled on the way. Each test calls build, which
 * loads a fixture, adds the kind folders and then the add menus of a transaction. One test
 * compares the XML with a golden file, the others query the table or pick single nodes from the
 * document.
 */
#include "plugin/model/FrameObjectTemplates.h"

#include <sstream>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "common/CXMLWriter.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameKindTable.h"

using namespace kiv;
using kivtest::fixture;

namespace {

// Texts made from their own number keep the output independent of any language file and show in
// the XML which number was used.
std::string numberedTexts(int32_t n) {
    return "T" + std::to_string(n);
}

// Builds the kind folders and a transaction's add menus from a protocol file.
std::string build(const std::string& opt, FrameKindTable& table) {
    COptReader reader;
    EXPECT_TRUE(reader.Load(fixture(opt).string(), numberedTexts));
    qel::CXMLWriter w;
    w.Create("Options", "test");
    // This step records in the table which kinds the file has. AddFrameObjectMenus gets no reader,
    // only the table, so it has to run second.
    AddKindFolders(reader, w, table, numberedTexts);
    // The add menus are written into the folder that is current, so it is opened first and left
    // again with MoveBack.
    w.AddFolder("Transaction", "Type", "Transaction");
    AddFrameObjectMenus(w, table, numberedTexts);
    w.MoveBack();
    std::ostringstream out;
    // Indent and encoding are part of the result, since the golden comparison is byte for byte.
    w.Document()->save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

TEST(FrameObjectTemplates, FoldersEqualTheGoldenDocument) {
    FrameKindTable table;
    const std::string xml = build("proto.opt", table);
    const std::string golden = kivtest::readBytes(fixture("proto-templates.xml"));
    EXPECT_EQ(xml, golden);
    // With QEL_ARTIFACT_DIR set, a mismatch leaves the actual document there for comparison with
    // the golden one.
    if (xml != golden && std::getenv("QEL_ARTIFACT_DIR") != nullptr) {
        const std::filesystem::path out = std::getenv("QEL_ARTIFACT_DIR");
        std::filesystem::create_directories(out);
        kivtest::writeBytes(out / "proto-templates.actual.xml", xml);
    }
}

TEST(FrameObjectTemplates, KindTablesFollowTheFile) {
    FrameKindTable table;
    build("proto.opt", table);
    for (int32_t id :
         {kind::Data, kind::Checksum, kind::Byte, kind::Word, kind::VariableDataObject})
        EXPECT_TRUE(table.KindPresent(id)) << id;
    for (int32_t id : {kind::DWord, kind::DWordInterval, kind::RuntimeModifyable, 0, 99})
        EXPECT_FALSE(table.KindPresent(id)) << id;
    EXPECT_EQ(table.menu(kind::Byte).kindMenuText, 1151);
    EXPECT_EQ(table.menu(kind::Byte).transactionMenuText, 1034);
    EXPECT_EQ(table.menu(kind::Checksum).kindMenuText, 0); // no folder inserts a checksum
    EXPECT_EQ(table.menu(kind::Checksum).transactionMenuText, 1032);

    pugi::xml_document options;
    ASSERT_TRUE(
        options.load_string("<O><P Name=\"[TransactionLimit]\"><Default>30</Default></P></O>"));
    // Checksum and VariableDataObject are limited to one. Byte and Data have limits of 10 and 4,
    // below the 30 of the options. Word takes that 30, and falls back to 50 when the options have
    // no such entry.
    EXPECT_EQ(table.KindInstanceLimit(kind::Checksum, options), 1);
    EXPECT_EQ(table.KindInstanceLimit(kind::VariableDataObject, options), 1);
    EXPECT_EQ(table.KindInstanceLimit(kind::Byte, options), 10);
    EXPECT_EQ(table.KindInstanceLimit(kind::Data, options), 4);
    EXPECT_EQ(table.KindInstanceLimit(kind::Word, options), 30);
    pugi::xml_document none;
    EXPECT_EQ(table.KindInstanceLimit(kind::Word, none), 50);

    table.ResetKindTable();
    EXPECT_TRUE(table.menu(kind::Word).addAllowed);
    EXPECT_EQ(table.menu(kind::Word).count, 0);
    // Marking id 2 as present throws, although merely asking for 0 or 99 above answered false.
    EXPECT_THROW(table.SetKindPresent(2, true), std::exception);

    // A second file replaces presence; limits of kinds it lacks are not consulted.
    build("byteonly.opt", table);
    EXPECT_TRUE(table.KindPresent(kind::Byte));
    EXPECT_FALSE(table.KindPresent(kind::Data));
    // The 10 that applied to Byte under proto.opt must not survive the second load.
    EXPECT_EQ(table.KindInstanceLimit(kind::Byte, none), 50);
}

TEST(FrameObjectTemplates, OnlyOneKind) {
    FrameKindTable table;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(build("byteonly.opt", table).c_str()));
    // The Renameable attribute tells the kind folders from the Transaction folder that build adds
    // beside them.
    const auto folders = doc.select_nodes("/Options/*[@Renameable]");
    ASSERT_EQ(folders.size(), 1u);
    const auto byte = folders.first().node();
    EXPECT_STREQ(byte.name(), "Byte");
    std::vector<std::string> menus;
    // Name and action index are joined into one text, so a single comparison covers both values
    // and the menu order.
    for (const auto& m : byte.select_nodes("Menu"))
        menus.push_back(std::string(m.node().attribute("Name").value()) + "/" +
                        m.node().child_value("ActionIndex"));
    EXPECT_EQ(menus, (std::vector<std::string>{"T1011/-17", "T1151/38", "T1211/61"}));
    const auto add = doc.select_nodes("/Options/Transaction/Menu");
    // Byte is the only kind present, so the transaction offers exactly one add menu.
    ASSERT_EQ(add.size(), 1u);
    EXPECT_STREQ(add.first().node().child_value("ActionIndex"), "11");
}

} // namespace
