/*
 * Turns the link library's image into a configuration document. DecodeConfigImage drives a
 * Decoder: run() reads the devices, the transactions and their frame objects, places the
 * transactions under nodes and then reads the mailboxes, and commit() hands the results to
 * PluginState only after all of that succeeded. On a failure the options' Fieldbus folder is put
 * back and the positions reached go into the error text. Whatever could not be taken over as it
 * stood is collected as rows, which reach the caller in both outcomes. The functions that build
 * frame objects and place transactions get values and node names through callbacks, so they also
 * work without an image.
 */
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/PropertyNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/BlankName.h"
#include "common/CXMLWriter.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/ImageLayout.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NodeShape.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/MbxFileFormat.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kDecoderSource = "LoadCfg";
constexpr int32_t kTextReplaced = 1350;
constexpr int32_t kTextTooManyTransactions = 1193;
constexpr int32_t kTextFieldbus = 1131;
constexpr int32_t kTextSubNetwork = 1132;
constexpr int32_t kTextBroadcaster = 1133;
constexpr int32_t kTextErrorHandler = 1158;
constexpr int32_t kTextNode = 1117;
constexpr int32_t kTextNodeWithoutName = 1740;

std::string hex(int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return buffer;
}

[[noreturn]] void outsideArea(const std::string& what, int64_t from, int64_t to) {
    throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kDecoderSource,
                               "Subscript out of range: " + what + " at " + hex(from) + " to " +
                                   hex(to) + " lies outside the transaction area");
}

// Bytes [from, from + bytes) must lie in [start, 0x3000).
void requireInArea(const std::string& what, int64_t from, int64_t bytes, int64_t start) {
    // The end is exclusive: two bytes at 0x2FFE pass, two at 0x2FFF do not. The 64-bit sums cannot
    // overflow for image offsets.
    if (from < start || from + bytes > imagemap::AreaEnd) {
        outsideArea(what, from, from + bytes - 1);
    }
}

// The positions the decoder has reached, for the description of a failure.
struct Progress {
    // Each field keeps its last value until the next one is reached. When a transaction's block
    // pointer fails, the frame fields still show the previous transaction's last frame object. The
    // index counts from 1 and is printed in decimal, the rest in hexadecimal.
    int64_t transactions = 0;
    int64_t scanlistPointer = 0;
    int64_t transactionPointer = 0;
    int64_t frameObjects = 0;
    int64_t frameOffset = 0;
    int64_t framePointer = 0;
    int64_t frameObjectId = 0;
    int64_t transactionIndex = 0;

    std::string describe() const {
        return "\nNumOfTransactions " + hex(transactions) + " ScanlistPointer " +
               hex(scanlistPointer) + "\nTransactionPointer " + hex(transactionPointer) +
               " NumOfFrameObjects " + hex(frameObjects) + "\nFrameOffset " + hex(frameOffset) +
               " FramePointer " + hex(framePointer) + "\nFrameObjectID " + hex(frameObjectId) +
               " TransactionIndex " + std::to_string(transactionIndex);
    }
};

// Reads one frame object that starts at offset and leaves offset just behind it, so a caller can
// read objects lying one after another.
void decodeFrameObject(PluginState& state, ErrorRowSink& rows, const ImageLayout& layout,
                       const std::string& kindName, pugi::xml_node parent, int32_t& offset,
                       int32_t areaStart, bool& changed) {
    const KindLayout* k = layout.Kind(kindName);
    if (k == nullptr) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, kDecoderSource,
                                   "Object variable not set: the options have no folder for the "
                                   "frame object kind \"" +
                                       kindName + "\"");
    }
    // The kind's whole size is checked before the first value is read, so an object running past
    // the area adds no half-filled element.
    requireInArea("frame object " + kindName, offset, k->size, areaStart);
    AppendFrameObjectAsRead(
        state, rows, kindName, k->definitions,
        [&](const StoredDefinition& d) {
            // Held as a double because a four-byte value can exceed int32_t. The high word comes
            // first: the words 1 and 34464 give 65536 + 34464 = 100000.
            const double high = GetImageWord(state, offset + d.offset);
            return k->fourBytes ? high * 65536 + GetImageWord(state, offset + d.offset + 2) : high;
        },
        parent, changed);
    offset += k->size;
}

