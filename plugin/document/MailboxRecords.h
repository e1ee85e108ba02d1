#pragma once
// The fieldbus side's mailbox messages of a configuration: the records the plug-in holds, the
// mailbox region of the configuration image (byte 0x3000 on: a record count and up to 14 records
// of 288 bytes), the enable and custom-field property definitions they add to the options
// document, and the switch to another fieldbus type.
//
// Image access goes through ImageWords, which the image encoder and decoder pass in: words are
// unsigned 16-bit, big-endian, at byte offsets. The mailbox code itself never reads or writes
// outside 0x3000 to 0x3FC1.
//
// Errors are AutomationError. The encoder checks every record before it writes its first word,
// so a refused encode leaves the image as it was. The decoder leaves the plug-in state alone: it
// returns what it read, and the caller hands that to TakeDecodedMailboxes once the whole image
// has been decoded.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/MbxMessageRecord.h"

namespace kiv {

class ErrorRowSink;
class PluginState;

// Word access to the configuration image. GetImageWord gives 0 to 65535; SetImageWord stores the
// word high byte first. Offsets passed by the mailbox code are 0x3000 to 0x3FC0.
class ImageWords {
public:
    virtual ~ImageWords() = default;
    virtual uint16_t GetImageWord(int32_t offset) = 0;
    virtual void SetImageWord(int32_t offset, uint16_t value) = 0;
};

// The mailbox region of the image.
namespace mbximage {
constexpr int32_t CountOffset = 0x3000;
constexpr int32_t FirstRecord = 0x3002;
constexpr int32_t RecordSize = 288;
constexpr int32_t DataOffset = 32;                                  // data bytes within a record
constexpr int32_t End = FirstRecord + RecordSize * kMbxMaxMessages; // 0x3FC2
} // namespace mbximage

// Name of the enable property of preloaded message i: "PreloadedMailbox" followed by i.
std::string PreloadedMailboxName(int32_t index);

// The mailbox definitions of a fieldbus type as the plug-in reads them: with the state's language
// texts, from the per-user data folder or beside the plug-in. A missing file gives no messages
// and no custom fields; a damaged one raises CmbxHandler::Load's error.
CmbxHandler LoadMailboxHandler(const PluginState& state, int32_t fieldbusType);

// Makes the handler's preloaded messages the configuration's: records 1 to its count, one
// Mailbox element each appended to the Fieldbus device, enable definitions for those the user
// may switch (enabled), the custom-field definitions, the custom fields, the preloaded and
// in-use counts and the I/O-size flag. Records above the preloaded ones keep their content.
void ApplyPreloadedMailboxes(PluginState& state, CmbxHandler& handler, pugi::xml_node fieldbus,
                             pugi::xml_node options);

// Fills the record of a new user message: everything cleared, then Message ID 1, Message
// information 0x4001, Command 4, Data size 0, Frame count 1, Frame number 1, no entries.
void InitMailboxRecord(MbxMessageRecord& record);

// Switches the configuration to the preloaded messages of a fieldbus type (another one, or the
// same one anew). When that gives up settings of the user's (MailboxSettingsGivenUp: messages
// added, switched off or changed, values typed for their fields) the user is asked first (text
// 1700, naming each); on Cancel the "[FieldbusType]" value of the Fieldbus device is set back to
// the state's type, nothing else changes, and false is returned. Otherwise the Mailbox elements,
// enable definitions and the messages' values (DropMailboxSettings) of the old type go, the new
// type's preloaded messages, enable definitions and custom fields come, and true is returned. A
// configuration without a Fieldbus device raises the object error (91).
bool ApplyFieldbusType(PluginState& state, int32_t newType, pugi::xml_node options,
                       pugi::xml_node configuration);

// Each switch row is labelled with the name its message shows in the tree, so that two alike
// messages (a copy and its original) are told apart in the grid as they are in the tree.
void NameMessageSwitches(pugi::xml_node configuration, pugi::xml_node options);
// Every message whose record lets the user switch it has its switch definition, so that it has a
// grid row of its own from the moment it is placed (pasted, made new, or given the switch in its
// editor); one that gets its definition here starts switched on, whatever an earlier message of
// its record number was left at. No row outlives its message: a definition goes, with the Fieldbus
// device's value of it, when no message of its record number is in the configuration, or when its
// message may no longer be switched and is switched on. One switched off that may no longer be
// switched keeps its row until the user switches it on. A value without a definition goes too.
// True when a definition or value came or went.
bool FollowMessageSwitches(PluginState& state, pugi::xml_node configuration,
                           pugi::xml_node options);

// Whether the message of record `index` is switched off: the switch value (the Fieldbus device's
// own, else its definition's default) is 1. The image leaves such a message out.
bool MessageSwitchedOff(pugi::xml_node configuration, pugi::xml_node options, int32_t index);

// Gives the message of record `index` its switch, when its record lets the user switch it: its
// definition anew, switched off by the Fieldbus device's value when `off`, else on.
void GiveMessageSwitch(PluginState& state, pugi::xml_node configuration, pugi::xml_node options,
                       int32_t index, bool off);

// Appends the enable property definition of preloaded message `index` (list "Enabled" 0 /
// "Disabled" 1; default "1" when disabled) to the options' "Fieldbus" folder, in place of an
// older definition of that name; nothing when the options have none.
void AddPreloadedMailboxProperty(const MbxMessageRecord& record, int32_t index,
                                 pugi::xml_node optionsRoot, bool disabled);

// Replaces the custom-field property definitions of the options' "Fieldbus" folder by one per
// field of the handler, and sets the fields' needed marks: without a configuration (null node)
// every field is needed; with one, a field is needed when an enabled preloaded message refers to
// it. A definition of a field not needed, or not visible, is hidden. When the options have no
// "Fieldbus" folder only the needed marks change.
void AddCustomFieldProperties(CmbxHandler& handler, pugi::xml_node options,
                              pugi::xml_node configuration);

// The Mailbox elements of the configuration whose messages the image holds, in document order:
// those whose record is not removed and whose preloaded message is not disabled, up to and with
// the first that ends the initialisation (CmbxHandler::EndsInitialisation). Reading an image
// gives back one Mailbox element per message, in this order. Elements whose MailBoxIndex lies
// outside 1 to 14 are left out.
std::vector<pugi::xml_node> MailboxesInImage(const PluginState& state, pugi::xml_node configuration,
                                             pugi::xml_node options);

// The messages the image leaves out because they stand after the one that ends the
// initialisation (they would be written were it not there), and that message; both empty when
// no message stands after it.
struct MessagesPastTheEnd {
    pugi::xml_node end;
    std::vector<pugi::xml_node> left;
};
MessagesPastTheEnd MailboxesPastTheEnd(const PluginState& state, pugi::xml_node configuration,
                                       pugi::xml_node options);

// Where a mailbox message may stand: nowhere after the message that ends the initialisation, and
// that message only where no other follows it. `allowed` when `message` may be placed into
// `parent` in front of `before` (after its last child when `before` is null) without standing
// after such a message or putting one after itself; `endBefore` is the Mailbox element of the
// message ending the initialisation in front of that place, null when none stands there (when
// not allowed, the placed message is then the one others would follow). A null `message` is one
// not made yet: only where it stands decides. The menus that add or paste messages, the paste
// itself and the new-message actions all ask here. Elements whose MailBoxIndex lies outside 1 to
// 14 do not count.
struct MailboxPlace {
    bool allowed = true;
    pugi::xml_node endBefore;
};
MailboxPlace MailboxMayStand(const PluginState& state, pugi::xml_node configuration,
                             const MbxMessageRecord* message, pugi::xml_node parent,
                             pugi::xml_node before);

// A name the user gave a message in the editor lives in its record and on its Mailbox element
// (UserName 1); after the element has its name back from the names file, its record takes it too.
void TakeMailboxNames(PluginState& state, pugi::xml_node configuration);

// The custom fields (their index in the state's list) that the messages of the configuration
// refer to: the records of its Mailbox elements that the encoder writes (not removed, their
// preloaded message not disabled), read as the encoder reads them.
std::set<int32_t> CustomFieldsInUse(const PluginState& state, pugi::xml_node configuration,
                                    pugi::xml_node options);

// The custom-field property definitions anew from the plug-in's own fields and messages, as the
// mailbox editors leave them (the mailbox file may not hold them yet): a field is needed when
// CustomFieldsInUse names it, or every field when the configuration has no Fieldbus device.
void RefreshCustomFieldProperties(PluginState& state, pugi::xml_node options,
                                  pugi::xml_node configuration);

// Fields just placed into a message start at their Default: the Fieldbus device's own values of
// these fields (indexes in the state's list) go, so their definitions' defaults count.
void PlaceCustomFieldsAtDefault(const PluginState& state, const std::set<int32_t>& placed,
                                pugi::xml_node configuration);

// Writes the mailbox region from the state's records: one packed record per message of
// MailboxesInImage, in that order, and the number written at 0x3000. Raises, before any word is
// written: the subscript error (9) for a MailBoxIndex outside 1 to 14, for more than 14 records to
// write, or for a reference whose bytes would pass the 256-byte data area; the overflow error (6)
// for a negative value under a reference. Bytes of the region after the last record are not
// touched.
void EncodeMailboxes(PluginState& state, ImageWords& image, pugi::xml_node configuration,
                     pugi::xml_node options);

// The 288 bytes the encoder packs for the message of that Mailbox element, whether the image
// holds it or not (a message switched off sends these once it is switched on again), with the
// values of `configuration`. Raises the encoder's errors for that one record.
std::string PackedMessage(const PluginState& state, pugi::xml_node mailbox,
                          pugi::xml_node configuration, pugi::xml_node options);

// The mailbox region apart from the link library's image (zero until written): the encoder writes
// into it and the decoder reads from it as from the image, so that a writing can be foreseen
// without touching the image. Words outside 0x3000 to 0x3FC1 raise the subscript error (9).
class MailboxRegionCopy : public ImageWords {
public:
    uint16_t GetImageWord(int32_t offset) override;
    void SetImageWord(int32_t offset, uint16_t value) override;
    // The 288 bytes of record j (from 1) as they stand.
    std::string Record(int32_t j) const;

private:
    std::array<uint8_t, mbximage::End - mbximage::CountOffset> bytes_{};
};

// What the decoder read from the mailbox region; becomes the plug-in's with TakeDecodedMailboxes.
struct DecodedMailboxes {
    int32_t FieldbusType = 0;
    std::array<MbxMessageRecord, kMbxMaxMessages + 1> Records{}; // index 1 to 14; 0 unused
    int16_t Count = 0;                                           // messages in use
    int16_t PreloadedCount = 0; // messages of the type's mailbox definition file
    bool IOSizeEdit = false;
    CmbxCustomFields CustomFields;
};

// Reads the mailbox region into records and appends one Mailbox element per message to
// `fieldbus` (the "Fieldbus" device of the configuration being built), then the "[InIOSize]" and
// "[OutIOSize]" properties (when some preloaded message refers to them) and one property per
// custom field. Preloaded messages are recognised by content; the others become user messages
// numbered after the preloaded ones. Every message gets a record of its own, and only the message
// a definition stands for gives the configuration values: a message that matches a definition
// another message of the region stands for (a copy of it) becomes a user message with the
// definition's texts and its own header words, keeping the definition's references when its
// bytes are what they give, else its own bytes. Of messages matching one definition the first
// stands for it, unless its bytes are not what the definition gives while a later one's are
// (with the values each one carries, and only I/O sizes within the areas in use where the user
// sets them). What a definition gives is measured as the encoder packs it, with the values the
// messages carry, the "[IOSizes]" choice of `configuration` (the configuration the image holds)
// and the areas its sub-network uses; a `configuration` without a "GWY" device raises what
// UsedAreaSizes raises once a reference needs the areas. The options get the enable and
// custom-field definitions of the type. Damage that a count or size in the region shows (a count
// over 14, a Data size over 256, more user messages than free records) is clamped to what the
// records hold and reported as an error-list row; the reading never goes past 0x3FC1. A message
// that ends the initialisation before the last record adds row 1194 and ends the reading. Mailbox
// definition file errors propagate (AutomationError from CmbxHandler::Load).
DecodedMailboxes DecodeMailboxes(const PluginState& state, ImageWords& image,
                                 pugi::xml_node fieldbus, pugi::xml_node configuration,
                                 int32_t fieldbusType, pugi::xml_node options, ErrorRowSink& rows);

// Makes a decode the plug-in's: records, counts, I/O-size flag, custom fields and fieldbus type.
void TakeDecodedMailboxes(PluginState& state, DecodedMailboxes decoded);

} // namespace kiv
