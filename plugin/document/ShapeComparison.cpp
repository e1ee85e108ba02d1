#include "plugin/document/ShapeComparison.h"
#include "plugin/document/PropertyNames.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr int32_t kTextMessagePastTheEnd = 1522;
constexpr int32_t kTextMessageBackOff = 1523;
constexpr int32_t kTextMessageOffElsewhere = 1524;
constexpr int32_t kTextMessageOffValuesLost = 1630;
constexpr int32_t kTextMessageOffElsewhereLost = 1631;
constexpr int32_t kTextMessageOffLost = 1632;
constexpr int32_t kTextMessageBackAs = 1633;
constexpr int32_t kTextMessageOtherValues = 1634;
constexpr int32_t kTextMessageLost = 1635;
constexpr int32_t kTextMessageAdded = 1636;
constexpr int32_t kTextMessageBackAt = 1637;

// The elements the tree shows below an element: those with a type, properties aside.
std::vector<pugi::xml_node> shownChildren(pugi::xml_node element) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node c : element.children()) {
        if (c.type() == pugi::node_element && !TypeOf(c).empty() &&
            std::string_view(c.name()) != doctype::Property) {
            out.push_back(c);
        }
    }
    return out;
}

// Type and name of the element and of everything shown below it.
void appendSignature(std::string& out, pugi::xml_node element) {
    out += TypeOf(element);
    out += '\x1f';
    out += element.attribute("Name").value();
    out += '\x1e';
    for (const pugi::xml_node c : shownChildren(element)) {
        appendSignature(out, c);
    }
    out += '\x1d';
}

std::string signature(pugi::xml_node element) {
    std::string out;
    appendSignature(out, element);
    return out;
}

// Index pairs of a longest common subsequence of the two key lists, in order.
std::vector<std::pair<size_t, size_t>> commonRun(const std::vector<std::string>& a,
                                                 const std::vector<std::string>& b) {
    std::vector<std::vector<size_t>> run(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            run[i][j] =
                a[i] == b[j] ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
        }
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] == b[j]) {
            pairs.emplace_back(i++, j++);
        } else if (run[i + 1][j] >= run[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

class Comparison {
public:
    Comparison(const PluginState& state, pugi::xml_node options)
        : state_(state), options_(options) {}

    std::string label(pugi::xml_node element) const {
        if (HasType(element, doctype::Node)) {
            const std::string name = ShownName(element);
            const std::string at = qel::FormatDouble(address(element));
            if (const size_t place = placeIfNotTold(element)) {
                return filledText(state_.Text(configtext::NodeWithPlace),
                                  {{"XXXX", name}, {"YYYY", at}, {"ZZZZ", std::to_string(place)}});
            }
            return filledText(state_.Text(configtext::NodeWithAddress),
                              {{"XXXX", name}, {"YYYY", at}});
        }
        const pugi::xml_node parent = element.parent();
        if (!parent || HasType(parent, doctype::SubNetwork) || TypeOf(parent).empty()) {
            return ShownName(element);
        }
        return label(parent) + " / " + ShownName(element);
    }

    void subNetwork(pugi::xml_node built, pugi::xml_node other) {
        const auto nodeKey = [this](pugi::xml_node n) {
            return std::string(n.attribute("Name").value()) + '\x1f' +
                   qel::FormatDouble(address(n));
        };
        match({}, ChildrenOfType(built, doctype::Node), ChildrenOfType(other, doctype::Node),
              nodeKey);
        const auto nameKey = [](pugi::xml_node e) {
            return std::string(e.attribute("Name").value());
        };
        for (const char* type : {doctype::Broadcaster, doctype::ErrorHandler}) {
            match({}, ChildrenOfType(built, type), ChildrenOfType(other, type), nameKey);
        }
    }

    std::vector<ShapeDifference> take() { return std::move(differences_); }

private:
    double address(pugi::xml_node node) const {
        return PropertyValue(node, kSlaveAddress, options_);
    }

    // The node's place among its sibling nodes (from 1) when another of them shows the same name
    // and slave address, else 0: name and address then tell the node apart.
    size_t placeIfNotTold(pugi::xml_node node) const {
        const std::vector<pugi::xml_node> nodes = ChildrenOfType(node.parent(), doctype::Node);
        const std::string name = ShownName(node);
        const double at = address(node);
        size_t place = 0;
        bool shared = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == node) {
                place = i + 1;
            } else if (ShownName(nodes[i]) == name && address(nodes[i]) == at) {
                shared = true;
            }
        }
        return shared ? place : 0;
    }

    // Pairs the elements by key; a paired container goes on with what it holds.
    template <typename Key>
    void match(pugi::xml_node container, const std::vector<pugi::xml_node>& built,
               const std::vector<pugi::xml_node>& other, const Key& key) {
        std::vector<std::string> a;
        std::vector<std::string> b;
        for (const pugi::xml_node e : built) {
            a.push_back(key(e));
        }
        for (const pugi::xml_node e : other) {
            b.push_back(key(e));
        }
        const auto pairs = commonRun(a, b);
        std::vector<bool> pairedOther(other.size(), false);
        size_t next = 0;
        for (size_t i = 0; i < built.size(); ++i) {
            if (next < pairs.size() && pairs[next].first == i) {
                pairedOther[pairs[next].second] = true;
                contents(built[i], other[pairs[next].second]);
                ++next;
                continue;
            }
            differences_.push_back({built[i], false, label(built[i])});
        }
        for (size_t j = 0; j < other.size(); ++j) {
            if (!pairedOther[j]) {
                differences_.push_back({container, true, label(other[j])});
            }
        }
    }

    void contents(pugi::xml_node built, pugi::xml_node other) {
        if (HasType(built, doctype::Transactions) || HasType(built, doctype::Transaction)) {
            return; // compared whole by the signature
        }
        match(built, shownChildren(built), shownChildren(other), signature);
    }

    const PluginState& state_;
    pugi::xml_node options_;
    std::vector<ShapeDifference> differences_;
};

} // namespace

