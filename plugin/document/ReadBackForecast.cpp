#include "plugin/document/ReadBackForecast.h"
#include "plugin/document/PropertyNames.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/ImageLayout.h"
#include "plugin/document/MailboxBooks.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"

namespace kiv {

namespace {

// The naming counters drive the menus of the configuration shown; the forecast's pass must not
// leave its own counts behind.
class NamingCountersKept {
public:
    explicit NamingCountersKept(PluginState& state)
        : state_(state), kept_{state.NodeCount,
                               state.TransactionCount,
                               state.FolderCount,
                               state.NumberingCounter,
                               state.InCounter,
                               state.OutCounter,
                               state.FolderNumberingCounter} {}
    ~NamingCountersKept() {
        state_.NodeCount = kept_[0];
        state_.TransactionCount = kept_[1];
        state_.FolderCount = kept_[2];
        state_.NumberingCounter = kept_[3];
        state_.InCounter = kept_[4];
        state_.OutCounter = kept_[5];
        state_.FolderNumberingCounter = kept_[6];
    }
    NamingCountersKept(const NamingCountersKept&) = delete;
    NamingCountersKept& operator=(const NamingCountersKept&) = delete;

private:
    PluginState& state_;
    int32_t kept_[7];
};

void appendProperty(pugi::xml_node element, const std::string& name, double value) {
    pugi::xml_node p = element.append_child(doctype::Property);
    p.append_attribute("Name").set_value(name.c_str());
    p.append_attribute("Value").set_value(qel::FormatDouble(std::nearbyint(value)).c_str());
}

// The transactions of the plan that reading the image takes: past the protocol's limit it stops.
std::vector<PlannedTransaction> transactionsReadBack(const ImagePlan& plan,
                                                     pugi::xml_node options) {
    const auto written = static_cast<int32_t>(plan.transactions.size());
    const int32_t read = std::max(0, TransactionsReadBack(written, options));
    return {plan.transactions.begin(), plan.transactions.begin() + read};
}

// The error list of a reading that never happens.
class DroppedRows : public ErrorRowSink {
public:
    void AddRow(const ErrorRow&) override {}
};

class Forecast {
public:
    Forecast(PluginState& state, pugi::xml_node options)
        : state_(state), options_(options), layout_(options) {}

    // Rebuilds the sub-network's nodes, Broadcaster and Error Handler from the plan.
    void place(pugi::xml_node subNetwork, const ImagePlan& plan) {
        for (const char* type : {doctype::Node, doctype::Broadcaster, doctype::ErrorHandler}) {
            for (const pugi::xml_node e : ChildrenOfType(subNetwork, type)) {
                subNetwork.remove_child(e);
            }
        }
        holder_ = subNetwork.append_child("Holding");
        std::vector<pugi::xml_node> transactions;
        for (const PlannedTransaction& t : transactionsReadBack(plan, options_)) {
            transactions.push_back(asRead(t));
        }
        PlaceReadTransactions(state_, options_, subNetwork, holder_, transactions,
                              [&](int32_t n) { return nodeName(plan, static_cast<size_t>(n)); });
        subNetwork.remove_child(holder_);
    }

private:
    // A transaction as the image holds it: its stored values, frame objects named by kind.
    pugi::xml_node asRead(const PlannedTransaction& planned) {
        pugi::xml_node t = holder_.append_child(doctype::Transaction);
        t.append_attribute("Type").set_value(doctype::Transaction);
        for (const StoredDefinition& d : layout_.TransactionDefinitions()) {
            if (d.name == kNumberOfFrameObjects) {
                for (const pugi::xml_node o : FrameObjects(planned.element)) {
                    frameObject(t, o);
                }
                continue;
            }
            const double v = planned.slaveAddress >= 0 && d.name == kSlaveAddress
                                 ? planned.slaveAddress
                                 : StoredValue(planned.element, d, options_);
            appendProperty(t, d.name, asChecked(v, d));
        }
        return t;
    }

