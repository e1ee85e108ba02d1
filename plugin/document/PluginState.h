#pragma once
// The plug-in object's state that the document engine reads and writes: protocol and interface
// selection, what the options build took from the protocol, product data, configuration name and
// passwords, mailbox records, naming counters, the kept snapshot and the clipboard element.
// The plug-in object owns one; the language control, the frame-object kind table and the link
// wrappers are the plug-in's too and are only referenced here.
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/editors/MbxMessageRecord.h"
#include "plugin/model/TextLookup.h"

namespace qel {
class Parlance;
}

namespace kiv {

class CModbusCommands;
class CmbxCustomFields;
class FrameKindTable;
class gwycfgDecl;

// A deep copy of one element, held in a document of its own so that it outlives the document it
// was copied from.
class KeptElement {
public:
    // Replaces the copy; a null element empties it.
    void Keep(pugi::xml_node element);
    void Clear() { document_.reset(); }
    // The copy, or a null node.
    pugi::xml_node Element() const;
    explicit operator bool() const { return static_cast<bool>(Element()); }

private:
    std::shared_ptr<pugi::xml_document> document_;
};

class PluginState {
public:
    // The referenced objects must outlive the state.
    PluginState(qel::Parlance& language, FrameKindTable& kinds, gwycfgDecl& link);
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;
    ~PluginState();

    qel::Parlance& Language() const { return *language_; }
    FrameKindTable& Kinds() const { return *kinds_; }
    gwycfgDecl& Link() const { return *link_; }
    // The language control's texts by number.
    const TextLookup& Texts() const { return texts_; }
    std::string Text(int32_t number) const { return lookupText(texts_, number); }

    // The folder of the product files ("beside the plug-in"); the plug-in's own by default.
    std::filesystem::path PluginFolder;

    // --- naming counters, reset by Validate and counted by the naming pass
    int32_t NodeCount = 0;
    int32_t TransactionCount = 0;
    int32_t FolderCount = 0;            // Transactions folders
    int32_t NumberingCounter = 0;       // unnamed broadcaster, error-handler, scheme-3 transactions
    int32_t InCounter = 0;              // scheme-3 transactions named after the In name
    int32_t OutCounter = 0;             // ... after the Out name
    int32_t FolderNumberingCounter = 0; // Transactions folders without a command
    void ResetNamingCounters();

    // --- node limits and protocol values (options build)
    int32_t NodeLimit = 4; // product data cap of every protocol's node count
    int32_t MaxNodes = 4;
    int32_t MinNodes = 1;
    int32_t DefaultNodes = 1;
    bool Broadcasting = false;
    int32_t MessageScheme = 0;

    // --- product data
    std::string VendorName;
    std::string VendorNumber = "1";
    std::string ProductName = "GWY";
    std::string ProductVersion = "1.0";
    std::string ProductRevision = "3";
    std::string ProductNumber = "2";
    std::string VendorPicture = "\\QEL.BMP";
    std::string VendorURL;
    bool MailboxesVisible = true;
    std::string ProgramName = "GWY Config Tool";
    std::string ComPort;
    bool NoWizard = false;
    bool NoPassword = false;
    int16_t GWYType = 0;

    // --- selection and lists (1-based indexes into 0-based lists)
    int32_t ProtocolIndex = 1;
    int32_t InterfaceIndex = 1;
    int32_t FieldbusType = 0;
    std::vector<std::string> Paths;         // [SubDirectories] values as written in the file
    std::vector<std::string> ProtocolFiles; // [ProtocolFiles] values
    std::shared_ptr<CModbusCommands> Commands;

