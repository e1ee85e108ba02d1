// The image layout written by the encoder, checked against bytes worked out by hand from the
// layout options' offsets; the area limit at 0x3000; passwords.
#include "ImageSupport.h"

#include "EngineDocuments.h"
#include "plugin/document/ConfigurationDocument.h"

#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"

namespace kivdoc {
namespace {

// Two nodes with folders, a broadcaster and an error handler transaction; every frame-object
// kind of the layout options once; one user mailbox message.
const char* const kLayoutConfig = R"(
<Config Name="Config">
  <Device Type="Fieldbus" Name="T1131">
    <Property Name="[FieldbusType]" Value="1"/>
    <Property Name="[FieldbusAddress]" Value="7"/>
    <Mailbox Type="Mailbox" Name="T1134" MailBoxIndex="1"/>
  </Device>
  <Device Type="GWY" Name="GWY">
    <Property Name="[Protocol]" Value="2"/>
    <Property Name="[PhysicalInterface]" Value="1"/>
  </Device>
  <Device Type="Sub-network" Name="T1132">
    <Property Name="[Baudrate]" Value="19200"/>
    <Broadcaster Type="Broadcaster" Name="T1133">
      <Transaction Type="Transaction" Name="b">
        <Property Name="[SlaveAddress]" Value="0"/>
        <FrameObject Type="Byte" Name="Byte"><Property Name="[Value]" Value="171"/></FrameObject>
      </Transaction>
    </Broadcaster>
    <ErrorHandler Type="ErrorHandler" Name="T1158">
      <Transaction Type="Transaction" Name="e">
        <Property Name="[InstanceType]" Value="2"/>
        <Property Name="[ErrorType]" Value="2"/>
        <FrameObject Type="Word" Name="Word"><Property Name="[Value]" Value="4660"/></FrameObject>
      </Transaction>
    </ErrorHandler>
    <Node Type="Node" Name="Node">
      <Property Name="[SlaveAddress]" Value="5"/>
      <Transactions Type="Transactions" Name="Transactions">
        <Transaction Type="Transaction" Name="q">
          <Property Name="[SlaveAddress]" Value="99"/>
          <FrameObject Type="DWord" Name="DWord"><Property Name="[Value]" Value="70000"/></FrameObject>
          <FrameObject Type="DWordInterval" Name="DWordInterval">
            <Property Name="[Low]" Value="1"/><Property Name="[High]" Value="131072"/>
          </FrameObject>
        </Transaction>
        <Transaction Type="Transaction" Name="r">
          <Property Name="[InstanceType]" Value="2"/>
          <FrameObject Type="Data" Name="Data">
            <Property Name="[Address]" Value="16"/><Property Name="[Length]" Value="4"/>
          </FrameObject>
        </Transaction>
      </Transactions>
    </Node>
    <Node Type="Node" Name="Pump">
      <Property Name="[SlaveAddress]" Value="6"/>
      <Transactions Type="Transactions" Name="Transactions">
        <Transaction Type="Transaction" Name="s"/>
        <Transaction Type="Transaction" Name="t"><Property Name="[InstanceType]" Value="2"/></Transaction>
      </Transactions>
    </Node>
  </Device>
</Config>)";

class ImageEncoder : public ImageFixture {
protected:
    ImageEncoder() {
        state.ConfigName = "Line3";
        kiv::MbxMessageRecord& r = state.MailboxRecord(1);
        r.Header = {1, 0x4001, 4, 0, 1, 1, 0, 0, 0x8001, 0, 0, 0, 0, 0, 0, 0xFFFF};
        r.Resize(3);
        r.Entries = {0xDE, 0xAD, 0x01, 0};
        state.MailboxCount = 1;
    }

