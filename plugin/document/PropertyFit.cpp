/*
 * Searches an element tree for the first value that its definition or its image word cannot take.
 * The walk hands each element other than a Property to checkElement, which tests the mark and then
 * passes the direct Property children to checkProperty with the options folder of the element's
 * type. An empty optional means "go on"; the first misfit ends the search and travels up
 * unchanged. The tree and the options are only read.
 */
#include "plugin/document/PropertyFit.h"

#include <cmath>
#include <string_view>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/model/FrameObjIDs.h"

namespace kiv {

namespace {

// The largest values of a 16-bit and a 32-bit word; a double holds both exactly.
constexpr double kWordMax = 65535;
constexpr double kDoubleWordMax = 4294967295.0;

bool isElementNode(pugi::xml_node n) {
    return n.type() == pugi::node_element;
}

// Values are read as everywhere in the engine: with "0" in front, so a sign is no number.
std::optional<double> numberOf(const std::string& text) {
    // Empty text becomes "0" and so counts as zero, while "-5" becomes "0-5" and is refused.
    return qel::TryParseDecimal("0" + text);
}

std::optional<PropertyMisfit> checkProperty(pugi::xml_node element, pugi::xml_node property,
                                            pugi::xml_node folder) {
    const std::string name = property.attribute("Name").value();
    if (name == kNumberOfFrameObjects) {
        return std::nullopt; // computed from the frame objects, never read from the property
    }
    const pugi::xml_node definition = PropertyDefinition(folder, name);
    if (!definition) {
        return std::nullopt;
    }
    const std::string type = qel::ChildText("Type", definition);
    const bool numeric = type == "Numeric" || type == "Hex" || type == "List";
    // An offset of -1 marks a value the image does not store. A stored value must read as a number
    // whatever its type.
    const bool stored = DefinitionOffset(definition) != -1;
    if (!numeric && !stored) {
        return std::nullopt;
    }
    PropertyMisfit misfit;
    misfit.element = DescribeElement(element);
    misfit.property = name;
    misfit.displayName = qel::ChildText("DisplayName", definition);
    if (misfit.displayName.empty()) {
        misfit.displayName = name;
    }
    misfit.value = property.attribute("Value").value();
    const auto value = numberOf(misfit.value);
    if (!value) {
        // The fault is still NotANumber, its default.
        return misfit;
    }
    misfit.fault = PropertyMisfit::Fault::OutOfRange;
    const double min = qel::ChildNumber("Min", definition);
    const double max = qel::ChildNumber("Max", definition);
    // A definition without limits (both 0) has no range, as when a value is read from the image.
    if (numeric && (min != 0 || max != 0) && (*value < min || *value > max)) {
        // An empty value has been read as 0: with limits 1 to 10 it ends up here as Missing, with
        // limits 0 to 10 it passes.
        if (misfit.value.empty()) {
            // Named as out of range, the user would read of a value that is not there.
            misfit.fault = PropertyMisfit::Fault::Missing;
            return misfit;
        }
        misfit.low = min;
        misfit.high = max;
        return misfit;
    }
    const std::string kind(TypeOf(element));
    // IsKindName comes first so that KindWordSize is asked only about frame object kinds; elements
    // of other types get the 16-bit limit.
    const double wordMax = IsKindName(kind) && KindWordSize(kind) == 4 ? kDoubleWordMax : kWordMax;
    // The rounded value is tested: 65535.4 fits a 16-bit word, 65535.6 becomes 65536 and does not.
    // Written as a negation, the test also rejects NaN, for which both comparisons are false.
    if (stored && !(std::nearbyint(*value) >= 0 && std::nearbyint(*value) <= wordMax)) {
        misfit.low = 0;
        misfit.high = wordMax;
        return misfit;
    }
    return std::nullopt;
}

std::optional<PropertyMisfit> checkElement(pugi::xml_node element, pugi::xml_node options) {
    // Tested before the folder lookup, so a bad mark is found even on a type without an options
    // folder. An absent mark is skipped.
    if (const pugi::xml_attribute mark = element.attribute("UserName");
        mark && !numberOf(mark.value())) {
        PropertyMisfit misfit;
        misfit.element = DescribeElement(element);
        misfit.property = misfit.displayName = "UserName";
        misfit.value = mark.value();
        return misfit;
    }
    const pugi::xml_node folder = OptionsFolder(options, TypeOf(element));
    if (!folder) {
        return std::nullopt;
    }
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (isElementNode(c) && std::string_view(c.name()) == doctype::Property) {
            if (auto misfit = checkProperty(element, c, folder)) {
                return misfit;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PropertyMisfit> FindPropertyMisfit(pugi::xml_node from, pugi::xml_node options) {
    // Walked without recursion: a file from outside may nest as deep as it likes.
    for (pugi::xml_node n = from; n;) {
        // Properties are left out here because their parent's check has covered them.
        if (isElementNode(n) && std::string_view(n.name()) != doctype::Property) {
            if (auto misfit = checkElement(n, options)) {
                return misfit;
            }
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs from a finished branch to the nearest ancestor with a next sibling, but not above
        // the start. If A holds B and D, and B holds C, the walk goes from C up to B, on to D,
        // then up to A.
        while (n && n != from && !n.next_sibling()) {
            n = n.parent();
        }
        // Back at the start the walk ends; taking its next sibling would check elements outside
        // the requested tree.
        n = n == from ? pugi::xml_node() : n.next_sibling();
    }
    return std::nullopt;
}

} // namespace kiv
