#include "plugin/controls/frmErrorList.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "language/Parlance.h"
#include "platform/Beep.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"

#include <algorithm>

namespace kiv {
namespace {

constexpr int kTextCaption = 1128;
constexpr int kTextOK = 1000;
constexpr int kTextLabel = 1174;
constexpr int kFrameAllowance = 8; // pixels a window frame takes on each side, before it is shown

// Rows that wrap take the height of their wrapped text at the list's width (the list's own
// measure leaves the width open and so never wraps).
class WrappedRows : public QStyledItemDelegate {
public:
    explicit WrappedRows(QTreeWidget* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem wrapped = option;
        if (list_->wordWrap()) {
            // A rectangle without height counts as none: the text would not wrap.
            wrapped.rect = QRect(0, 0, list_->viewport()->width(), 1);
        }
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QTreeWidget* list_;
};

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
    ListView1->setItemDelegate(new WrappedRows(ListView1)); // owned by the list
    ListView1->viewport()->installEventFilter(this);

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
    fitToRows();
    qel::beep();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    QApplication::restoreOverrideCursor();
}

int frmErrorList::widestRow() const {
    // Measured by the list's own delegate, as it lays out a row: icon, text and margins.
    QStyleOptionViewItem option;
    option.initFrom(ListView1);
    option.widget = ListView1;
    option.font = ListView1->font();
    option.fontMetrics = ListView1->fontMetrics();
    const int side = ListView1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ListView1);
    option.decorationSize =
        ListView1->iconSize().isValid() ? ListView1->iconSize() : QSize(side, side);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int widest = 0;
    const QAbstractItemModel* model = ListView1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        widest = std::max(widest,
                          ListView1->itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return widest;
}

void frmErrorList::fitToRows() {
    // Rows are whole sentences that name a value and its limit: the window opens wide enough for
    // the longest one, as far as the screen allows; beyond that the rows wrap.
    const int listExtra =
        2 * ListView1->frameWidth() +
        ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    const int wanted = widestRow() + listExtra;
    int widest = wanted;
    if (const QScreen* screen = this->screen()) {
        // Room for the window manager's frame on both sides.
        const int frame = std::max(0, frameGeometry().width() - width());
        widest = screen->availableGeometry().width() - std::max(frame, 2 * kFrameAllowance);
    }
    if (wanted > width()) {
        const int newWidth = std::min(wanted, widest);
        const QPoint centre = geometry().center();
        resize(newWidth, height());
        move(centre.x() - newWidth / 2, y());
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(std::clamp(x(), area.left(), std::max(area.left(), area.right() - width())), y());
        }
    }
    const bool wrap = wanted > width();
    ListView1->setWordWrap(wrap);
    ListView1->setUniformRowHeights(!wrap);
    ListView1->setTextElideMode(wrap ? Qt::ElideNone : Qt::ElideRight);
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
    if (watched == ListView1->viewport() && event->type() == QEvent::Resize &&
        ListView1->wordWrap()) {
        ListView1->doItemsLayout(); // the rows' heights follow the new width
        return false;
    }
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
