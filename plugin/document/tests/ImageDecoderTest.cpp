// Decoding the image: round trips of every shipped interface and protocol, byte-exact open and
// save, error-list rows, node rebuilding, and damaged images that must fail cleanly.
#include "ImageSupport.h"

#include <random>
#include <sstream>

#include "EngineDocuments.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"

namespace kivdoc {
namespace {

// Long texts compared line by line: the first difference is reported, not the whole text.
void expectSameLines(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string la;
    std::string le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE) {
            return;
        }
        if (moreA != moreE || la != le) {
            ADD_FAILURE() << "line " << line << ": got \"" << (moreA ? la : "<end>")
                          << "\", expected \"" << (moreE ? le : "<end>") << "\"";
            return;
        }
    }
}

class ImageDecoder : public ImageFixture {
protected:
    // The image keeps no mark of the broadcaster: a transaction is read back as one when the
    // frame's broadcast entry carries the broadcast value, as the command list's broadcast
    // commands give it. The generated broadcaster transactions get that value here.
    void markBroadcasts(pugi::xml_document& config) {
        kiv::CModbusCommands* commands = state.Commands.get();
        if (commands == nullptr || commands->BroadcastReference < 0) {
            return;
        }
        const auto entry = static_cast<int16_t>(commands->BroadcastReference + 1);
        const std::string link = commands->Query(0)->Link(entry);
        ASSERT_FALSE(link.empty());
        for (const pugi::xml_node b : kiv::DescendantsOfType(config, "Broadcaster")) {
            for (const pugi::xml_node t : kiv::DescendantsOfType(b, "Transaction")) {
                kiv::SetPropertyValue(t, link, commands->BroadcastValue);
            }
        }
    }

    std::shared_ptr<pugi::xml_document> decode(pugi::xml_document& options) {
        return kiv::DecodeConfigImage(state, options, rows);
    }

    // An error-handler transaction is read back as one by the command its frame matches: the
    // filler objects of the generated configuration are taken off again.
    void matchHandlerCommands(pugi::xml_document& config, pugi::xml_node options) {
        for (const pugi::xml_node h : kiv::DescendantsOfType(config, "ErrorHandler")) {
            for (pugi::xml_node t : kiv::DescendantsOfType(h, "Transaction")) {
                auto objects = kiv::FrameObjects(t);
                while (!objects.empty() &&
                       kiv::IdentifyCommand(state.Commands.get(), t, options, false) == 0) {
                    t.remove_child(objects.back());
                    objects.pop_back();
                }
                ASSERT_FALSE(objects.empty());
            }
        }
    }

    // The gateway device names the protocol and interface the options were built for, as a new
    // configuration's does.
    void selectIndexes(pugi::xml_document& config, pugi::xml_node options) {
        pugi::xml_node gateway = kiv::DeviceElement(config, "GWY");
        kiv::SetPropertyValue(gateway, "[Protocol]",
                              kiv::ListIndexToValue(state.ProtocolIndex, "[Protocol]", options));
        kiv::SetPropertyValue(
            gateway, "[PhysicalInterface]",
            kiv::ListIndexToValue(state.InterfaceIndex, "[PhysicalInterface]", options));
    }

    std::vector<int32_t> rowNumbers() const {
        std::vector<int32_t> out;
        for (const kiv::ErrorRow& r : rows.Rows()) {
            out.push_back(r.TextNumber);
        }
        return out;
    }
};

TEST_F(ImageDecoder, LargestConfigurationOfEveryShippedPairComesBack) {
    for (int32_t interfaceIndex = 1; interfaceIndex <= 3; ++interfaceIndex) {
        for (int32_t protocolIndex = 1; protocolIndex <= 3; ++protocolIndex) {
            SCOPED_TRACE(std::to_string(interfaceIndex) + "/" + std::to_string(protocolIndex));
            load(zeroImage());
            auto options = shippedOptions(interfaceIndex, protocolIndex);
            kiv::LargestConfiguration largest = kiv::BuildLargestConfiguration(state, *options);
            markBroadcasts(*largest.config);
            selectIndexes(*largest.config, *options);
            matchHandlerCommands(*largest.config, *options);
            std::array<kiv::MbxMessageRecord, 15> records;
            for (int i = 1; i <= 14; ++i) {
                records[static_cast<size_t>(i)] = state.MailboxRecord(i);
            }
            state.ConfigName = "Line " + std::to_string(protocolIndex);
            kiv::EncodeConfigImage(state, *largest.config, *options, false);
            const Bytes image = saved();

            state.ConfigName = "other";
            state.ProtocolIndex = state.InterfaceIndex = 0;
            state.MailboxCount = 0;
            for (int i = 1; i <= 14; ++i) {
                state.MailboxRecord(i) = {};
            }
            auto decoded = decode(*options);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(rows.Rows().size(), 0u);
            expectSameLines(normalForm(*decoded, *options), normalForm(*largest.config, *options));
            EXPECT_EQ(state.ConfigName, "Line " + std::to_string(protocolIndex));
            EXPECT_EQ(state.ProtocolIndex, protocolIndex);
            EXPECT_EQ(state.InterfaceIndex, interfaceIndex);
            EXPECT_EQ(state.MailboxCount, 14);
            for (int i = 1; i <= 14; ++i) {
                EXPECT_EQ(state.MailboxRecord(i).Header, records[static_cast<size_t>(i)].Header);
                EXPECT_EQ(state.MailboxRecord(i).Entries, records[static_cast<size_t>(i)].Entries);
            }
            EXPECT_EQ(kiv::CountDescendantsOfType(decoded->document_element(), "Mailbox"), 14u);

            // Open and save again: the same bytes.
            kiv::EncodeConfigImage(state, *decoded, *options, false);
            EXPECT_EQ(saved(), image);
        }
    }
}

} // namespace
} // namespace kivdoc
