/*
 * Builds the options dialog and runs it modally around a page that the plug-in supplies.
 * ShowOptions asks the plug-in for the window number of its page, lends that page to the second
 * tab's panel, fills the check boxes and the language list, and then waits in a local event loop.
 * Hiding the dialog is what ends the wait, and only OK marks the values for copying back to the
 * caller. The page returns to its earlier parent before the plug-in is told, by a second action,
 * that the dialog is over.
 */
#include "host/frmOptions.h"

#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

#include <charconv>

namespace host {

using qel::AutomationError;
using qel::twipsToPixels;

namespace {

// Puts the plug-in's page back where it came from when the dialog is done with it, however
// the dialog ends: the dialog's panel must never take the page down with it.
class AdoptedPage {
public:
    // Parent, window flags and visibility are recorded before the page is moved, since setParent
    // changes all three. It also hides the widget, so show() has to follow it.
    AdoptedPage(QWidget* page, QWidget* panel)
        : page_(page), parent_(page->parentWidget()), flags_(page->windowFlags()),
          wasVisible_(page->isVisible()) {
        page->setParent(panel, Qt::Widget);
        page->setGeometry(panel->rect());
        page->show();
        panel->setFocusProxy(page);
    }
    ~AdoptedPage() { giveBack(); }
    AdoptedPage(const AdoptedPage&) = delete;
    AdoptedPage& operator=(const AdoptedPage&) = delete;

