#include "plugin/front/NodeFile.h"

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NodeLimit.h"
#include "plugin/document/NodeShape.h"
#include "plugin/document/NodeSlaveAddress.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/PropertyFit.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/NodeNameLimit.h"
#include "plugin/model/TextUtil.h"

#include <filesystem>
#include <optional>
#include <sstream>

namespace kiv {
namespace {

constexpr int32_t kTextSaveFailed = 1058;
constexpr int32_t kTextFilter = 1104;
constexpr int32_t kTextSaveTitle = 1105;
constexpr int32_t kTextOpenTitle = 1106;
constexpr int32_t kTextOverwrite = 1107;
constexpr int32_t kTextOverwriteTitle = 1108;
constexpr int32_t kTextWrongFile = 1123;
constexpr int32_t kTextUnusable = 1290;
constexpr int32_t kTextNoXml = 1291;
constexpr int32_t kTextNotANumber = 1292;
constexpr int32_t kTextNodeOutOfRange = 1293;
constexpr int32_t kTextMissing = 1361;
constexpr int32_t kTextMisplaced = 1481;
constexpr int32_t kTextRegrouped = 1550;
constexpr const char* kNodeFile = "NodeFile";
constexpr const char* kSlaveAddress = "[SlaveAddress]";

const std::string& listEntry(const std::vector<std::string>& list, int32_t index,
                             const char* what) {
    if (index < 1 || index > static_cast<int32_t>(list.size())) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, "Action",
                                   std::string("No ") + what + " number " + std::to_string(index) +
                                       " is known");
    }
    return list[static_cast<size_t>(index - 1)];
}

std::string filter(const PluginState& state) {
    return state.Text(kTextFilter) + " (*.xml)";
}

// One message for a file that cannot be used: the file, then what is wrong with it.
[[noreturn]] void refuse(const PluginState& state, const std::string& path,
                         const std::string& reason) {
    throw qel::AutomationError(qel::kErrShowAndGoOn, "LoadNodeFromDisk",
                               replacedAll(state.Text(kTextUnusable), "XXXX", path) + "\n" +
                                   reason);
}

std::string unreadable(const PluginState& state, const pugi::xml_parse_result& read) {
    return filledText(state.Text(kTextNoXml),
                      {{"YYYY", read.description()}, {"ZZZZ", std::to_string(read.offset)}});
}

std::string misfitText(const PluginState& state, const PropertyMisfit& m) {
    if (m.fault == PropertyMisfit::Fault::Missing) {
        return filledText(state.Text(kTextMissing), {{"YYYY", m.displayName}, {"ZZZZ", m.element}});
    }
    if (m.fault == PropertyMisfit::Fault::NotANumber) {
        return filledText(state.Text(kTextNotANumber),
                          {{"XXXX", m.value}, {"YYYY", m.displayName}, {"ZZZZ", m.element}});
    }
    return filledText(state.Text(kTextNodeOutOfRange), {{"XXXX", m.value},
                                                        {"YYYY", m.displayName},
                                                        {"ZZZZ", m.element},
                                                        {"LLLL", qel::FormatDouble(m.low)},
                                                        {"HHHH", qel::FormatDouble(m.high)}});
}

// A node without a slave address of its own takes the default one, and so do its telegrams at the
// next naming pass. A node saved before its address was ever set is such a node; one whose
// transactions carry another address has lost its own in the file, and taking the default would
// move it and every telegram of it onto another device without a word.
std::optional<std::string> missingAddressText(const PluginState& state, pugi::xml_node node,
                                              pugi::xml_node options) {
    const pugi::xml_node definition =
        PropertyDefinition(OptionsFolder(options, doctype::Node), kSlaveAddress);
    if (!definition || OwnProperty(node, kSlaveAddress)) {
        return std::nullopt;
    }
    const double taken = NodeSlaveAddress(node, options);
    for (const pugi::xml_node t : DescendantsOfType(node, doctype::Transaction)) {
        if (OwnProperty(t, kSlaveAddress) && PropertyValue(t, kSlaveAddress, options) != taken) {
            std::string shownAs = definition.child_value("DisplayName");
            if (shownAs.empty()) {
                shownAs = kSlaveAddress;
            }
            return filledText(state.Text(kTextMissing),
                              {{"YYYY", shownAs}, {"ZZZZ", DescribeElement(node)}});
        }
    }
    return std::nullopt;
}

// An element of the node that reading back would not bring back where it stands, such as a
// transaction taken out of its folder by hand, or a folder that keeps a query whose response
// follows in the next one: the image keeps no folders, so the engine would read the node as a
// shape the user never built, and a node file saved from that shape would differ again.
std::optional<std::string> shapeFaultText(const PluginState& state, pugi::xml_node node) {
    const auto fault = FindNodeShapeFault(node, state.MessageScheme);
    if (!fault) {
        return std::nullopt;
    }
    const pugi::xml_node e = fault->element;
    if (fault->kind == NodeShapeFault::Kind::Misplaced) {
        const std::string type(TypeOf(e));
        return filledText(
            state.Text(kTextMisplaced),
            {{"XXXX", DescribeElement(e)}, {"YYYY", type}, {"ZZZZ", DescribeElement(e.parent())}});
    }
    return filledText(state.Text(kTextRegrouped),
                      {{"XXXX", DescribeElement(e)},
                       {"YYYY", DescribeElement(node)},
                       {"NNNN", std::to_string(fault->transactions)},
                       {"MMMM", std::to_string(TransactionsPerFolder(state.MessageScheme))}});
}

} // namespace