    // The image of kLayoutConfig, word by word from the options' offsets.
    static Bytes expectedLayout() {
        Bytes x = zeroImage();
        const std::vector<std::pair<int32_t, uint16_t>> words = {
            // devices
            {2, 1},
            {4, 7},
            {20, 2},
            {22, 1},
            {40, 19200},
            // configuration name "Line3" and node names "Node", "Pump", pairs swapped
            {1024, 0x694C},
            {1026, 0x656E},
            {1028, 0x0033},
            {1044, 0x6F4E},
            {1046, 0x6564},
            {1064, 0x7550},
            {1066, 0x706D},
            // N and the pointer table; blocks from 4098 + 2 * 6 = 4110
            {4096, 6},
            {4098, 4110},
            {4100, 4124},
            {4102, 4138},
            {4104, 4166},
            {4106, 4182},
            {4108, 4190},
            // broadcaster: address 0, direction 1 (default), error type 0, M 1, Byte 171
            {4110, 0},
            {4112, 1},
            {4114, 0},
            {4116, 1},
            {4118, 4120},
            {4120, 16},
            {4122, 171},
            // error handler: address 1 (default), direction 2, error type 2, Word 0x1234
            {4124, 1},
            {4126, 2},
            {4128, 2},
            {4130, 1},
            {4132, 4134},
            {4134, 17},
            {4136, 0x1234},
            // node 5, query: the node's address, DWord 70000 and DWordInterval 1..131072
            {4138, 5},
            {4140, 1},
            {4142, 0},
            {4144, 2},
            {4146, 4150},
            {4148, 4156},
            {4150, 18},
            {4152, 0x0001},
            {4154, 0x1170},
            {4156, 21},
            {4158, 0},
            {4160, 1},
            {4162, 2},
            {4164, 0},
            // node 5, response: Data at 16, 4 bytes
            {4166, 5},
            {4168, 2},
            {4170, 0},
            {4172, 1},
            {4174, 4176},
            {4176, 32},
            {4178, 16},
            {4180, 4},
            // node 6: two transactions without frame objects, c + 2 = 8 bytes each
            {4182, 6},
            {4184, 1},
            {4186, 0},
            {4188, 0},
            {4190, 6},
            {4192, 2},
            {4194, 0},
            {4196, 0},
            // one mailbox record, header words, extended words, data bytes
            {0x3000, 1},
            {0x3002, 1},
            {0x3004, 0x4001},
            {0x3006, 4},
            {0x3008, 3},
            {0x300A, 1},
            {0x300C, 1},
            {0x3012, 0x8001},
            {0x3020, 0xFFFF},
            {0x3022, 0xDEAD},
            {0x3024, 0x0100},
        };
        for (const auto& [offset, word] : words) {
            putWord(x, offset, word);
        }
        return x;
    }

