/*
 * Turns the sections of the settings file and the protocol file, together with fixed menu and
 * property tables, into one XML options tree, and can later swap that tree's Ports folder for a
 * new one. A build first checks that both files hold what it needs, then writes folder after
 * folder through one writer, collecting values in a local Build as the sections go by. Those
 * values decide which later menus and folders appear, so the order of writing matters. Errors
 * leave under one source name, and the plug-in state is assigned only after the last folder has
 * been written.
 */
#include "plugin/document/OptionsDocument.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>
#include <vector>

#include "common/CXMLWriter.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsTables.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjectTemplates.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace fs = std::filesystem;
using namespace options;

namespace {

constexpr const char* kSource = "Opt2XML";

[[noreturn]] void raise(const std::string& description) {
    throw qel::AutomationError(qel::kErrAbort, kSource, description);
}

// Puts a message together from its table row. With base "/p/abc", SubNetworkSectionMissing gives
// "SubNetwork section in /p/abc.opt file not found". A message without a row gives an empty text,
// so a new enumerator needs a row as well.
std::string messageText(Opt2XmlMessage message, const std::string& folder,
                        const std::string& base) {
    for (const Opt2XmlText& t : kOpt2XmlTexts) {
        if (t.message == message) {
            return t.before + (t.namesProtocolFile ? base : folder) + t.after;
        }
    }
    return {};
}

// What the build has learnt so far; the state gets it only when the whole build succeeded.
struct Build {
    // Stays 0 when the protocol does not set it, which counts as "other than 3": the Transactions
    // folder is then written and the ErrorHandler folder is not.
    int32_t messageScheme = 0;
    // Starting at 1 offers both hand-made and command-list adding when the protocol file names no
    // mode.
    int32_t addingMode = 1;
    bool broadcasting = false;
    int32_t maxNodes = 0;
    int32_t minNodes = 0;
    int32_t defaultNodes = 0;
    bool portsFound = false;
    bool mbxEdit = false;
    bool hasMailboxes = false;
    std::string inName;
    std::string outName;
};

// Answers from what the build knows at the moment of the call. A menu whose condition depends on a
// protocol value must therefore be written after the section that sets it. An adding mode outside
// 1 to 3 offers neither kind of adding.
bool offered(When when, const Build& b) {
    const bool handMade = b.addingMode == 1 || b.addingMode == 2;
    switch (when) {
    case When::Always:
        return true;
    case When::PortsFound:
        return b.portsFound;
    case When::MbxEdit:
        return b.mbxEdit;
    case When::Broadcasting:
        return b.broadcasting;
    case When::HandMade:
        return handMade;
    case When::HandMadeScheme3:
        return handMade && b.messageScheme == 3;
    case When::HandMadeOtherScheme:
        return handMade && b.messageScheme != 3;
    case When::FromCommandList:
        return b.addingMode == 1 || b.addingMode == 3;
    case When::Scheme3:
        return b.messageScheme == 3;
    case When::ProtocolHasMailboxes:
        return b.hasMailboxes;
    }
    return false;
}

void addMenus(qel::CXMLWriter& w, std::span<const MenuEntry> menus, const Build& b,
              const PluginState& state) {
    for (const MenuEntry& m : menus) {
        if (!offered(m.when, b)) {
            continue;
        }
        // A fixed caption wins over the language text, whose number is 0 in such entries and is
        // not looked up.
        std::string caption = m.fixedText != nullptr ? m.fixedText : state.Text(m.text);
        if (m.suffix == Suffix::InName) {
            caption += " " + b.inName;
        } else if (m.suffix == Suffix::OutName) {
            caption += " " + b.outName;
        }
        w.AddMenu(caption, m.action, m.icon, false, m.disableOnOffline);
    }
}

// Both limits are allowed: -1 and 16366 pass, 16367 raises. During a build the error passes
// through the build's handler, which adds the files and the current sections to it.
void checkOffset(int32_t offset, const std::string& name, const std::string& where) {
    if (offset < kLowestOffset || offset > kHighestOffset) {
        raise("The offset " + std::to_string(offset) + " of " + name + " in " + where +
              " is outside " + std::to_string(kLowestOffset) + " to " +
              std::to_string(kHighestOffset));
    }
}

// The definition of the sub-section the reader stands on.
void addDefinition(qel::CXMLWriter& w, const COptReader& r, const std::string& hiddenInInstance) {
    // The check comes before the write, so a definition with a bad offset never reaches the tree.
    checkOffset(r.OffSet, r.SectionName, r.path());
    w.AddProperty(r.SectionName, r.DisplayName, r.sType, r.OffSet, r.Min, r.Max, r.List, r.ListData,
                  r.Hidden, r.Default, r.Category, r.Description, hiddenInInstance);
}

// List, list data, description and the instance setting stay empty. The offset is not checked
// here; the fixed definitions in the tables all use -1.
void addFixed(qel::CXMLWriter& w, const FixedDefinition& d) {
    w.AddProperty(d.name, d.displayName, d.type, d.offset, d.min, d.max, "", "", d.hidden,
                  d.defaultValue, d.category, "", "");
}

// Every sub-section of the section as a definition; nothing when the section is missing.
void addSection(qel::CXMLWriter& w, COptReader& r, const char* section, bool withInstance) {
    if (r.FindSection(section)) {
        while (r.MoveToNextSubSection()) {
            addDefinition(w, r, withInstance ? r.HiddenInInstance : std::string());
        }
    }
}

// The frame-object templates are written by the model; their offsets are checked here.
void checkTemplateOffsets(pugi::xml_node kindFolder, const std::string& file) {
    for (pugi::xml_node def : kindFolder.children("Property")) {
        const std::string text = def.child("Offset").text().get();
        // Text that is no number is refused in the same way as a number out of range, and the
        // message quotes the text as it stands.
        const auto offset = qel::TryParseDecimal(text);
        if (!offset || *offset < kLowestOffset || *offset > kHighestOffset) {
            raise("The offset " + text + " of " + def.attribute("Name").value() + " in " +
                  kindFolder.name() + " of " + file + " is outside " +
                  std::to_string(kLowestOffset) + " to " + std::to_string(kHighestOffset));
        }
    }
}

int32_t defaultNumber(const COptReader& r) {
    return qel::ToInt32(qel::ParseDecimal(r.Default));
}

// Takes a position counted from 0, while the message counts from 1 as the callers do. Interface 5
// in a list of 3 arrives as 4 and reports "interface 5 of 3"; interface 0 arrives as -1 and is
// refused before the cast could turn it into a huge position. The result refers into the list, so
// the list must outlive it.
const std::string& listEntry(const std::vector<std::string>& list, int32_t index,
                             const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kSource,
                                   std::string("Subscript out of range: ") + what + " " +
                                       std::to_string(index + 1) + " of " +
                                       std::to_string(list.size()));
    }
    return list[static_cast<size_t>(index)];
}

