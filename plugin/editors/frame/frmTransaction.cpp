/*
 * Runs a modal dialog around one frame editor and hands its values back. The caller clears and
 * fills the editor through the forwarding methods, then calls ShowMe, which paints it, centres the
 * window and blocks in exec until the window is hidden. The menu actions and ShowMe share only
 * ok_: OK sets it before hiding, Cancel just hides, and ShowMe reads it once exec returns.
 */
#include "plugin/editors/frame/frmTransaction.h"

#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

namespace {

constexpr int kTextCaption = 1044;
constexpr int kTextFile = 1037;
constexpr int kTextOK = 1029;
constexpr int kTextCancel = 1030;
constexpr double kWidthTwips = 10725;
constexpr double kHeightTwips = 1530;

} // namespace

// The editor is a child of the dialog, so Qt deletes it together with the dialog.
frmTransaction::frmTransaction(QWidget* parent) : QDialog(parent), FrameEdit1(new FrameEdit(this)) {
    setObjectName(QStringLiteral("frmTransaction"));
    setWindowTitle(QStringLiteral("Frame"));
    setProperty(qel::kTextIdProperty, kTextCaption);

    auto* menuBar = new QMenuBar(this);
    // The number serves as the caption until relabelForm runs; the property carries the same
    // number as the text id.
    QMenu* file = menuBar->addMenu(QString::number(kTextFile));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->setProperty(qel::kTextIdProperty, kTextFile);
    QAction* ok = file->addAction(QString::number(kTextOK));
    ok->setObjectName(QStringLiteral("mnuOK"));
    ok->setProperty(qel::kTextIdProperty, kTextOK);
    QAction* cancel = file->addAction(QString::number(kTextCancel));
    cancel->setObjectName(QStringLiteral("mnuCancel"));
    cancel->setProperty(qel::kTextIdProperty, kTextCancel);
    cancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The shortcut works while the focus is in the frame editor.
    addAction(cancel);
    connect(ok, &QAction::triggered, this, [this] {
        // Set before hide, because hiding ends exec and ShowMe then reads the flag.
        ok_ = true;
        hide();
    });
    connect(cancel, &QAction::triggered, this, [this] { hide(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    // The frame editor fills the client area at every size.
    layout->addWidget(FrameEdit1, 1);

    resize(qel::twipsToPixels(kWidthTwips), qel::twipsToPixels(kHeightTwips));
    // Comes last, after the title, the menu and its actions have been given their text ids.
    relabelForm(this);
}

void frmTransaction::ClearFrames() {
    FrameEdit1->ClearFrames();
}

void frmTransaction::AddSection(const QString& Name) {
    FrameEdit1->AddSection(Name);
}

void frmTransaction::AddFrameObject(const QString& Name, const QString& OptName, int16_t iType,
                                    const QString& Value, double Min, double Max,
                                    const QString& List, const QString& ListData,
                                    int32_t FrameObjectID) {
    FrameEdit1->AddFrameObject(Name, OptName, iType, Value, Min, Max, List, ListData,
                               FrameObjectID);
}

std::vector<std::string> frmTransaction::ShowMe(int32_t InstanceType, pugi::xml_node Options,
                                                pugi::xml_node Config) {
    // The dialog can be shown again, and an OK from an earlier call would otherwise turn a Cancel
    // into a result.
    ok_ = false;
    // One empty element, which stays the whole answer unless OK is chosen.
    std::vector<std::string> result(1);
    // Paint takes Config before Options, the reverse of this method's own order; both are XML
    // nodes, so a swap would compile unnoticed.
    FrameEdit1->Paint(InstanceType, Config, Options);
    // primaryScreen is null when there is no screen; the window then keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // Hiding the window (OK, Cancel) ends the modal loop as closing it does.
    exec();
    if (ok_) {
        // Asked for only after OK, because Values also commits the cell being edited.
        result = FrameEdit1->Values();
    }
    return result;
}

void frmTransaction::keyPressEvent(QKeyEvent* e) {
    // Only Cancel and the close box leave without values; Esc belongs to the value editor.
    if (e->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Esc and so end exec.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kiv
