/*
 * Lists the custom mailbox fields and lets the user add, edit and delete them. Edit borrows the
 * field collection for the length of one modal run, and the commands change that collection
 * directly, so closing the window has nothing left to save or undo. Each list row carries its
 * field's 1-based index; new and changed fields go through an input dialog on a local
 * MbxCustomField before they reach the collection. After a change the list is rebuilt so that the
 * indexes in the rows match the collection again. While the window runs, an application-wide event
 * filter handles Enter and Escape.
 */
#include "plugin/editors/mailbox/frmMBXCustomMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/COutlookBorder.h"
#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/mailbox/frmChoiceListInput.h"
#include "plugin/editors/mailbox/frmIPInput.h"
#include "plugin/editors/mailbox/frmValueInput.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr double kAllBits = 4294967295.0;
constexpr int32_t kTextFieldInUse = 1325;
// Holds the field's index in the collection, written by fillList and read by selectedField.
constexpr int kFieldRole = Qt::UserRole;

// The input dialogs open over the list with its icon.
template <class Dialog> std::unique_ptr<Dialog> dialogOver(QWidget* list) {
    // The list is the Qt parent, but the returned pointer owns the dialog. Used as a temporary, it
    // deletes the dialog at the end of the calling statement, and a deleted child takes itself off
    // its parent, so nothing is freed twice.
    auto dialog = std::make_unique<Dialog>(list);
    dialog->setWindowIcon(list->windowIcon());
    return dialog;
}

} // namespace

frmMBXCustomMessages::frmMBXCustomMessages(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmMBXCustomMessages");
    setWindowTitle("Mailbox messages");

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("File");
    file->setObjectName("mnuFile");
    QMenu* newMenu = file->addMenu("New");
    newMenu->setObjectName("mnuNew");
    // Shared by the menu bar and the toolbar's New menu, so both reach the same slots. The action
    // is returned for those that updateCommands has to enable and disable.
    auto addItem = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addItem(newMenu, "mnuValue", "Value", &frmMBXCustomMessages::newValue);
    addItem(newMenu, "mnuChoiceList", "Choice List", &frmMBXCustomMessages::newChoiceList);
    addItem(newMenu, "mnuIP", "IP", &frmMBXCustomMessages::newIP);
    mnuEdit = addItem(file, "mnuEdit", "Edit", &frmMBXCustomMessages::editField);
    mnuDelete = addItem(file, "mnuDelete", "Delete", &frmMBXCustomMessages::deleteField);
    file->addSeparator();
    // Exit accepts like Escape and plain Enter do, since changes are already in the collection.
    addItem(file, "mnuExit", "Exit", &QDialog::accept);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Parented to the window because a tool button does not take ownership of the menu it is
    // given.
    auto* newItems = new QMenu(this);
    addItem(newItems, "bmuValue", "Value", &frmMBXCustomMessages::newValue);
    addItem(newItems, "bmuChoiceList", "Choice List", &frmMBXCustomMessages::newChoiceList);
    addItem(newItems, "bmuIP", "IP", &frmMBXCustomMessages::newIP);
    // The button itself only opens its items.
    newButton_ = new QToolButton(Toolbar1);
    newButton_->setObjectName("New");
    newButton_->setText("New");
    newButton_->setMenu(newItems);
    newButton_->setPopupMode(QToolButton::MenuButtonPopup);
    Toolbar1->addWidget(newButton_);
    tbEdit = Toolbar1->addAction("Edit");
    tbEdit->setObjectName("Edit");
    connect(tbEdit, &QAction::triggered, this, &frmMBXCustomMessages::editField);
    tbDelete = Toolbar1->addAction("Delete");
    tbDelete->setObjectName("Delete");
    connect(tbDelete, &QAction::triggered, this, &frmMBXCustomMessages::deleteField);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({"Name"});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setStretchLastSection(true);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &frmMBXCustomMessages::editField);
    connect(ListView1, &QTreeWidget::itemClicked, this, &frmMBXCustomMessages::updateCommands);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Room for the sunken frame drawn around the toolbar.
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(1, 1, 1, 1);
    bar->addWidget(Toolbar1);
    layout->addLayout(bar);
    layout->addWidget(ListView1);
    setFixedSize(300, 320);
}

