/*
 * Builds a page with a log length field and four command buttons, and passes the commands as
 * numbered actions to the owner object that hWnd supplies. hWnd must run first: it stores the
 * documents, the owner and the starting log length, and fills in the field. Killme ends the
 * session by handing the log length back and dropping those references, after which a command
 * button runs no action. Errors from an action are caught here and shown in a box, so that none
 * passes through Qt's signal handling.
 */
#include "plugin/front/OptionsWindow.h"

#include "common/NumberText.h"
#include "common/frmError.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/model/gwycfgDecl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kiv {
namespace {

constexpr int32_t kTextFrame = 1247;
constexpr int32_t kTextApply = 1248;
constexpr int32_t kTextFirmwareLabel = 1249;
constexpr int32_t kTextFirmware = 1250;
constexpr int32_t kTextRestoreLabel = 1251;
constexpr int32_t kTextRestore = 1252;
constexpr int32_t kTextBlockLabel = 1253;
constexpr int32_t kTextBlock = 1254;
constexpr int32_t kTextFatalLabel = 1255;
constexpr int32_t kTextFatal = 1256;
constexpr int32_t kTextOptionsFirmwareQuestion = 1264;
constexpr int32_t kTextOptionsTitle = 1079;

constexpr int32_t kActionFactoryRestore = -28;
constexpr int32_t kActionBlock = -30;
constexpr int32_t kActionFatalEvent = -31;
constexpr int32_t kActionModuleFirmware = -34;

// Both limits are allowed values. The lower one must stay above 0, because EnteredLength returns 0
// for input it cannot use.
constexpr int32_t kMinLogLength = 1;
constexpr int32_t kMaxLogLength = 512;

QPushButton* optionsButton(QWidget* parent, const char* name, const char* caption, int32_t textId) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setProperty(qel::kTextIdProperty, textId);
    return b;
}

QLabel* optionsLabel(QWidget* parent, const char* name, const char* caption, int32_t textId) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setProperty(qel::kTextIdProperty, textId);
    l->setWordWrap(true);
    return l;
}

} // namespace

