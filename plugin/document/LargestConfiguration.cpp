/*
 * Builds a worst-case configuration tree from the options document and fills the mailbox records
 * of the plug-in state on the way. Builder's constructor measures the object size of each kind
 * present; build then creates the devices, deals transactions out to broadcaster, error handler
 * and nodes, and pads them with objects of the smallest kind. Created transactions are recorded in
 * transactions_, which padding and counting both walk, so padding comes after the last transaction
 * and before keys and totals. The state must already hold the results of the options build, and
 * its mailbox counters are overwritten.
 */
#include "plugin/document/LargestConfiguration.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

namespace {

constexpr int32_t kAreaEnd = imagemap::AreaEnd;
constexpr int32_t kTextMailboxMessage = 1134;

// The stored properties of a folder's definitions, with their defaults.
void addProperties(pugi::xml_node element, pugi::xml_node folder) {
    for (const pugi::xml_node d : ChildrenOfType(folder, doctype::Property)) {
        if (!IsStoredDefinition(d)) {
            continue;
        }
        pugi::xml_node p = element.append_child(doctype::Property);
        p.append_attribute("Name").set_value(d.attribute("Name").value());
        const char* def = d.child("Default").text().get();
        // A definition without default text gets "0", so the property is not left empty.
        p.append_attribute("Value").set_value(*def != '\0' ? def : "0");
    }
}

pugi::xml_node addElement(pugi::xml_node parent, const char* tag, const std::string& type,
                          const std::string& name) {
    pugi::xml_node e = parent.append_child(tag);
    e.append_attribute("Type").set_value(type.c_str());
    e.append_attribute("Name").set_value(name.c_str());
    return e;
}

void setProperty(pugi::xml_node element, const std::string& property, const std::string& value) {
    // An existing property is overwritten, not doubled, so callers can replace a default that
    // addProperties wrote. The order matters: addProperties appends without looking and would
    // leave two of one name if it ran second.
    if (pugi::xml_node p = OwnProperty(element, property)) {
        p.attribute("Value").set_value(value.c_str());
    } else {
        pugi::xml_node n = element.append_child(doctype::Property);
        n.append_attribute("Name").set_value(property.c_str());
        n.append_attribute("Value").set_value(value.c_str());
    }
}

class Builder {
public:
    Builder(PluginState& state, pugi::xml_node options) : state_(state), options_(options) {
        const pugi::xml_node transactionFolder = OptionsFolder(options, doctype::Transaction);
        const pugi::xml_node count = PropertyDefinition(transactionFolder, kNumberOfFrameObjects);
        maxObjects_ = count ? qel::ToInt32(qel::ChildNumber("Max", count)) : 0;
        // A missing count definition, or a Max of 0 or less, falls back to 1000 objects per
        // transaction; with a limit of 0, fill could add nothing.
        if (maxObjects_ <= 0) {
            maxObjects_ = 1000;
        }
        for (const auto& k : frameObjectKinds()) {
            // Kinds the protocol lacks get no entry in objectBytes_, and transaction later skips
            // frame positions whose kind has none.
            if (!state.Kinds().KindPresent(k.id)) {
                continue;
            }
            const pugi::xml_node folder = OptionsFolder(options, k.name);
            int32_t largest = 0;
            for (const pugi::xml_node d : ChildrenOfType(folder, doctype::Property)) {
                if (DefinitionOffset(d) != -1) {
                    largest = std::max(largest, DefinitionOffset(d));
                }
            }
            // The last offset plus the width from KindWordSize: a largest offset of 4 and a width
            // of 2 give 6 bytes. A kind without stored values still counts with its width.
            objectBytes_[k.id] = largest + KindWordSize(k.name);
        }
    }