void writePortsFolder(qel::CXMLWriter& w, const PluginState& state) {
    w.AddFolder("Port", "Type", "PortsMenuFolder", "Name", state.Text(kPortsFolderNameText),
                "Description", state.Text(kPortsFolderDescriptionText));
    gwycfgDecl& link = state.Link();
    for (int16_t i = 1; i <= link.PortCount(); ++i) {
        // Port 1 gets action 100, port 3 gets 102. The sum is made in 32 bits and held at 32767,
        // the largest action number that fits the 16-bit argument.
        const int32_t action = kFirstPortAction + i - 1;
        w.AddMenu(link.PortName(i), static_cast<int16_t>(std::min<int32_t>(action, INT16_MAX)), 0,
                  true, false);
    }
    w.MoveBack();
}

// The checks made before anything is written: the settings file and the protocol file are there
// and hold the sections the build needs. Reader errors (a file that is there but cannot be read)
// name the file and become the build's own.
void openFiles(const PluginState& state, const std::string& base, COptReader& ini,
               COptReader& opt) {
    const std::string folder = state.PluginFolder.string();
    const auto fail = [&](Opt2XmlMessage m) { raise(messageText(m, folder, base)); };
    try {
        if (!ini.Load(FindProductPath(state.PluginFolder, folder + "/radova.ini"), state.Texts())) {
            fail(Opt2XmlMessage::SettingsFileMissing);
        }
        if (!ini.FindSection("[ModuleConfig]")) {
            fail(Opt2XmlMessage::ModuleSectionMissing);
        }
        if (!ini.FindSection("[ProtocolFiles]")) {
            fail(Opt2XmlMessage::ProtocolFilesSectionMissing);
        }
        if (!ini.FindSection("[SubDirectories]")) {
            fail(Opt2XmlMessage::PathsSectionMissing);
        }
        // Without a protocol only the settings file is checked, and the protocol reader stays
        // unloaded.
        if (base.empty()) {
            return;
        }
        if (!opt.Load(FindProductPath(state.PluginFolder, base + ".opt"), state.Texts())) {
            fail(Opt2XmlMessage::ProtocolFileMissing);
        }
        if (!opt.FindSection("[SubNetworkConfig]")) {
            fail(Opt2XmlMessage::SubNetworkSectionMissing);
        }
        if (!opt.FindSection("[Scanlist]")) {
            fail(Opt2XmlMessage::ScanlistSectionMissing);
        }
        // The section alone is not enough: the Node folder takes its address definition from this
        // sub-section, so the search walks the section until it turns up.
        bool slaveAddress = false;
        while (!slaveAddress && opt.MoveToNextSubSection()) {
            slaveAddress = opt.SectionName == "[SlaveAddress]";
        }
        if (!slaveAddress) {
            fail(Opt2XmlMessage::SlaveAddressMissing);
        }
    } catch (const qel::AutomationError& e) {
        // Messages raised by the checks above already carry this source and pass unchanged;
        // wrapping them again would gain nothing. Other automation errors keep their description
        // but get the build's code and source.
        if (e.source() == kSource) {
            throw;
        }
        raise(e.description());
    }
}

} // namespace

