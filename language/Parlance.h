#pragma once
// Parlance: the texts of one application by number, from the language files ("*.lng") of one
// folder, in the language chosen by locale identifier (LCID).
//
// Typical use (host or plug-in), before any window is relabelled:
//
//     qel::Parlance lang;
//     lang.setAppID("KIVVRNConfig.dll");
//     lang.setPath((qel::moduleDir(&anchor) / "lang").string()); // scans the folder
//     lang.setLCID(lcid);                                         // 0: the default language
//     std::string text = lang.GetString(1162);                    // never fails
//     lang.LoadResStrings(&someForm);
//
// Parlance is a QObject, not a widget: it works without a window and without an application object
// (only LoadResStrings and the combo box members need widgets).
//
// How a form carries its text numbers (every form of the system uses these names)
// -------------------------------------------------------------------------------
// LoadResStrings relabels the form and each of its controls. A control is a descendant widget with
// an objectName (names starting with "qt_" are Qt's own parts and are not controls), or one that
// carries one of the properties below; menu items are the QActions of the form's menus, toolbar
// buttons the QActions of its toolbars. The numbers sit in dynamic properties (int, or text that
// holds a whole number):
//
//   kTextIdProperty  "textId"   on the form (window title), a widget (label text, button text,
//                               group box title) or a QAction (menu item, toolbar button text). For
//                               a submenu, on the QMenu or on its menuAction().
//   kTipIdProperty   "tipId"    on a widget or a QAction: the number of its tool tip. Without it a
//                               tool tip that itself is a number ("1107") is taken as the number.
//   kColumnTextIdsProperty "columnTextIds"  on a QTreeWidget / QTableWidget / item view: a
//                               QVariantList of numbers, one per column header (invalid: skipped).
//   kTabTextIdsProperty "tabTextIds", kTabTipIdsProperty "tabTipIds"  on a QTabWidget or QTabBar:
//                               a QVariantList per tab for the tab caption and the tab tool tip.
//
// Which rule applies depends on the kind of control (which numbers count, see LoadResStrings in
// Parlance.cpp): QLabel takes any number from "textId" (0 too); QCheckBox and menu items take
// "textId" above 0, then a caption that itself is a number above 0; tab bars and toolbars do so per
// tab / button and take any number as a tool tip; item views set their column headers; any other
// control takes its caption from "textId" above 0 and its tool tip from a number above 0.
// Fonts are scaled from each widget's size at its first relabelling (kept in "qelBaseFontSize"),
// so relabelling a form again gives the same result.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QWidget;

namespace qel {

inline constexpr const char* kTextIdProperty = "textId";
inline constexpr const char* kTipIdProperty = "tipId";
inline constexpr const char* kColumnTextIdsProperty = "columnTextIds";
inline constexpr const char* kTabTextIdsProperty = "tabTextIds";
inline constexpr const char* kTabTipIdsProperty = "tabTipIds";
inline constexpr const char* kBaseFontSizeProperty = "qelBaseFontSize";

// Application identifiers of the two language-file families shipped in "lang".
inline constexpr const char* kHostAppID = "QELConfig.exe";
inline constexpr const char* kPluginAppID = "KIVVRNConfig.dll";

class LngReader;

class Parlance : public QObject {
    Q_OBJECT
public:
    explicit Parlance(QObject* parent = nullptr);
    ~Parlance() override;
    Parlance(const Parlance&) = delete;
    Parlance& operator=(const Parlance&) = delete;

    // Font character set and font size factor (percent) of the current language. Public fields:
    // clients may read and write them; inside, only the language selection writes them.
    int16_t CharSet = 0;
    int32_t FontFactor = 0;

    // Folder of the language files and the application identifier. Setting either one scans the
    // folder once both have been set. A language file that cannot be read is skipped.
    void setPath(const std::string& path);
    std::string Path() const { return path_; }
    void setAppID(const std::string& appId);
    std::string AppID() const { return appId_; }

    // Text number ID of the current language, else of the fallback language, else empty. Never
    // throws. UTF-8.
    std::string GetString(int32_t ID) const;
    // The same as a QString, for widget code.
    QString GetQString(int32_t ID) const;

    // Relabels a window and its controls from their text numbers (see the top of this file).
    // Never throws.
    void LoadResStrings(QWidget* frm);

    // The locale identifier of the user interface (the default QLocale mapped to an LCID).
    int32_t IdentifyLanguage() const;

    // Selects the current language. An LCID without a known code page throws AutomationError 5
    // after the LCID has been stored; the rest of the state is kept then.
    void setLCID(int32_t lcid);
    int32_t LCID() const { return lcid_; }

    // Lists the languages (captions, in file-list order) and selects the one with SelectedLCID
    // (-1: the stored LCID), else the first. Emits no change signal of the combo box.
    void FillLangCombo(QComboBox* Combo1, int32_t SelectedLCID = -1);
    // The first LCID of the language chosen in a combo box filled by FillLangCombo. Throws
    // AutomationError 91 when nothing is chosen, 9 when the index lies outside the list.
    int32_t ReadLangCombo(QComboBox* Combo1) const;

    // Caption of the current language file. Throws AutomationError 9 before the first scan, 91
    // when there is no current file.
    std::string LanguageCaption() const;

    // Number of kept language files and the current font scale (1.0 or 1.2; 0 before the first
    // selection).
    int fileCount() const { return static_cast<int>(files_.size()); }
    float fontScale() const { return fontScale_; }

signals:
    // Raised by LoadResStrings before the window, and before each control, is relabelled; a
    // handler that sets cancel to true leaves it unchanged. Connect directly (not queued).
    void SetFormCaption(QWidget* Form, bool& Cancel);
    void SetControlCaption(QObject* Control, bool& Cancel);

private:
    struct File {
        std::string name;
        std::unique_ptr<LngReader> reader;
    };

    void ScanLanguageFolder();
    int32_t CurrentFontFactor() const;
    QString fileText(int position, int32_t ID) const;
    void relabelWidget(QWidget* w, bool isForm);
    void relabelAction(QAction* action, bool inToolbar);
    void scaleFont(QWidget* w);

    std::string path_;
    std::string appId_;
    bool pathSet_ = false;
    bool appIdSet_ = false;
    bool scanned_ = false;
    std::vector<File> files_; // positions 1..n are files_[0..n-1]
    int current_ = 0;         // 0 = none
    int fallback_ = 0;
    int32_t lcid_ = 0;
    float fontScale_ = 0.0f;
};

} // namespace qel