frmMBXCustomMessages::~frmMBXCustomMessages() {
    // True only while exec() runs in Edit, so this matters when the window is destroyed during
    // that time.
    if (filtering_) {
        qApp->removeEventFilter(this);
    }
}

void frmMBXCustomMessages::Edit(CmbxCustomFields& CustomMessages,
                                std::vector<MbxNamedMessage> Messages) {
    // A borrowed pointer, valid until Edit returns. The command slots use it without a null check,
    // so they must not run outside this call.
    fields_ = &CustomMessages;
    messages_ = std::move(Messages);
    fillList();
    // Keys count wherever the focus is, so the window sees them before its controls do.
    qApp->installEventFilter(this);
    filtering_ = true;
    exec();
    qApp->removeEventFilter(this);
    filtering_ = false;
    fields_ = nullptr;
    messages_.clear();
}

void frmMBXCustomMessages::fillList() {
    ListView1->clear();
    // Fields count from 1, which leaves 0 free to mean no field.
    for (int32_t i = 1; fields_ && i <= fields_->Count(); ++i) {
        auto* row = new QTreeWidgetItem(ListView1); // owned by the list
        row->setText(0, QString::fromStdString(fields_->Caption(i)));
        row->setData(0, kFieldRole, i);
    }
    if (ListView1->topLevelItemCount() > 0) {
        // Each rebuild goes back to the first row, whichever row was selected before.
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    }
    updateCommands();
}

void frmMBXCustomMessages::updateCommands() {
    // Having rows is enough, with no look at the selection, because selectedField falls back to
    // the first row.
    const bool rows = ListView1->topLevelItemCount() > 0;
    for (QAction* a : {mnuEdit, mnuDelete, tbEdit, tbDelete}) {
        a->setEnabled(rows);
    }
}

int32_t frmMBXCustomMessages::selectedField() const {
    const QTreeWidgetItem* row = ListView1->currentItem();
    if (row == nullptr && ListView1->topLevelItemCount() > 0) {
        row = ListView1->topLevelItem(0);
    }
    return row ? row->data(0, kFieldRole).toInt() : 0;
}

void frmMBXCustomMessages::refused(const char* what) {
    // The argument completes the sentence: "added" after a failed Add, "changed" after a failed
    // Replace.
    qel::msgBox(std::string("The field was not ") + what + ": its group already holds 20 fields.",
                qel::mb::Exclamation, windowTitle().toStdString());
}

void frmMBXCustomMessages::newValue() {
    MbxCustomField f;
    // Starting values that the dialog shows first; the user can change both there.
    f.NumOfBytes = 1;
    f.Visible = true;
    bool hex = false;
    if (dialogOver<frmValueInput>(this)->Edit(f.Caption, f.Description, f.Category, f.Value, f.Min,
                                              f.Max, f.NumOfBytes, f.Visible, hex)) {
        // The number base is chosen in the dialog, so the type is only known once it returns.
        f.iType = hex ? mbxgroup::Hex : mbxgroup::Decimal;
        if (!fields_->Add(f)) {
            refused("added");
        }
    }
    fillList();
}

void frmMBXCustomMessages::newChoiceList() {
    MbxCustomField f;
    f.NumOfBytes = 1;
    f.Visible = true;
    if (dialogOver<frmChoiceListInput>(this)->Edit(f.Caption, f.Description, f.Category, f.Value,
                                                   f.ListItems, f.ListData, f.NumOfBytes,
                                                   f.Visible)) {
        f.iType = mbxgroup::Choice;
        // The choice dialog has no boxes for limits, so the field gets the whole unsigned 32-bit
        // range; the dialog itself checks the values against the byte count.
        f.Min = 0;
        f.Max = kAllBits;
        if (!fields_->Add(f)) {
            refused("added");
        }
    }
    fillList();
}

void frmMBXCustomMessages::newIP() {
    MbxCustomField f;
    f.Visible = true;
    if (dialogOver<frmIPInput>(this)->Edit(f.Caption, f.Description, f.Category, f.Value,
                                           f.Visible)) {
        // The dialog does not ask for a size: the four parts of an address take one byte each.
        f.NumOfBytes = 4;
        f.iType = mbxgroup::IPAddress;
        f.Min = 0;
        f.Max = kAllBits;
        if (!fields_->Add(f)) {
            refused("added");
        }
    }
    fillList();
}