// One decode of one image: run() once, then commit() once if run() returned. What commit() stores
// waits in members until then, so a failed decode leaves the state's indexes, name and mailboxes
// to their old values.
class Decoder {
public:
    Decoder(PluginState& state, pugi::xml_document& options, ErrorRowSink& rows)
        : state_(state), options_(options), rows_(rows), layout_(options) {}

    std::shared_ptr<pugi::xml_document> run() {
        writer_.Create("Config", "Config");
        pugi::xml_node root = writer_.Current();

        writer_.AddFolder("Device", "Type", doctype::Fieldbus, "Name", state_.Text(kTextFieldbus));
        const pugi::xml_node fieldbus = deviceProperties(doctype::Fieldbus);
        writer_.MoveBack();

        writer_.AddFolder("Device", "Type", doctype::Gateway, "Name", state_.ProductName);
        const pugi::xml_node gateway = deviceProperties(doctype::Gateway);
        writer_.MoveBack();
        // Both positions are worked out from the properties just read, after range checking, and
        // fall back to the state's present ones.
        protocolIndex_ = listIndex(gateway, "[Protocol]", state_.ProtocolIndex);
        interfaceIndex_ = listIndex(gateway, "[PhysicalInterface]", state_.InterfaceIndex);

        // Transactions wait in an element of their own until they are placed: moving them
        // within the document is cheaper than copying them in from another.
        holder_ = root.append_child("Holding");
        std::vector<pugi::xml_node> transactions = readTransactions();

        writer_.AddFolder("Device", "Type", doctype::SubNetwork, "Name",
                          state_.Text(kTextSubNetwork));
        const pugi::xml_node subNetwork = deviceProperties(doctype::SubNetwork);
        writer_.MoveBack();
        place(subNetwork, transactions);
        // place() has moved the transactions and their folders out by now; anything still in the
        // holder would vanish with it, and the holder itself must not end up in the configuration.
        root.remove_child(holder_);

        // The mailbox messages come last: whether a copy of a preloaded message holds what its
        // definition gives depends on the areas the sub-network uses.
        const double fieldbusType =
            PropertyValue(fieldbus, "[FieldbusType]", options_.document_element());
        LinkImageWords words(state_);
        mailboxes_ = DecodeMailboxes(state_, words, fieldbus, root, qel::ToInt32(fieldbusType),
                                     options_, rows_);

        configName_ = ReadImageText(state_, imagemap::ConfigName);
        // The custom fields the decoded configuration needs, shown in the options.
        CmbxHandler handler = LoadMailboxHandler(state_, mailboxes_.FieldbusType);
        // This writes into the caller's options, not only into the new document, which is why
        // DecodeConfigImage keeps a copy of the Fieldbus folder.
        AddCustomFieldProperties(handler, options_, root);
        return writer_.Document();
    }

    // The state takes what was read; nothing here can fail.
    void commit() {
        // Moves the mailboxes out of the decoder, so a second commit() would have nothing to give.
        TakeDecodedMailboxes(state_, std::move(mailboxes_));
        state_.ProtocolIndex = protocolIndex_;
        state_.InterfaceIndex = interfaceIndex_;
        state_.ConfigName = configName_;
        // The flag is only ever raised here: a clean decode does not clear a change noted earlier.
        if (changed_) {
            state_.Changed = true;
        }
    }

    const Progress& progress() const { return progress_; }

private:
    // Properties of the writer's current device from its options folder.
    pugi::xml_node deviceProperties(const char* type) {
        // The options' folder decides which properties exist and in what order; the image supplies
        // only the words at their offsets.
        for (const StoredDefinition& d :
             ImageLayout::StoredDefinitions(OptionsFolder(options_, type))) {
            writer_.SetProperty(d.name, check(GetImageWord(state_, d.offset), d));
        }
        return writer_.Current();
    }

    double check(double value, const StoredDefinition& definition) {
        return ValueAsRead(state_, rows_, value, definition, changed_);
    }