OptionsWindow::OptionsWindow(qel::Parlance& language, const gwycfgDecl& link, QWidget* parent)
    : QWidget(parent), language_(language), link_(link) {
    setObjectName("OptionsWindow1");
    resize(qel::twipsToPixels(4785), qel::twipsToPixels(4065));

    Frame1 = new QGroupBox("Size of logbuffer", this);
    Frame1->setObjectName("Frame1");
    Frame1->setProperty(qel::kTextIdProperty, kTextFrame);
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName("Text1");
    Command1 = optionsButton(Frame1, "Command1", "Apply", kTextApply);
    auto* frameRow = new QHBoxLayout(Frame1);
    frameRow->addWidget(Text1);
    frameRow->addWidget(Command1);

    Label6 = optionsLabel(this, "Label6", "Download firmware to the Tavlin", kTextFirmwareLabel);
    Command6 = optionsButton(this, "Command6", "Firmware download", kTextFirmware);
    Label3 =
        optionsLabel(this, "Label3",
                     "You can reset the module to the factory default if a download failed and the "
                     "module has locked.",
                     kTextRestoreLabel);
    Command3 = optionsButton(this, "Command3", "Factory restore", kTextRestore);
    Label4 = optionsLabel(this, "Label4", "Block the current configuration", kTextBlockLabel);
    Command4 = optionsButton(this, "Command4", "Block Configuration ", kTextBlock);
    Label5 = optionsLabel(this, "Label5", "Create a Fatal Event log file", kTextFatalLabel);
    Command5 = optionsButton(this, "Command5", "Create \"Fatal event\" log", kTextFatal);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0, 1, 2);
    // The order here is the order on screen, from top to bottom; the numbers in the names do not
    // follow it.
    const std::pair<QLabel*, QPushButton*> rows[] = {
        {Label6, Command6}, {Label3, Command3}, {Label4, Command4}, {Label5, Command5}};
    int row = 1;
    for (const auto& [l, b] : rows) {
        grid->addWidget(l, row, 0);
        grid->addWidget(b, row, 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    // After the loop row is 5, one past the last button row. This empty row takes the spare
    // height, so the rows above stay together at the top.
    grid->setRowStretch(row, 1);

    connect(Text1, &QLineEdit::textChanged, this, [this] { validate(); });
    // Apply only stores the number in logLength_; the caller receives it from Killme. A number
    // typed but not applied is dropped.
    connect(Command1, &QPushButton::clicked, this, [this] { logLength_ = EnteredLength(); });
    connect(Command3, &QPushButton::clicked, this, [this] { onFactoryRestore(); });
    connect(Command6, &QPushButton::clicked, this, [this] { onFirmwareDownload(); });
    connect(Command4, &QPushButton::clicked, this, [this] { runAction(kActionBlock); });
    connect(Command5, &QPushButton::clicked, this, [this] { runAction(kActionFatalEvent); });
    // The field is still empty and has sent no textChanged yet, so this call is what disables
    // Apply at the start.
    validate();
}

WId OptionsWindow::hWnd(qel::XmlDocument& options, qel::XmlDocument& config,
                        qel::IQELGenericXMLConfig* owner, int32_t logLength) {
    options_ = options;
    config_ = config;
    owner_ = owner;
    logLength_ = logLength;
    // In Qt, winId creates the native window if there is none yet, so the handle exists from here
    // on.
    const WId handle = winId();
    Text1->setText(QString::number(logLength));
    // setText sends no textChanged when the text stays the same, so the check is also made
    // directly.
    validate();
    language_.LoadResStrings(this);
    // The link is asked once per call, so a later change shows only after the next hWnd. Factory
    // restore and the fatal event log stay enabled offline.
    const bool online = !link_.IsOffline();
    Command6->setEnabled(online);
    Command4->setEnabled(online);
    return handle;
}

void OptionsWindow::Killme(int32_t& logLength) {
    logLength = logLength_;
    options_.reset();
    config_.reset();
    owner_ = nullptr;
}

int32_t OptionsWindow::EnteredLength() const {
    const auto number = qel::TryParseDecimal(Text1->text().trimmed().toStdString());
    // The lower limit passes and the upper one does not, which matches rounding halves to even:
    // -2147483648.5 becomes -2147483648, which fits, while 2147483647.5 would become 2147483648,
    // one too many for int32_t.
    if (!number || *number < -2147483648.5 || *number >= 2147483647.5) {
        return 0;
    }
    return qel::ToInt32(*number);
}

void OptionsWindow::validate() {
    const int32_t length = EnteredLength();
    // Text such as "abc" counts as 0 and disables Apply, as does 513; 1 and 512 enable it.
    Command1->setEnabled(length >= kMinLogLength && length <= kMaxLogLength);
}

void OptionsWindow::runAction(int32_t index) {
    if (owner_ == nullptr) {
        return;
    }
    try {
        // Action needs a string for the key; whatever it leaves there is discarded.
        std::string key;
        owner_->Action(index, config_, options_, key);
    } catch (const qel::AutomationError& e) {
        // An error numbered 0 ends the command without a box.
        if (e.number() != 0) {
            showActionError(e.description());
        }
    } catch (const std::exception& e) {
        showActionError(e.what());
    } catch (...) {
        // Nothing may leave a button's handler; the user still learns that the command failed.
        showActionError("Action " + std::to_string(index) + " failed");
    }
}

void OptionsWindow::showActionError(const std::string& description) {
    try {
        qel::frmError box(qel::languageControlOf(language_), qel::kPluginErrorBoxTexts, this);
        if (owner_ != nullptr) {
            int32_t zero = 0;
            if (const qel::PicturePtr icon = owner_->Icon(zero)) {
                box.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
            }
        }
        box.ShowMe(options_, config_, description, language_.GetString(kTextOptionsTitle));
    } catch (...) {
        // The error box is the last resort: nothing is left to report its own failure to.
    }
}

void OptionsWindow::enableOwnerWindow(bool enable) {
    // The page sits on a panel of the host's dialog: the dialog is the panel's parent.
    QWidget* panel = parentWidget();
    QWidget* dialog = panel != nullptr ? panel->parentWidget() : nullptr;
    if (dialog == nullptr) {
        return;
    }
    // Disabling a Qt widget also disables its child widgets, this page's buttons among them, so no
    // second command can be clicked while one runs.
    dialog->setEnabled(enable);
    if (enable) {
        dialog->activateWindow();
    }
}

void OptionsWindow::onFactoryRestore() {
    enableOwnerWindow(false);
    runAction(kActionFactoryRestore);
    // Reached after a failed action too, since runAction shows the error instead of passing it on;
    // otherwise the dialog would stay disabled.
    enableOwnerWindow(true);
}

void OptionsWindow::onFirmwareDownload() {
    int answer = qel::mb::No;
    try {
        answer =
            qel::msgBox(language_.GetString(kTextOptionsFirmwareQuestion),
                        qel::mb::YesNo | qel::mb::Question, language_.GetString(kTextOptionsTitle));
    } catch (...) {
        // If the question cannot be shown, it counts as No: the download starts only on an
        // explicit Yes.
        answer = qel::mb::No;
    }
    enableOwnerWindow(false);
    if (answer == qel::mb::Yes) {
        runAction(kActionModuleFirmware);
    }
    enableOwnerWindow(true);
}

} // namespace kiv