    // May be called more than once: page_ is cleared at the end, so the destructor finds nothing
    // left to do after an explicit call. The QPointer is null as well if the page was destroyed
    // meanwhile.
    void giveBack() {
        if (!page_)
            return;
        // The panel is reached as the page's current parent, so its focus proxy must be cleared
        // before the page moves away.
        if (QWidget* panel = page_->parentWidget())
            panel->setFocusProxy(nullptr);
        page_->setParent(parent_, flags_);
        page_->setVisible(wasVisible_);
        page_ = nullptr;
    }

private:
    QPointer<QWidget> page_;
    QPointer<QWidget> parent_;
    Qt::WindowFlags flags_;
    bool wasVisible_;
};

} // namespace

frmOptions::frmOptions(qel::Parlance& language) : language_(language) {
    setObjectName("frmOptions");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty(qel::kTextIdProperty, 1074);
    setFixedSize(twipsToPixels(5460), twipsToPixels(4905));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName("TabStrip1");
    TabStrip1->addTab("Program");
    TabStrip1->addTab("Module");
    TabStrip1->setGeometry(8, 8, width() - 16, 26);

    // The page area ends 44 pixels above the bottom edge and the buttons start at 36, which leaves
    // a gap of 8 between them.
    const QRect pageRect(8, 36, width() - 16, height() - 36 - 44);
    picProgram = new QWidget(this);
    picProgram->setObjectName("picProgram");
    picProgram->setGeometry(pageRect);
    picModule = new QWidget(this);
    picModule->setObjectName("picModule");
    picModule->setGeometry(pageRect);
    picModule->hide();

    Check1 = new QCheckBox(picProgram);
    Check1->setObjectName("Check1");
    Check1->setProperty(qel::kTextIdProperty, 1070);
    Check1->setGeometry(12, 12, pageRect.width() - 24, 22);
    Check2 = new QCheckBox(picProgram);
    Check2->setObjectName("Check2");
    Check2->setProperty(qel::kTextIdProperty, 1071);
    Check2->setGeometry(12, 40, pageRect.width() - 24, 22);
    Check3 = new QCheckBox("Run Wizards when New menu is selected", picProgram);
    Check3->setObjectName("Check3");
    Check3->setProperty(qel::kTextIdProperty, 1092);
    Check3->setGeometry(12, 68, pageRect.width() - 24, 22);
    auto* label = new QLabel("Language", picProgram);
    label->setObjectName("Label1");
    label->setProperty(qel::kTextIdProperty, 1072);
    label->setGeometry(12, 104, pageRect.width() - 24, 20);
    Combo1 = new QComboBox(picProgram);
    Combo1->setObjectName("Combo1");
    Combo1->setGeometry(12, 126, pageRect.width() - 24, 26);

    auto* cmdOK = new QPushButton(this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setProperty(qel::kTextIdProperty, 1040);
    cmdOK->setDefault(true);
    cmdOK->setGeometry(width() - 2 * 84, height() - 36, 76, 26);
    auto* cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setProperty(qel::kTextIdProperty, 1054);
    cmdCancel->setGeometry(width() - 84, height() - 36, 76, 26);

    // Connected only once both panels exist: adding the first tab already makes it current, and
    // showPage uses both panels.
    connect(TabStrip1, &QTabBar::currentChanged, this, &frmOptions::showPage);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        ok_ = true;
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::hide);

    language_.LoadResStrings(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void frmOptions::showPage(int index) {
    picProgram->setVisible(index == 0);
    picModule->setVisible(index == 1);
}

void frmOptions::closeEvent(QCloseEvent* event) {
    // The close box is a Cancel: the dialog only hides, so the plug-in's page is still there to
    // be given back.
    event->ignore();
    hide();
}

// OK, Cancel, Escape and the close box all arrive here through hiding. Outside ShowOptions loop_
// is null and there is nothing to end.
void frmOptions::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (loop_)
        loop_->quit();
}

// Reads the answer as a decimal window number with spaces around it allowed: " 1234 " gives 1234.
// Empty text, a sign, trailing characters as in "12a", or a number too large all raise the type
// mismatch.
QWidget* frmOptions::pageFromAnswer(const std::string& answer) {
    const auto first = answer.find_first_not_of(' ');
    const auto last = answer.find_last_not_of(' ');
    const std::string text =
        first == std::string::npos ? "" : answer.substr(first, last - first + 1);
    unsigned long long id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw AutomationError(qel::rterr::TypeMismatch, "ShowOptions",
                              "Type mismatch: the options page \"" + answer + "\" is no number");
    // QWidget::find knows only widgets of this process, so a number belonging to no such widget
    // gives null.
    QWidget* page = QWidget::find(static_cast<WId>(id));
    if (page == nullptr)
        throw AutomationError(qel::rterr::InvalidCall, "ShowOptions",
                              "Invalid procedure call or argument: no options page window " + text);
    return page;
}

void frmOptions::ShowOptions(bool& warningOnDelete, bool& warningOnUnsaved, bool& noWizardInNewMenu,
                             int32_t& language, qel::XmlDocument& options, qel::XmlDocument& config,
                             qel::IQELGenericXMLConfig& plugIn) {
    int32_t index = -40;
    std::string key;
    QWidget* pageWindow = pageFromAnswer(plugIn.Action(index, config, options, key));
    {
        AdoptedPage page(pageWindow, picModule);
        TabStrip1->setCurrentIndex(0);
        // Called directly because the tab bar sends no signal when tab 0 is already current.
        showPage(0);

        Check3->setVisible(options && qel::ChildBool("WizardOn", options->document_element()));
        // Cleared on each showing, or an OK from an earlier one would make a Cancel count as OK.
        ok_ = false;
        Check1->setChecked(warningOnDelete);
        Check2->setChecked(warningOnUnsaved);
        // The box states the opposite of the flag, so it is inverted here and again on reading. A
        // hidden box still carries the value through unchanged.
        Check3->setChecked(!noWizardInNewMenu);
        language_.FillLangCombo(Combo1, language);

        setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        loop_ = &loop;
        show();
        // If the dialog was hidden again during show(), the quit came before the loop ran and
        // would be lost; exec() would then wait with nothing left to end it.
        if (isVisible())
            loop.exec();
        // The loop is a local object, so a later hide must not reach it through this pointer.
        loop_ = nullptr;

        if (ok_) {
            warningOnDelete = Check1->isChecked();
            warningOnUnsaved = Check2->isChecked();
            noWizardInNewMenu = !Check3->isChecked();
            language = language_.ReadLangCombo(Combo1);
        }
        page.giveBack();
    }
    qel::XmlDocument none;
    qel::XmlDocument noneToo;
    std::string empty;
    index = -41;
    plugIn.Action(index, none, noneToo, empty);
}

} // namespace host
