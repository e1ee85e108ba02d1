/*
 * Keeps deep copies of XML elements, guards access to the mailbox records and searches the start
 * options for switches. Snapshots are copied twice: once from the configuration into a document of
 * their own, and again on restoring, so one snapshot can be restored repeatedly. The constructor
 * also gives the link a callback that reads the language object on later calls.
 */
#include "plugin/document/PluginState.h"

#include <algorithm>

#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "plugin/controls/PluginFolder.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

// The new copy is complete before the old document is released, so an element of the kept document
// itself may be passed. Copies of a KeptElement share one document; replacing it here leaves
// theirs unchanged.
void KeptElement::Keep(pugi::xml_node element) {
    if (!element) {
        document_.reset();
        return;
    }
    auto copy = std::make_shared<pugi::xml_document>();
    copy->append_copy(element);
    document_ = std::move(copy);
}

pugi::xml_node KeptElement::Element() const {
    return document_ ? document_->document_element() : pugi::xml_node();
}

PluginState::PluginState(qel::Parlance& language, FrameKindTable& kinds, gwycfgDecl& link)
    : PluginFolder(pluginFolder()), language_(&language), kinds_(&kinds), link_(&link),
      texts_(textsOf(language)) {
    // Built once from the initial folder: assigning PluginFolder later does not change it.
    HelpFile = (PluginFolder / "Help.chm").string();
    // Passwords take the code page of the session's language on the wire as in the image, the
    // one of the image's other texts: a password typed in a language unlocks what the same text
    // typed in that language locked. The language outlives the link in every owner.
    link.setCodePageSource([&language] { return LanguageCodePage(language); });
}

PluginState::~PluginState() = default;

void PluginState::ResetNamingCounters() {
    NodeCount = 0;
    TransactionCount = 0;
    FolderCount = 0;
    NumberingCounter = 0;
    InCounter = 0;
    OutCounter = 0;
    FolderNumberingCounter = 0;
}

MbxMessageRecord& PluginState::MailboxRecord(int32_t index) {
    if (index < 1 || index > kMailboxSlots) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, "MailboxRecord",
                                   "Mailbox index " + std::to_string(index) + " is not 1 to 14");
    }
    // The index is used without subtracting 1, as the array has an extra slot 0.
    return mailboxRecords_[static_cast<size_t>(index)];
}

const MbxMessageRecord& PluginState::MailboxRecord(int32_t index) const {
    return const_cast<PluginState*>(this)->MailboxRecord(index);
}

bool PluginState::HasStartSwitch(std::string_view name, bool caseSensitive) const {
    std::string_view rest = StartOptions;
    while (!rest.empty()) {
        const auto begin = rest.find_first_not_of(" \t");
        if (begin == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(begin);
        // For the last word the search returns npos, the largest size_t; the minimum turns it into
        // the remaining length, which remove_prefix needs.
        const auto end = std::min(rest.find_first_of(" \t"), rest.size());
        const std::string_view word = rest.substr(0, end);
        if (caseSensitive ? word == name : equalsNoCase(word, name)) {
            return true;
        }
        rest.remove_prefix(end);
    }
    return false;
}

void PluginState::KeepConfigSnapshot(const pugi::xml_document* config) {
    // Keep would empty the snapshot if given a null root, so this check preserves the earlier one.
    if (config != nullptr && config->document_element()) {
        Snapshot.Keep(config->document_element());
    }
}

void PluginState::RestoreConfigSnapshot(pugi::xml_document& config) const {
    const pugi::xml_node kept = Snapshot.Element();
    if (!kept) {
        return;
    }
    const pugi::xml_node old = config.document_element();
    if (old) {
        // Inserting before removing keeps the root's position among top-level nodes such as
        // comments. Handles into the old root are invalid afterwards.
        config.insert_copy_before(kept, old);
        config.remove_child(old);
    } else {
        config.append_copy(kept);
    }
}

} // namespace kiv