    // The list position of a gateway property; without the property the index stays.
    int32_t listIndex(pugi::xml_node gateway, const std::string& name, int32_t current) {
        const pugi::xml_node p = OwnProperty(gateway, name);
        if (!p) {
            return current;
        }
        return ListValueToIndex(qel::ToInt32(PropertyValue(gateway, name, options_)), name,
                                options_);
    }

    // Follows the image's pointers level by level: the table gives a block for each transaction,
    // the block holds its values and the number of frame objects, the words after that number
    // point to the objects, and an object's first word is the number of its kind. The transactions
    // are built inside the holder and returned in table order, which the placing relies on.
    std::vector<pugi::xml_node> readTransactions() {
        int32_t count = GetImageWord(state_, imagemap::TransactionCount);
        // Transactions beyond the limit are not read at all. The row added for them is what later
        // marks the configuration as changed.
        const int32_t read = TransactionsReadBack(count, options_);
        if (read < count) {
            const std::string text =
                filledText(state_.Text(kTextTooManyTransactions),
                           {{"XXXX", std::to_string(count)},
                            {"YYYY", std::to_string(TransactionLimit(options_))}});
            rows_.AddRow({text, kTextTooManyTransactions, kErrorRowIcon});
            count = read;
        }
        progress_.transactions = count;
        // First byte behind the pointer table, at two bytes an entry: with 3 transactions, 6 bytes
        // after its start. Pointers below it are refused, since they would read the table itself
        // as data. It follows the reduced count when the limit has cut it.
        const int32_t areaStart = imagemap::PointerTable + 2 * count;
        pugi::xml_node holder = holder_;
        std::vector<pugi::xml_node> out;
        for (int32_t i = 1; i <= count; ++i) {
            progress_.transactionIndex = i;
            // Entry i counts from 1, so the first entry is the word right behind the count.
            progress_.scanlistPointer = imagemap::TransactionCount + 2 * i;
            const int32_t block = GetImageWord(state_, imagemap::TransactionCount + 2 * i);
            progress_.transactionPointer = block;
            // Only the first word is checked here, as the block's length is not known yet; each
            // value checks its own position below.
            requireInArea("transaction block", block, 2, areaStart);
            pugi::xml_node t = holder.append_child(doctype::Transaction);
            t.append_attribute("Type").set_value(doctype::Transaction);
            for (const StoredDefinition& d : layout_.TransactionDefinitions()) {
                requireInArea("transaction value " + d.name, block + d.offset, 2, areaStart);
                const double v = check(GetImageWord(state_, block + d.offset), d);
                // The number of frame objects gets no property in the document: it steers the loop
                // below, and the frame objects themselves then carry it.
                if (d.name != kNumberOfFrameObjects) {
                    pugi::xml_node p = t.append_child(doctype::Property);
                    p.append_attribute("Name").set_value(d.name.c_str());
                    p.append_attribute("Value").set_value(qel::FormatDouble(v).c_str());
                    continue;
                }
                // Taken after the range check, so a count outside its definition's range may
                // already have become the default, and that many pointers are followed.
                const auto objects = static_cast<int32_t>(v);
                progress_.frameObjects = objects;
                for (int32_t j = 1; j <= objects; ++j) {
                    // The pointers follow the count word directly: with the count at offset 6 of
                    // the block, object 1 has its pointer at 8 and object 2 at 10.
                    const int32_t at = block + d.offset + 2 * j;
                    progress_.frameOffset = at;
                    requireInArea("frame pointer", at, 2, areaStart);
                    int32_t frame = GetImageWord(state_, at);
                    progress_.framePointer = frame;
                    // Two bytes are enough to read the kind number; decodeFrameObject checks the
                    // full size once the kind is known.
                    requireInArea("frame object", frame, 2, areaStart);
                    const int32_t id = GetImageWord(state_, frame);
                    progress_.frameObjectId = id;
                    // Without a kind there is no layout to read the object by, so an unknown
                    // number ends the whole decode.
                    if (FindKind(id) == nullptr) {
                        throw qel::AutomationError(qel::rterr::ObjectNotSet, kDecoderSource,
                                                   "Object variable not set: no frame object "
                                                   "kind has the number " +
                                                       std::to_string(id));
                    }
                    // The call moves frame behind the object, which does not matter here: the next
                    // object is found through its own pointer.
                    decodeFrameObject(state_, rows_, layout_, KindName(id), t, frame, areaStart,
                                      changed_);
                }
            }
            out.push_back(t);
        }
        return out;
    }

