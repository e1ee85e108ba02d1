/*
 * Builds a fixed-size modal window with a message panel, a link panel and two buttons, and reports
 * how it was closed. The constructor makes and relabels everything once; ShowMe then resets
 * result_, runs the modal loop and returns what the OK handler left there. The PluginState is used
 * during construction and not kept, so a later language change does not reach a window already
 * made.
 */
#include "plugin/front/frmVersionInfo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/controls/HyperLabel.h"
#include "plugin/front/SmallForms.h"

namespace kiv {
namespace {

constexpr int kTextCaption = 1195;
constexpr int kTextNewer = 1196;
constexpr int kTextDownloadAt = 1197;
constexpr int kTextOK = 1000;
constexpr int kTextCancel = 1202;

constexpr int kWidth = 6990;
constexpr int kHeight = 3495;

QFrame* panel(QWidget* parent, const char* name, int y, int height) {
    auto* f = new QFrame(parent); // owned by the form
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    // The panel fills itself with its Window colour, so that role is given the Base colour, the
    // one used behind text entry; the change stays in this frame's own palette copy.
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    f->setPalette(p);
    forms::place(f, 0, y, kWidth, height);
    return f;
}

} // namespace

frmVersionInfo::frmVersionInfo(PluginState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmVersionInfo");
    setWindowTitle("Info");
    setProperty(qel::kTextIdProperty, kTextCaption);
    Frame1 = panel(this, "Frame1", 0, 1455);
    // The first panel ends at 1455 and this one runs from 1560 to 2775, which leaves the buttons
    // at 2940 clear below it.
    Frame2 = panel(this, "Frame2", 1560, 1215);
    Label1 = forms::label(
        Frame1, "Label1", kTextNewer,
        "The software version in the module is newer than the version supplied with this "
        "application.",
        240, 240, kWidth - 480, 975);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label2 = forms::label(Frame2, "Label2", kTextDownloadAt, "Download the newer version at:", 240,
                          180, kWidth - 480, 375);
    Label2->setAlignment(Qt::AlignCenter);
    HyperLabel1 = new HyperLabel(Frame2, "HyperLabel1"); // owned by the panel
    HyperLabel1->setObjectName("HyperLabel1");
    HyperLabel1->setBackStyle(0);
    forms::place(HyperLabel1, 240, 660, kWidth - 480, 375);
    // The label takes the size of its caption: keep it centred under the text above.
    connect(HyperLabel1, &HyperLabel::Resize, this, [this] {
        // In a panel 466 pixels wide, a label of 200 goes to x = 133. Moving does not change the
        // size, so this handler does not set itself off again.
        HyperLabel1->move((Frame2->width() - HyperLabel1->width()) / 2, HyperLabel1->y());
    });
    cmdOK = forms::button(this, "cmdOK", kTextOK, "OK", 4440, 2940);
    cmdOK->setDefault(true);
    cmdCancel = forms::button(this, "cmdCancel", kTextCancel, "Cancel", 5700, 2940, 1170);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        result_ = 0;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    forms::fixSize(this, kWidth, kHeight);
    forms::centre(this);
    forms::relabel(state, this);
}

frmVersionInfo::~frmVersionInfo() = default;

int16_t frmVersionInfo::ShowMe() {
    // Reset for each showing; otherwise a Cancel after an earlier OK would still return 0.
    result_ = -1;
    exec();
    return result_;
}

} // namespace kiv
