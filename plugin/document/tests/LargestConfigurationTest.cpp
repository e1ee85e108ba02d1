// The largest configuration of each shipped protocol: limits reached, the transaction area full,
// and the naming pass and Validate at home in it.
#include "DocumentTestSupport.h"

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/Validate.h"
#include "plugin/model/GatewayMemory.h"

namespace kivdoc {
namespace {

class Largest : public EngineFixture {};

TEST_F(Largest, FillsEveryLimitOfEachShippedProtocol) {
    for (const int32_t protocol : {1, 2, 3}) {
        SCOPED_TRACE(protocol);
        const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
        const std::string base = kiv::ProtocolFileBase(state, 1, protocol, *skeleton);
        std::shared_ptr<pugi::xml_document> options =
            kiv::BuildOptionsDocument(state, base, protocol, 1);
        const int32_t limit = kiv::TransactionLimit(*options);

        kiv::LargestConfiguration largest = kiv::BuildLargestConfiguration(state, *options);
        const pugi::xml_node root = largest.config->document_element();
        EXPECT_EQ(largest.nodes, state.MaxNodes);
        EXPECT_EQ(kiv::DescendantsOfType(root, "Node").size(), static_cast<size_t>(state.MaxNodes));
        EXPECT_EQ(largest.transactions, limit);
        EXPECT_EQ(kiv::CountDescendantsOfType(root, "Transaction"), static_cast<size_t>(limit));
        EXPECT_EQ(kiv::CountDescendantsOfType(root, "Mailbox"), 14u);
        EXPECT_EQ(state.MailboxCount, 14);
        EXPECT_EQ(state.MailboxRecord(14).DataSize(), 256);
        // Full: no further byte object (4 bytes and its 2-byte pointer) would fit.
        EXPECT_LE(largest.imageEnd, 0x3000);
        EXPECT_GT(largest.imageEnd + 6, 0x3000);
        EXPECT_GT(largest.frameObjects, 500);
        EXPECT_EQ(kiv::FindByNodeKey(*largest.config, "Node-1"), root);

        // Validate with a transaction selected: the limit is reached, so nothing adds one.
        std::shared_ptr<pugi::xml_document> config = largest.config;
        const pugi::xml_node transaction = kiv::FirstDescendantOfType(root, "Transaction");
        const std::string key = transaction.attribute("NodeKey").value();
        kiv::Validate(state, options, config, key);
        EXPECT_EQ(state.TransactionCount, limit);
        EXPECT_EQ(state.NodeCount, state.MaxNodes);
        EXPECT_EQ(kiv::Validate(state, options, config, key).find("Rename"), std::string::npos);
    }
}

} // namespace
} // namespace kivdoc
