/*
 * Runs the start sequence of the link: port check, switches, library initialisation, then offline.
 * A missing port is recorded without ending the sequence.
 */
#include "plugin/front/StartOptions.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/FrontContext.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {
constexpr int32_t kTextNoPort = 1057;
} // namespace

void ApplyStartOptions(FrontContext& front, ActionCall& call, const std::string& options) {
    PluginState& state = front.state;
    gwycfgDecl& link = state.Link();
    if (link.PortCount() < 1) {
        call.Record(qel::kErrShowAndGoOn, state.Text(kTextNoPort));
    }
    // Must come before the switch tests, which are passed only a switch name and read the options
    // from the state.
    state.StartOptions = options;
    if (state.HasStartSwitch("UseRegistry")) {
        state.UseRegistry = true;
    }
    call.Run([&] {
        if (state.HasStartSwitch("dev", true)) {
            requireEntry(link.api().Init, "GWYCOM_Init")(nullptr, 1);
            link.EnumComPorts(true);
        } else {
            requireEntry(link.api().Init, "GWYCOM_Init")(nullptr, 0);
        }
        // Stays unset when the initialisation or the port listing throws, because the exception
        // leaves the lambda first.
        state.LinkInitialised = true;
    });
    call.Run([&] { link.SetOffline(true); });
    link.setLinkLossReported(false);
}

} // namespace kiv