std::vector<ShapeDifference> CompareShapes(const PluginState& state, pugi::xml_node built,
                                           pugi::xml_node other, pugi::xml_node options) {
    Comparison comparison(state, options);
    comparison.subNetwork(DeviceElement(RootElement(built), doctype::SubNetwork),
                          DeviceElement(RootElement(other), doctype::SubNetwork));
    return comparison.take();
}

std::string ShapeLabel(const PluginState& state, pugi::xml_node element, pugi::xml_node options) {
    return Comparison(state, options).label(element);
}

std::vector<MessageShape> MessageShapes(PluginState& state, pugi::xml_node config,
                                        pugi::xml_node options) {
    MailboxRegionCopy region;
    EncodeMailboxes(state, region, config, options);
    const std::vector<pugi::xml_node> held = MailboxesInImage(state, config, options);
    const MessagesPastTheEnd past = MailboxesPastTheEnd(state, config, options);
    std::vector<MessageShape> out;
    for (const pugi::xml_node m : DescendantsOfType(RootElement(config), doctype::Mailbox)) {
        MessageShape shape{m, ShownName(m), {}, {}, {}};
        if (const auto at = std::ranges::find(held, m); at != held.end()) {
            shape.bytes = region.Record(static_cast<int32_t>(at - held.begin()) + 1);
        } else if (std::ranges::find(past.left, m) != past.left.end()) {
            shape.endedBy = past.end;
        } else {
            try {
                shape.offBytes = PackedMessage(state, m, config, options);
            } catch (const qel::AutomationError&) {
                // The writing leaves it out, so it cannot refuse it: nothing to compare.
            }
        }
        out.push_back(std::move(shape));
    }
    return out;
}

