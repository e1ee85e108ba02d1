#include "plugin/controls/frmErrorList.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "language/Parlance.h"
#include "platform/Beep.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"

namespace kiv {
namespace {

constexpr int kTextCaption = 1128;
constexpr int kTextOK = 1000;
constexpr int kTextLabel = 1174;

} // namespace

frmErrorList::frmErrorList(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmErrorList");
    setWindowTitle("Configuration Check");
    setProperty(qel::kTextIdProperty, kTextCaption);
    setSizeGripEnabled(true);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({"Description"});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setStretchLastSection(true);
    ListView1->installEventFilter(this);

    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setProperty(qel::kTextIdProperty, kTextOK);
    Command1->setDefault(true);
    Command1->resize(qel::twipsToPixels(975), qel::twipsToPixels(435));
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    Label1 = new QLabel("Some parameters in the file are missing or invalid", this);
    Label1->setObjectName("Label1");
    Label1->setProperty(qel::kTextIdProperty, kTextLabel);
    Label1->setTextFormat(Qt::PlainText);
    Label1->resize(qel::twipsToPixels(6615), qel::twipsToPixels(375));

    // The form's design size is its outer size; the inner area holds the list and the row of the
    // label and the button below it.
    resize(qel::twipsToPixels(7695), qel::twipsToPixels(3240 + 435));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    layoutControls();
    relabelForm(this);
}

frmErrorList::~frmErrorList() = default;

void frmErrorList::AddItem(const std::string& Text, const QIcon& ErrorPic) {
    if (picErr_.isNull()) {
        picErr_ = ErrorPic;
    }
    auto* line = new QTreeWidgetItem(ListView1); // owned by the list
    line->setText(0, QString::fromStdString(Text));
    line->setIcon(0, picErr_);
    linesAdded_ = true;
}

void frmErrorList::ShowMe() {
    if (!linesAdded_) {
        return;
    }
    ListView1->clearSelection();
    ListView1->setCurrentItem(nullptr);
    qel::beep();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    QApplication::restoreOverrideCursor();
}

void frmErrorList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

void frmErrorList::layoutControls() {
    const int innerW = width();
    const int innerH = height();
    const int buttonW = Command1->width();
    const int buttonH = Command1->height();
    ListView1->setGeometry(0, 0, innerW, std::max(0, innerH - buttonH - 1));
    Command1->move(innerW - buttonW, innerH - buttonH);
    Label1->setGeometry(0, innerH - buttonH, Label1->width(), buttonH);
}

bool frmErrorList::eventFilter(QObject* watched, QEvent* event) {
    // The form sees the keys first: the list would otherwise take Enter for itself.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