    void place(pugi::xml_node subNetwork, const std::vector<pugi::xml_node>& transactions) {
        PlaceReadTransactions(state_, options_.document_element(), subNetwork, holder_,
                              transactions, [this](int32_t n) {
                                  // Slot 0 of the name table is the configuration's own name, so
                                  // node n lies 20 * n bytes further: node 1 at 20, node 2 at 40.
                                  std::string name = ReadImageText(state_, imagemap::ConfigName +
                                                                               kImageTextBytes * n);
                                  // Only the row is added here. The blank name goes back as it is,
                                  // and PlaceReadTransactions puts the standard one in its place.
                                  if (qel::IsBlankName(name)) {
                                      rows_.AddRow({filledText(state_.Text(kTextNodeWithoutName),
                                                               {{"XXXX", std::to_string(n)},
                                                                {"YYYY", name},
                                                                {"NNNN", state_.Text(kTextNode)}}),
                                                    kTextNodeWithoutName, kErrorRowIcon});
                                  }
                                  return name;
                              });
    }

    PluginState& state_;
    pugi::xml_document& options_;
    ErrorRowSink& rows_;
    ImageLayout layout_;
    qel::CXMLWriter writer_;
    pugi::xml_node holder_; // transactions before they are placed
    Progress progress_;
    // Set when a value is replaced by its default anywhere in the devices, transactions or frame
    // objects; commit() passes it on.
    bool changed_ = false;
    DecodedMailboxes mailboxes_;
    int32_t protocolIndex_ = 0;
    int32_t interfaceIndex_ = 0;
    std::string configName_;
};

// Puts a kept copy of the options' Fieldbus folder back in place of the one a failed decode
// changed.
class FieldbusFolderGuard {
public:
    // Copies the folder into a document of its own, so the copy survives changes to the options.
    // Nothing happens on destruction: the old folder returns only through restore(), and a
    // successful decode keeps its changes.
    explicit FieldbusFolderGuard(pugi::xml_node options)
        : folder_(OptionsFolder(options, doctype::Fieldbus)) {
        if (folder_) {
            kept_.append_copy(folder_);
        }
    }
    void restore() {
        if (!folder_) {
            return;
        }
        // The copy goes in before the changed folder is removed, because that folder marks the
        // position among its siblings. Afterwards folder_ refers to a removed node, so restore()
        // serves once.
        folder_.parent().insert_copy_before(kept_.first_child(), folder_);
        folder_.parent().remove_child(folder_);
    }

private:
    pugi::xml_node folder_;
    pugi::xml_document kept_;
};

} // namespace

int32_t TransactionsReadBack(int32_t written, pugi::xml_node options) {
    return std::min(written, TransactionLimit(options));
}

// Gives back the value, or the definition's default when the value lies outside Min to Max. With
// Min 1, Max 100 and Default 10, a 0 becomes 10, adds one row and sets changed; 100 passes
// untouched. changed is never reset.
double CheckValueRange(const PluginState& state, ErrorRowSink& rows, double value,
                       pugi::xml_node definition, bool& changed) {
    const std::string type = qel::ChildText("Type", definition);
    const double min = qel::ChildNumber("Min", definition);
    const double max = qel::ChildNumber("Max", definition);
    // Only these three types have a range, and Min and Max both 0 mean that none is set.
    if ((type != "Numeric" && type != "Hex" && type != "List") || (min == 0 && max == 0)) {
        return value;
    }
    const std::string defaultText = qel::ChildText("Default", definition);
    double result = value;
    // Both tests look at the value as read, not at the replacement, so a default is taken without
    // a range check of its own.
    for (const bool violated : {value<min, value> max}) {
        if (!violated) {
            continue;
        }
        // A definition without a default falls back to 0.
        result = defaultText.empty() ? 0.0 : qel::ParseDecimal(defaultText);
        rows.AddRow(ReplacedValueRow(state.Text(kTextReplaced), qel::FormatDouble(value),
                                     qel::ChildText("DisplayName", definition),
                                     qel::FormatDouble(result)));
        changed = true;
    }
    return result;
}

