#include "plugin/document/ImageEncoder.h"
#include "plugin/document/PropertyNames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageLayout.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

constexpr int32_t kTextAreaFull = 1275;
constexpr int32_t kTextTitle = 1079;

// A node's name and the slot it goes to.
struct PlannedName {
    pugi::xml_node node;
    int32_t slot = 0;
};

struct Plan {
    std::vector<PlannedTransaction> transactions;
    std::vector<PlannedName> names;
};

// The node's slave address: its own property, else the node folder's default.
double nodeSlaveAddress(pugi::xml_node node, pugi::xml_node options) {
    return PropertyValue(node, kSlaveAddress, options);
}

// The elements whose transactions get a block, in pointer-table order: the broadcaster's, the
// error handler's, then the nodes'. Only transactions below these are written, and N counts
// exactly these.
std::vector<pugi::xml_node> transactionHolders(pugi::xml_node subNetwork) {
    std::vector<pugi::xml_node> holders;
    for (const char* type : {doctype::Broadcaster, doctype::ErrorHandler, doctype::Node}) {
        const std::vector<pugi::xml_node> ofType = ChildrenOfType(subNetwork, type);
        holders.insert(holders.end(), ofType.begin(), ofType.end());
    }
    return holders;
}

// The transactions that get a block, in pointer-table order. Without a state no name slots are
// planned (sizes only).
Plan planTransactions(pugi::xml_node subNetwork, pugi::xml_node options, PluginState* state) {
    Plan plan;
    // The decoder makes a node at each change of the slave address among the transactions it
    // places at nodes and gives it the next name slot, so the slots follow that rule: a node
    // without such transactions takes none, one with the address of the node before shares its
    // slot.
    const pugi::xml_node transactionFolder = OptionsFolder(options, doctype::Transaction);
    const pugi::xml_node addressDefinition = PropertyDefinition(transactionFolder, kSlaveAddress);
    const bool addressStored = addressDefinition && IsStoredDefinition(addressDefinition);
    int32_t slot = -1;
    double previous = -1;
    for (const pugi::xml_node holder : transactionHolders(subNetwork)) {
        const auto transactions = DescendantsOfType(holder, doctype::Transaction);
        if (!HasType(holder, doctype::Node)) {
            for (const pugi::xml_node t : transactions) {
                plan.transactions.push_back({t, -1});
            }
            continue;
        }
        const double address = nodeSlaveAddress(holder, options);
        bool placedAtNode = false;
        for (const pugi::xml_node t : transactions) {
            plan.transactions.push_back({t, address});
            placedAtNode = placedAtNode || state == nullptr ||
                           PlacementOf(*state, t, options, address) == Placement::Node;
        }
        if (state == nullptr || !placedAtNode) {
            continue;
        }
        // Without a stored address every transaction reads the same one back.
        const double seen = addressStored ? address : 0;
        if (slot < 0 || seen != previous) {
            ++slot;
            previous = seen;
            plan.names.push_back({holder, slot});
        }
    }
    return plan;
}

int32_t blockBytes(const ImageLayout& layout, pugi::xml_node transaction) {
    int32_t bytes = layout.CountOffset() + 2;
    for (const pugi::xml_node o : FrameObjects(transaction)) {
        const KindLayout* k = layout.Kind(std::string(TypeOf(o)));
        bytes += 2 + (k != nullptr ? k->size : 2);
    }
    return bytes;
}

int32_t areaEnd(const ImageLayout& layout, const Plan& plan) {
    int32_t end = imagemap::PointerTable + 2 * static_cast<int32_t>(plan.transactions.size());
    for (const PlannedTransaction& t : plan.transactions) {
        end += blockBytes(layout, t.element);
    }
    return end;
}

class Encoder {
public:
    Encoder(PluginState& state, pugi::xml_node options) : state_(state), layout_(options) {}

    const ImageLayout& layout() const { return layout_; }

    void passwords(bool forDownload) {
        if (!forDownload) {
            // Words at 848 to 858 and a last one at 859 zero 848-860 and leave 861 alone.
            for (int32_t o = imagemap::DownloadPassword; o < imagemap::PasswordAreaEnd - 2;
                 o += 2) {
                SetImageWord(state_, o, 0);
            }
            SetImageWord(state_, imagemap::PasswordAreaEnd - 2, 0);
            return;
        }
        password(imagemap::DownloadPassword, state_.DownloadPassword);
        password(imagemap::DownloadPassword + imagemap::PasswordBytes, state_.UploadPassword);
    }

    void device(pugi::xml_node config, const char* type) {
        const pugi::xml_node folder = OptionsFolder(layout_.Options(), type);
        if (!folder) {
            return;
        }
        const pugi::xml_node element = DeviceElement(config, type);
        for (const StoredDefinition& d : ImageLayout::StoredDefinitions(folder)) {
            SetImageWord(state_, d.offset, value(element, d));
        }
    }

    void transactions(const Plan& plan) {
        SetImageWord(state_, imagemap::TransactionCount,
                     static_cast<double>(plan.transactions.size()));
        int32_t pointer = imagemap::PointerTable;
        int32_t block = pointer + 2 * static_cast<int32_t>(plan.transactions.size());
        for (const PlannedTransaction& t : plan.transactions) {
            SetImageWord(state_, pointer, block);
            pointer += 2;
            block = transaction(t, block);
        }
    }