    LargestConfiguration build() {
        LargestConfiguration out;
        out.config = std::make_shared<pugi::xml_document>();
        pugi::xml_node root = out.config->append_child("Config");
        root.append_attribute("Name").set_value("Config");

        pugi::xml_node fieldbus = device(root, doctype::Fieldbus, state_.Text(1131));
        for (int i = 1; i <= PluginState::kMailboxSlots; ++i) {
            pugi::xml_node m =
                addElement(fieldbus, "Mailbox", doctype::Mailbox,
                           state_.Text(kTextMailboxMessage) + " " + std::to_string(i));
            m.append_attribute("MailBoxIndex").set_value(i);
            // The element and the state's record belong together by this index, which counts from
            // 1.
            fillMailbox(i);
        }
        state_.MailboxCount = static_cast<int16_t>(PluginState::kMailboxSlots);
        // No definition of the fieldbus type describes these messages: all are the user's, as a
        // reading of the image makes them.
        state_.PreloadedCount = 0;
        device(root, doctype::Gateway, state_.ProductName);
        pugi::xml_node subNetwork = device(root, doctype::SubNetwork, state_.Text(1132));
        subNetwork_ = subNetwork;

        // The limit counts every transaction; a paired protocol gives its odd one to the
        // broadcaster or error handler so the nodes' folders stay whole.
        const int32_t step = state_.MessageScheme == 3 ? 1 : 2;
        const bool broadcaster = state_.Broadcasting;
        const bool handler = state_.MessageScheme == 2;
        // Broadcaster and handler each take one transaction off the limit first. With both, a
        // limit of 101 leaves 99; in steps of 2 the odd one is split off and 98 make 49 pairs. The
        // broadcaster then holds 2 and the handler 1, which brings the total back to 101.
        int32_t left = TransactionLimit(options_) - (broadcaster ? 1 : 0) - (handler ? 1 : 0);
        const int32_t odd = left > 0 && left % step != 0 ? 1 : 0;
        left -= odd;
        if (broadcaster) {
            pugi::xml_node b =
                addElement(subNetwork, "Broadcaster", doctype::Broadcaster, state_.Text(1133));
            for (int32_t i = 0; i < 1 + odd; ++i) {
                transaction(b, kDirectionQuery, 0);
            }
        }
        if (handler) {
            pugi::xml_node h =
                addElement(subNetwork, "ErrorHandler", doctype::ErrorHandler, state_.Text(1158));
            setProperty(h, "[SlaveAddress]", "1");
            // The odd transaction comes here only without a broadcaster, which has otherwise taken
            // it already; giving it to both would pass the limit.
            for (int32_t i = 0; i < 1 + (broadcaster ? 0 : odd); ++i) {
                transaction(h, kDirectionResponse, errorCommand());
            }
        }

        // At least one node is made, because the dealing below divides by the node count.
        const int32_t nodeCount = std::max(1, state_.MaxNodes);
        std::vector<pugi::xml_node> nodes;
        for (int32_t k = 0; k < nodeCount; ++k) {
            pugi::xml_node n = addElement(subNetwork, "Node", doctype::Node, state_.Text(1117));
            addProperties(n, OptionsFolder(options_, doctype::Node));
            setProperty(n, "[SlaveAddress]", std::to_string(k + 1));
            nodes.push_back(n);
        }
        // Transactions dealt out over the nodes in turn, a whole folder at a time.
        for (int32_t i = 0; left >= step; ++i, left -= step) {
            // With 3 nodes, i = 4 gives index 1 and address 2, the same address that node received
            // above.
            pugi::xml_node n = nodes[static_cast<size_t>(i) % nodes.size()];
            const int32_t address = static_cast<int32_t>(i % nodeCount) + 1;
            if (step == 1) {
                transaction(n, i % 2 == 0 ? kDirectionQuery : kDirectionResponse, pairCommand(),
                            address);
                continue;
            }
            pugi::xml_node f = addElement(n, "Transactions", doctype::Transactions, "Transactions");
            // Scheme 2 changes only the order within the pair: the response comes first, then the
            // query.
            const bool reversed = state_.MessageScheme == 2;
            transaction(f, reversed ? kDirectionResponse : kDirectionQuery, pairCommand(), address);
            transaction(f, reversed ? kDirectionQuery : kDirectionResponse, pairCommand(), address);
        }

        // Runs before the keys are numbered and the objects counted, so the added objects get keys
        // and enter the totals.
        fill();

        int32_t key = 1;
        root.append_attribute("NodeKey").set_value("Node-1");
        // find_node visits the descendants but not the root itself, so the root gets "Node-1"
        // beforehand and the first element below it becomes "Node-2". Returning false each time
        // keeps the walk going to the end.
        root.find_node([&key](pugi::xml_node n) {
            if (n.type() == pugi::node_element && std::string_view(n.name()) != doctype::Property) {
                n.append_attribute("NodeKey").set_value(("Node-" + std::to_string(++key)).c_str());
            }
            return false;
        });
        out.nodes = nodeCount;
        out.transactions = static_cast<int32_t>(transactions_.size());
        out.frameObjects = 0;
        for (const auto& t : transactions_) {
            out.frameObjects += static_cast<int32_t>(FrameObjects(t).size());
        }
        // Measured anew from the finished tree, not taken from the running sum that fill keeps.
        out.imageEnd = imageEnd();
        return out;
    }

private:
    pugi::xml_node device(pugi::xml_node root, const std::string& type, const std::string& name) {
        pugi::xml_node d = addElement(root, "Device", type, name);
        addProperties(d, OptionsFolder(options_, type));
        return d;
    }

