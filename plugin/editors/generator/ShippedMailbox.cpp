/*
 * Fills a mailbox set with eight custom fields and then six messages that use them. The two are
 * tied together only by numbers: a negative entry in a message's data stands for a field whose
 * code Add has handed out, or for one of the gateway's own values named in mbxref. The fields
 * therefore go in first and in a fixed order, and messages 3 and 4 must follow any change to it.
 * Saving is left to the caller.
 */
#include "plugin/editors/generator/ShippedMailbox.h"

#include <initializer_list>
#include <string>

#include "plugin/editors/CmbxHandler.h"

namespace kiv {

// Modbus TCP in the shipped "radova.ini".
const int32_t kShippedMailboxType = 0x0005;

namespace {

// Separates the items in a choice field's two lists, captions and values, which pair up by
// position: "DHCP" is second and so is "1", so choosing DHCP gives 1.
const std::string kSep(1, '\x01');

MbxMessageRecord message(uint16_t id, uint16_t information, uint16_t command,
                         std::initializer_list<int16_t> data, const std::string& name,
                         const std::string& description, bool userEnable) {
    MbxMessageRecord record;
    record.Header[mbxword::MessageId] = id;
    record.Header[mbxword::MessageInformation] = information;
    record.Header[mbxword::Command] = command;
    record.Header[mbxword::FrameCount] = 1;
    record.Header[mbxword::FrameNumber] = 1;
    // Resize must come before the loop, which writes by index and cannot add entries. An empty
    // list gives a message without data, as in messages 1 and 6.
    record.Resize(static_cast<int>(data.size()));
    int i = 0;
    for (int16_t entry : data)
        record.Entries[static_cast<size_t>(i++)] = entry;
    record.Name = name;
    record.Description = description;
    record.Category = "Mailboxes";
    record.AllowUserEnable = userEnable;
    return record;
}

} // namespace

// Expects a set that has no custom fields yet. If -20 were already taken, the unit identifier
// would get another code and the -20 in message 4 would stand for the older field.
void FillShippedMailbox(CmbxHandler& set) {
    CmbxCustomFields& fields = set.CustomMessages();
    // Add picks the codes: -20, -21, -40, -60, -61, -62, -80, -81 in this order.
    fields.Add("Unit identifier", 1, mbxgroup::Decimal, "", "", 1,
               "Modbus unit identifier the gateway answers to", "Modbus TCP", 0, 247, true);
    fields.Add("Connection timeout", 2, mbxgroup::Decimal, "", "", 60,
               "Seconds without a request after which a connection is closed (0: never)",
               "Modbus TCP", 0, 65535, true);
    fields.Add("Device code", 2, mbxgroup::Hex, "", "", 0x0A17,
               "Product code the gateway reports in its device identification", "Modbus TCP", 0,
               65535, true);
    // The first part of the address is the highest byte: 192 * 16777216 + 168 * 65536 + 0 * 256 +
    // 10 = 3232235530. This is beyond int32_t, but a double holds it exactly.
    fields.Add("IP address", 4, mbxgroup::IPAddress, "", "", 3232235530.0 /* 192.168.0.10 */,
               "IP address of the fieldbus module", "TCP/IP settings", 0, 4294967295.0, true);
    fields.Add("Subnet mask", 4, mbxgroup::IPAddress, "", "", 4294967040.0 /* 255.255.255.0 */,
               "Subnet mask of the fieldbus module", "TCP/IP settings", 0, 4294967295.0, true);
    fields.Add("Default gateway", 4, mbxgroup::IPAddress, "", "", 0,
               "Router for addresses outside the subnet (0.0.0.0: none)", "TCP/IP settings", 0,
               4294967295.0, true);
    fields.Add("Address mode", 1, mbxgroup::Choice, "Fixed address" + kSep + "DHCP",
               "0" + kSep + "1", 0, "Where the fieldbus module takes its IP address from",
               "TCP/IP settings", 0, 1, true);
    // Five captions, five values and the upper limit 4 belong together; another speed means
    // changing all three.
    fields.Add("Link speed", 1, mbxgroup::Choice,
               "Automatic" + kSep + "10 Mbit/s half duplex" + kSep + "10 Mbit/s full duplex" +
                   kSep + "100 Mbit/s half duplex" + kSep + "100 Mbit/s full duplex",
               "0" + kSep + "1" + kSep + "2" + kSep + "3" + kSep + "4", 0,
               "Speed and duplex mode of the Ethernet port", "TCP/IP settings", 0, 4, true);

    // Multi-byte references hold their code at the first position; the positions after it are
    // placeholders, written as 0.
    set.AddMessageRecord(message(1, 0x4001, 1, {}, "Start of initialisation",
                                 "Opens the initialisation of the fieldbus module", false));
    set.AddMessageRecord(
        message(2, 0x4001, 2, {mbxref::IOSizeIn, 0, mbxref::IOSizeOut, 0, 0x00, 0x01},
                "Module initialisation", "Input and output sizes of the fieldbus data", false));
    set.AddMessageRecord(message(3, 0x4002, 0x0010, {-80, -60, 0, 0, 0, -61, 0, 0, 0, -62, 0, 0, 0},
                                 "TCP/IP settings",
                                 "Sends the address mode, IP address, subnet mask and default "
                                 "gateway to the fieldbus module",
                                 true));
    // Each code takes as many positions as its field has bytes: 1 for -20, 2 for -21, 2 for -40
    // and 1 for -81. With the plain byte 0x01 at the end that makes 7 entries.
    set.AddMessageRecord(message(4, 0x4002, 0x0011, {-20, -21, 0, -40, 0, -81, 0x01},
                                 "Modbus TCP settings",
                                 "Sends unit identifier, connection timeout, device code and "
                                 "link speed to the fieldbus module",
                                 true));
    set.AddMessageRecord(
        message(5, 0x4002, 0x0012, {mbxref::InAreaLength, 0, mbxref::OutAreaLength, 0},
                "Area lengths", "Reports the used lengths of the input and output areas", true));
    set.AddMessageRecord(message(6, 0x4001, 3, {}, "End of initialisation",
                                 "Closes the initialisation of the fieldbus module", false));
}

} // namespace kiv
