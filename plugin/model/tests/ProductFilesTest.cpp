// The product files shipped beside the plug-in, read with the model's own readers: each must hold
// what the document engine and the editors take from it.
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "common/CXMLWriter.h"
#include "platform/Paths.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjectTemplates.h"

using namespace kiv;
namespace fs = std::filesystem;

namespace {

// The product files as shipped, in the source tree.
fs::path productData() {
    return qel::test::sourceDir() / "data";
}

// The result has at least one element, even for an empty text, so callers may use back(). A
// trailing separator yields a last empty element.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const auto p = s.find(kListSeparator, start);
        out.push_back(s.substr(start, p == std::string::npos ? p : p - start));
        if (p == std::string::npos) {
            return out;
        }
        start = p + 1;
    }
}

// A copy of the reader's public fields for one sub-section, needed because moving to the next
// sub-section overwrites them.
struct Definition {
    std::string type;
    int32_t offset;
    std::string def;
    double min, max;
    std::vector<std::string> listData;
    std::string hiddenInInstance;
};

// Every sub-section of a section, by name, checking what holds for any definition.
std::map<std::string, Definition> definitions(COptReader& r, const std::string& section) {
    std::map<std::string, Definition> out;
    EXPECT_TRUE(r.FindSection(section)) << section << " in " << r.path();
    while (r.MoveToNextSubSection()) {
        SCOPED_TRACE(r.path() + " " + section + " " + r.SectionName);
        Definition d{r.sType, r.OffSet, r.Default, r.Min, r.Max, {}, r.HiddenInInstance};
        if (r.sType == "List") {
            d.listData = split(r.ListData);
            EXPECT_FALSE(r.List.empty());
            // Max is a floating-point number while list values are texts, so it is cut to an
            // integer first: a Max of 3 must match a last entry "3".
            EXPECT_EQ(std::to_string(static_cast<int>(r.Max)), d.listData.back())
                << "the list must end at its HighLimit";
            EXPECT_NE(std::find(d.listData.begin(), d.listData.end(), r.Default), d.listData.end())
                << "default " << r.Default << " is not a list value";
        }
        EXPECT_FALSE(r.DisplayName.empty());
        // emplace refuses a name that is already there, which exposes a sub-section defined twice.
        EXPECT_TRUE(out.emplace(r.SectionName, d).second) << "twice";
    }
    return out;
}

// No two values of one image block share a byte.
void expectDisjointOffsets(const std::map<std::string, Definition>& defs, int wordSize, int lowest,
                           const std::string& where) {
    // Maps each occupied byte to the name that took it first, so a clash can report both names.
    std::map<int, std::string> used;
    for (const auto& [name, d] : defs) {
        // An offset of -1 means the value has no place in the image, and labels hold no data.
        if (d.offset == -1 || d.type == "Label") {
            continue;
        }
        EXPECT_GE(d.offset, lowest) << where << " " << name;
        // With a word size of 2, offset 10 occupies bytes 10 and 11, so another value at 11 is
        // reported as sharing.
        for (int b = d.offset; b < d.offset + wordSize; ++b) {
            const auto [it, fresh] = used.emplace(b, name);
            EXPECT_TRUE(fresh) << where << ": " << name << " and " << it->second << " share byte "
                               << b;
        }
    }
}

class ProductFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ini.Load((productData() / "radova.ini").string())); }
    COptReader ini;
};

TEST_F(ProductFiles, SettingsFileHoldsTheProductLine) {
    const auto fieldbus = definitions(ini, "[Fieldbus]");
    // The assertion has to stop the test here, since at() throws for a missing name.
    ASSERT_TRUE(fieldbus.count("[Assigned]"));
    EXPECT_EQ(fieldbus.at("[Assigned]").def, "1");
    ASSERT_TRUE(fieldbus.count("[FieldbusType]"));
    EXPECT_GE(fieldbus.at("[FieldbusType]").listData.size(), 4u);
    EXPECT_TRUE(fieldbus.count("[IOSizes]"));

    const auto module = definitions(ini, "[ModuleConfig]");
    for (const char* name : {"[Protocol]", "[PhysicalInterface]", "[FieldbusHandshake]", "[Debug]",
                             "[ReceiveCounterLocation]", "[TransmitCounterLocation]",
                             "[TransactionLimit]", "[DataObjectsPerTransaction]", "[FBStatusItems]",
                             "[UserCommands]", "[DefaultFieldbus]"}) {
        EXPECT_TRUE(module.count(name)) << name;
    }
    EXPECT_EQ(module.at("[FieldbusHandshake]").listData.back(), "3");
    EXPECT_EQ(module.at("[Debug]").listData.back(), "4");

    // Device words lie below the configuration name and clear of the passwords.
    std::map<std::string, Definition> devices = fieldbus;
    // Both sections are checked in one map, so an overlap between a fieldbus value and a module
    // value is found as well.
    devices.insert(module.begin(), module.end());
    expectDisjointOffsets(devices, 2, 0, "radova.ini");
    for (const auto& [name, d] : devices) {
        // 1022 is the highest offset accepted, as its two bytes end at 1023. Values without an
        // image place pass through the first condition, because -1 is below 848.
        EXPECT_TRUE(d.offset < 848 || (d.offset > 860 && d.offset < 1024 - 1)) << name;
    }

    ASSERT_TRUE(ini.FindSection("[ProtocolFiles]"));
    const auto protocols = split(ini.SubSections);
    ASSERT_TRUE(ini.FindSection("[SubDirectories]"));
    const auto paths = split(ini.SubSections);
    // The order matters as well as the names, because a list value of the physical interface
    // selects its folder by position.
    EXPECT_EQ(paths, (std::vector<std::string>{"RS232\\", "RS422\\", "RS485\\"}));
    EXPECT_GE(protocols.size(), 3u);
    // The list values of the two selections count from their LowLimit in file order.
    EXPECT_EQ(module.at("[Protocol]").listData.size(), protocols.size());
    EXPECT_EQ(module.at("[PhysicalInterface]").listData.size(), paths.size());
}

