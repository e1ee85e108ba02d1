#include "plugin/document/NameExtension.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "common/BlankName.h"
#include "common/CXMLWriter.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"

namespace kiv {

namespace {

constexpr const char* kFileType = "NameExtensionFile";
// The names of the mailbox messages: one entry per message the image holds, in its order.
constexpr const char* kMailboxNames = "MailboxNames";

// Where the file name starts: folder names (which may hold dots) are never looked into.
size_t fileNameStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The element types whose names the file keeps, in the options' order, each once.
std::vector<std::string> renameableTypes(pugi::xml_node options) {
    std::vector<std::string> types;
    std::set<std::string> seen;
    for (const pugi::xpath_node& found :
         qel::SelectNodes(OptionsRoot(options), qel::DescendantXPath("Renameable", "True"))) {
        const std::string type = found.node().attribute("Type").value();
        // Nodes keep their names in the image; mailbox messages have a list of their own.
        if (!type.empty() && type != doctype::Node && type != doctype::Mailbox &&
            seen.insert(type).second) {
            types.push_back(type);
        }
    }
    return types;
}

// Elements of the names document with this tag, in document order.
std::vector<pugi::xml_node> elementsByTag(pugi::xml_node root, const std::string& tag) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n = root.first_child(); n;) {
        if (n.type() == pugi::node_element && tag == n.name()) {
            out.push_back(n);
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling() && n != root) {
            n = n.parent();
        }
        if (!n || n == root) {
            break;
        }
        n = n.next_sibling();
    }
    return out;
}

// A whole decimal number, or nothing: foreign texts and values past 64 bits never match.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "UserName" read with "0" in front, as the configuration does; no number reads as none.
std::optional<long long> userNameOf(pugi::xml_node element) {
    return wholeNumber(std::string("0") + element.attribute("UserName").value());
}

std::string interfaceEntry(const PluginState& state, pugi::xml_node options) {
    return OptionListEntry(options, "Paths", state.InterfaceIndex);
}

std::string protocolEntry(const PluginState& state, pugi::xml_node options) {
    return OptionListEntry(options, "ProtocolFiles", state.ProtocolIndex);
}

bool anyUserName(pugi::xml_node config) {
    return static_cast<bool>(qel::FindByAttribute("UserName", "1", RootElement(config)));
}

void addNameEntry(qel::CXMLWriter& w, const std::string& tag, pugi::xml_node element) {
    const int32_t userName = UserNameOf(element);
    if (userName == namedby::User) {
        w.AddFolder(tag, "UserName", std::to_string(userName), "Value",
                    element.attribute("Name").value());
    } else {
        w.AddFolder(tag, "UserName", std::to_string(userName));
    }
    w.MoveBack();
}

// A name that shows nothing is no name, however the file came to hold it: the element keeps the
// one the program gives it.
void takeName(pugi::xml_node kept, pugi::xml_node element) {
    if (userNameOf(kept) != namedby::User || qel::IsBlankName(kept.attribute("Value").value())) {
        return;
    }
    if (!element.attribute("Name")) {
        element.append_attribute("Name");
    }
    element.attribute("Name").set_value(kept.attribute("Value").value());
    SetUserName(element, namedby::User);
}

// Messages are paired by their place in the image, so a list of another number of messages
// belongs to another configuration and names nothing.
void mergeMailboxNames(const PluginState& state, pugi::xml_node names, pugi::xml_node options,
                       pugi::xml_node config) {
    const pugi::xml_node list = names.child(kMailboxNames);
    if (!list) {
        return;
    }
    const std::vector<pugi::xml_node> kept = elementsByTag(list, doctype::Mailbox);
    const std::vector<pugi::xml_node> elements = MailboxesInImage(state, config, options);
    const auto count = wholeNumber(list.attribute("Count").value());
    if (!count || *count != static_cast<long long>(elements.size()) ||
        kept.size() != elements.size()) {
        return;
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        takeName(kept[i], elements[i]);
    }
}

} // namespace