// Values the definition passes skip the lookups of type, range and default in the options; the
// others go through the full check.
double ValueAsRead(const PluginState& state, ErrorRowSink& rows, double value,
                   const StoredDefinition& definition, bool& changed) {
    return definition.Passes(value) ? value
                                    : CheckValueRange(state, rows, value, definition.node, changed);
}

// The values come from a callback, called once per definition in order, so the range rule and the
// element's form stay the same wherever they are kept. Name and Type both start as the kind's
// name.
pugi::xml_node
AppendFrameObjectAsRead(const PluginState& state, ErrorRowSink& rows, const std::string& kindName,
                        const std::vector<StoredDefinition>& definitions,
                        const std::function<double(const StoredDefinition&)>& valueOf,
                        pugi::xml_node parent, bool& changed) {
    pugi::xml_node object = parent.append_child("FrameObject");
    object.append_attribute("Name").set_value(kindName.c_str());
    object.append_attribute("Type").set_value(kindName.c_str());
    for (const StoredDefinition& d : definitions) {
        const double value = ValueAsRead(state, rows, valueOf(d), d, changed);
        pugi::xml_node p = object.append_child(doctype::Property);
        p.append_attribute("Name").set_value(d.name.c_str());
        p.append_attribute("Value").set_value(qel::FormatDouble(value).c_str());
    }
    return object;
}

// For a single frame object outside a full decode. The number of transactions is not known here,
// so the lower bound is the start of the pointer table rather than its end. The layout is built
// from the options on each call.
void DecodeFrameObject(PluginState& state, ErrorRowSink& rows, const std::string& kindName,
                       pugi::xml_node parent, pugi::xml_node options, int32_t& offset,
                       bool& changed) {
    const ImageLayout layout(options);
    decodeFrameObject(state, rows, layout, kindName, parent, offset, imagemap::PointerTable,
                      changed);
}

