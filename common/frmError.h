#pragma once
// The error box: the message of a failed command, and on demand a details part whose two buttons
// save the configuration or the options document behind the error and open the file with the
// desktop's handler. Host and plug-in each use it with their own text numbers and language
// control. Saved documents go to the per-user data folder (folder 0700, files 0600) without any
// password the documents may hold.
#include "interfaces/ContractTypes.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qel {

// What the box needs of a language control: texts by number and the relabelling of a form.
struct LanguageControl {
    std::function<QString(int32_t)> text;
    std::function<void(QWidget*)> relabel;
};
// For a language control (Parlance) that outlives the box.
template <class Lang> LanguageControl languageControlOf(Lang& lang) {
    return {[&lang](int32_t id) { return lang.GetQString(id); },
            [&lang](QWidget* form) { lang.LoadResStrings(form); }};
}

struct ErrorBoxTexts {
    int32_t caption; // the form's own caption (replaced by ShowMe's)
    int32_t ok;
    int32_t details;  // shown as "<text> >>" and "<< <text>"
    bool takeAppIcon; // the box takes the application's window icon in ShowMe
};
inline constexpr ErrorBoxTexts kHostErrorBoxTexts{1067, 1040, 1068, true};
inline constexpr ErrorBoxTexts kPluginErrorBoxTexts{1079, 1201, 1276, false};

class frmError : public QDialog {
    Q_OBJECT
public:
    frmError(LanguageControl language, const ErrorBoxTexts& texts, QWidget* parent = nullptr);

    // Shows the description modally under the caption; either document may be empty (its button
    // is then disabled). Returns when the box is closed. Beeps first.
    void ShowMe(const XmlDocument& options, const XmlDocument& config,
                const std::string& description, const std::string& caption);

    bool detailsShown() const { return detailsShown_; }
    // The file that a document button writes ("Config.xml", "Options.xml").
    static std::filesystem::path documentPath(const std::string& fileName);
    // Writes a copy of the document without passwords to documentPath(fileName) and opens it.
    // Raises AutomationError when the file cannot be written.
    static std::filesystem::path viewDocument(const pugi::xml_document& document,
                                              const std::string& fileName);

    static constexpr int kSmallHeightTwips = 1800;
    static constexpr int kLargeHeightTwips = 3870;

private:
    void setDetailsShown(bool shown);
    // Grows the text box to show the whole description, up to half the screen's height (a longer
    // one scrolls); the controls below move down with it.
    void fitDescription(const QString& description);
    void view(const XmlDocument& document, const char* fileName);

    LanguageControl language_;
    ErrorBoxTexts texts_;
    XmlDocument options_;
    XmlDocument config_;
    bool detailsShown_ = false;
    int textGrowth_ = 0; // pixels the text box has grown beyond its designed height
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label2 = nullptr;
};

} // namespace qel
