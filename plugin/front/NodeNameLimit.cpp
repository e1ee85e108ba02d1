#include "plugin/front/NodeNameLimit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/BlankName.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr int32_t kTextNameTooLong = 1356;
constexpr int32_t kTextNameCharacter = 1358;
constexpr int32_t kTextNameLimitTitle = 1079;
constexpr int32_t kTextStandardNodeName = 1117;
constexpr int32_t kTextFileNameCharacter = 1651;
constexpr int32_t kTextFileNameTooLong = 1652;
constexpr int32_t kTextFileNameEmpty = 1660;

// A name that fits the image and shows: one of blanks fits as well, but shows as none.
bool usable(const PluginState& state, const std::string& name) {
    return !qel::IsBlankName(name) && FitImageText(state, name).fits();
}

// The longest beginning of text, in whole UTF-8 characters, that fits a text field.
std::string fittedBeginning(const PluginState& state, std::string text) {
    while (!text.empty() && !FitImageText(state, text).fits()) {
        unsigned char last = 0;
        do { // the last whole character: its continuation bytes, then its lead byte
            last = static_cast<unsigned char>(text.back());
            text.pop_back();
        } while (!text.empty() && (last & 0xC0) == 0x80);
    }
    return text;
}

// A name that fits for one that does not, never blank: the one Save + Open would make of it, so
// that nothing changes on the way back; where that does not fit either, the longest beginning
// that does, and where none of them shows, the standard name of a node (twenty blanks and "Pump"
// would otherwise become eighteen blanks).
std::string fittingName(const PluginState& state, const std::string& text,
                        const ImageTextFit& fit) {
    if (usable(state, fit.asRead)) {
        return fit.asRead;
    }
    if (std::string beginning = fittedBeginning(state, text); !qel::IsBlankName(beginning)) {
        return beginning;
    }
    return state.Text(kTextStandardNodeName);
}

// Why a name does not fit, in the words of one of the two texts (the character's or the
// length's), and which name the node has instead: the character first, as a shorter name with it
// would not be kept either.
std::string refusalText(const PluginState& state, int32_t characterText, int32_t lengthText,
                        const std::string& name, const ImageTextFit& fit, const std::string& kept,
                        const std::string& path = {}) {
    if (!fit.character.empty()) {
        return filledText(state.Text(characterText), {{"PPPP", path},
                                                      {"XXXX", name},
                                                      {"CCCC", fit.character},
                                                      {"YYYY", std::to_string(fit.codePage)},
                                                      {"NNNN", kept}});
    }
    return filledText(state.Text(lengthText), {{"PPPP", path},
                                               {"XXXX", name},
                                               {"ZZZZ", std::to_string(fit.bytes)},
                                               {"YYYY", std::to_string(kImageTextStored)},
                                               {"NNNN", kept}});
}

// The element of the kept snapshot at the same place as `element` in the configuration: the same
// child positions from the root down, the same tag and type. Between two actions the host changes
// no element's place, only names and keys. Null when there is none.
pugi::xml_node keptCounterpart(const PluginState& state, pugi::xml_node element) {
    std::vector<size_t> places;
    pugi::xml_node n = element;
    for (; n.parent() && n.parent().type() == pugi::node_element; n = n.parent()) {
        size_t place = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) {
            place += s.type() == pugi::node_element ? 1 : 0;
        }
        places.push_back(place);
    }
    pugi::xml_node kept = state.Snapshot.Element();
    if (!kept || std::string_view(kept.name()) != n.name()) {
        return {};
    }
    for (auto it = places.rbegin(); it != places.rend() && kept; ++it) {
        pugi::xml_node child = kept.first_child();
        for (size_t k = 0; child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element && k++ == *it) {
                break;
            }
        }
        kept = child;
    }
    if (!kept || std::string_view(kept.name()) != element.name() ||
        std::string_view(kept.attribute("Type").value()) != element.attribute("Type").value()) {
        return {};
    }
    return kept;
}

} // namespace

bool BlankNameRefused(PluginState& state, pugi::xml_node element) {
    if (!qel::IsBlankName(element.attribute("Name").value())) {
        return false;
    }
    const pugi::xml_node kept = keptCounterpart(state, element);
    if (kept && !qel::IsBlankName(kept.attribute("Name").value())) {
        element.attribute("Name").set_value(kept.attribute("Name").value());
        pugi::xml_attribute by = element.attribute("UserName");
        if (const pugi::xml_attribute keptBy = kept.attribute("UserName")) {
            (by ? by : element.append_attribute("UserName")).set_value(keptBy.value());
        } else {
            element.remove_attribute(by);
        }
    } else {
        SetUserName(element, namedby::System); // the naming pass names it
    }
    return true;
}

bool NodeNameRefused(PluginState& state, pugi::xml_node element) {
    if (std::string_view(element.attribute("Type").value()) != doctype::Node) {
        return false;
    }
    const std::string typed = element.attribute("Name").value();
    const ImageTextFit fit = FitImageText(state, typed);
    if (fit.fits()) {
        return false;
    }
    const pugi::xml_node kept = keptCounterpart(state, element);
    const std::string name = kept && usable(state, kept.attribute("Name").value())
                                 ? kept.attribute("Name").value()
                                 : fittingName(state, typed, fit);
    element.attribute("Name").set_value(name.c_str());
    qel::msgBox(refusalText(state, kTextNameCharacter, kTextNameTooLong, typed, fit, name),
                qel::mb::OKOnly | qel::mb::Exclamation, state.Text(kTextNameLimitTitle));
    return true;
}

std::optional<std::string> FitNodeNameFromFile(PluginState& state, pugi::xml_node node,
                                               const std::string& path) {
    // The naming pass gives a node the user did not name the standard name.
    if (UserNameOf(node) == namedby::System) {
        return std::nullopt;
    }
    const std::string name = node.attribute("Name").value();
    if (qel::IsBlankName(name)) {
        // A name that shows nothing may fit the image, but the tree, the menus and the messages
        // could not show the node, and F2 never leaves one.
        const std::string standard = state.Text(kTextStandardNodeName);
        pugi::xml_attribute attribute = node.attribute("Name");
        (attribute ? attribute : node.append_attribute("Name")).set_value(standard.c_str());
        // Quoted in the message as it stands, but on one line: a tab or a line break would
        // break the message's own lines.
        std::string quoted = name;
        std::ranges::replace_if(
            quoted, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
        return filledText(state.Text(kTextFileNameEmpty),
                          {{"PPPP", path}, {"XXXX", quoted}, {"NNNN", standard}});
    }
    const ImageTextFit fit = FitImageText(state, name);
    if (fit.fits()) {
        return std::nullopt;
    }
    const std::string fitting = fittingName(state, name, fit);
    node.attribute("Name").set_value(fitting.c_str());
    return refusalText(state, kTextFileNameCharacter, kTextFileNameTooLong, name, fit, fitting,
                       path);
}

void TellNodeNameFromFile(const PluginState& state, const std::string& message) {
    qel::msgBox(message, qel::mb::OKOnly | qel::mb::Exclamation, state.Text(kTextNameLimitTitle));
}

} // namespace kiv
