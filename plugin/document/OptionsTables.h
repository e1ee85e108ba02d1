#pragma once
// The fixed content of the options document: settings items, folders, the property definitions
// that no file describes, and every menu with its action number, caption text, icon and the
// condition under which it is offered.
#include <cstdint>

namespace kiv::options {

// When a menu is written. Adding mode 1 allows both kinds of adding, 2 only hand-made
// transactions, 3 only commands from the command list.
enum class When {
    Always,
    PortsFound,           // at least one serial port
    MbxEdit,              // start option "mbxedit"
    Broadcasting,         // the protocol enables broadcasting
    HandMade,             // adding mode 1 or 2
    HandMadeScheme3,      // adding mode 1 or 2 and message scheme 3
    HandMadeOtherScheme,  // adding mode 1 or 2 and a message scheme other than 3
    FromCommandList,      // adding mode 1 or 3
    Scheme3,              // message scheme 3
    ProtocolHasMailboxes, // the protocol file has [Mailbox]
};

// What follows the caption text: nothing, or a blank and the command list's In or Out name.
enum class Suffix { None, InName, OutName };

struct MenuSpec {
    int16_t action;
    int32_t text;          // language text of the caption; 0 when `fixedText` is the caption
    const char* fixedText; // caption that is no language text
    Suffix suffix;
    int16_t icon;
    When when;
    bool disableOnOffline;
};

// Root and settings items.
inline constexpr const char* kRootTag = "Options";
inline constexpr int32_t kRootNameText = 1079;
inline constexpr const char* kFileType = "cfg";
inline constexpr int32_t kFileTypeNameText = 1009;
inline constexpr const char* kPoll = "5000";
inline constexpr const char* kPollInterval = "500";
inline constexpr const char* kPollFirstTry = "100";

// Folder icons.
inline constexpr int16_t kRootIcon = 1;
inline constexpr int16_t kFieldbusIcon = 2;
inline constexpr int16_t kGwyIcon = 3;
inline constexpr int16_t kSubNetworkIcon = 4;
inline constexpr int16_t kNodeIcon = 5;
inline constexpr int16_t kTransactionsIcon = 6;
inline constexpr int16_t kTransactionIcon = 7;
inline constexpr int16_t kMailboxIcon = 13;
inline constexpr int16_t kBroadcasterIcon = 14;
inline constexpr int16_t kErrorHandlerIcon = 23;

// The Ports folder and its entries.
inline constexpr int32_t kPortsFolderNameText = 1118;
inline constexpr int32_t kPortsFolderDescriptionText = 1057;
inline constexpr int16_t kFirstPortAction = 100;

// A property definition that no file describes.
struct FixedDefinition {
    const char* name;
    const char* displayName;
    const char* type;
    int32_t offset;
    double min;
    double max;
    bool hidden;
    const char* defaultValue;
    const char* category;
};

inline constexpr FixedDefinition kSaveMbx = {"[Savembx]", "Save mbx file", "Custom", -1, 0,
                                             0,           false,           "31",     ""};
inline constexpr FixedDefinition kInIOSize = {"[InIOSize]", "IO Size In", "Hex", -1,        0,
                                              512,          false,        "",    "IO Sizes"};
inline constexpr FixedDefinition kOutIOSize = {"[OutIOSize]", "IO Size Out", "Hex", -1,        0,
                                               512,           false,         "",    "IO Sizes"};
inline constexpr FixedDefinition kErrorHandlerSlaveAddress = {
    "[SlaveAddress]", "", "Numeric", -1, 0, 255, true, "1", ""};

// Menus, folder by folder, in document order.
inline constexpr MenuSpec kGlobalMenus[] = {
    {58, 1182, nullptr, Suffix::None, 24, When::PortsFound, false},
    {57, 1181, nullptr, Suffix::None, 25, When::PortsFound, false},
    {9001, 1221, nullptr, Suffix::None, 26, When::PortsFound, true},
    {9002, 1222, nullptr, Suffix::None, 27, When::PortsFound, true},
    {26, 1090, nullptr, Suffix::None, 15, When::Always, false},
};

inline constexpr MenuSpec kRootMenus[] = {
    {17, 1022, nullptr, Suffix::None, 11, When::Always, false},
};

// After the "[Savembx]" definition, before the IO-size definitions.
inline constexpr MenuSpec kFieldbusMbxEditMenus[] = {
    {59, 0, "Edit Custom Messages", Suffix::None, 0, When::MbxEdit, false},
};

inline constexpr MenuSpec kFieldbusMenus[] = {
    {20, 1070, nullptr, Suffix::None, 13, When::Always, false},
    {-14, 1014, nullptr, Suffix::None, 0, When::Always, false},
    {62, 1261, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kGwyMenus[] = {
    {58, 1182, nullptr, Suffix::None, 0, When::Always, false},
    {57, 1181, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kSubNetworkMenus[] = {
    {26, 1090, nullptr, Suffix::None, 0, When::Always, false},
    {2, 1019, nullptr, Suffix::None, 8, When::Always, false},
    {30, 1113, nullptr, Suffix::None, 14, When::Broadcasting, false},
    {-14, 1014, nullptr, Suffix::None, 0, When::Always, false},
    {28, 1102, nullptr, Suffix::None, 0, When::Always, false},
    {56, 1192, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kNodeMenus[] = {
    {18, 1047, nullptr, Suffix::None, 16, When::Always, false},
    {47, 1021, nullptr, Suffix::InName, 10, When::HandMadeScheme3, false},
    {48, 1021, nullptr, Suffix::OutName, 10, When::HandMadeScheme3, false},
    {15, 1020, nullptr, Suffix::None, 9, When::HandMadeOtherScheme, false},
    {17, 1022, nullptr, Suffix::None, 11, When::FromCommandList, false},
    {22, 1086, nullptr, Suffix::None, 0, When::Always, false},
    {-14, 1014, nullptr, Suffix::None, 0, When::Always, false},
    {-16, 1012, nullptr, Suffix::None, 0, When::Always, false},
    {-15, 1013, nullptr, Suffix::None, 0, When::Always, false},
    {-17, 1011, nullptr, Suffix::None, 0, When::Always, false},
    {-20, 1085, nullptr, Suffix::None, 0, When::Always, false},
    {27, 1101, nullptr, Suffix::None, 0, When::Always, false},
    {29, 1103, nullptr, Suffix::None, 0, When::Always, false},
    {61, 1211, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kBroadcasterMenus[] = {
    {4, 1021, nullptr, Suffix::None, 10, When::HandMade, false},
    {17, 1022, nullptr, Suffix::None, 11, When::FromCommandList, false},
    {-17, 1011, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kErrorHandlerMenus[] = {
    {36, 1139, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kTransactionsMenus[] = {
    {23, 1087, nullptr, Suffix::None, 0, When::HandMade, false},
    {24, 1088, nullptr, Suffix::None, 0, When::FromCommandList, false},
    {-16, 1012, nullptr, Suffix::None, 0, When::Always, false},
    {-15, 1013, nullptr, Suffix::None, 0, When::Always, false},
    {-17, 1011, nullptr, Suffix::None, 0, When::Always, false},
    {-20, 1085, nullptr, Suffix::None, 0, When::Always, false},
    {61, 1211, nullptr, Suffix::None, 0, When::Always, false},
};

// Before the add-frame-object menus of the kinds.
inline constexpr MenuSpec kTransactionMenusBeforeKinds[] = {
    {14, 1043, nullptr, Suffix::None, 0, When::Always, false},
};

// After the add-frame-object menus of the kinds.
inline constexpr MenuSpec kTransactionMenus[] = {
    {24, 1088, nullptr, Suffix::None, 0, When::FromCommandList, false},
    {49, 1089, nullptr, Suffix::InName, 0, When::HandMade, false},
    {50, 1089, nullptr, Suffix::OutName, 0, When::HandMade, false},
    {-16, 1012, nullptr, Suffix::None, 0, When::Scheme3, false},
    {-15, 1013, nullptr, Suffix::None, 0, When::Scheme3, false},
    {-17, 1011, nullptr, Suffix::None, 0, When::Always, false},
    {61, 1211, nullptr, Suffix::None, 0, When::Always, false},
};

inline constexpr MenuSpec kMailboxMenus[] = {
    {19, 1072, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
    {21, 1081, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
    {-16, 1012, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
    {-15, 1013, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
    {-17, 1011, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
    {-20, 1085, nullptr, Suffix::None, 0, When::ProtocolHasMailboxes, false},
};

// The messages of a build that stops before it writes anything, in the order they are checked.
// Each is `before`, the plug-in folder or the protocol file base, then `after`.
enum class Opt2XmlMessage {
    SettingsFileMissing,
    ModuleSectionMissing,
    ProtocolFilesSectionMissing,
    PathsSectionMissing,
    ProtocolFileMissing,
    SubNetworkSectionMissing,
    ScanlistSectionMissing,
    SlaveAddressMissing,
};

struct Opt2XmlText {
    Opt2XmlMessage message;
    const char* before;
    bool namesProtocolFile; // the protocol file base, else the plug-in folder
    const char* after;
};

inline constexpr Opt2XmlText kOpt2XmlTexts[] = {
    {Opt2XmlMessage::SettingsFileMissing, "", false, "/radova.ini file not found"},
    {Opt2XmlMessage::ModuleSectionMissing, "Module section in ", false, "/radova.ini not found"},
    {Opt2XmlMessage::ProtocolFilesSectionMissing, "Protocol files section in ", false,
     "/radova.ini not found"},
    {Opt2XmlMessage::PathsSectionMissing, "Paths section in ", false, "/radova.ini not found"},
    {Opt2XmlMessage::ProtocolFileMissing, "", true, ".opt file not found"},
    {Opt2XmlMessage::SubNetworkSectionMissing, "SubNetwork section in ", true,
     ".opt file not found"},
    {Opt2XmlMessage::ScanlistSectionMissing, "Scanlist section in ", true, ".opt file not found"},
    {Opt2XmlMessage::SlaveAddressMissing, "Slave address in ", true, ".opt file not found"},
};

// The description of a build that failed while writing: this text, CR LF, the files, CR LF,
// "Opt Section " and the protocol file's head line, CR LF, "Ini Section " and the settings
// file's head line, a blank and the error's own description.
inline constexpr int32_t kBuildFailedText = 1056;

// Byte positions a definition may name in the 16368-byte configuration image (a word at the
// last one ends the image); -1 is no place in the image.
inline constexpr int32_t kLowestOffset = -1;
inline constexpr int32_t kHighestOffset = 16366;

} // namespace kiv::options