    // The first ordinary command with both frames; 0 (the frame layout) without one.
    int32_t pairCommand() const {
        CModbusCommands* c = state_.Commands.get();
        // Commands are numbered from 1, which leaves 0 free to mean that none was found. Without a
        // command list the null test ends the loop at once.
        for (int32_t i = 1; c && i <= c->Count(); ++i) {
            if (c->TypeOfCommand(i) == 0 && c->Query(i)->Count() > 0 &&
                c->Response(i)->Count() > 0) {
                return i;
            }
        }
        return 0;
    }

    int32_t errorCommand() const {
        CModbusCommands* c = state_.Commands.get();
        for (int32_t i = 1; c && i <= c->Count(); ++i) {
            if (IsErrorHandlerType(c->TypeOfCommand(i)) && c->Response(i)->Count() > 0) {
                return i;
            }
        }
        // Without an error command that has a response, the handler's transaction uses the
        // ordinary command, or 0 when there is none of those either.
        return pairCommand();
    }

    // Creates one transaction with its default properties, then an object for each usable position
    // of the command's query or response frame. The transaction enters transactions_ before the
    // frame is looked up, so fill and the totals include it even without a command list. A
    // slaveAddress of 0 keeps the definition's default.
    void transaction(pugi::xml_node parent, int32_t direction, int32_t command,
                     int32_t slaveAddress = 0) {
        pugi::xml_node t =
            addElement(parent, "Transaction", doctype::Transaction, doctype::Transaction);
        addProperties(t, folder(doctype::Transaction));
        setProperty(t, "[InstanceType]", std::to_string(direction));
        if (slaveAddress > 0) {
            setProperty(t, "[SlaveAddress]", std::to_string(slaveAddress));
        }
        transactions_.push_back(t);
        if (!state_.Commands) {
            return;
        }
        const auto frame = direction == kDirectionQuery ? state_.Commands->Query(command)
                                                        : state_.Commands->Response(command);
        const int32_t idPosition = state_.Commands->CommandIDRef();
        for (int16_t j = 1; j <= frame->Count(); ++j) {
            const int32_t id = frame->ID(j);
            if (!objectBytes_.count(id)) {
                continue;
            }
            pugi::xml_node o = frameObject(t, id);
            // The ID position counts from 0 and j from 1, so position 1 is the object at j = 2.
            // For command 0 no identifier is written and the object keeps its default.
            if (command > 0 && j - 1 == idPosition) {
                setProperty(o, "[Value]", std::to_string(state_.Commands->CommandID(command)));
            }
            // A frame value of -1 sets no checksum type, and the default stays.
            if (id == kind::Checksum && frame->Value(j) != -1) {
                setProperty(o, "[ChecksumType]", qel::FormatDouble(frame->Value(j)));
            }
        }
    }

