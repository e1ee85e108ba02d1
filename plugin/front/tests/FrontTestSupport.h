#pragma once
// What the plug-in front's tests share: a plug-in folder with a test language in which every
// text N reads "TN" (some replaced per test), the settings store in a temporary folder, the
// plug-in object made either from its library file (through the component creation, as the host
// makes it) or in the test program itself (to reach its state and windows), and small
// configurations written as XML text.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/Prompts.h"
#include "plugin/front/CQELGenericXMLConfig.h"
#include "testing/PluginDriver.h"
#include "testing/TestEnvironment.h"

namespace kivfront {

// Replaces the folder's language files by one whose text N reads "TN", except the given texts.
void writeLanguage(const std::filesystem::path& pluginFolder,
                   const std::map<int, std::string>& texts = {});
inline std::string T(int n) {
    return "T" + std::to_string(n);
}

// The settings key of the plug-in's product data for an application name.
std::string productKey(const std::string& appName);

// A plug-in folder and a private settings store; the object comes from the library file.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture();
    // Creates the object; raises what its creation raises.
    void create();

    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    std::unique_ptr<qel::test::PluginDriver> driver;
};

// The same, with the object made in the test program: its state and windows can be reached, and
// a protocol's options document can be built on its state.
class InProcessFixture : public ::testing::Test {
protected:
    InProcessFixture();
    ~InProcessFixture() override;

    // Builds the options of an interface and protocol (1-based positions) on the object's state,
    // as a new configuration of that protocol does, and makes the driver use them.
    void useProtocol(int32_t interfaceIndex, int32_t protocolIndex);
    // A new configuration: the three devices and one node (with `nodeBody`), keyed.
    void useNewConfiguration(const std::string& nodeBody = "");

public:
    // The host's check of the configuration after a change.
    void validate();
    // The tree's node action `index` on the element at `xpath`.
    void act(int32_t index, const std::string& xpath);
    // The configuration File > Open reads from the file, keyed and checked as the host does
    // after opening it; the driver's configuration stays the open one. Null when refused.
    qel::XmlDocument open(const std::filesystem::path& file);

protected:
    kiv::PluginState& state() { return object->State(); }

    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    qel::ComPtr<kiv::CQELGenericXMLConfig> object;
    std::unique_ptr<qel::test::PluginDriver> driver;
};

// XPaths of the configuration's parts that many tests select.
inline constexpr const char* kSubNetwork = "//*[@Type='Sub-network']";
inline constexpr const char* kNode = "//*[@Type='Node']";
inline constexpr const char* kBroadcaster = "//*[@Type='Broadcaster']";
inline constexpr const char* kFolder = "//*[@Type='Transactions']";

// Node actions as the host numbers them.
inline constexpr int32_t kNewNode = 2;
inline constexpr int32_t kAddTransactionsFolder = 15;
inline constexpr int32_t kApply = -6;
inline constexpr int32_t kRenamed = -32;

// A file dialog's answer choosing this file.
qel::PromptAnswer file(const std::filesystem::path& p);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& p);

// Appends a property definition (DisplayName and Type texts) to an options folder.
pugi::xml_node addDefinition(pugi::xml_node folder, const char* name, const char* type,
                             const char* display);

// XML text of a node's whole subtree, indented, for comparisons.
std::string xmlText(pugi::xml_node node);
// The document's text with the host's keys left out, for comparing content.
std::string contentOf(const pugi::xml_document& doc);

} // namespace kivfront

namespace kivfront {

// Editors' windows that record what the front hands them and answer as the test says.
class RecordingWindows : public kiv::FrontWindows {
public:
    struct Selection {
        bool editOnDblClick;
        int32_t typeOfCommand;
        int32_t messageScheme;
    };
    std::vector<Selection> selections;
    int32_t commandAnswer = 0;

    std::vector<std::string> sections;
    std::vector<kiv::FrameCell> cells;
    int shown = 0;
    int32_t shownInstanceType = 0;
    // nullopt: Cancel; otherwise the values handed back (the cells' own values when empty).
    std::optional<std::vector<std::string>> frameAnswer = std::vector<std::string>{};

    int32_t SelectCommand(const qel::PicturePtr&, kiv::CModbusCommands&,
                          const std::vector<std::string>&, const std::vector<std::string>&,
                          int32_t messageScheme, bool editOnDblClick, int32_t typeOfCommand,
                          const std::string&, const std::string&, pugi::xml_node) override {
        selections.push_back({editOnDblClick, typeOfCommand, messageScheme});
        return commandAnswer;
    }
    void ClearFrames() override {
        sections.clear();
        cells.clear();
    }
    void AddSection(const std::string& name) override { sections.push_back(name); }
    void AddFrameObject(const kiv::FrameCell& cell) override { cells.push_back(cell); }
    std::optional<std::vector<std::string>> ShowMe(const qel::PicturePtr&, int32_t instanceType,
                                                   pugi::xml_node, pugi::xml_node) override {
        ++shown;
        shownInstanceType = instanceType;
        return frameAnswer;
    }
};

// Compares text with a golden file; QEL_UPDATE_GOLDEN=1 writes the file instead.
void expectGolden(const std::string& name, const std::string& text);

} // namespace kivfront
