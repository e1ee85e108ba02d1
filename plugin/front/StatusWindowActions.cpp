/*
 * Maps host action numbers to the front's status and information windows. One function tells
 * whether a number belongs here, the other opens its window on the state's link.
 */
#include "plugin/front/StatusWindowActions.h"

#include "plugin/document/PluginState.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontWindows.h"

namespace kiv {

// These five numbers must match the cases in OpenStatusWindow: one listed only here would be
// accepted and then open nothing.
bool IsStatusWindowAction(int32_t index) {
    return index == -27 || index == 56 || index == -35 || index == 55 || index == -10;
}

void OpenStatusWindow(const FrontContext& front, int32_t index, pugi::xml_node options,
                      const std::function<qel::PicturePtr()>& picture) {
    PluginState& s = front.state;
    switch (index) {
    case -27:
        front.windows->ShowFieldbusStatus(front.windowIcon(), s.Link(), options);
        break;
    case 56:
        front.windows->ShowSubNetStatus(front.windowIcon(), s.Link(), options);
        break;
    case -35:
        front.windows->ShowModuleStatus(front.windowIcon(), s.Link(), options);
        break;
    case 55:
        // The picture is passed as a function so that only this action fetches it.
        front.windows->ShowModuleInfo(front.windowIcon(), s.Link(), picture(), options);
        break;
    case -10:
        front.windows->ShowAbout(front.windowIcon(), s.Link(), s.VendorURL, s.ProductVersion,
                                 s.ProductName, options);
        break;
    default:
        break;
    }
}

} // namespace kiv
