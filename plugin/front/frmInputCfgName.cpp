#include "plugin/front/frmInputCfgName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <optional>
#include <utility>

#include "common/BlankName.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/SmallForms.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr int kTextNameCaption = 1115;
constexpr int kTextPrompt = 1116;
constexpr int kTextUploadPass = 1262;
constexpr int kTextDownloadPass = 1263;
constexpr int kTextNameOK = 1000;
constexpr int kTextNameCancel = 1202;
constexpr int kTypedLength = 32767;

constexpr int kNameFormWidth = 4605;
constexpr int kNameFormHeight = 1935;
constexpr int kButtonsY = 1440;
// Without the password boxes the buttons move up and the window gets shorter.
constexpr int kShortButtonsY = 840;
constexpr int kShortHeight = 1710;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Takes no more of a name than the image keeps of it, counted in the bytes it is stored as, so that
// no character typed is lost by saving. A character the image's code page lacks is let in: OK
// refuses it, naming it, which a key that does nothing could not.
class StoredNameValidator : public QValidator {
public:
    StoredNameValidator(int codePage, QObject* parent) : QValidator(parent), codePage_(codePage) {}

    std::optional<ImageTextFit> Fit(const QString& text) const {
        try {
            return FitImageText(codePage_, text.toStdString());
        } catch (const std::exception&) {
            return std::nullopt; // called from key handling: nothing may raise from here
        }
    }
    bool TooLong(const QString& text) const {
        const auto fit = Fit(text);
        return !fit || fit->tooLong();
    }
    // The longest beginning of the text that is not too long.
    QString Fitted(QString text) const {
        while (!text.isEmpty() && TooLong(text)) {
            text.chop(1);
        }
        return text;
    }
    State validate(QString& input, int&) const override {
        const auto fit = Fit(input);
        if (!fit || fit->tooLong()) {
            return Invalid;
        }
        return fit->fits() ? Acceptable : Intermediate;
    }

private:
    int codePage_;
};

} // namespace

frmInputCfgName::frmInputCfgName(PluginState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName("frmInputCfgName");
    setWindowTitle("Name");
    setProperty(qel::kTextIdProperty, kTextNameCaption);
    Label1 = forms::label(this, "Label1", kTextPrompt, "Enter the name of the configuration:", 120,
                          120, 4335, 255);
    Text1 = forms::textBox(this, "Text1", kMaxName, false, 120, 400, 4335);
    Label2 = forms::label(this, "Label2", kTextDownloadPass, "Download Pass", 120, 780, 2055, 255);
    // Longer passwords are refused by OK, where the user learns why.
    Text2 = forms::textBox(this, "Text2", kTypedLength, true, 120, 1020, 2055);
    Label3 = forms::label(this, "Label3", kTextUploadPass, "Upload Pass", 2400, 780, 2055, 255);
    Text3 = forms::textBox(this, "Text3", kTypedLength, true, 2400, 1020, 2055);
    cmdOK = forms::button(this, "cmdOK", kTextNameOK, "OK", 2280, kButtonsY);
    cmdOK->setDefault(true);
    cmdCancel = forms::button(this, "cmdCancel", kTextNameCancel, "Cancel", 3480, kButtonsY);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!nameKept()) {
            return;
        }
        for (const auto& [box, label] : {std::pair{Text2, Label2}, std::pair{Text3, Label3}}) {
            if (!box->isHidden() &&
                !forms::passwordFits(state_, box, label->text(), kMaxPassword)) {
                return;
            }
        }
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    forms::fixSize(this, kNameFormWidth, kNameFormHeight);
    forms::centre(this);
}

frmInputCfgName::~frmInputCfgName() = default;

bool frmInputCfgName::nameKept() {
    constexpr int32_t kTextNameCharacter = 1359;
    constexpr int32_t kTextNameBlank = 1741;
    // A name that shows nothing is none: the file and the gateway would keep no name to show.
    // The configuration's name shows as it stands, in the caption too.
    if (qel::IsBlankText(Text1->text().toStdString())) {
        refuseName(
            filledText(state_.Text(kTextNameBlank), {{"XXXX", Text1->text().toStdString()}}));
        return false;
    }
    std::optional<ImageTextFit> fit;
    try {
        fit = FitImageText(state_, Text1->text().toStdString());
    } catch (const std::exception&) {
        return true; // called from a click: SelectName has already refused an unknown code page
    }
    if (fit->character.empty()) {
        return true;
    }
    refuseName(
        filledText(state_.Text(kTextNameCharacter), {{"XXXX", Text1->text().toStdString()},
                                                     {"CCCC", fit->character},
                                                     {"YYYY", std::to_string(fit->codePage)}}));
    return false;
}

void frmInputCfgName::refuseName(const std::string& why) {
    constexpr int32_t kTextTitle = 1079;
    qel::msgBox(why, qel::mb::OKOnly | qel::mb::Exclamation, state_.Text(kTextTitle));
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
}

void frmInputCfgName::fitPrompt() {
    const int extra = Label1->sizeHint().width() - Label1->width();
    if (extra <= 0) {
        return;
    }
    Label1->resize(Label1->width() + extra, Label1->height());
    Text1->resize(Text1->width() + extra, Text1->height());
    // The right column and the buttons keep their distance to the right edge.
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Text3),
                       static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)}) {
        w->move(w->x() + extra, w->y());
    }
    setFixedSize(width() + extra, height());
    forms::centre(this);
}

bool frmInputCfgName::SelectName(std::string& CfgName, std::string& UPass, std::string& DPass,
                                 bool NoPassword) {
    forms::relabel(state_, this);
    if (NoPassword) {
        for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3)}) {
            w->hide();
        }
        forms::place(cmdOK, 2280, kShortButtonsY, 1095, 375);
        forms::place(cmdCancel, 3480, kShortButtonsY, 1095, 375);
        forms::fixSize(this, kNameFormWidth, kShortHeight);
        forms::centre(this);
    }
    fitPrompt();
    auto* stored = new StoredNameValidator(ImageCodePage(state_), Text1); // owned by the box
    Text1->setValidator(stored);
    Text1->setText(stored->Fitted(qs(CfgName)));
    Text2->setText(qs(DPass));
    Text3->setText(qs(UPass));
    Text1->setFocus();
    Text1->selectAll();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    CfgName = Text1->text().toStdString();
    DPass = Text2->text().toStdString();
    UPass = Text3->text().toStdString();
    return true;
}

} // namespace kiv