void SaveNodeToFile(PluginState& state, pugi::xml_node config, const std::string& nodeKey) {
    const pugi::xml_node element = RequireElement(config, nodeKey);
    pugi::xml_document file;
    pugi::xml_node root = file.append_child(kNodeFile);
    root.append_attribute("Name").set_value(kNodeFile);
    root.append_child("Type").text().set(kNodeFile);
    root.append_child("Interface")
        .text()
        .set(listEntry(state.Paths, state.InterfaceIndex, "interface").c_str());
    root.append_child("Protocol")
        .text()
        .set(listEntry(state.ProtocolFiles, state.ProtocolIndex, "protocol").c_str());
    root.append_copy(element);

    std::string proposed = std::string(element.attribute("Name").value()) + ".xml";
    std::string path;
    for (;;) {
        // A name typed without extension gets ".xml", so that the load dialogs list the file.
        const auto chosen =
            qel::saveFileDialog(state.Text(kTextSaveTitle), filter(state), proposed, "xml");
        if (!chosen || chosen->empty()) {
            return;
        }
        path = *chosen;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            break;
        }
        const int answer =
            qel::msgBox(state.Text(kTextOverwrite), qel::mb::YesNoCancel | qel::mb::Question,
                        state.Text(kTextOverwriteTitle));
        if (answer == qel::mb::Cancel) {
            return;
        }
        if (answer == qel::mb::Yes) {
            break;
        }
        proposed = path;
    }
    std::ostringstream text;
    file.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    try {
        qel::saveFile(path, text.str());
    } catch (const qel::AutomationError& e) {
        throw qel::AutomationError(qel::kErrAbort, "SaveNodeToFile",
                                   state.Text(kTextSaveFailed) + " " + path + " (" +
                                       e.description() + ")");
    }
    qel::rememberUsedFile(path);
}

std::optional<NodeFileLoad> LoadNodeFromFile(PluginState& state, std::string& nodeKey,
                                             pugi::xml_node config, pugi::xml_node options,
                                             bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    if (before && !target.parent()) {
        throw qel::AutomationError(qel::rterr::InvalidCall, "Action",
                                   "Nothing can be inserted in front of the configuration's root");
    }
    // Told before a file is chosen: no file could be inserted.
    if (NodeLimitRefused(state, config, 1)) {
        return std::nullopt;
    }
    const auto chosen = qel::openFileDialog(state.Text(kTextOpenTitle), filter(state));
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }
    const std::string& path = *chosen;
    pugi::xml_document file;
    if (const pugi::xml_parse_result read = file.load_file(path.c_str()); !read) {
        refuse(state, path, unreadable(state, read));
    }
    const pugi::xml_node root = file.document_element();
    pugi::xml_node node;
    if (std::string_view(root.name()) == kNodeFile &&
        std::string_view(root.child_value("Type")) == kNodeFile &&
        root.child_value("Interface") ==
            listEntry(state.Paths, state.InterfaceIndex, "interface") &&
        root.child_value("Protocol") ==
            listEntry(state.ProtocolFiles, state.ProtocolIndex, "protocol")) {
        node = FirstDescendantOfType(root, doctype::Node);
    }
    // A node holding mailboxes would bring records the plug-in does not have.
    if (!node || FirstDescendantOfType(node, doctype::Mailbox)) {
        refuse(state, path, state.Text(kTextWrongFile));
    }
    if (const auto misshapen = shapeFaultText(state, node)) {
        refuse(state, path, *misshapen);
    }
    // Checked whole here: a value the engine cannot use would otherwise sit in the configuration
    // and fail every later save.
    if (const auto misfit = FindPropertyMisfit(node, options)) {
        refuse(state, path, misfitText(state, *misfit));
    }
    if (const auto missing = missingAddressText(state, node, options)) {
        refuse(state, path, *missing);
    }
    // The node's name goes into the image like one typed in the tree.
    NodeFileLoad load{path, FitNodeNameFromFile(state, node, path)};
    if (before) {
        target.parent().insert_copy_before(node, target);
        nodeKey = reply::Rebuild;
    } else {
        target.append_copy(node);
        nodeKey = std::string(reply::Expanded) + reply::Rebuild;
    }
    state.Changed = true;
    return load;
}

void NodeFileInserted(const PluginState& state, const NodeFileLoad& load) {
    if (load.nameMessage) {
        TellNodeNameFromFile(state, *load.nameMessage);
    }
    qel::rememberUsedFile(load.path);
}

} // namespace kiv