std::string NameExtensionPath(const std::string& configPath) {
    const size_t dot = configPath.find_last_of('.');
    if (dot == std::string::npos || dot < fileNameStart(configPath)) {
        return configPath + ".cfx";
    }
    return configPath.substr(0, dot) + ".cfx";
}

std::string ProposedConfigName(const std::string& configPath) {
    const std::string name = configPath.substr(fileNameStart(configPath));
    return name.substr(0, name.find('.'));
}

std::shared_ptr<pugi::xml_document> BuildNameExtensionDocument(const PluginState& state,
                                                               pugi::xml_node options,
                                                               pugi::xml_node config) {
    qel::CXMLWriter w;
    w.Create(kFileType, kFileType);
    w.AddItem("Type", kFileType);
    w.AddItem("Interface", interfaceEntry(state, options));
    w.AddItem("Protocol", protocolEntry(state, options));
    const pugi::xml_node root = RootElement(config);
    w.AddFolder("IndexedNames", "TransactionCount",
                std::to_string(CountDescendantsOfType(root, doctype::Transaction)));
    for (const std::string& type : renameableTypes(options)) {
        for (const pugi::xml_node element : DescendantsOfType(root, type)) {
            addNameEntry(w, type, element);
        }
    }
    w.MoveBack();
    const std::vector<pugi::xml_node> mailboxes = MailboxesInImage(state, config, options);
    if (!mailboxes.empty()) {
        w.AddFolder(kMailboxNames, "Count", std::to_string(mailboxes.size()));
        for (const pugi::xml_node element : mailboxes) {
            addNameEntry(w, doctype::Mailbox, element);
        }
        w.MoveBack();
    }
    return w.Document();
}

void MergeNameExtensionDocument(const PluginState& state, const pugi::xml_document& names,
                                pugi::xml_node options, pugi::xml_node config, bool mailboxNames) {
    const pugi::xml_node root = names.document_element();
    if (std::string_view(root.child("Type").text().get()) != kFileType ||
        root.child("Interface").text().get() != interfaceEntry(state, options) ||
        root.child("Protocol").text().get() != protocolEntry(state, options)) {
        return;
    }
    const pugi::xml_node indexed = qel::FindDescendant("IndexedNames", root);
    if (!indexed) {
        return;
    }
    const pugi::xml_node configRoot = RootElement(config);
    const auto count = wholeNumber(indexed.attribute("TransactionCount").value());
    if (!count || *count != static_cast<long long>(
                                CountDescendantsOfType(configRoot, doctype::Transaction))) {
        return;
    }
    for (const std::string& type : renameableTypes(options)) {
        const std::vector<pugi::xml_node> kept = elementsByTag(names.root(), type);
        const std::vector<pugi::xml_node> elements = DescendantsOfType(configRoot, type);
        for (size_t i = 0; i < kept.size() && i < elements.size(); ++i) {
            takeName(kept[i], elements[i]);
        }
    }
    // Last, under every check the others pass: a names document of another configuration must
    // name none of its messages.
    if (mailboxNames) {
        mergeMailboxNames(state, root, options, config);
    }
}

bool SaveNameExtensionFile(const PluginState& state, pugi::xml_node options, pugi::xml_node config,
                           const std::string& configPath) {
    const std::string path = NameExtensionPath(configPath);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !anyUserName(config)) {
        return false;
    }
    qel::SaveXMLFile(*BuildNameExtensionDocument(state, options, config), path);
    return true;
}

void LoadNameExtensionFile(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                           const std::string& configPath) {
    const std::string path = NameExtensionPath(configPath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return;
    }
    std::shared_ptr<pugi::xml_document> names;
    try {
        names = qel::LoadXMLFile(path);
    } catch (const qel::AutomationError&) {
        return; // a names file that cannot be read leaves the names of the naming pass
    }
    MergeNameExtensionDocument(state, *names, options, config);
    TakeMailboxNames(state, config);
}

} // namespace kiv
