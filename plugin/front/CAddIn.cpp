#include "plugin/front/CAddIn.h"

#include "platform/ComponentLibrary.h"

#include <QImage>

namespace kiv {

CAddIn::CAddIn(std::filesystem::path wizardFolder) : wizardFolder_(std::move(wizardFolder)) {
    ServerClassName = kWizardServerClass;
}

void CAddIn::Connect(bool UseRegistry) {
    for (const std::string& candidate :
         qel::AddInCandidates(ServerClassName, UseRegistry, wizardFolder_, true)) {
        try {
            qel::ComPtr<qel::IGWYWizard> wizard =
                UseRegistry ? qel::createByProgId<qel::IGWYWizard>(candidate)
                            : CreateDllObject(candidate);
            if (!wizard) {
                continue;
            }
            WizardRecord r{{wizard, wizard->Name(), candidate}, nullptr};
            // A copy of our own: the wizard's picture may be released by code of its library,
            // which goes when the search ends.
            if (const qel::PicturePtr icon = wizard->Icon()) {
                r.icon = std::make_shared<QImage>(icon->copy());
            }
            records_.push_back(std::move(r));
        } catch (...) {
            // A wizard that cannot be made, named or pictured is not offered to the user.
        }
    }
}

std::vector<qel::PicturePtr> CAddIn::Icons() const {
    std::vector<qel::PicturePtr> icons;
    for (const WizardRecord& r : records_) {
        icons.push_back(r.icon);
    }
    return icons;
}

WizardList ListWizardsBeside(const std::filesystem::path& pluginFolder,
                             const std::string& serverClassName, bool useRegistry) {
    CAddIn addIn(pluginFolder / "Wizards");
    addIn.ServerClassName = serverClassName;
    addIn.Connect(useRegistry);
    WizardList list;
    if (addIn.PlugInCount() < 1) {
        return list;
    }
    list.Names = addIn.Names();
    list.Icons = addIn.Icons();
    for (int16_t i = 0; i < addIn.PlugInCount(); ++i) {
        list.Classes.push_back(addIn.Class(i));
    }
    return list;
}

qel::ComPtr<qel::IGWYWizard> CreateListedWizard(const WizardList& wizards, int32_t index,
                                                bool useRegistry) {
    if (index < 0 || static_cast<size_t>(index) >= wizards.Classes.size()) {
        return {};
    }
    const std::string& candidate = wizards.Classes[static_cast<size_t>(index)];
    if (useRegistry) {
        return qel::createByProgId<qel::IGWYWizard>(candidate);
    }
    // The library stays loaded while the wizard lives; the loader keeps it.
    qel::AddInLibrary library;
    return library.CreateDllObject<qel::IGWYWizard>(candidate, kWizardServerClass);
}

} // namespace kiv
