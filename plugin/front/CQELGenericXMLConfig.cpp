/*
 * Builds the plug-in object and answers the host's calls on it for configuration, options,
 * pictures and validation. Creation settles the settings store's application name, loads the
 * product data under it and fills the remaining defaults. From then on the calls work on the
 * shared state_, which they hand to the document functions that read, write or check a
 * configuration. Pictures start from a built-in resource and are replaced by a file beside the
 * plug-in when one loads. The serial port is chosen from the ports found and the stored user
 * setting, and is saved back under the same key.
 */
#include "plugin/front/CQELGenericXMLConfig.h"

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/Validate.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/TextUtil.h"

#include <QDir>
#include <QImage>

namespace kiv {
namespace {

constexpr const char* kProductData = "ProductData";
// Where no serial port is found the link still needs a name to show and store.
constexpr const char* kFallbackPort = "/dev/ttyS0";

// Product values are converted as the settings store holds them; a value that does not convert
// fails the creation, so a broken installation is reported rather than half used.
int16_t toInteger16(const std::string& key, const std::string& text) {
    const auto v = qel::TryParseDecimal(text);
    if (!v) {
        throw qel::AutomationError(qel::rterr::TypeMismatch, "ClassInitialize",
                                   "Type mismatch: the product value " + key + " \"" + text +
                                       "\" is no number");
    }
    return qel::ToInt16(*v);
}

// Accepts the words true and false in any letter case first, then any number: "0" gives false, "1"
// and "-1" give true. Other text throws.
bool toBoolean(const std::string& key, const std::string& text) {
    if (equalsNoCase(text, "true")) {
        return true;
    }
    if (equalsNoCase(text, "false")) {
        return false;
    }
    const auto v = qel::TryParseDecimal(text);
    if (!v) {
        throw qel::AutomationError(qel::rterr::TypeMismatch, "ClassInitialize",
                                   "Type mismatch: the product value " + key + " \"" + text +
                                       "\" is no truth value");
    }
    return *v != 0;
}

// A file that does not load gives an empty pointer, not a null image, so callers can test the
// result and keep the picture they already have.
qel::PicturePtr loadPicture(const std::filesystem::path& file) {
    auto image = std::make_shared<QImage>();
    if (!image->load(QString::fromStdString(file.string())) || image->isNull()) {
        return {};
    }
    return image;
}

qel::PicturePtr builtIn(const QString& resource) {
    auto image = std::make_shared<QImage>(resource);
    return image->isNull() ? qel::PicturePtr() : image;
}

} // namespace

// The initialisers depend on the order of the members in the class: state_ takes references to
// language_, kinds_ and link_, and front_ takes the raw pointer out of windows_. If the body
// throws, the destructor does not run, so setFormLanguage comes last: a failed creation then
// leaves no callbacks holding a dead object.
CQELGenericXMLConfig::CQELGenericXMLConfig(qel::ModuleCounter* module)
    : ComObject(module), link_([this](int32_t n) { return language_.GetString(n); }),
      state_(language_, kinds_, link_), regSettings_("KIVVRNConfig"),
      windows_(MakeFrontWindows()), front_{state_, windows_.get(), [this] { return windowIcon(); }},
      services_(state_, [this] { return selfReference(); }) {
    COptReader ini;
    if (!ini.Load((state_.PluginFolder / "radova.ini").string(), state_.Texts())) {
        throw qel::AutomationError(qel::kErrAbort, "ClassInitialize",
                                   state_.PluginFolder.string() + "\\radova.ini file not found");
    }
    std::string assigned;
    // The first [Assigned] sub-section of [Fieldbus] decides. Without the section or sub-section,
    // assigned stays empty and the file name alone becomes the application name.
    if (ini.FindSection("[Fieldbus]")) {
        while (ini.MoveToNextSubSection()) {
            if (ini.SectionName == "[Assigned]") {
                assigned = ini.Default;
                break;
            }
        }
    }
    const std::string fileName =
        qel::modulePath(reinterpret_cast<const void*>(&CQELGenericXMLConfig::CLSID))
            .stem()
            .string();
    // Must come before LoadProductData, which reads through regSettings_ and would otherwise look
    // under the name given at construction. For a file stem "abc" and an assigned value "x" the
    // name is "abc\x".
    regSettings_.setAppName(assigned.empty() ? fileName : fileName + "\\" + assigned);
    LoadProductData();
    state_.LogLength = 512;
    state_.LogMode = 99;
    state_.MinNodes = 1;
    state_.DefaultNodes = 1;
    state_.MaxNodes = 4;
    state_.ProtocolIndex = 1;
    state_.InterfaceIndex = 1;
    state_.HelpFile = (state_.PluginFolder / "Help.chm").string();
    // The editors' and monitors' forms take their texts from this object's language control.
    setFormLanguage(
        this, [this](QWidget* form) { language_.LoadResStrings(form); },
        [this](int32_t number) { return language_.GetString(number); });
}

CQELGenericXMLConfig::~CQELGenericXMLConfig() {
    // The registered callbacks capture this and use language_, so they are released while the
    // members still exist.
    releaseFormLanguage(this);
    if (state_.LinkInitialised) {
        try {
            // Closes the link only if it was initialised. The catch is needed because an exception
            // leaving a destructor ends the process.
            requireEntry(link_.api().Close, "GWYCOM_Close")();
        } catch (...) {
            // Nothing is left to report to at the object's end.
        }
    }
}

qel::PicturePtr CQELGenericXMLConfig::windowIcon() {
    // Icon takes its index by reference, so a named variable is needed. Zero selects icon 1 there.
    int32_t zero = 0;
    return Icon(zero);
}

qel::ComPtr<qel::IUnknown> CQELGenericXMLConfig::selfReference() {
    // Naming the default interface fixes the base through which IUnknown is reached, so the
    // conversion stays unambiguous if another interface derives from it too.
    return qel::ComPtr<qel::IUnknown>(static_cast<_CQELGenericXMLConfig*>(this));
}

void CQELGenericXMLConfig::LoadProductData() {
    // Reads the machine-wide setting unless the last argument is false. Defaults are text and pass
    // through the same conversions as stored values.
    auto get = [this](const char* key, const char* def, bool machine = true) {
        return regSettings_.GetSetting(machine, kProductData, key, def);
    };
    // Vendor name and address that the product data does not set are empty: they are shown to
    // users and written into files, where a placeholder would read as the vendor's.
    state_.VendorName = get("VendorName", "");
    state_.VendorNumber = get("VendorNumber", "1");
    state_.ProductName = get("ProductName", "GWY");
    state_.ProductVersion = get("ProductVersion", "1.0");
    state_.ProductRevision = get("ProductRevision", "3");
    state_.ProductNumber = get("ProductNumber", "2");
    state_.NodeLimit = toInteger16("ProductData", get("ProductData", "4"));
    state_.VendorPicture = get("VendorPicture", "\\QEL.BMP");
    state_.VendorURL = get("VendorURL", "");
    // The one value read per user, matching the false that SaveComPort writes with.
    state_.ComPort = get("ComPort", "", false);
    state_.NoWizard = toBoolean("NoWizard", get("NoWizard", "0"));
    state_.NoPassword = toBoolean("NoPassword", get("NoPassword", "0"));
    state_.GWYType = toInteger16("GWYType", get("GWYType", "0"));
    state_.MailboxesVisible = toBoolean("MailboxesVisible", get("MailboxesVisible", "1"));
    state_.ProgramName = get("ProgramName", "GWY Config Tool");
}

void CQELGenericXMLConfig::SetUpLanguageAndPorts() {
    language_.setAppID(qel::kPluginAppID);
    language_.setPath((state_.PluginFolder / "lang").string());
    state_.Commands = std::make_shared<CModbusCommands>(state_.Texts());
    link_.FindPorts(false);
    // Port numbers start at 1. The first port found is the starting choice, and the stored ComPort
    // replaces it only if it is among the ports found. With "COM1" and "COM3" found and "com3"
    // stored, the loop picks "COM3" in the link's own spelling; with "COM9" stored, "COM1"
    // remains.
    std::string port = link_.PortCount() < 1 ? kFallbackPort : link_.PortName(1);
    for (int16_t i = 1; i <= link_.PortCount(); ++i) {
        if (equalsNoCase(link_.PortName(i), state_.ComPort)) {
            port = link_.PortName(i);
            break;
        }
    }
    link_.setCurrentPort(port);
}

void CQELGenericXMLConfig::SaveComPort() {
    regSettings_.SaveSetting(false, kProductData, "ComPort", link_.CurrentPort());
}

void CQELGenericXMLConfig::SetWindows(std::shared_ptr<FrontWindows> windows) {
    windows_ = windows ? std::move(windows) : MakeFrontWindows();
    // front_ holds a plain pointer, so it must follow each change of windows_; the assignment
    // above may have destroyed the object it pointed to.
    front_.windows = windows_.get();
}

std::string CQELGenericXMLConfig::Name() {
    return state_.ProductName;
}

void CQELGenericXMLConfig::Config(int16_t& Device, qel::XmlDocument& CurrentOptions,
                                  std::string& Path, std::string&, qel::XmlDocument& value) {
    // The host learns that nothing was stored the way a read tells it of a cancel.
    if (!ConfigSet(state_, services_, Device,
                   CurrentOptions ? CurrentOptions->document_element() : pugi::xml_node(), Path,
                   value ? value->document_element() : pugi::xml_node())) {
        Device = qel::DevCancel;
    }
}

qel::XmlDocument CQELGenericXMLConfig::Config(int16_t& Device, qel::XmlDocument& CurrentOptions,
                                              std::string& Path, std::string&) {
    return ConfigGet(state_, services_, Device, CurrentOptions, Path);
}

qel::XmlDocument CQELGenericXMLConfig::Options(std::string&) {
    return BuildOptionsDocument(state_, "", state_.ProtocolIndex, state_.InterfaceIndex);
}

// Index 0 counts as 1. A built-in icon is taken for 1 to kBuiltInIcons, then a matching file in
// the "icons" folder takes precedence. An index outside that range can still be served by a file;
// otherwise the result is empty.
qel::PicturePtr CQELGenericXMLConfig::Icon(int32_t& IconIndex) {
    qel::PicturePtr result;
    try {
        const int32_t index = IconIndex == 0 ? 1 : IconIndex;
        if (index >= 1 && index <= kBuiltInIcons) {
            result = builtIn(QStringLiteral(":/kivfront/icon%1.png").arg(index, 2, 10, QChar('0')));
        }
        // Gives a two-digit prefix: 7 becomes "07", and 12 becomes "012", whose last two
        // characters are "12".
        const std::string numbered = "0" + std::to_string(index);
        const std::string prefix = numbered.substr(numbered.size() - 2);
        if (const auto folder = qel::findProductFile(state_.PluginFolder, "icons")) {
            QDir dir(QString::fromStdString(folder->string()));
            const QStringList names =
                dir.entryList({"*.ico"}, QDir::Files | QDir::Readable, QDir::Name);
            for (const QString& name : names) {
                if (name.startsWith(QString::fromStdString(prefix))) {
                    if (qel::PicturePtr file = loadPicture(*folder / name.toStdString())) {
                        result = std::move(file);
                    }
                    // Only the first match in name order is tried. If it does not load, the
                    // built-in icon stands even when a later file has the same prefix.
                    break;
                }
            }
        }
    } catch (...) {
        // A picture is never worth an error: what was found so far stands.
    }
    return result;
}

qel::PicturePtr CQELGenericXMLConfig::Picture() {
    qel::PicturePtr result;
    try {
        result = builtIn(QStringLiteral(":/kivfront/vendor.bmp"));
        std::string relative = state_.VendorPicture;
        // Leading separators are dropped so the name is relative to the plug-in folder: the
        // default "\QEL.BMP" is looked up as "QEL.BMP".
        while (!relative.empty() && (relative.front() == '\\' || relative.front() == '/')) {
            relative.erase(0, 1);
        }
        if (const auto file = qel::findProductFile(state_.PluginFolder, relative)) {
            if (qel::PicturePtr loaded = loadPicture(*file)) {
                result = std::move(loaded);
            }
        }
    } catch (...) {
        // As for icons: the built-in picture stands.
    }
    return result;
}

std::string CQELGenericXMLConfig::Validate(qel::XmlDocument& CurrentOptions,
                                           qel::XmlDocument& CurrentConfig, std::string& NodeKey) {
    // The qualifier is required: inside the class, the plain name finds this member and hides the
    // namespace function.
    return kiv::Validate(state_, CurrentOptions, CurrentConfig, NodeKey);
}

} // namespace kiv