std::vector<ShapeDifference> CompareMessages(const PluginState& state,
                                             const std::vector<MessageShape>& built,
                                             const std::vector<MessageShape>& other,
                                             pugi::xml_node builtConfig) {
    // A message switched off is not in the image, so a reading cannot know its place: it puts
    // it back after "Module initialisation". The messages the image holds (and those left out
    // after the end of the initialisation) are paired along their longest common run, the ones
    // switched off by name and record in order, so that a message switched off that comes back
    // elsewhere is the one named, never a message the image holds in its place.
    const auto isOff = [](const MessageShape& m) { return m.bytes.empty() && !m.endedBy; };
    const auto held = [&](const std::vector<MessageShape>& shapes) {
        std::pair<std::vector<std::string>, std::vector<size_t>> out;
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (isOff(shapes[i])) {
                continue;
            }
            // One left out after the end of the initialisation is not one switched off: the
            // reading may put the latter back, never the former.
            out.first.push_back(shapes[i].name + '\x1f' +
                                (shapes[i].endedBy ? std::string("\x1e") : shapes[i].bytes));
            out.second.push_back(i);
        }
        return out;
    };
    const auto [builtKeys, builtAt] = held(built);
    const auto [otherKeys, otherAt] = held(other);
    const auto line = [&](int32_t text, const MessageShape& m, size_t place,
                          const std::string& more = {}) {
        return filledText(state.Text(text),
                          {{"XXXX", m.name}, {"YYYY", std::to_string(place)}, {"ZZZZ", more}});
    };
    std::vector<ShapeDifference> out;
    std::vector<bool> pairedBuilt(built.size(), false);
    std::vector<bool> pairedOther(other.size(), false);
    for (const auto& [i, j] : commonRun(builtKeys, otherKeys)) {
        pairedBuilt[builtAt[i]] = true;
        pairedOther[otherAt[j]] = true;
    }
    // Why each message of `built` is listed; empty for one that comes back as it is.
    std::vector<std::string> why(built.size());
    const auto firstUnpaired = [&](const std::function<bool(const MessageShape&)>& fits) {
        for (size_t j = 0; j < other.size(); ++j) {
            if (!pairedOther[j] && fits(other[j])) {
                pairedOther[j] = true;
                return j;
            }
        }
        return other.size();
    };
    for (size_t i = 0; i < built.size(); ++i) {
        const MessageShape& m = built[i];
        if (!isOff(m)) {
            continue;
        }
        // The image holds nothing of it: a reading gives it the values of its definition and of
        // the messages switched on, which need not be those it holds now.
        const size_t j = firstUnpaired([&](const MessageShape& o) {
            return isOff(o) && o.name == m.name &&
                   MailboxIndexOf(o.element) == MailboxIndexOf(m.element);
        });
        pairedBuilt[i] = true;
        if (j == other.size()) {
            why[i] = line(kTextMessageOffLost, m, i + 1);
            continue;
        }
        const bool lost = m.offBytes != other[j].offBytes;
        if (i != j) {
            why[i] = line(lost ? kTextMessageOffElsewhereLost : kTextMessageOffElsewhere, m, i + 1,
                          std::to_string(j + 1));
        } else if (lost) {
            why[i] = line(kTextMessageOffValuesLost, m, i + 1);
        }
    }
    for (size_t i = 0; i < built.size(); ++i) {
        const MessageShape& m = built[i];
        if (pairedBuilt[i]) {
            continue;
        }
        if (m.endedBy) {
            why[i] = line(kTextMessagePastTheEnd, m, i + 1, ShownName(m.endedBy));
            continue;
        }
        // Held by the image but not read back as it is: under another name, with other values,
        // or not at all. The message it comes back as is this one, not one more.
        if (const size_t j = firstUnpaired(
                [&](const MessageShape& o) { return !o.bytes.empty() && o.bytes == m.bytes; });
            j < other.size()) {
            why[i] = other[j].name == m.name
                         ? line(kTextMessageBackAt, m, i + 1, std::to_string(j + 1))
                         : line(kTextMessageBackAs, m, i + 1, other[j].name);
        } else if (const size_t k = firstUnpaired(
                       [&](const MessageShape& o) { return !o.bytes.empty() && o.name == m.name; });
                   k < other.size()) {
            why[i] = line(kTextMessageOtherValues, m, i + 1);
        } else {
            why[i] = line(kTextMessageLost, m, i + 1);
        }
    }
    for (size_t i = 0; i < built.size(); ++i) {
        if (!why[i].empty()) {
            out.push_back({built[i].element, false, why[i]});
        }
    }
    const pugi::xml_node fieldbus = DeviceElement(RootElement(builtConfig), doctype::Fieldbus);
    for (size_t j = 0; j < other.size(); ++j) {
        if (!pairedOther[j]) {
            // Held by the configuration read, not by the built one: a message it puts back off,
            // or one it makes of what the image holds.
            out.push_back({fieldbus, true,
                           line(other[j].bytes.empty() ? kTextMessageBackOff : kTextMessageAdded,
                                other[j], j + 1)});
        }
    }
    return out;
}

} // namespace kiv
