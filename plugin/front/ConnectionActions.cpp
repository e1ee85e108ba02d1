#include "plugin/front/ConnectionActions.h"

#include "common/XMLFunctions.h"
#include "platform/Prompts.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/OptionsTables.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/LogCommands.h"
#include "plugin/model/gwycfgDecl.h"

#include <functional>
#include <optional>
#include <utility>

namespace kiv {
namespace {

constexpr int32_t kTextConnectTitle = 1079;
constexpr int32_t kTextFindingGateway = 1209;
constexpr int32_t kTextNoGateway = 1257;
constexpr int32_t kTextCancellingConnect = 1790;

// Opens the port and asks the gateway, under the wait box, until answered says yes or the user
// cancels: at the question, or by closing the wait box. A cancelled attempt leaves the link
// offline.
void retryOnline(PluginState& state, const std::function<bool()>& answered) {
    gwycfgDecl& link = state.Link();
    // A gateway that does not answer here was never connected: no lost-link message (it would
    // also come up under the wait box, and again when a cancel closes the port); the question
    // below tells the user instead. A link that the loop leaves online reports its loss again.
    struct ReportLossAfterwards {
        gwycfgDecl& link;
        ~ReportLossAfterwards() { link.setLinkLossReported(false); }
    } afterwards{link};
    struct ConnectingScope {
        bool& connecting;
        explicit ConnectingScope(bool& flag) : connecting(flag) { connecting = true; }
        ~ConnectingScope() { connecting = false; }
    } connecting{state.Connecting};
    for (;;) {
        link.SetOffline(false);
        // A port that cannot be opened has been named in its own box: asking whether the gateway
        // answers would tell the same cause twice.
        if (link.IsOffline()) {
            return;
        }
        link.setLinkLossReported(true);
        bool ok = false;
        bool cancelled = false;
        {
            // The request already on the line is never cut off (the port closes only between
            // requests): the box says that the attempt is being given up and goes with its answer.
            std::optional<PleaseWait> box;
            box.emplace(state.Text(kTextFindingGateway), state.Text(kTextFindingGateway),
                        "FindFieldbus", [&] {
                            if (!std::exchange(cancelled, true)) {
                                box->Update(state.Text(kTextCancellingConnect));
                            }
                        });
            ok = answered();
        }
        if (cancelled) {
            link.SetOffline(true);
            return;
        }
        if (ok) {
            link.SetOffline(false);
            return;
        }
        const int answer =
            qel::msgBox(state.Text(kTextNoGateway), qel::mb::RetryCancel | qel::mb::Question,
                        state.Text(kTextConnectTitle));
        if (answer != qel::mb::Retry) {
            link.SetOffline(true);
            return;
        }
    }
}

} // namespace

bool IsPortChoice(const FrontContext& front, int32_t index) {
    const int32_t count = front.state.Link().PortCount();
    return count > 0 && index >= options::kFirstPortAction &&
           index < options::kFirstPortAction + count;
}

void Connect(FrontContext& front) {
    PluginState& state = front.state;
    gwycfgDecl& link = state.Link();
    link.setLinkLossReported(false);
    retryOnline(state, [&] {
        int16_t status = link.MonReadStatusRequest();
        if (status == 0) {
            status = link.WaitResponseEventsExcept3();
        }
        return status == 0;
    });
    state.ReconnectPending = false;
}

void Disconnect(FrontContext& front, ActionCall& call, std::string& nodeKey) {
    PluginState& state = front.state;
    // No lost-link message while the user keeps the link closed.
    state.Link().setLinkLossReported(true);
    call.Run([&] { state.Link().SetOffline(true); });
    state.Connected = false;
    nodeKey = reply::Rebuild;
    state.LogEventPending = false;
    state.LogMode = kNoLogMode;
    state.ReconnectPending = false;
}

void ChoosePort(FrontContext& front, int32_t index, pugi::xml_node optionsRoot) {
    PluginState& state = front.state;
    gwycfgDecl& link = state.Link();
    const std::string port =
        link.PortName(static_cast<int16_t>(index - options::kFirstPortAction + 1));
    link.setCurrentPort(port);
    qel::CheckPortsMenu(port, optionsRoot);
    const bool wasOffline = link.IsOffline();
    link.SetOffline(true);
    link.setLinkLossReported(false);
    if (wasOffline) {
        return;
    }
    retryOnline(state, [&] { return link.ReadFieldbusType() != 0; });
}

void RefreshPortList(FrontContext& front, pugi::xml_document* options) {
    PluginState& state = front.state;
    try {
        state.Link().RefreshPorts(state.HasStartSwitch("dev"));
        if (options != nullptr) {
            RebuildPortsMenu(state, *options);
        }
    } catch (...) {
        // A query that answers at once raises nothing; the menu stays as it was.
    }
}

} // namespace kiv