    std::shared_ptr<pugi::xml_document> options = layoutOptions();
    std::shared_ptr<pugi::xml_document> config = parse(kLayoutConfig);
};

TEST_F(ImageEncoder, WritesTheLayoutWorkedOutByHand) {
    kiv::EncodeConfigImage(state, *config, *options, false);
    const Bytes image = saved();
    const Bytes expected = expectedLayout();
    for (size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(image[i], expected[i]) << "byte " << i;
    }
    EXPECT_EQ(kiv::ComputeImageEnd(kiv::DeviceElement(*config, "Sub-network"), *options), 4198);

    // Header words from 0x8000 up come back as they were.
    const kiv::MbxMessageRecord written = state.MailboxRecord(1);
    state.MailboxRecord(1) = {};
    ASSERT_TRUE(kiv::DecodeConfigImage(state, *options, rows));
    EXPECT_EQ(state.MailboxRecord(1).Header, written.Header);
    EXPECT_EQ(state.MailboxRecord(1).Entries, written.Entries);
    EXPECT_EQ(state.ConfigName, "Line3");
}

TEST_F(ImageEncoder, CountsAndWritesOnlyTransactionsOfBroadcasterHandlerAndNodes) {
    // A transaction straight under the sub-network gets no block, so no pointer may count it.
    pugi::xml_node sub = kiv::DeviceElement(*config, "Sub-network");
    sub.prepend_copy(kiv::FirstDescendantOfType(sub, "Transaction"));
    kiv::EncodeConfigImage(state, *config, *options, false);
    EXPECT_EQ(saved(), expectedLayout());
}

TEST_F(ImageEncoder, NameSlotsFollowTheNodesTheDecoderRebuilds) {
    // "Idle" has no transactions and "Twin" the address of the node before it: neither makes a
    // node on reading, so "Pump" must take the second slot.
    pugi::xml_node sub = kiv::DeviceElement(*config, "Sub-network");
    pugi::xml_node nodes[2] = {kiv::ChildrenOfType(sub, "Node")[0],
                               kiv::ChildrenOfType(sub, "Node")[1]};
    pugi::xml_node idle = sub.insert_child_after("Node", nodes[0]);
    idle.append_attribute("Type") = "Node";
    idle.append_attribute("Name") = "Idle";
    pugi::xml_node twin = sub.insert_copy_after(nodes[0], idle);
    twin.attribute("Name") = "Twin";
    kiv::EncodeConfigImage(state, *config, *options, false);
    const Bytes image = saved();
    EXPECT_EQ(Bytes(image.begin() + 1064, image.begin() + 1068), (Bytes{0x75, 0x50, 0x70, 0x6D}));
    EXPECT_EQ(kiv::ReadImageText(state, 1044), "Node");
    EXPECT_EQ(kiv::ReadImageText(state, 1084), "");
}

TEST_F(ImageEncoder, PasswordsOnlyForDownloadsAndZerosInFiles) {
    state.DownloadPassword = "abc";
    state.UploadPassword = "x\xC3\xA9"; // "xé": é is 0xE9 in the code page
    Bytes dirty = zeroImage();
    std::fill(dirty.begin() + 840, dirty.begin() + 870, 0x55);
    load(dirty);
    kiv::EncodeConfigImage(state, *config, *options, true);
    Bytes image = saved();
    EXPECT_EQ(Bytes(image.begin() + 848, image.begin() + 861),
              (Bytes{0x61, 0x62, 0x63, 0, 0, 0, 0x78, 0xE9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(image[847], 0x55);
    EXPECT_EQ(image[861], 0x55);

    kiv::EncodeConfigImage(state, *config, *options, false);
    image = saved();
    EXPECT_EQ(Bytes(image.begin() + 848, image.begin() + 861), Bytes(13, 0));
    EXPECT_EQ(image[847], 0x55);
    EXPECT_EQ(image[861], 0x55);
}

TEST_F(ImageEncoder, ValuesOutsideTheirWordsOverflow) {
    struct Case {
        const char* kind;
        const char* property;
        const char* value;
        int error;
    };
    // A sign after the leading "0" that values are read with makes no number.
    for (const Case& c : {Case{"Word", "[Value]", "65536", qel::rterr::Overflow},
                          Case{"Word", "[Value]", "-1", qel::rterr::TypeMismatch},
                          Case{"DWord", "[Value]", "4294967296", qel::rterr::Overflow},
                          Case{"DWordInterval", "[High]", "1e10", qel::rterr::Overflow}}) {
        SCOPED_TRACE(c.value);
        auto doc = parse(kLayoutConfig);
        pugi::xml_node object = kiv::FirstDescendantOfType(doc->document_element(), c.kind);
        kiv::OwnProperty(object, c.property).attribute("Value") = c.value;
        try {
            kiv::EncodeConfigImage(state, *doc, *options, false);
            ADD_FAILURE() << "no overflow";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

// A node with `bytes` Byte objects and `intervals` ByteInterval objects (5 bytes each) in one
// transaction; the area then ends at 4098 + 2 + 8 + 6 * bytes + 7 * intervals.
std::shared_ptr<pugi::xml_document> areaConfig(int bytes, int intervals) {
    auto doc = parse(R"(<Config Name="Config"><Device Type="Sub-network" Name="S">
        <Node Type="Node" Name="N"><Transaction Type="Transaction" Name="T"/></Node>
        </Device></Config>)");
    pugi::xml_node t = kiv::FirstDescendantOfType(doc->document_element(), "Transaction");
    for (int i = 0; i < bytes + intervals; ++i) {
        pugi::xml_node o = t.append_child("FrameObject");
        o.append_attribute("Type") = i < bytes ? "Byte" : "ByteInterval";
    }
    return doc;
}

TEST_F(ImageEncoder, AreaEndingAtTheMailboxesIsAcceptedOneByteMoreIsNot) {
    const auto full = areaConfig(1361, 2); // 4098 + 10 + 8166 + 14 = 0x3000
    const pugi::xml_node fullSub = kiv::DeviceElement(*full, "Sub-network");
    EXPECT_EQ(kiv::ComputeImageEnd(fullSub, *options), 0x3000);
    {
        qel::ScriptedAnswerer answers; // no prompt
        EXPECT_FALSE(kiv::CheckImageSize(state, *options, *full));
        EXPECT_TRUE(answers.failures().empty());
    }
    kiv::EncodeConfigImage(state, *full, *options, false);
    EXPECT_EQ(kiv::GetImageWord(state, 4096), 1);

    load(zeroImage());
    const auto over = areaConfig(1360, 3); // one Byte became an odd-sized ByteInterval
    EXPECT_EQ(kiv::ComputeImageEnd(kiv::DeviceElement(*over, "Sub-network"), *options), 0x3001);
    {
        qel::ScriptedAnswerer answers;
        answers.expectMessageStyled("T1275", qel::mb::Information, qel::mb::OK);
        EXPECT_TRUE(kiv::CheckImageSize(state, *options, *over));
        EXPECT_TRUE(answers.failures().empty());
        EXPECT_EQ(answers.pending(), 0u);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].title, "T1079");
    }
    try {
        kiv::EncodeConfigImage(state, *over, *options, false);
        ADD_FAILURE() << "an area past 0x3000 was encoded";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.description(), "T1275");
    }
    EXPECT_EQ(saved(), zeroImage()); // not one word written

    // No sub-network: nothing to check.
    EXPECT_FALSE(kiv::CheckImageSize(state, *options, *parse("<Config/>")));
}

} // namespace
} // namespace kivdoc
