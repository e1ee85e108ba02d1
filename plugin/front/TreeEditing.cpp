/*
 * Edits the configuration tree one element at a time and keeps the mailbox records in the plug-in
 * state in step with the Mailbox elements. RequireElement turns the caller's key into an element;
 * copying then fills the clipboard fields of the state, which pasting reads back. The MailBoxIndex
 * attribute ties an element to its record, so index, record and MailboxCount have to change
 * together. Deleting and pasting overwrite the key with the reply words, so a caller who still
 * needs the key must keep its own copy.
 */
#include "plugin/front/TreeEditing.h"

#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NodeLimit.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/MailboxActions.h"

#include <set>

namespace kiv {

// Raises on an unknown key because pugixml silently ignores calls on an empty node: an edit would
// otherwise seem to succeed and change nothing.
pugi::xml_node RequireElement(pugi::xml_node config, const std::string& nodeKey) {
    const pugi::xml_node element = FindByNodeKey(config, nodeKey);
    if (!element) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                   "No element of the configuration has the key \"" + nodeKey +
                                       "\"");
    }
    return element;
}

namespace {

bool isMailbox(pugi::xml_node element) {
    return HasType(element, doctype::Mailbox);
}

// The record a Mailbox element names; an index that is no number or lies outside 1 to 14
// raises before anything is touched.
MbxMessageRecord& recordOf(PluginState& state, pugi::xml_node mailbox) {
    return state.MailboxRecord(MailboxIndexOf(mailbox));
}

// Compares parsed numbers and looks at Mailbox elements alone, while FindFreeMailboxIndex compares
// attribute text on elements of whatever type.
bool indexTaken(pugi::xml_node config, int32_t index) {
    for (const pugi::xml_node m : DescendantsOfType(RootElement(config), doctype::Mailbox)) {
        if (MailboxIndexOf(m) == index) {
            return true;
        }
    }
    return false;
}

// The record number of the definition the clipboard's message stands for, while no message of
// the configuration does: a message cut (or copied and then deleted) is moved, not copied. 0 for
// any other message, and for one of another fieldbus type's definitions.
int16_t homeOfClipboardMessage(const PluginState& state, pugi::xml_node config) {
    const int32_t home = state.ClipboardMailboxHome;
    // A home of 0 marks a message from outside the definitions. The type is compared because the
    // same number stands for another message once the fieldbus type has changed.
    if (home < 1 || home > state.PreloadedCount || home > kMbxMaxMessages ||
        state.ClipboardMailboxType != state.FieldbusType || indexTaken(config, home)) {
        return 0;
    }
    return static_cast<int16_t>(home);
}

} // namespace

void DeleteNode(PluginState& state, std::string& nodeKey, pugi::xml_node config) {
    const pugi::xml_node element = RequireElement(config, nodeKey);
    if (isMailbox(element)) {
        // recordOf comes first because it may raise; the count and the tree are still untouched
        // then.
        recordOf(state, element).Removed = true;
        --state.MailboxCount;
    }
    element.parent().remove_child(element);
    nodeKey = std::string(reply::Sibling) + reply::Expanded + reply::Rebuild;
    state.Changed = true;
}

void CopyNode(PluginState& state, const std::string& nodeKey, pugi::xml_node config,
              pugi::xml_node options) {
    const pugi::xml_node element = RequireElement(config, nodeKey);
    if (isMailbox(element)) {
        const int32_t index = MailboxIndexOf(element);
        // Copies the record by value, so a cut has to copy before it deletes: otherwise the
        // clipboard would hold the record already marked Removed.
        state.ClipboardMailbox = recordOf(state, element);
        state.ClipboardMailboxOff = MessageSwitchedOff(config, options, index);
        state.ClipboardMailboxType = state.FieldbusType;
        // With 3 preloaded messages, index 2 keeps home 2, while index 5 gets 0 and is later
        // pasted under a free index.
        state.ClipboardMailboxHome = index <= state.PreloadedCount ? index : 0;
    }
    // Copying another kind of element leaves the mailbox fields of an earlier copy in place;
    // PasteNode reads them just for a Mailbox clip.
    state.ClipboardElement.Keep(element);
}

void PasteNode(PluginState& state, std::string& nodeKey, pugi::xml_node config,
               pugi::xml_node options, bool before) {
    pugi::xml_node clip = state.ClipboardElement.Element();
    if (!clip) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                   "Nothing has been copied or cut to paste");
    }
    pugi::xml_node target = RequireElement(config, nodeKey);
    if (before && !target.parent()) {
        throw qel::AutomationError(qel::rterr::InvalidCall, "Action",
                                   "Nothing can be pasted in front of the configuration's root");
    }
    // Also where no menu offered the paste: a node past the limit is refused whatever sent it.
    const auto nodes = static_cast<int32_t>(CountDescendantsOfType(clip, doctype::Node)) +
                       (HasType(clip, doctype::Node) ? 1 : 0);
    // The clip counts itself too: a Node with two Nodes below it asks for three.
    if (NodeLimitRefused(state, config, nodes)) {
        return;
    }
    int16_t index = 0;
    if (isMailbox(clip)) {
        // The place is given as the future parent and the element the copy will precede; an empty
        // node stands for the end of the children.
        if (MailboxPlaceRefused(state, config, &state.ClipboardMailbox,
                                clip.attribute("Name").value(), before ? target.parent() : target,
                                before ? target : pugi::xml_node())) {
            return;
        }
        index = homeOfClipboardMessage(state, config);
        if (index == 0) {
            index = FindFreeMailboxIndex(state, config);
        }
        if (index == 0) {
            throw qel::AutomationError(qel::kErrAbort, "Action",
                                       "Every mailbox index is in use: the mailbox is not pasted");
        }
        // Written to the clip before it is inserted, so that the copy made below already carries
        // its index.
        clip.attribute("MailBoxIndex") ? clip.attribute("MailBoxIndex").set_value(index)
                                       : clip.append_attribute("MailBoxIndex").set_value(index);
    }
    const pugi::xml_node copy =
        before ? target.parent().insert_copy_before(clip, target) : target.append_copy(clip);
    if (!copy) {
        throw qel::AutomationError(qel::rterr::InvalidCall, "Action",
                                   "The element cannot be pasted there");
    }
    // Nonzero for a Mailbox clip alone. Record and count wait until the insertion has succeeded,
    // so a refused one leaves both as they were.
    if (index != 0) {
        state.MailboxRecord(index) = state.ClipboardMailbox;
        ++state.MailboxCount;
        GiveMessageSwitch(state, config, options, index, state.ClipboardMailboxOff);
    }
    nodeKey = before ? std::string(reply::Rebuild) : std::string(reply::Expanded) + reply::Rebuild;
    state.Changed = true;
}

int16_t FindFreeMailboxIndex(const PluginState& state, pugi::xml_node config) {
    std::set<std::string> taken;
    const pugi::xml_node root = RootElement(config);
    if (root) {
        for (const pugi::xpath_node& n : root.select_nodes(".//*[@MailBoxIndex]")) {
            taken.insert(n.node().attribute("MailBoxIndex").value());
        }
    }
    // With 3 preloaded messages and indexes 4 and 5 in use, this returns 6. With 14 preloaded the
    // loop never runs and the result is 0.
    for (int16_t i = static_cast<int16_t>(state.PreloadedCount + 1); i <= kMbxMaxMessages; ++i) {
        if (!taken.count(std::to_string(i))) {
            return i;
        }
    }
    return 0;
}

} // namespace kiv
