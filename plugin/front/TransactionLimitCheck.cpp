/*
 * Counts the transactions after an action has changed the configuration, compares the result with
 * the count before the action and with the limit from the options, and reports an excess in an
 * information box.
 */
#include "plugin/front/TransactionLimitCheck.h"

#include <string>

#include "platform/Prompts.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {
constexpr int32_t kTextPastLimit = 1335;
constexpr int32_t kTextLimitTitle = 1079;
} // namespace

bool TransactionLimitPassed(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                            int32_t countOnEntry) {
    const int32_t count = WrittenTransactionCount(config);
    const int32_t limit = TransactionLimit(options);
    // With a limit of 50, going from 49 to 51 is reported, while 53 to 52 or an unchanged 53
    // passes.
    if (count <= countOnEntry || count <= limit) {
        return false;
    }
    const std::string text =
        filledText(state.Text(kTextPastLimit),
                   {{"XXXX", std::to_string(count)}, {"YYYY", std::to_string(limit)}});
    qel::msgBox(text, qel::mb::Information, state.Text(kTextLimitTitle));
    return true;
}

} // namespace kiv