    void names(const Plan& plan) {
        for (const PlannedName& n : plan.names) {
            // A slot past the last that fits before the transaction count is left out.
            if (imagemap::NodeNames + kImageTextBytes * (n.slot + 1) > imagemap::TransactionCount) {
                break;
            }
            WriteImageText(state_, imagemap::NodeNames + kImageTextBytes * n.slot,
                           n.node.attribute("Name").value());
        }
    }

private:
    void password(int32_t offset, const std::string& text) {
        // The link's conversion: the bytes the gateway keeps are those it is later sent.
        const std::string bytes = state_.Link().PasswordBytes(text);
        for (int32_t i = 0; i < imagemap::PasswordBytes; ++i) {
            const double code =
                i < static_cast<int32_t>(bytes.size()) ? static_cast<unsigned char>(bytes[i]) : 0;
            SetImageWord(state_, offset + i, code * 256);
        }
    }

    double value(pugi::xml_node element, const StoredDefinition& d) const {
        return element ? StoredValue(element, d, layout_.Options())
                       : qel::ChildNumber("Default", d.node);
    }

    // Writes the block at `block`; returns where the next one starts.
    int32_t transaction(const PlannedTransaction& t, int32_t block) {
        for (const StoredDefinition& d : layout_.TransactionDefinitions()) {
            if (d.name == kNumberOfFrameObjects) {
                continue; // written with the frame objects
            }
            const double v = t.slaveAddress >= 0 && d.name == kSlaveAddress ? t.slaveAddress
                                                                            : value(t.element, d);
            SetImageWord(state_, block + d.offset, v);
        }
        const auto objects = FrameObjects(t.element);
        const int32_t count = static_cast<int32_t>(objects.size());
        int32_t framePointer = block + layout_.CountOffset();
        SetImageWord(state_, framePointer, count);
        framePointer += 2;
        int32_t at = framePointer + 2 * count;
        for (const pugi::xml_node o : objects) {
            SetImageWord(state_, framePointer, at);
            framePointer += 2;
            at = frameObject(o, at);
        }
        return at;
    }

    int32_t frameObject(pugi::xml_node object, int32_t at) {
        const std::string kindName(TypeOf(object));
        const KindLayout* k = layout_.Kind(kindName);
        if (k == nullptr) {
            // Without a folder the object is its kind number alone.
            SetImageWord(state_, at, KindID(kindName));
            return at + 2;
        }
        SetImageWord(state_, at, k->id);
        for (const StoredDefinition& d : k->definitions) {
            const double v = value(object, d);
            if (k->fourBytes) {
                const double whole = std::nearbyint(v);
                if (!(whole >= 0 && whole <= 4294967295.0)) {
                    throw qel::AutomationError(qel::rterr::Overflow, "EncodeConfigImage",
                                               "Overflow: " + d.name + " of \"" +
                                                   DescribeElement(object) + "\"");
                }
                SetImageWord(state_, at + d.offset, std::floor(whole / 65536));
                SetImageWord(state_, at + d.offset + 2, std::fmod(whole, 65536));
            } else {
                SetImageWord(state_, at + d.offset, v);
            }
        }
        return at + k->size;
    }

    PluginState& state_;
    ImageLayout layout_;
};

} // namespace

int32_t ComputeImageEnd(pugi::xml_node subNetwork, pugi::xml_node options) {
    const ImageLayout layout(options);
    return areaEnd(layout, planTransactions(subNetwork, options, nullptr));
}

int32_t WrittenTransactionCount(pugi::xml_node config) {
    const pugi::xml_node subNetwork = DeviceElement(RootElement(config), doctype::SubNetwork);
    size_t count = 0;
    for (const pugi::xml_node h : transactionHolders(subNetwork)) {
        count += DescendantsOfType(h, doctype::Transaction).size();
    }
    return static_cast<int32_t>(count);
}

bool CheckImageSize(PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const pugi::xml_node subNetwork =
        FirstDescendantOfType(RootElement(config), doctype::SubNetwork);
    if (!subNetwork || ComputeImageEnd(subNetwork, options) <= imagemap::AreaEnd) {
        return false;
    }
    qel::msgBox(state.Text(kTextAreaFull), qel::mb::Information, state.Text(kTextTitle));
    return true;
}

ImagePlan PlanImage(PluginState& state, pugi::xml_node subNetwork, pugi::xml_node options) {
    Plan plan = planTransactions(subNetwork, options, &state);
    ImagePlan out{std::move(plan.transactions), {}};
    for (const PlannedName& n : plan.names) {
        out.nameSlots.push_back(n.node);
    }
    return out;
}

void EncodeConfigImage(PluginState& state, pugi::xml_node config, pugi::xml_node options,
                       bool forDownload) {
    const pugi::xml_node root = RootElement(config);
    const pugi::xml_node subNetwork = DeviceElement(root, doctype::SubNetwork);
    Encoder encoder(state, options);
    const Plan plan = planTransactions(subNetwork, options, &state);
    // The mailbox records start at 0x3000: blocks past it would be overwritten by them.
    if (areaEnd(encoder.layout(), plan) > imagemap::AreaEnd) {
        throw qel::AutomationError(qel::kErrAbort, "EncodeConfigImage", state.Text(kTextAreaFull));
    }
    encoder.passwords(forDownload);
    for (const char* type : {doctype::Fieldbus, doctype::Gateway, doctype::SubNetwork}) {
        encoder.device(root, type);
    }
    encoder.transactions(plan);
    encoder.names(plan);
    LinkImageWords words(state);
    EncodeMailboxes(state, words, root, options);
    WriteImageText(state, imagemap::ConfigName, state.ConfigName);
}

} // namespace kiv
