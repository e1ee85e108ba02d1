#include "plugin/editors/generator/ShippedMailbox.h"

#include <initializer_list>
#include <string>

#include "plugin/editors/CmbxHandler.h"

namespace kiv {

const int32_t kShippedMailboxType = 0x0005;

namespace {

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

void FillShippedMailbox(CmbxHandler& set) {
    CmbxCustomFields& fields = set.CustomMessages();
    // Add picks the codes: -20, -21, -40, -60, -61, -80 in this order.
    fields.Add("Station address", 1, mbxgroup::Decimal, "", "", 2,
               "Address of the gateway on the fieldbus", "Fieldbus settings", 0, 125, true);
    fields.Add("Watchdog time", 2, mbxgroup::Decimal, "", "", 100,
               "Fieldbus watchdog time in milliseconds (0: off)", "Fieldbus settings", 0, 65535,
               true);
    fields.Add("Identification number", 2, mbxgroup::Hex, "", "", 0x0A17,
               "Identification number the gateway reports to the fieldbus master",
               "Fieldbus settings", 0, 65535, true);
    fields.Add("IP address", 4, mbxgroup::IPAddress, "", "", 3232235530.0 /* 192.168.0.10 */,
               "IP address of the gateway's service port", "Service port", 0, 4294967295.0, true);
    fields.Add("Subnet mask", 4, mbxgroup::IPAddress, "", "", 4294967040.0 /* 255.255.255.0 */,
               "Subnet mask of the service port", "Service port", 0, 4294967295.0, true);
    fields.Add("Baud rate", 1, mbxgroup::Choice,
               "Automatic" + kSep + "9.6 kbit/s" + kSep + "19.2 kbit/s" + kSep + "93.75 kbit/s" +
                   kSep + "187.5 kbit/s" + kSep + "500 kbit/s" + kSep + "1.5 Mbit/s",
               "0" + kSep + "1" + kSep + "2" + kSep + "3" + kSep + "4" + kSep + "5" + kSep + "6", 0,
               "Fieldbus baud rate", "Fieldbus settings", 0, 6, true);

    // Multi-byte references hold their code at the first position; the positions after it are
    // placeholders, written as 0.
    set.AddMessageRecord(message(1, 0x4001, 1, {}, "Start of initialisation",
                                 "Opens the initialisation of the fieldbus module", false));
    set.AddMessageRecord(
        message(2, 0x4001, 2, {mbxref::IOSizeIn, 0, mbxref::IOSizeOut, 0, 0x00, 0x01},
                "Module initialisation", "Input and output sizes of the fieldbus data", false));
    set.AddMessageRecord(message(3, 0x4002, 0x0010, {-20, -80, -40, 0, -21, 0, 0x01},
                                 "Station settings",
                                 "Sends station address, baud rate, identification number and "
                                 "watchdog time to the fieldbus module",
                                 true));
    set.AddMessageRecord(message(4, 0x4002, 0x0011, {-60, 0, 0, 0, -61, 0, 0, 0, 0x00},
                                 "Service port settings",
                                 "Sends the IP address and subnet mask of the service port", true));
    set.AddMessageRecord(
        message(5, 0x4002, 0x0012, {mbxref::InAreaLength, 0, mbxref::OutAreaLength, 0},
                "Area lengths", "Reports the used lengths of the input and output areas", true));
    set.AddMessageRecord(message(6, 0x4001, 3, {}, "End of initialisation",
                                 "Closes the initialisation of the fieldbus module", false));
}

} // namespace kiv
