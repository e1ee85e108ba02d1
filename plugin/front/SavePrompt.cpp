/*
 * Turns the answer to the unsaved-changes question into the reply text for the caller; it neither
 * saves nor clears the changed mark itself.
 */
#include "plugin/front/SavePrompt.h"

#include "platform/Prompts.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/FrontContext.h"

namespace kiv {
namespace {
constexpr int32_t kTextQuestion = 1045;
constexpr int32_t kTextSavePromptTitle = 1060;
} // namespace

std::string AskSaveChanges(PluginState& state) {
    if (!state.WarningOnUnsaved || !state.Changed) {
        return {};
    }
    const int answer =
        qel::msgBox(state.Text(kTextQuestion), qel::mb::YesNoCancel | qel::mb::Question,
                    state.Text(kTextSavePromptTitle));
    if (answer == qel::mb::Yes) {
        return reply::Save;
    }
    if (answer == qel::mb::Cancel) {
        return reply::Cancel;
    }
    // No gives the same empty text as no question at all, so a caller cannot tell them apart.
    return {};
}

} // namespace kiv