// Both indexes count from 1 and select the entries handed to the command list. The pre-checks run
// outside the try block, so their short messages reach the caller without the long text for a
// build that failed while writing.
std::shared_ptr<pugi::xml_document> BuildOptionsDocument(PluginState& state,
                                                         const std::string& base,
                                                         int32_t protocolIndex,
                                                         int32_t interfaceIndex) {
    COptReader ini;
    COptReader opt; // stays empty without a protocol: every look-up in it finds nothing
    openFiles(state, base, ini, opt);

    const std::string folder = state.PluginFolder.string();
    Build b;
    // Ports and start switch are read before the first menu because the global menus already
    // depend on the ports.
    b.portsFound = state.Link().PortCount() >= 1;
    b.mbxEdit = state.HasStartSwitch("mbxedit");
    std::vector<std::string> paths;
    std::vector<std::string> protocolFiles;
    std::shared_ptr<CModbusCommands> commands;
    // The build works on its own copy of the kinds, so an error halfway leaves the state's table
    // alone.
    FrameKindTable kinds = state.Kinds();
    qel::CXMLWriter w;
    try {
        w.Create(kRootTag, state.Text(kRootNameText));
        w.AddIcon(kRootIcon);
        w.AddItem("FileType", kFileType);
        w.AddItem("FileTypeName", state.Text(kFileTypeNameText));
        w.AddItem("WarningOnUnsaved", state.WarningOnUnsaved ? "True" : "False");
        w.AddItem("IgnoreLocale", std::to_string(state.Language().LCID()));
        w.AddItem("Poll", kPoll);
        w.AddItem("PollInterval", kPollInterval);
        w.AddItem("PollFirstTry", kPollFirstTry);
        w.AddItem("WizardOn", state.NoWizard ? "False" : "True");
        w.AddItem("OptPath", base + ".opt");

        // Each AddFolder makes the new folder current until its MoveBack. Leaving one out would
        // nest the folders that follow inside this one.
        w.AddFolder("GlobalMenu");
        addMenus(w, kGlobalMenus, b, state);
        w.MoveBack();
        addMenus(w, kRootMenus, b, state);

        ini.FindSection("[SubDirectories]");
        w.AddItem("Paths", ini.SubSections);
        paths = splitText(ini.SubSections, kListSeparator);
        ini.FindSection("[ProtocolFiles]");
        w.AddItem("ProtocolFiles", ini.SubSections);
        protocolFiles = splitText(ini.SubSections, kListSeparator);

        // The command list is loaded before the Node and Transaction folders because some of their
        // captions end with its In and Out names.
        commands = std::make_shared<CModbusCommands>(state.Texts());
        commands->setProductBase(state.PluginFolder);
        commands->EditStandard = state.HasStartSwitch("cmdedit");
        commands->Load(
            opt, base.empty() ? base + ".cmd" : FindProductPath(state.PluginFolder, base + ".cmd"),
            listEntry(paths, interfaceIndex - 1, "interface"),
            listEntry(protocolFiles, protocolIndex - 1, "protocol"));
        b.inName = commands->InName;
        b.outName = commands->OutName;

        w.AddFolder("Device", "Type", "Fieldbus");
        w.AddIcon(kFieldbusIcon);
        addSection(w, ini, "[Fieldbus]", false);
        // The definition and its menu belong together and appear only with the start option
        // "mbxedit".
        if (b.mbxEdit) {
            addFixed(w, kSaveMbx);
            addMenus(w, kFieldbusMbxEditMenus, b, state);
        }
        addFixed(w, kInIOSize);
        addFixed(w, kOutIOSize);
        addMenus(w, kFieldbusMenus, b, state);
        w.MoveBack();

        w.AddFolder("Device", "Type", "GWY");
        w.AddIcon(kGwyIcon);
        addSection(w, ini, "[ModuleConfig]", false);
        addMenus(w, kGwyMenus, b, state);
        w.MoveBack();

        w.AddFolder("Device", "Type", "Sub-network");
        w.AddIcon(kSubNetworkIcon);
        // This pass must come before the menus below and the later folders, since broadcasting,
        // message scheme and adding mode decide what they contain. Values the section does not
        // name keep the defaults in Build.
        if (opt.FindSection("[SubNetworkConfig]")) {
            while (opt.MoveToNextSubSection()) {
                const std::string& head = opt.SectionName;
                if (head == "[NumberOfNodes]") {
                    b.minNodes = qel::ToInt32(opt.Min);
                    // The lower of the file's maximum and the plug-in's limit counts: 100 in the
                    // file with a limit of 31 gives 31. The definition written further down still
                    // carries the file's own maximum.
                    b.maxNodes = std::min(qel::ToInt32(opt.Max), state.NodeLimit);
                    b.defaultNodes = defaultNumber(opt);
                } else if (head == "[Broadcasting]") {
                    // Only a default of exactly 1 turns broadcasting on.
                    b.broadcasting = qel::ParseDecimal(opt.Default) == 1;
                } else if (head == "[MessageScheme]") {
                    b.messageScheme = qel::ToInt16(qel::ParseDecimal(opt.Default));
                } else if (head == "[CommandAddingMode]") {
                    b.addingMode = defaultNumber(opt);
                }
                addDefinition(w, opt, "");
            }
        }
        addMenus(w, kSubNetworkMenus, b, state);
        w.MoveBack();

        w.AddFolder("Node", "Type", "Node", "Renameable", "True");
        w.AddIcon(kNodeIcon);
        if (opt.FindSection("[Scanlist]")) {
            while (opt.MoveToNextSubSection()) {
                if (opt.SectionName == "[SlaveAddress]") {
                    // Written directly instead of through addDefinition: a node's address has no
                    // place in the image (-1), starts at 1 and is always shown, whatever the file
                    // says about these three. The Transaction folder later gets the same
                    // sub-section with the file's own values.
                    w.AddProperty(opt.SectionName, opt.DisplayName, opt.sType, -1, 1, opt.Max,
                                  opt.List, opt.ListData, false, opt.Default, opt.Category,
                                  opt.Description, "");
                    break;
                }
            }
        }
        addMenus(w, kNodeMenus, b, state);
        w.MoveBack();

        if (b.broadcasting) {
            w.AddFolder("Broadcaster", "Type", "Broadcaster");
            w.AddIcon(kBroadcasterIcon);
            addMenus(w, kBroadcasterMenus, b, state);
            w.MoveBack();
        }
        // Scheme 2 gets both this folder and Transactions, scheme 3 gets neither, and other
        // schemes get Transactions alone.
        if (b.messageScheme == 2) {
            w.AddFolder("ErrorHandler", "Type", "ErrorHandler");
            w.AddIcon(kErrorHandlerIcon);
            addFixed(w, kErrorHandlerSlaveAddress);
            addMenus(w, kErrorHandlerMenus, b, state);
            w.MoveBack();
        }
        if (b.messageScheme != 3) {
            w.AddFolder("Transactions", "Type", "Transactions", "Renameable", "True");
            w.AddIcon(kTransactionsIcon);
            addMenus(w, kTransactionsMenus, b, state);
            w.MoveBack();
        }

        // Remembers the last folder before the kinds are added, so that the loop below checks just
        // the folders AddKindFolders appends. The Node folder has been written by now, so there is
        // such a child.
        const pugi::xml_node lastBeforeKinds = w.Current().last_child();
        AddKindFolders(opt, w, kinds, state.Texts());
        for (pugi::xml_node n = lastBeforeKinds.next_sibling(); n; n = n.next_sibling()) {
            checkTemplateOffsets(n, opt.path());
        }

        w.AddFolder("Transaction", "Type", "Transaction", "Renameable", "True");
        w.AddIcon(kTransactionIcon);
        addSection(w, opt, "[Scanlist]", true);
        addMenus(w, kTransactionMenusBeforeKinds, b, state);
        // Needs the kinds table that AddKindFolders was given above, and stands between the two
        // menu tables to keep the menus in their order.
        AddFrameObjectMenus(w, kinds, state.Texts());
        addMenus(w, kTransactionMenus, b, state);
        w.MoveBack();

        // Set before the mailbox menus, which all depend on it. Without the section the folder is
        // still written, but with no icon, definitions or menus.
        b.hasMailboxes = opt.FindSection("[Mailbox]");
        w.AddFolder("Mailbox", "Type", "Mailbox", "Invisible",
                    state.MailboxesVisible ? "False" : "True");
        if (b.hasMailboxes) {
            w.AddIcon(kMailboxIcon);
            addSection(w, opt, "[Mailbox]", false);
            addMenus(w, kMailboxMenus, b, state);
        }
        w.MoveBack();

        writePortsFolder(w, state);
        qel::CheckPortsMenu(state.Link().CurrentPort(), w.Document()->document_element());
    } catch (const std::exception& e) {
        // An automation error supplies its own description; other exceptions supply what(). The
        // section names show where each reader stood when the build stopped.
        const auto* automation = dynamic_cast<const qel::AutomationError*>(&e);
        raise(state.Text(kBuildFailedText) + "\r\n" + base + ".opt " + folder + "/radova.ini " +
              base + ".cmd\r\nOpt Section " + opt.SectionName + "\r\nIni Section " +
              ini.SectionName + " " + (automation ? automation->description() : e.what()));
    }

    // Only a whole build changes the plug-in's values.
    state.Paths = std::move(paths);
    state.ProtocolFiles = std::move(protocolFiles);
    state.Commands = std::move(commands);
    // Puts the finished copy of the kinds back. These assignments follow the try block, so an
    // error while writing skips them all.
    state.Kinds() = kinds;
    state.MessageScheme = b.messageScheme;
    state.MaxNodes = b.maxNodes;
    state.MinNodes = b.minNodes;
    state.DefaultNodes = b.defaultNodes;
    state.Broadcasting = b.broadcasting;
    return w.Document();
}

// Builds the new folder in a scratch document first, so an error while reading the ports leaves
// the old folder in place. A document without a root element is left unchanged.
void RebuildPortsMenu(const PluginState& state, pugi::xml_document& options) {
    qel::CXMLWriter scratch;
    scratch.Create("Ports", "Ports");
    writePortsFolder(scratch, state);
    pugi::xml_node root = OptionsRoot(options);
    if (!root) {
        return;
    }
    if (pugi::xml_node old = qel::FindDescendant("Port", root)) {
        old.parent().remove_child(old);
    }
    // Copies the folder because the scratch document ends with this function. It is appended last,
    // the place it also has after a full build, and the current port is marked only once the copy
    // is in the tree.
    root.append_copy(scratch.Document()->document_element().child("Port"));
    qel::CheckPortsMenu(state.Link().CurrentPort(), root);
}

} // namespace kiv
