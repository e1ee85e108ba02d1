// The printable listing (-24): its layout, the overlap marks, and the largest configuration.
#include "FrontTestSupport.h"

#include "plugin/document/LargestConfiguration.h"

namespace kivfront {
namespace {

// Name and value go into the XML as they are, so a text with "<", "&" or a quote has to come
// already escaped.
std::string prop(const std::string& name, const std::string& value) {
    return "<Property Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

std::string data(const std::string& type, int address, int length, const std::string& extra = "") {
    return "<" + type + " Type=\"" + type + "\" Name=\"D\">" +
           prop("[Address]", std::to_string(address)) + prop("[Length]", std::to_string(length)) +
           extra + "</" + type + ">";
}

// Passing properties replaces the default, so a caller that does so must give [InstanceType]
// again.
std::string transaction(const std::string& name, const std::string& body,
                        const std::string& properties = prop("[InstanceType]", "2")) {
    return "<Transaction Type=\"Transaction\" Name=\"" + name + "\">" + properties + body +
           "</Transaction>";
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class Listing : public InProcessFixture {
protected:
    Listing() {
        useProtocol(1, 1);
        state().CurrentPath = "/plant/line 4.cfg";
    }
    // handshake: the gateway's "[FieldbusHandshake]" (3: no bytes reserved).
    void useConfiguration(const std::string& subNetwork, int handshake = 0) {
        driver->useConfiguration(
            "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\"/>"
            "<Device Type=\"GWY\" Name=\"GWY\">" +
            prop("[FieldbusHandshake]", std::to_string(handshake)) +
            "</Device><Device Type=\"Sub-network\" Name=\"Sub-network\">" + subNetwork +
            "</Device></Config>");
    }
    std::string listing() {
        // Action -24 takes no node; the listing comes back through the key argument.
        std::string key;
        driver->action(-24, key);
        return key;
    }
};

TEST_F(Listing, EmptyConfigurationHasTheFrameAndTheAreaSizes) {
    useConfiguration("");
    expectGolden("listing-empty.txt", listing());
    // Without reserved handshake bytes every area is empty; the start addresses stay.
    useConfiguration("", 3);
    // The second start is 0x0202 = 514, the first one's 2 moved up by 512. Both stay although the
    // sizes drop to 0.
    const std::string text = listing();
    EXPECT_NE(text.find("\tT1064: \t0x0002\tT1120 0x0000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tT1065 : \t0x0202\tT1120 0x0000\r\n"), std::string::npos) << text;
}

// Broadcaster, folders, triggered transactions, "####" names, overlaps across nodes, and the
// error handler left out.
TEST_F(Listing, EdgeCases) {
    const std::string triggered =
        prop("[InstanceType]", "1") + prop("[UpdateMode]", "4") + prop("[TriggerAddress]", "32");
    // Each address is chosen for one rule. The variable object at 40 has length 2 and so covers
    // 40-41; its maximum of 8 would reach 47 and hit the data at 44. The data at 32 lies on the
    // trigger byte. The error handler repeats 10-13 of the first node. The two objects at 512
    // belong to different nodes, so the comparison must run across nodes.
    useConfiguration(
        "<Broadcaster Type=\"Broadcaster\" Name=\"Broad####cast\">" +
        transaction("All####(Query)", data("Data", 100, 2), triggered) +
        "</Broadcaster>"
        "<Node Type=\"Node\" Name=\"Pump####1\">"
        "<Transactions Type=\"Transactions\" Name=\"Read####(Holding)\">" +
        transaction("Query####(Out)", data("Data", 10, 4) + data("Data", 12, 4), triggered) +
        transaction("Response", data("VariableDataObject", 40, 2, prop("[MaxLength]", "8")) +
                                    data("Data", 44, 2) + data("Data", 32, 1)) +
        "</Transactions>" + transaction("Own", data("Data", 512, 2)) +
        "</Node>"
        "<ErrorHandler Type=\"ErrorHandler\" Name=\"Errors\">" +
        transaction("Failure", data("Data", 10, 4)) +
        "</ErrorHandler>"
        "<Node Type=\"Node\" Name=\"Valve\">" +
        transaction("Write", data("Data", 512, 2) + data("Data", 1024, 3)) + "</Node>");
    const std::string text = listing();
    expectGolden("listing-edge-cases.txt", text);
    // Only the second of 10-13 / 12-15 and the second object at 512 are marked; the trigger
    // byte at 32, the variable object's maximum length and the error handler mark nothing.
    EXPECT_EQ(count(text, T(1121)), 2u) << text;
    // The trigger address 32 prints as 0x0020. "####" becomes a space in the transaction's and the
    // folder's name but stays in the node's name, as the next check shows.
    EXPECT_NE(text.find("\t\t\t[TriggerAddress]0x0020\t\t\tQuery (Out)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tPump####1\r\n\t\tRead (Holding)\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Failure"), std::string::npos);
}

// A configuration whose used areas pass 1024 bytes: objects beyond that are still compared,
// and nothing outside the map is touched.
TEST_F(Listing, OverlapsBeyondTheFirstKilobyteAreFound) {
    // The objects cover 2-511, 514-1023, 1024-1063 and 1060-1067, so only the last two meet, at
    // 1060-1063. The third area starts at 1024 (0x0400) and runs to 1067, which makes 44 bytes
    // (0x002C). The mark belongs under the later object, at 1060 (0x0424) with length 8.
    useConfiguration("<Node Type=\"Node\" Name=\"N\">" +
                         transaction("T", data("Data", 2, 510) + data("Data", 514, 510) +
                                              data("Data", 1024, 40) + data("Data", 1060, 8)) +
                         "</Node>",
                     0);
    const std::string text = listing();
    EXPECT_NE(text.find("\tT1066 : \t0x0400\tT1120 0x002C\r\n"), std::string::npos) << text;
    EXPECT_EQ(count(text, T(1121)), 1u) << text;
    EXPECT_NE(text.find("T1119 0x0424 T1120 0x0008\r\n\t\t\t\tT1121\r\n"), std::string::npos)
        << text;
}

TEST_F(Listing, LargestConfigurationOfEachProtocol) {
    for (int32_t protocol = 1; protocol <= 3; ++protocol) {
        SCOPED_TRACE(protocol);
        // Replaces the protocol set in the constructor. It has to come before the build, which
        // reads both the state and the driver's options.
        useProtocol(1, protocol);
        kiv::LargestConfiguration largest =
            kiv::BuildLargestConfiguration(state(), driver->options->document_element());
        driver->config = largest.config;
        driver->rekey();
        expectGolden("listing-largest-" + std::to_string(protocol) + ".txt", listing());
    }
}

} // namespace
} // namespace kivfront
