#include "plugin/front/NodeMonitorAction.h"

#include <map>
#include <optional>

#include "platform/Prompts.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/front/LogCommands.h"

namespace kiv {

namespace {

constexpr int16_t kMonitorBusy = 1;

struct ToolbarImage {
    const char* key;
    int32_t icon;
};
constexpr ToolbarImage kImages[] = {{"Command", 11}, {"Start", 17},      {"Stop", 18},
                                    {"Send", 19},    {"StartTimer", 20}, {"StopTimer", 21},
                                    {"Refresh", 22}};

} // namespace

bool NodeMonitorBlocked(FrontContext& front, ActionCall& call) {
    int16_t status = 0;
    call.Run([&] { status = GetCommandResponse(front.state.Link()); });
    return status == kMonitorBusy && !front.state.PollPending;
}

void OpenNodeMonitor(FrontContext& front, const std::function<qel::PicturePtr(int32_t)>& icon,
                     pugi::xml_node options, pugi::xml_node config, const std::string& nodeKey) {
    PluginState& state = front.state;
    // Off again when the window has gone, also when it failed: a poll that never starts again
    // would leave the host blind to the gateway.
    struct Inhibit {
        PluginState& state;
        explicit Inhibit(PluginState& s) : state(s) { state.PollInhibit = true; }
        ~Inhibit() { state.PollInhibit = false; }
    } inhibit(state);
    std::map<std::string, qel::PicturePtr> images;
    {
        const qel::WaitCursor busy;
        for (const ToolbarImage& image : kImages) {
            images[image.key] = icon(image.icon);
        }
    }
    // The window's Command button opens the list as the tree's commands do: an edit there renames
    // none of the configuration's elements either.
    const auto chooseCommand = [&front, config, options] {
        return ChooseCommand(front, false, 0, config, options, false);
    };
    front.windows->ShowNodeMonitor(front.windowIcon(), images, state.Link(), state.Commands,
                                   state.InLinks, state.OutLinks, state.MessageScheme, options,
                                   config, nodeKey, chooseCommand);
}

} // namespace kiv