    // --- configuration
    std::string CurrentPath;
    std::string ConfigName;       // at most 20 characters
    std::string UploadPassword;   // at most 6 characters
    std::string DownloadPassword; // at most 6 characters
    bool Changed = false;
    std::string LastErrorText;         // the description of the last error Config get or set raised
    std::vector<std::string> InLinks;  // custom In property names; entry 0 empty
    std::vector<std::string> OutLinks; // custom Out property names; entry 0 empty
    std::string ErrorTypeList;         // "[ErrorType]" List, entries separated by code 1
    std::string ErrorTypeListData;     // ... its ListData
    // The image bytes the open configuration does not write itself: those of the file or the
    // gateway it was read from, all zero for a new one; empty before the first configuration.
    std::vector<uint8_t> ImageBase;
    // The names of the configuration last written into the gateway, merged into the next Scan.
    std::shared_ptr<pugi::xml_document> KeptDocument;
    // The names of the configuration an Apply is about to write: they become the kept ones only
    // once the download has succeeded.
    std::shared_ptr<pugi::xml_document> PendingKeptDocument;
    // The image words the download of the kept names wrote, passwords aside (offset: word): the
    // names of mailbox messages, told apart by their order alone, go only to an image read back
    // that still holds every one of them.
    std::map<int32_t, uint16_t> KeptImage;
    // While an ImageWriteRecord lives: where the words written to the image are kept.
    std::map<int32_t, uint16_t>* ImageWrites = nullptr;

    // --- front state the engine reads
    std::string StartOptions; // the rest of the host's command line
    bool UseRegistry = false;
    bool LinkInitialised = false;
    int32_t LogLength = 512;
    int32_t LogMode = 99; // 99 log mode off, 2 log event mode
    int32_t LastPollStatus = 0;
    bool Connected = false;
    bool LogEventPending = false;
    bool ReconnectPending = false;
    // While a connect waits for the gateway's first answer: the port is open, the gateway not
    // yet found, and the window that asks meanwhile is told the link is down.
    bool Connecting = false;
    bool PollInhibit = false;
    bool PollPending = false;
    int16_t HandshakeOffsetApplied = 0;
    bool WarningOnUnsaved = false;
    std::string HelpFile;
    // The file of the last firmware download to the fieldbus module that went through: where the
    // next one's dialog starts. Firmware files are product files: the user's folder stays apart.
    std::string LastModuleFirmware;
    std::string PendingErrorText;
    int32_t PendingErrorNumber = 0;
    KeptElement ClipboardElement; // the element last copied or cut in the tree
    MbxMessageRecord ClipboardMailbox;
    // For a copied or cut message: it was switched off, and, for a message of the fieldbus type's
    // own definitions, that type and its record number (0 for any other message). A paste gives
    // the message its switch again, and its own record number back where that is free.
    bool ClipboardMailboxOff = false;
    int32_t ClipboardMailboxType = 0;
    int32_t ClipboardMailboxHome = 0;
    KeptElement Snapshot; // the configuration root after the last action
    // A new protocol or physical interface ("[Protocol]" or "[PhysicalInterface]" and its list
    // position) for which the user agreed to a new configuration and chose to save the old one
    // first: the host saves and then sends the change again, which asks nothing more. Valid for
    // the next property change only.
    std::string AgreedReplacementProperty;
    int32_t AgreedReplacementIndex = 0;

    // --- mailboxes
    static constexpr int kMailboxSlots = kMbxMaxMessages; // 14, indexes 1 to 14
    int16_t MailboxCount = 0;
    int16_t PreloadedCount = 0;
    int16_t IOSizeEditing = 0;
    std::shared_ptr<CmbxCustomFields> CustomFields;
    // The custom fields or a message's mailbox-file data (references, name, category) changed
    // since the mailbox file was last written or its changes were given up.
    bool MailboxDefinitionsChanged = false;
    // Record Index (1 to 14); another index raises the subscript error (9).
    MbxMessageRecord& MailboxRecord(int32_t index);
    const MbxMessageRecord& MailboxRecord(int32_t index) const;

    // True when the start options hold the switch as a whole argument (any letter case unless
    // caseSensitive).
    bool HasStartSwitch(std::string_view name, bool caseSensitive = false) const;

    // Keeps a deep copy of the configuration's root; nothing without a document or root.
    void KeepConfigSnapshot(const pugi::xml_document* config);
    // Puts a fresh copy of the kept root in place of the configuration's root; nothing when no
    // snapshot was kept.
    void RestoreConfigSnapshot(pugi::xml_document& config) const;

private:
    qel::Parlance* language_;
    FrameKindTable* kinds_;
    gwycfgDecl* link_;
    TextLookup texts_;
    std::array<MbxMessageRecord, kMailboxSlots + 1> mailboxRecords_{}; // slot 0 unused
};

} // namespace kiv