    pugi::xml_node frameObject(pugi::xml_node transaction, int32_t id) {
        const std::string name = KindName(id);
        pugi::xml_node o = addElement(transaction, "FrameObject", name, name);
        addProperties(o, folder(name));
        return o;
    }

    pugi::xml_node folder(const std::string& type) {
        // Looks up and inserts in one step, so a type's folder is searched for once, even when the
        // result is an empty node.
        auto [at, fresh] = folders_.try_emplace(type);
        if (fresh) {
            at->second = OptionsFolder(options_, type);
        }
        return at->second;
    }

    int32_t imageEnd() const { return ComputeImageEnd(subNetwork_, options_); }

    // Adds the smallest kind's objects to the transactions in turn until none fits.
    void fill() {
        if (objectBytes_.empty() || transactions_.empty()) {
            return;
        }
        // Among kinds of equal size the one with the lowest id is taken, since the map is ordered
        // by id and min_element returns the first minimum.
        const auto smallest =
            std::min_element(objectBytes_.begin(), objectBytes_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const int32_t id = smallest->first;
        const int32_t cost = smallest->second + 2;
        const int32_t kindLimit = state_.Kinds().KindInstanceLimit(id, options_);
        const std::string name = KindName(id);
        // Measured once and then advanced by cost per object, which avoids walking the sub-network
        // again for each one.
        int32_t end = imageEnd();
        std::vector<int32_t> objects;
        std::vector<int32_t> sameKind;
        // The counters start from the objects the frames already brought in, because both limits
        // apply to those too.
        for (const auto& t : transactions_) {
            objects.push_back(static_cast<int32_t>(FrameObjects(t).size()));
            sameKind.push_back(static_cast<int32_t>(ChildrenOfType(t, name).size()));
        }
        bool added = true;
        // A pass that adds nothing means that every transaction has reached one of its limits, and
        // the loop ends.
        while (added) {
            added = false;
            for (size_t i = 0; i < transactions_.size(); ++i) {
                // Added objects all cost the same, so once one does not fit, no other will.
                // Reaching the end exactly is allowed: with an area end of 0x3000 and a cost of 6,
                // an end of 0x2FFA still takes one object and 0x2FFC does not.
                if (end + cost > kAreaEnd) {
                    return;
                }
                if (objects[i] >= maxObjects_ || sameKind[i] >= kindLimit) {
                    continue;
                }
                frameObject(transactions_[i], id);
                ++objects[i];
                ++sameKind[i];
                end += cost;
                added = true;
            }
        }
    }

    void fillMailbox(int index) {
        MbxMessageRecord& r = state_.MailboxRecord(index);
        r = MbxMessageRecord{};
        r.Header[mbxword::MessageId] = static_cast<uint16_t>(index);
        r.Header[mbxword::MessageInformation] = 0x4002;
        r.Header[mbxword::Command] = 1;
        r.Resize(kMbxMaxDataSize);
        for (int b = 0; b < kMbxMaxDataSize; ++b) {
            // The mask keeps entries within 0 to 255: message 3 starts with 3 and wraps to 0 at
            // byte 253. Negative entries would be packed as references, not as plain data.
            r.Entries[static_cast<size_t>(b)] = static_cast<int16_t>((index + b) & 0xFF);
        }
    }

    PluginState& state_;
    pugi::xml_node options_;
    pugi::xml_node subNetwork_;
    int32_t maxObjects_ = 0;
    std::map<int32_t, int32_t> objectBytes_; // bytes of one object per kind the protocol defines
    // Kept in order of creation; fill holds its counters under the same indexes.
    std::vector<pugi::xml_node> transactions_;
    std::map<std::string, pugi::xml_node> folders_;
};

} // namespace

LargestConfiguration BuildLargestConfiguration(PluginState& state, pugi::xml_node options) {
    return Builder(state, options).build();
}

} // namespace kiv