// Hands the transactions out in the order given. A new node starts whenever the slave address
// differs from the one before, so the addresses 3, 3, 5, 3 make three nodes, not two. The
// transactions are moved, not copied, and must belong to the same document as the sub-network.
void PlaceReadTransactions(PluginState& state, pugi::xml_node options, pugi::xml_node subNetwork,
                           pugi::xml_node holder, const std::vector<pugi::xml_node>& transactions,
                           const std::function<std::string(int32_t)>& nodeName) {
    const auto element = [](pugi::xml_node parent, const char* tag, const char* type,
                            const std::string& name) {
        pugi::xml_node e = parent.append_child(tag);
        e.append_attribute("Type").set_value(type);
        e.append_attribute("Name").set_value(name.c_str());
        return e;
    };
    pugi::xml_node broadcaster;
    // The scheme's error handler stands where a new configuration has it, empty or not: no menu
    // adds it back once it is gone.
    pugi::xml_node handler;
    if (state.MessageScheme == 2) {
        handler = element(subNetwork, "ErrorHandler", doctype::ErrorHandler,
                          state.Text(kTextErrorHandler));
    }
    pugi::xml_node node;
    pugi::xml_node open; // a Transactions folder waiting for more transactions
    int32_t inOpen = 0;
    // A folder fills up in the holder and reaches its node only here. It must be closed before
    // node changes, or it would land under the wrong one.
    const auto closeOpen = [&] {
        if (open) {
            node.append_move(open);
            open = {};
            inOpen = 0;
        }
    };
    // Becomes the 1-based number given to nodeName. A node with a blank name uses up its number
    // too, which keeps the later names with their nodes.
    int32_t nodes = 0;
    // Stands for no address yet, so that a first transaction with address 0 still opens a node.
    double previous = -1;
    const int32_t perFolder = TransactionsPerFolder(state.MessageScheme);
    for (const pugi::xml_node t : transactions) {
        const Placement where = PlacementOf(state, t, options);
        if (where == Placement::Broadcaster) {
            // Made with the first transaction that needs it, so a configuration without broadcasts
            // gets none.
            if (!broadcaster) {
                broadcaster = element(subNetwork, "Broadcaster", doctype::Broadcaster,
                                      state.Text(kTextBroadcaster));
                // The error handler was added first, so the broadcaster has to be moved in front
                // of it.
                if (handler) {
                    subNetwork.insert_move_before(broadcaster, handler);
                }
            }
            // Leaves previous and the open folder alone: a broadcast between two transactions of
            // the same address does not split their node.
            broadcaster.append_move(t);
            continue;
        }
        if (where == Placement::ErrorHandler) {
            handler.append_move(t);
            continue;
        }
        const double address = PropertyValue(t, kSlaveAddress, options);
        if (address != previous) {
            // The address is the device the gateway polls: a half-filled folder stays with the
            // node it came from rather than taking the next node's first transaction.
            closeOpen();
            // A name that shows nothing is none: the node gets the standard one, as the naming
            // pass gives it.
            const std::string name = nodeName(++nodes);
            const bool named = !qel::IsBlankName(name);
            node = element(subNetwork, "Node", doctype::Node, named ? name : state.Text(kTextNode));
            node.append_attribute("UserName").set_value(named ? namedby::User : namedby::System);
            SetPropertyValue(node, kSlaveAddress, address);
            previous = address;
        }
        // 0 means that the scheme has no folders and transactions hang directly under the node.
        if (perFolder == 0) {
            node.append_move(t);
            continue;
        }
        if (!open) {
            open = element(holder, "Transactions", doctype::Transactions, doctype::Transactions);
        }
        open.append_move(t);
        // With two per folder, five transactions of one node give folders of 2, 2 and 1; the last
        // is closed by the next node or after the loop.
        if (++inOpen == perFolder) {
            closeOpen();
        }
    }
    // An odd last transaction keeps a folder of its own rather than getting lost.
    closeOpen();
    // Also reached when all transactions went to the broadcaster or the error handler. These nodes
    // carry only their type, with no name or address.
    if (nodes == 0) {
        for (int32_t k = 0; k < state.DefaultNodes; ++k) {
            subNetwork.append_child("Node").append_attribute("Type").set_value(doctype::Node);
        }
    }
}

bool IsDefinitionsFileError(const qel::AutomationError& error) {
    return qel::rterr::IsFileError(error.number()) || error.number() == kErrMbxCorrupt;
}

std::shared_ptr<pugi::xml_document>
DecodeConfigImage(PluginState& state, pugi::xml_document& options, ErrorRowSink& rows) {
    // Rows are collected first, because whether there are any decides about the changed mark
    // below.
    ErrorRowRecorder collected;
    FieldbusFolderGuard guard(options.document_element());
    // Declared outside the try block: the handler needs its progress, and commit() its results.
    Decoder decoder(state, options, collected);
    std::shared_ptr<pugi::xml_document> document;
    try {
        document = decoder.run();
    } catch (const std::exception& e) {
        // Comes before either throw below, so the options are back in order whichever error
        // leaves.
        guard.restore();
        // The rows gathered up to the failure still reach the caller, ahead of the error.
        collected.Forward(rows);
        const auto* automation = dynamic_cast<const qel::AutomationError*>(&e);
        // The mailbox definitions, read beside the image, that cannot be opened or read are not
        // the image's fault: their own error, which names their file, goes on.
        if (automation && IsDefinitionsFileError(*automation))
            throw;
        // All other failures become one abort error that carries the original description and the
        // positions reached.
        throw qel::AutomationError(
            qel::kErrAbort, kDecoderSource,
            "Cfg file corrupt  " +
                (automation ? automation->description() : std::string(e.what())) +
                decoder.progress().describe());
    }
    // Reached only when run() returned; until here the state's own settings have not taken
    // anything from the image.
    decoder.commit();
    // Each row tells of something the image holds that the configuration does not hold as it
    // stands (a value replaced, a count cut, a message left out): written again, it would differ.
    if (!collected.Rows().empty()) {
        // Needed besides the decoder's own flag: a node without a name or a cut transaction count
        // adds a row without setting that flag.
        state.Changed = true;
    }
    collected.Forward(rows);
    return document;
}

} // namespace kiv