TEST_F(ProductFiles, EveryProtocolOfEveryInterfaceIsComplete) {
    ASSERT_TRUE(ini.FindSection("[ProtocolFiles]"));
    const auto protocols = split(ini.SubSections);
    ASSERT_TRUE(ini.FindSection("[SubDirectories]"));
    const auto paths = split(ini.SubSections);
    // Collects the default message scheme of each file; no single file has to offer all three, but
    // together they must.
    std::set<std::string> schemes;
    for (const auto& path : paths) {
        for (const auto& protocol : protocols) {
            const std::string base = path + protocol;
            SCOPED_TRACE(base);
            // The base name carries the backslash from the settings file, so the path is resolved
            // by findProductFile instead of being joined directly.
            const auto optFile = qel::findProductFile(productData(), base + ".opt");
            ASSERT_TRUE(optFile);
            COptReader opt;
            ASSERT_TRUE(opt.Load(optFile->string()));

            const auto subnet = definitions(opt, "[SubNetworkConfig]");
            for (const char* name :
                 {"[NumberOfNodes]", "[Broadcasting]", "[MessageScheme]", "[CommandAddingMode]"}) {
                ASSERT_TRUE(subnet.count(name)) << name;
                // These settings must exist but must not take up room in the sub-network image.
                EXPECT_EQ(subnet.at(name).offset, -1) << name;
            }
            schemes.insert(subnet.at("[MessageScheme]").def);
            expectDisjointOffsets(subnet, 2, 0, base + " sub-network");

            const auto scan = definitions(opt, "[Scanlist]");
            ASSERT_TRUE(scan.count("[SlaveAddress]"));
            ASSERT_TRUE(scan.count("[InstanceType]"));
            ASSERT_TRUE(scan.count("[NumberOfFrameObjects]"));
            expectDisjointOffsets(scan, 2, 0, base + " transaction");
            // Message scheme 2 additionally requires an error type for its transactions.
            if (subnet.at("[MessageScheme]").def == "2") {
                EXPECT_TRUE(scan.count("[ErrorType]"));
            }

            FrameKindTable kinds;
            for (const auto& k : frameObjectKinds()) {
                // A protocol need not define every kind; the two it cannot do without are checked
                // after the folders are built.
                if (!opt.FindSection(k.optSection)) {
                    continue;
                }
                const auto defs = definitions(opt, k.optSection);
                // Offsets start at 2 here, and each value counts with the word size of its own
                // kind, for example 4 bytes for DWordInterval.
                expectDisjointOffsets(defs, k.wordSize, 2, base + " " + k.name);
            }
            qel::CXMLWriter w;
            w.Create("Options", "o");
            // Called for its effect on the kind table, which the presence checks down to the end
            // of the loop depend on; the XML itself is not examined.
            AddKindFolders(opt, w, kinds, {});
            EXPECT_TRUE(kinds.KindPresent(kind::Data));
            EXPECT_TRUE(kinds.KindPresent(kind::VariableDataObject));

            const auto cmdFile = qel::findProductFile(productData(), base + ".cmd");
            ASSERT_TRUE(cmdFile);
            CModbusCommands commands;
            commands.EditStandard = true; // the shipped list alone
            commands.Load(opt, cmdFile->string(), path, protocol);
            ASSERT_TRUE(opt.FindSection("[FrameLayout]"));
            // Index 0 lies outside the commands, which count from 1 in the loops below, yet it
            // must deliver a frame with entries.
            EXPECT_GT(commands.Query(0)->Count(), 0);
            // Generic is exempt: it may come without standard commands and without a frame object
            // for the command number.
            if (protocol != "Generic") {
                EXPECT_GT(commands.NumberOfStandardCommands, 0);
                ASSERT_GE(commands.CommandIDRef(), 0);
            }
            // The frame object that carries the command number holds it in every frame that
            // has one, so a frame read back is recognised as its command.
            for (int32_t i = 1; i <= commands.Count(); ++i) {
                for (const auto& frame : {commands.Query(i), commands.Response(i)}) {
                    // CommandIDRef counts from 0 and Value from 1. A protocol without a reference
                    // gives a negative number, so the position drops below 1 and the check is
                    // skipped, as it is for frames too short to reach the position.
                    const int16_t at = static_cast<int16_t>(commands.CommandIDRef() + 1);
                    if (commands.TypeOfCommand(i) == 0 && at >= 1 && at <= frame->Count()) {
                        EXPECT_EQ(frame->Value(at), commands.CommandID(i)) << commands.Name(i);
                    }
                }
            }
            for (int32_t i = 1; i <= commands.Count(); ++i) {
                for (const auto& frame : {commands.Query(i), commands.Response(i)}) {
                    for (const auto& e : frame->entries()) {
                        // A command may only use kinds its own protocol file defines, since the
                        // table was filled from that file.
                        EXPECT_TRUE(kinds.KindPresent(e.ID))
                            << commands.Name(i) << ": " << e.Name << " kind " << e.ID;
                    }
                }
            }
        }
    }
    EXPECT_EQ(schemes, (std::set<std::string>{"1", "2", "3"}));
}

} // namespace