    void frameObject(pugi::xml_node parent, pugi::xml_node object) {
        const std::string kind(TypeOf(object));
        const KindLayout* k = layout_.Kind(kind);
        bool changed = false;
        AppendFrameObjectAsRead(
            state_, dropped_, kind, k ? k->definitions : std::vector<StoredDefinition>(),
            [&](const StoredDefinition& d) {
                return std::nearbyint(StoredValue(object, d, options_));
            },
            parent, changed);
    }

    // The image keeps whole numbers; a value outside its definition's range reads back as the
    // reading makes it.
    double asChecked(double value, const StoredDefinition& d) {
        bool changed = false;
        return ValueAsRead(state_, dropped_, std::nearbyint(value), d, changed);
    }

    // The name the reading gives the n-th node (from 1): what its slot reads back as.
    std::string nodeName(const ImagePlan& plan, size_t n) const {
        return n <= plan.nameSlots.size()
                   ? ImageTextAsRead(state_, plan.nameSlots[n - 1].attribute("Name").value())
                   : std::string();
    }

    PluginState& state_;
    pugi::xml_node options_;
    ImageLayout layout_;
    pugi::xml_node holder_;
    DroppedRows dropped_;
};

// The mailbox region the configuration writes, read back as a reading does into the forecast's
// Fieldbus device: its Mailbox elements and the values the messages carry take the place of the
// built ones. Raises the encoder's and the decoder's errors before the forecast is touched.
// `optionsRead` receives the options as the reading leaves them (with the enable definitions of
// the messages it put back disabled).
DecodedMailboxes readMailboxesBack(PluginState& state, pugi::xml_node config,
                                   pugi::xml_node options, pugi::xml_node forecastFieldbus,
                                   pugi::xml_document& optionsRead) {
    MailboxRegionCopy region;
    EncodeMailboxes(state, region, config, options);
    // The reading adds definitions to the options it is given: these stay as they are.
    optionsRead.reset();
    optionsRead.append_copy(OptionsRoot(options));
    pugi::xml_document readDocument;
    pugi::xml_node read = readDocument.append_child("Config").append_child("Device");
    read.append_attribute("Type").set_value(doctype::Fieldbus);
    DroppedRows dropped;
    DecodedMailboxes decoded =
        DecodeMailboxes(state, region, read, config,
                        qel::ToInt32(PropertyValue(DeviceElement(config, doctype::Fieldbus),
                                                   "[FieldbusType]", OptionsRoot(options))),
                        optionsRead, dropped);
    for (const pugi::xml_node m : ChildrenOfType(forecastFieldbus, doctype::Mailbox)) {
        forecastFieldbus.remove_child(m);
    }
    // The image holds no switch: a reading switches on every message it holds and off those it
    // puts back, by the definitions' defaults. A switch left off here would count for whatever
    // message a reading gives that record number (a copy standing for the message switched off).
    for (int32_t i = 1; i <= kMbxMaxMessages; ++i) {
        while (const pugi::xml_node own = OwnProperty(forecastFieldbus, PreloadedMailboxName(i))) {
            forecastFieldbus.remove_child(own);
        }
    }
    for (const pugi::xml_node c : read.children()) {
        if (std::string_view(c.name()) == doctype::Property) {
            while (const pugi::xml_node own =
                       OwnProperty(forecastFieldbus, c.attribute("Name").value())) {
                forecastFieldbus.remove_child(own);
            }
        }
        forecastFieldbus.append_copy(c);
    }
    return decoded;
}

// The configuration as read back, and its mailbox messages as the image would then hold them
// (known when the mailbox region could be foreseen).
struct ReadBack {
    std::shared_ptr<pugi::xml_document> doc = std::make_shared<pugi::xml_document>();
    std::optional<std::vector<MessageShape>> messages;
};

void nameAsShown(PluginState& state, pugi::xml_node config, pugi::xml_node options);

ReadBack readBack(PluginState& state, pugi::xml_node config, pugi::xml_node options) {
    ReadBack out;
    const pugi::xml_node root = RootElement(config);
    if (!root) {
        return out;
    }
    out.doc->append_copy(root);
    const pugi::xml_node subNetwork = DeviceElement(root, doctype::SubNetwork);
    if (!subNetwork) {
        return out;
    }
    Forecast(state, options)
        .place(DeviceElement(*out.doc, doctype::SubNetwork), PlanImage(state, subNetwork, options));
    // The names file is written from the configuration as it is and merged after the reading.
    const auto names = BuildNameExtensionDocument(state, options, config);
    std::optional<DecodedMailboxes> mailboxes;
    pugi::xml_document optionsRead;
    try {
        mailboxes = readMailboxesBack(state, config, options,
                                      DeviceElement(*out.doc, doctype::Fieldbus), optionsRead);
    } catch (const qel::AutomationError&) {
        // The writing itself refuses these messages, naming why.
    }
    // The reading's records stand in for the built ones while its messages are named and
    // packed.
    const MailboxBooksKept kept(state);
    if (mailboxes) {
        for (int32_t i = 1; i <= kMbxMaxMessages; ++i) {
            state.MailboxRecord(i) = mailboxes->Records[static_cast<size_t>(i)];
        }
        state.MailboxCount = mailboxes->Count;
        state.PreloadedCount = mailboxes->PreloadedCount;
    }
    MergeNameExtensionDocument(state, *names, options, *out.doc);
    nameAsShown(state, *out.doc, options);
    if (mailboxes) {
        try {
            out.messages = MessageShapes(state, *out.doc, optionsRead);
        } catch (const qel::AutomationError&) {
            // Read back, the messages would not be written again: nothing to compare with.
        }
    }
    return out;
}

void nameAsShown(PluginState& state, pugi::xml_node config, pugi::xml_node options) {
    const NamingCountersKept counters(state);
    state.ResetNamingCounters();
    NamingPass(state).ApplyNamingPass(config, options);
}

std::vector<pugi::xml_node> elementsInOrder(pugi::xml_node from) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node c : from.children()) {
        if (c.type() == pugi::node_element) {
            out.push_back(c);
            const auto below = elementsInOrder(c);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

// True when the element is the container or lies below it.
bool within(pugi::xml_node element, pugi::xml_node container) {
    for (pugi::xml_node e = element; e; e = e.parent()) {
        if (e == container) {
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<pugi::xml_document> ForecastReadBack(PluginState& state, pugi::xml_node config,
                                                     pugi::xml_node options) {
    return readBack(state, config, options).doc;
}

std::vector<ShapeDifference> ElementsNotReadBack(PluginState& state, pugi::xml_node config,
                                                 pugi::xml_node options) {
    // Both sides named by the same pass, so that only what reading changes tells them apart.
    pugi::xml_document shown;
    shown.append_copy(RootElement(config));
    nameAsShown(state, shown, options);
    const ReadBack back = readBack(state, config, options);
    const auto& forecast = back.doc;
    const std::vector<pugi::xml_node> copies = elementsInOrder(shown);
    const std::vector<pugi::xml_node> originals = elementsInOrder(RootElement(config).parent());
    std::vector<ShapeDifference> lost;
    // The comparison lists what an element lacks before what it gains.
    for (const ShapeDifference& d : CompareShapes(state, shown, *forecast, options)) {
        if (!d.onlyInOther) {
            lost.push_back(d);
            continue;
        }
        // What comes back into an element that comes back too (a node taking the folders of a
        // node of the same slave address) changes that element: it is named unless something
        // of it is already.
        const bool told = !d.element || std::ranges::any_of(lost, [&](const ShapeDifference& l) {
            return within(l.element, d.element);
        });
        if (!told) {
            lost.push_back({d.element, false, ShapeLabel(state, d.element, options)});
        }
    }
    // The mailbox messages: each one listed that would come back otherwise or not at all, and
    // each one the reading would add.
    if (back.messages) {
        try {
            for (const ShapeDifference& d : CompareMessages(
                     state, MessageShapes(state, shown, options), *back.messages, shown)) {
                lost.push_back({d.element, false, d.label});
            }
        } catch (const qel::AutomationError&) {
            // The writing itself refuses these messages, naming why.
        }
    }
    for (ShapeDifference& d : lost) {
        for (size_t i = 0; i < copies.size() && i < originals.size(); ++i) {
            if (copies[i] == d.element) {
                d.element = originals[i];
                break;
            }
        }
    }
    return lost;
}

} // namespace kiv
