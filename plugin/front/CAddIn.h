#pragma once
// Finds the wizard add-ins the user may start a new configuration with: every library file in
// the folder "Wizards" beside the plug-in and its subfolders whose type library declares the
// class ServerClassName (files without it are never loaded), or with the registry every
// registered class whose name contains it (letter case counts). Each candidate is created once
// and asked its Name and Icon; a candidate that cannot be made or raises there is passed over.
// The wizards found are kept, in discovery order, until the finder is destroyed.
#include "common/AddInLoader.h"
#include "interfaces/IGWYWizard.h"
#include "plugin/document/IPluginFront.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kiv {

// The class a wizard library declares.
inline constexpr const char* kWizardServerClass = "CGWYWizard";

// A wizard kept with a copy of its icon (empty where it gave none).
struct WizardRecord : qel::AddInRecord<qel::IGWYWizard> {
    qel::PicturePtr icon;
};

class CAddIn : public qel::AddInFinder<qel::IGWYWizard, WizardRecord> {
public:
    // wizardFolder: where the library files are looked for (never a per-user folder: what is
    // found there is run).
    explicit CAddIn(std::filesystem::path wizardFolder);

    // Discovery; never raises.
    void Connect(bool UseRegistry);
    // Empty entries where a wizard gave no icon.
    std::vector<qel::PicturePtr> Icons() const;

private:
    std::filesystem::path wizardFolder_;
};

// The wizards of the folder "Wizards" beside the plug-in (or registered, with useRegistry)
// whose class name contains serverClassName, as the document engine lists them.
WizardList ListWizardsBeside(const std::filesystem::path& pluginFolder,
                             const std::string& serverClassName, bool useRegistry);
// Wizard index (from 0) of the list made afresh; empty when the index is outside the list or
// the wizard cannot be made. Load errors raise AutomationError.
qel::ComPtr<qel::IGWYWizard> CreateListedWizard(const WizardList& wizards, int32_t index,
                                                bool useRegistry);

} // namespace kiv