void frmMBXCustomMessages::editField() {
    const int32_t index = selectedField();
    if (index == 0) {
        return;
    }
    // A copy, so a cancelled dialog or a refused Replace leaves no half-made change in the
    // collection.
    MbxCustomField f = fields_->Field(index);
    bool ok = false;
    // The root of the type selects the dialog that suits the field; each branch passes just the
    // members its dialog can edit.
    switch (MbxTypeRoot(f.iType)) {
    case mbxgroup::Choice:
        ok = dialogOver<frmChoiceListInput>(this)->Edit(f.Caption, f.Description, f.Category,
                                                        f.Value, f.ListItems, f.ListData,
                                                        f.NumOfBytes, f.Visible);
        break;
    case mbxgroup::IPAddress:
        ok = dialogOver<frmIPInput>(this)->Edit(f.Caption, f.Description, f.Category, f.Value,
                                                f.Visible);
        break;
    case mbxgroup::Hex:
    case mbxgroup::Decimal: {
        // Passed by reference, so the user can switch an existing field between hexadecimal and
        // decimal.
        bool hex = MbxTypeRoot(f.iType) == mbxgroup::Hex;
        ok = dialogOver<frmValueInput>(this)->Edit(f.Caption, f.Description, f.Category, f.Value,
                                                   f.Min, f.Max, f.NumOfBytes, f.Visible, hex);
        // Set even when the dialog was cancelled, which does no harm because the copy is then
        // dropped.
        f.iType = hex ? mbxgroup::Hex : mbxgroup::Decimal;
        break;
    }
    // A type without an input dialog cannot be edited; the command does nothing.
    default:
        return;
    }
    if (!ok) {
        return;
    }
    if (!fields_->Replace(index, f)) {
        refused("changed");
    }
    fillList();
}

void frmMBXCustomMessages::deleteField() {
    const int32_t index = selectedField();
    if (index == 0) {
        return;
    }
    // A message that still names the field would carry nothing in its place and show a bare
    // code in the message editor: the user takes the field out of the messages first.
    std::string users;
    for (const MbxNamedMessage& m : messages_) {
        // The scan does not stop at the first hit, so the user sees every message to change at
        // once. Two users named A and B give "A", a line break and "B".
        if (CmbxHandler::RefersTo(m.Record, fields_->iType(index), *fields_)) {
            users += (users.empty() ? "" : "\n") + m.Name;
        }
    }
    if (!users.empty()) {
        qel::msgBox(filledText(formText(kTextFieldInUse),
                               {{"%n", "\n"}, {"XXXX", fields_->Caption(index)}, {"YYYY", users}}),
                    qel::mb::OKOnly | qel::mb::Exclamation, windowTitle().toStdString());
        return;
    }
    // Later fields may now have other indexes than their rows say, so the rebuild has to follow at
    // once.
    fields_->RemoveAt(index);
    fillList();
}

bool frmMBXCustomMessages::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees events for the whole application. Input dialogs, message boxes and open
    // menus are windows of their own, so their keys pass through untouched. The widget test must
    // come before the cast.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier; without masking it, Ctrl with that key
    // would fail the exact comparison below and close the window.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only Ctrl alone edits; Enter with other modifiers or none closes the window. Returning
        // true keeps the key from the focused control as well.
        if (modifiers == Qt::ControlModifier) {
            editField();
        } else {
            accept();
        }
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void frmMBXCustomMessages::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    qel::COutlookBorder frame;
    frame.setStyle(qel::COutlookBorder::Sunken);
    // One pixel larger on each side than the toolbar, which is the margin the layout leaves around
    // it. The dialog paints it, as it lies outside the toolbar's own area.
    const QRect around = Toolbar1->geometry().adjusted(-1, -1, 1, 1);
    frame.Move(around.x(), around.y(), around.width(), around.height());
    QPainter painter(this);
    frame.Paint(painter);
}

void frmMBXCustomMessages::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The frame follows the toolbar's geometry, so a new size needs a full repaint.
    update();
}

} // namespace kiv
