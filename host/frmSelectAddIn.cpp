/*
 * Runs a modal list and returns the row the user settled on. SelectModule builds the dialog on the
 * stack, fills the list and blocks in exec(); Enter or a double click leads to choose(), which
 * stores the row and hides the window, and hiding ends exec(). Keys are handled twice, in the
 * list's event filter and in the window's own handler, so both must treat Enter and Escape alike.
 */
#include "host/frmSelectAddIn.h"

#include "language/Parlance.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

namespace host {

using qel::twipsToPixels;

frmSelectAddIn::frmSelectAddIn(qel::Parlance& language) {
    setObjectName("frmSelectAddIn");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(4680), twipsToPixels(3195));

    auto* label = new QLabel(this);
    label->setObjectName("Label1");
    label->setProperty(qel::kTextIdProperty, 1075);
    QFont bold(QStringLiteral("Sans Serif"), 12, QFont::Bold);
    label->setFont(bold);
    // The left edge of 120 twips and the width reduced by 240 leave equal margins of 120 on both
    // sides.
    label->setGeometry(twipsToPixels(120), twipsToPixels(60), width() - twipsToPixels(240),
                       twipsToPixels(420));

    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    List1->setGeometry(twipsToPixels(120), twipsToPixels(540), width() - twipsToPixels(240),
                       height() - twipsToPixels(660));
    // The window sees the keys of its controls first.
    List1->installEventFilter(this);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { choose(); });

    language.LoadResStrings(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void frmSelectAddIn::choose() {
    // With an empty list the current row is -1, and that is what gets stored.
    chosen_ = static_cast<int16_t>(List1->currentRow());
    hide();
}

bool frmSelectAddIn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        // Returning true swallows the key; passed on, Escape would end in QDialog's reject() and
        // close the window.
        if (key == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelectAddIn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
        return;
    }
    // No cancel: Escape does not close the list.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void frmSelectAddIn::closeEvent(QCloseEvent* event) {
    // The window has no close box; a close from outside is not a choice either.
    event->ignore();
}

int16_t frmSelectAddIn::SelectModule(const std::vector<std::string>& modules,
                                     qel::Parlance& language) {
    frmSelectAddIn form(language);
    for (const std::string& m : modules)
        form.List1->addItem(QString::fromStdString(m));
    // Preselecting row 0 lets Enter work at once, without an arrow key first.
    if (form.List1->count() > 0)
        form.List1->setCurrentRow(0);
    form.List1->setFocus();
    form.exec();
    return form.chosen_;
}

} // namespace host
