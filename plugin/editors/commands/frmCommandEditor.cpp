/*
 * Runs the dialog in which one command or error handler is edited, each of its two frames being a
 * grid with one column per frame object. Type, ID and transactions are set first, ShowMe then runs
 * the window modally, and Query and Response read the result from the grids. An in-place editor
 * follows the current cell: enterCell puts it there, its signals write changes into the grid,
 * leaveCell settles the text and hides it. While busy_ is up, the signals caused by the code's own
 * changes are ignored. accept closes the window only after all its checks have passed.
 */
#include "plugin/editors/commands/frmCommandEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "common/EditFocus.h"
#include "common/FlexGrid.h"
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/SplitterBar.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/ComboWrapper.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/TextWrapper.h"
#include "plugin/editors/commands/FormTexts.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

// Row 0 holds the column numbers, rows 1 to 3 the name, the kind and the value of a frame object.
constexpr int kRows = 4;
constexpr int32_t kTextNoKind = 1300;
constexpr int32_t kTextIdOutOfRange = 1310;
constexpr int32_t kTextNoName = 1311;
constexpr int32_t kTextNoValue = 1312;
constexpr int32_t kTextIdNoNumber = 1313;
constexpr int32_t kTextWarning = 1111;
constexpr int kCaptionTwips = 1200;
constexpr int kColumnTwips = 1800;
// The bar lies from 2 pixels above the splitter position, 6 high; it reports its centre line,
// which is this far below the position. Taken off again so that a drop in place moves nothing.
constexpr int kSplitterTop = 2;
constexpr int kSplitterHeight = 6;
// 6 / 2 - 2 = 1: a bar that reports 216 stands for splitter position 215.
constexpr int kSplitterCentre = kSplitterHeight / 2 - kSplitterTop;

// The last entry equal to text in any case, -1 when none.
short findNoCase(const ComboWrapper* box, const QString& text) {
    short found = -1;
    for (short k = 0; k < box->ListCount(); ++k) {
        if (box->List(k).compare(text, Qt::CaseInsensitive) == 0)
            found = k;
    }
    return found;
}

} // namespace

frmCommandEditor::frmCommandEditor(QWidget* parent, std::function<bool(int32_t)> kindPresent)
    : QDialog(parent), kindPresent_(std::move(kindPresent)) {
    setObjectName("frmCommandEditor");
    buildForm();
    relabelForm(this);
    for (int i = 0; i < 2; ++i)
        setUpGrid(i);
    // Also the sign that the form is complete: while it is 0, arrangePanes returns without placing
    // anything.
    topBarHeight_ = Picture2->height();
    // The connection is kept because Qt would cut it by itself only in the base class destructor,
    // when panes_ no longer exists.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { onFocusChanged(now); });
}

frmCommandEditor::~frmCommandEditor() {
    // The grids lose the focus while they are destroyed: no marking then.
    disconnect(focusWatch_);
    for (auto& p : panes_) {
        for (ComboWrapper* c : {p.cboType, p.cboValue, p.lstValue})
            c->FreeMem();
    }
}

void frmCommandEditor::buildForm() {
    resize(qel::twipsToPixels(10845), qel::twipsToPixels(4110));
    setTextNumber(this, 1023, "Command editor");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    outer->setMenuBar(menuBar_);
    QMenu* mnuFile = menuBar_->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    setTextNumber(mnuFile, 1037, "&File");
    mnuExit = mnuFile->addAction("&OK", this, &frmCommandEditor::accept);
    mnuExit->setObjectName("mnuExit");
    setTextNumber(mnuExit, 1029, "&OK");
    mnuQuit = mnuFile->addAction("&Quit", this, &frmCommandEditor::quit);
    mnuQuit->setObjectName("mnuQuit");
    mnuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setTextNumber(mnuQuit, 1030, "&Quit");
    QMenu* mnuColumn = menuBar_->addMenu("&Column");
    mnuColumn->setObjectName("mnuColumn");
    setTextNumber(mnuColumn, 1038, "&Column");
    mnuAppendColumn = mnuColumn->addAction("&Append Column", this, [this] { appendColumn(); });
    mnuAppendColumn->setObjectName("mnuAppendColumn");
    setTextNumber(mnuAppendColumn, 1027, "&Append Column");
    mnuInsertColumn = mnuColumn->addAction("&Insert Column", this, [this] { insertColumn(); });
    mnuInsertColumn->setObjectName("mnuInsertColumn");
    setTextNumber(mnuInsertColumn, 1026, "&Insert Column");
    mnuDeleteColumn = mnuColumn->addAction("&Delete Column", this, [this] { deleteColumn(); });
    mnuDeleteColumn->setObjectName("mnuDeleteColumn");
    setTextNumber(mnuDeleteColumn, 1028, "&Delete Column");
    // The keys are shown in the menu but handled by the in-place editors, which see them first.
    mnuInsertColumn->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    mnuDeleteColumn->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    for (QAction* a : {mnuInsertColumn, mnuDeleteColumn})
        a->setShortcutContext(Qt::WidgetShortcut);

    client_ = new QWidget(this);
    client_->setObjectName("client");
    outer->addWidget(client_, 1);
    client_->installEventFilter(this);

    Picture2 = new QWidget(client_);
    Picture2->setObjectName("Picture2");
    Picture2->setGeometry(0, 0, width(), qel::twipsToPixels(450));
    Picture2->installEventFilter(this);
    Label1 = new QLabel(Picture2);
    Label1->setObjectName("Label1");
    setTextNumber(Label1, 1040, "Command Name:  ");
    txtCommandName = new QLineEdit(Picture2);
    txtCommandName->setObjectName("txtCommandName");
    // Names come from files of any length; the box's default limit would cut them on saving.
    txtCommandName->setMaxLength(std::numeric_limits<int>::max());
    Label2 = new QLabel(Picture2);
    Label2->setObjectName("Label2");
    setTextNumber(Label2, 1041, "Command ID:  ");
    txtCommandID = new QLineEdit(Picture2);
    txtCommandID->setObjectName("txtCommandID");
    txtCommandID->setText(lastValidId_);
    txtCommandID->installEventFilter(this);
    Label3 = new QLabel(Picture2);
    Label3->setObjectName("Label3");
    setTextNumber(Label3, 1149, "Error type");
    Label3->hide();
    Combo1 = new QComboBox(Picture2);
    Combo1->setObjectName("Combo1");
    Combo1->hide();
    connect(Combo1, &QComboBox::activated, this, [this](int k) { onErrorType(k); });
    chkBroadcasting = new QCheckBox(Picture2);
    chkBroadcasting->setObjectName("chkBroadcasting");
    setTextNumber(chkBroadcasting, 1068, "Broadcast command");
    connect(chkBroadcasting, &QCheckBox::clicked, this, [this] { onBroadcastClicked(); });
    fraDirection = new QWidget(Picture2);
    fraDirection->setObjectName("fraDirection");
    auto* dirLayout = new QHBoxLayout(fraDirection);
    dirLayout->setContentsMargins(2, 0, 2, 0);
    for (int k = 0; k < 2; ++k) {
        Option1[static_cast<size_t>(k)] = new QRadioButton(fraDirection);
        Option1[static_cast<size_t>(k)]->setObjectName(QString("Option1_%1").arg(k));
        dirLayout->addWidget(Option1[static_cast<size_t>(k)]);
        connect(Option1[static_cast<size_t>(k)], &QRadioButton::clicked, this,
                [this, k] { onDirection(k); });
    }
    fraDirection->hide();

    for (int i = 0; i < 2; ++i) {
        Pane& p = panes_[static_cast<size_t>(i)];
        p.pane = new QScrollArea(client_);
        p.pane->setObjectName(QString("Picture1_%1").arg(i));
        // The scroll area leaves the grid at the size resizeGrid gives it and scrolls when that
        // does not fit.
        p.pane->setWidgetResizable(false);
        p.pane->setFrameShape(QFrame::NoFrame);
        p.grid = new qel::FlexGrid;
        p.grid->setObjectName(QString("MSFlexGrid1_%1").arg(i));
        p.grid->setPlainFirstColumn(true);
        p.grid->setFocusPolicy(Qt::StrongFocus);
        p.pane->setWidget(p.grid);
        // The editors are children of the grid, so they scroll along with the cells and can be
        // placed in the grid's own coordinates.
        p.txtName = new TextWrapper(p.grid);
        p.txtName->setObjectName(QString("txtName_%1").arg(i));
        p.txtName->text1()->setMaxLength(std::numeric_limits<int>::max());
        p.cboType = new ComboWrapper(p.grid);
        p.cboType->setObjectName(QString("cboType_%1").arg(i));
        p.cboValue = new ComboWrapper(p.grid);
        p.cboValue->setObjectName(QString("cboValue_%1").arg(i));
        p.lstValue = new ComboWrapper(p.grid);
        p.lstValue->setObjectName(QString("lstValue_%1").arg(i));
        // A typed value stays a typed value: never completed from, nor added to, the choices.
        p.cboValue->combo1()->setInsertPolicy(QComboBox::NoInsert);
        p.cboValue->combo1()->setCompleter(nullptr);

        connect(p.grid, &qel::FlexGrid::enterCell, this, [this, i] { enterCell(i); });
        connect(p.grid, &qel::FlexGrid::leaveCell, this, [this, i] { leaveCell(i); });
        // Typing reaches the cell at once. Texts that enterCell, leaveCell and restoreCell put
        // into the box are kept out by busy_.
        connect(p.txtName, &TextWrapper::Change, this, [this, i] {
            Pane& q = panes_[static_cast<size_t>(i)];
            if (!busy_)
                q.grid->setText(1, q.grid->col(), q.txtName->Text());
        });
        connect(p.cboType, &ComboWrapper::Click, this, [this, i] {
            Pane& q = panes_[static_cast<size_t>(i)];
            if (!busy_)
                q.grid->setText(2, q.grid->col(), q.cboType->Text());
        });
        for (ComboWrapper* v : {p.cboValue, p.lstValue}) {
            connect(v, &ComboWrapper::Click, this, [this, i, v] {
                if (!busy_)
                    panes_[static_cast<size_t>(i)].grid->setText(
                        3, panes_[static_cast<size_t>(i)].grid->col(), v->Text());
            });
            // The choices are worked out anew at each opening, since the kind of this column or
            // the partner in the other grid may have changed. The former state of busy_ is put
            // back, not simply false, so that an outer holder keeps its protection.
            connect(v, &ComboWrapper::DropDown, this, [this, i, v] {
                const bool was = busy_;
                busy_ = true;
                fillValueList(i, v);
                busy_ = was;
            });
            connect(v, &ComboWrapper::KeyDown, this,
                    [this, i](short& k, short& s) { onKeyDown(i, k, s); });
        }
        connect(p.cboType, &ComboWrapper::KeyDown, this,
                [this, i](short& k, short& s) { onKeyDown(i, k, s); });
        connect(p.txtName, &TextWrapper::KeyDown, this,
                [this, i](short& k, short& s) { onKeyDown(i, k, s); });
    }
    SplitterBar1 = new qel::SplitterBar(true, client_);
    SplitterBar1->setObjectName("SplitterBar1");
    connect(SplitterBar1, &qel::SplitterBar::moved, this, [this](int& pos) {
        splitterPos_ = pos - kSplitterCentre;
        arrangePanes();
    });
}

void frmCommandEditor::setUpGrid(int i) {
    Pane& p = panes_[static_cast<size_t>(i)];
    p.cboType->SetStyle(2);
    p.lstValue->SetStyle(2);
    p.cboValue->SetStyle(0);
    for (ComboWrapper* c : {p.cboType, p.cboValue, p.lstValue})
        c->hide();
    p.txtName->hide();
    qel::FlexGrid* g = p.grid;
    g->setRows(kRows);
    g->setCols(2);
    // The rows take their height from a combo box so that the in-place editors fit into the cells.
    g->setRowHeight(p.cboType->FullHeight() + 1);
    g->setColWidth(0, qel::twipsToPixels(kCaptionTwips));
    g->setColWidth(1, qel::twipsToPixels(kColumnTwips));
    g->setText(0, 1, "1");
    g->setText(1, 0, "DisplayName");
    g->setText(2, 0, "ObjectType");
    g->setText(3, 0, "Value");
    // The captions are designed for a narrower font: the column grows to show them whole.
    g->setColWidth(0, std::max(g->colWidth(0), g->textWidth(0)));
    p.editable.assign(2, 0);
    // Kinds the caller's test turns down are left out; without a test all ten are offered. A
    // transaction can still bring in a kind that is not listed, which leaveCell then keeps.
    for (int16_t k = 1; k <= 10; ++k) {
        const std::string name = KindNameByIndex(k);
        if (!kindPresent_ || kindPresent_(KindID(name)))
            p.cboType->AddItem(QString::fromStdString(name));
    }
    resizeGrid(i);
}

// Makes the grid end just behind its last column, which is what the scroll area measures its range
// by. It has to run after each change in the number of columns, or the new ones could not be
// scrolled to.
void frmCommandEditor::resizeGrid(int i) {
    qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
    g->resize(g->colPos(g->Cols() - 1) + g->colWidth(g->Cols() - 1) + 1,
              g->rowHeight() * kRows + 1);
}

// ---- members ----------------------------------------------------------------------------------

QString frmCommandEditor::DisplayName() const {
    return txtCommandName->text();
}

void frmCommandEditor::setDisplayName(const QString& name) {
    txtCommandName->setText(name);
}

int32_t frmCommandEditor::ID() const {
    // While a text that is no number is being typed, the ID is still the last valid one.
    const auto v = ParseCommandNumber(txtCommandID->text().toStdString());
    // The cast keeps all 32 bits, so a box showing 0xFFFFFFFF returns -1.
    return static_cast<int32_t>(
        v.value_or(ParseCommandNumber(lastValidId_.toStdString()).value_or(0)));
}

// Shows the ID as an unsigned number, -1 as 0xFFFFFFFF. lastValidId_ changes with the box because
// ID and normalizeCommandId fall back on it when the text cannot be read.
void frmCommandEditor::setID(int32_t newID) {
    lastValidId_ = QString::fromStdString(CommandHexText(static_cast<uint32_t>(newID)));
    txtCommandID->setText(lastValidId_);
}

void frmCommandEditor::SetTypeOfCommand(int32_t type) {
    inBroadcastClick_ = true;
    chkBroadcasting->setChecked(type == -1);
    inBroadcastClick_ = false;
    type_ = type;
}

// Above 1 the type is the number of the error handled, as picked in Combo1. The broadcast box
// stores -1 for a broadcast command and 0 for an ordinary one.
bool frmCommandEditor::isErrorHandler() const {
    return type_ > 1;
}

void frmCommandEditor::setQuery(const CModbusTransaction& t) {
    transactionToGrid(t, 1);
}

void frmCommandEditor::setResponse(const CModbusTransaction& t) {
    transactionToGrid(t, 2);
}

// Builds a new transaction from the cells at each call. Read it after ShowMe has returned with
// changes: by then accept has brought the last typed text into the grid.
std::shared_ptr<CModbusTransaction> frmCommandEditor::Query() const {
    return gridToTransaction(1);
}

std::shared_ptr<CModbusTransaction> frmCommandEditor::Response() const {
    return gridToTransaction(2);
}

// Copies the cells out of the widget without the caption column, so grid column c becomes cols[c -
// 1]. The flags in editable are indexed by grid column instead, with slot 0 unused, and a column
// past their end counts as not editable.
CommandGrid frmCommandEditor::gridModel(int i) const {
    const Pane& p = panes_[static_cast<size_t>(i)];
    CommandGrid g;
    for (int c = 1; c < p.grid->Cols(); ++c) {
        g.cols.push_back({p.grid->text(1, c).toStdString(), p.grid->text(2, c).toStdString(),
                          p.grid->text(3, c).toStdString(),
                          static_cast<size_t>(c) < p.editable.size() &&
                              p.editable[static_cast<size_t>(c)] != 0});
    }
    return g;
}

// The grid must already have the column, and callers hold busy_ so that filling cells moves no
// editor. Only editable grows here when it is too short.
void frmCommandEditor::setColumn(int i, int col, const CommandGridColumn& c) {
    Pane& p = panes_[static_cast<size_t>(i)];
    p.grid->setColWidth(col, qel::twipsToPixels(kColumnTwips));
    p.grid->setText(0, col, QString::number(col));
    p.grid->setText(1, col, QString::fromStdString(c.Name));
    p.grid->setText(2, col, QString::fromStdString(c.Kind));
    p.grid->setText(3, col, QString::fromStdString(c.Value));
    if (p.editable.size() <= static_cast<size_t>(col))
        p.editable.resize(static_cast<size_t>(col) + 1, 0);
    p.editable[static_cast<size_t>(col)] = c.Editable ? 1 : 0;
}

void frmCommandEditor::transactionToGrid(const CModbusTransaction& t, int side) {
    const int i = GridIndexOf(side);
    // Reads commandIdRef_, which therefore has to be set before the transactions: it decides which
    // column shows "ID" instead of its value.
    const CommandGrid g = TransactionToGrid(t, side, commandIdRef_);
    Pane& p = panes_[static_cast<size_t>(i)];
    busy_ = true;
    p.grid->setCols(static_cast<int>(g.cols.size()) + 1);
    // One flag per grid column including the captions: 3 frame objects need 4.
    p.editable.assign(g.cols.size() + 1, 0);
    for (size_t c = 0; c < g.cols.size(); ++c)
        setColumn(i, static_cast<int>(c) + 1, g.cols[c]);
    busy_ = false;
    resizeGrid(i);
}

std::shared_ptr<CModbusTransaction> frmCommandEditor::gridToTransaction(int side) const {
    const int i = GridIndexOf(side);
    // An "ID" cell stores the command ID as the unsigned number the box shows, so a large ID
    // never turns into the -1 that means "supplied by the user".
    return GridToTransaction(gridModel(i), side, gridModel(1 - i), qel::LongToUnsigned(ID()));
}

// ---- ShowMe, accept, cancel -------------------------------------------------------------------

bool frmCommandEditor::ShowMe(const std::vector<std::string>& inLinks,
                              const std::vector<std::string>& outLinks, int32_t messageScheme,
                              bool allowChanges, const std::string& inName,
                              const std::string& outName, bool& changes,
                              const std::string& errorList, const std::string& errorListData) {
    cancelled_ = false;
    inLinks_ = inLinks;
    outLinks_ = outLinks;
    scheme_ = messageScheme;
    allowChanges_ = allowChanges;
    if (isErrorHandler()) {
        setTextNumber(this, 1146, "Error handler editor");
        setTextNumber(Label1, 1147, "Error Handler Name:  ");
        setTextNumber(Label2, 1148, "Error Handler ID:  ");
        relabelForm(this);
        const auto names = splitText(errorList, kListSeparator);
        const auto values = splitText(errorListData, kListSeparator);
        Combo1->clear();
        // Entry 0 of the list is skipped. An error whose value is missing or no number gets 0 as
        // its data and is not preselected.
        for (size_t k = 1; k < names.size(); ++k) {
            const auto v = qel::TryParseDecimal(k < values.size() ? values[k] : std::string());
            const int data = v ? static_cast<int>(*v) : 0;
            Combo1->addItem(QString::fromStdString(names[k]), data);
            if (v && data == type_)
                Combo1->setCurrentIndex(Combo1->count() - 1);
        }
        // Qt selects the first item added to an empty box by itself. Without this, a type that is
        // not in the list would be shown under the name of another error.
        if (Combo1->findData(type_) < 0)
            Combo1->setCurrentIndex(-1);
        Combo1->show();
        Label3->show();
        chkBroadcasting->hide();
    }
    // Quit stays enabled as a way out. The broadcast box and the direction buttons can still be
    // clicked, but their handlers put the old state back, and accept tests allowChanges_ itself.
    if (!allowChanges) {
        for (QAction* a : {mnuExit, mnuAppendColumn, mnuInsertColumn, mnuDeleteColumn})
            a->setEnabled(false);
        txtCommandName->setReadOnly(true);
        txtCommandID->setReadOnly(true);
        for (auto& p : panes_) {
            p.txtName->setLocked(true);
            for (ComboWrapper* c : {p.cboType, p.cboValue, p.lstValue})
                c->setLocked(true);
        }
    }
    if (isErrorHandler() || scheme_ != 3) {
        fraDirection->hide();
    } else {
        // With no direction chosen so far the command starts as a query. This has to be settled
        // before the buttons are set and before arrangePanes picks the one pane it shows.
        if (instanceUsed_ == 0)
            instanceUsed_ = 1;
        Option1[static_cast<size_t>(GridIndexOf(instanceUsed_))]->setChecked(true);
        Option1[0]->setText(QString::fromStdString(outName));
        Option1[1]->setText(QString::fromStdString(inName));
        fraDirection->show();
    }
    panes_[0].grid->setText(0, 0, QString::fromStdString(outName));
    panes_[1].grid->setText(0, 0, QString::fromStdString(inName));
    layoutTopBar();
    // The grid entered last holds the focus when the window opens: the one the user sees first.
    const int first = scheme_ == 3 ? GridIndexOf(instanceUsed_) : 0;
    enterCell(1 - first);
    enterCell(first);
    arrangePanes();
    exec();
    // The two flags answer different questions: accepted_ is set once accept has passed its
    // checks, cancelled_ when the window was quit or closed.
    changes = accepted_;
    return !cancelled_;
}

// Readable text becomes the new last valid ID in its normal form, "255" turning into "0xFF". Any
// other text gives way to the last valid ID, so callers that want to complain about it must do so
// first.
void frmCommandEditor::normalizeCommandId() {
    if (const auto t = NormalizeHexText(txtCommandID->text().toStdString())) {
        lastValidId_ = QString::fromStdString(*t);
    }
    txtCommandID->setText(lastValidId_);
}

// Shows the numbered text as a warning, with marks such as XXXX replaced by the given values. It
// only informs: the callers set the focus on the place to mend and return false to stop accept.
void frmCommandEditor::refuse(int32_t textNumber,
                              const std::vector<std::pair<QString, QString>>& fills) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [mark, value] : fills)
        texts.emplace_back(mark.toStdString(), value.toStdString());
    std::vector<TextFill> marks(texts.begin(), texts.end());
    qel::msgBox(filledText(formText(textNumber), marks), qel::mb::OKOnly | qel::mb::Exclamation,
                formText(kTextWarning));
}

// Typing in cboValue does not reach the cell until the cell is left, so OK chosen in the middle of
// it would check and store the former value. The text is settled here without leaving the cell, so
// that after a refusal the editor is still there to go on with.
void frmCommandEditor::commitTypedValues() {
    for (int i = 0; i < 2; ++i) {
        Pane& p = panes_[static_cast<size_t>(i)];
        qel::FlexGrid* g = p.grid;
        // Every other editor writes into its cell at once.
        if (g->row() != 3 || g->col() < 1 || p.cboValue->isHidden() || valueEditor(i) != p.cboValue)
            continue;
        const bool was = busy_;
        busy_ = true;
        settleTypedValue(i);
        g->setText(3, g->col(), p.cboValue->Text());
        busy_ = was;
    }
}

bool frmCommandEditor::nameIsGiven() {
    // A command without a name cannot be told apart in the command list or the menus.
    if (!txtCommandName->text().trimmed().isEmpty())
        return true;
    refuse(kTextNoName, {});
    txtCommandName->setFocus();
    return false;
}

bool frmCommandEditor::idIsANumber() {
    if (NormalizeHexText(txtCommandID->text().toStdString())) {
        normalizeCommandId();
        return true;
    }
    // The last valid ID would be stored in its place without a word.
    refuse(kTextIdNoNumber, {{"XXXX", txtCommandID->text()}});
    txtCommandID->setFocus();
    txtCommandID->selectAll();
    return false;
}

void frmCommandEditor::refuseLeftId() {
    // Closed, quit or mended meanwhile: nothing left to refuse.
    if (!isVisible() || cancelled_ || QApplication::focusWidget() == txtCommandID)
        return;
    // Called for its effects: a readable text is normalised, any other is refused and the focus
    // goes back to the box.
    idIsANumber();
}

bool frmCommandEditor::idFitsItsCarriers() {
    // Every frame object that carries the ID takes it as its value, and the image keeps no more
    // of that value than the object's kind holds; the command file keeps 32 bits, so the
    // narrowest carrier sets the limit.
    int carrierGrid = -1;
    int carrierCol = 0;
    uint32_t limit = std::numeric_limits<uint32_t>::max();
    for (int i = 0; i < 2; ++i) {
        const qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
        for (int c = 1; c < g->Cols(); ++c) {
            if (!equalsNoCase(g->text(3, c).toStdString(), "ID"))
                continue;
            const auto kindMax = LargestValueOfKind(KindID(g->text(2, c).toStdString()));
            // Strictly smaller, so that among equal limits the first column found is named, the
            // query's before the response's. A word in column 2 and a byte in column 3 leave limit
            // 255 and column 3.
            if (kindMax && *kindMax < limit) {
                limit = *kindMax;
                carrierGrid = i;
                carrierCol = c;
            }
        }
    }
    const auto id = ParseCommandNumber(txtCommandID->text().toStdString());
    // An unreadable ID passes because accept has idIsANumber refuse it beforehand. Without a
    // carrier narrower than 32 bits there is no limit to test. An ID typed as -1 counts as
    // 4294967295 here and is too large for a byte or a word.
    if (carrierGrid < 0 || !id || *id <= limit)
        return true;
    // The limits are named as the command list shows IDs of that size: "0x00 to 0xFF".
    const int16_t digits = qel::HexDigitsShown(limit);
    refuse(kTextIdOutOfRange,
           {{"XXXX", txtCommandID->text()},
            {"LLLL", QString::fromStdString(qel::FormatHex(digits, 0))},
            {"HHHH", QString::fromStdString(qel::FormatHex(digits, limit))},
            {"ZZZZ", QString::number(carrierCol)},
            {"YYYY", panes_[static_cast<size_t>(carrierGrid)].grid->text(0, 0)}});
    txtCommandID->setFocus();
    txtCommandID->selectAll();
    return false;
}

bool frmCommandEditor::everyColumnIsComplete() {
    for (int i = 0; i < 2; ++i) {
        qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
        for (int c = 1; c < g->Cols(); ++c) {
            // A frame object without a kind cannot be built into a transaction later; one
            // without a value would be read back as supplied by the user while transactions
            // built from it take it as fixed.
            int row = 0;
            int32_t textNumber = 0;
            // The kind is tested before the value, so a freshly added column, empty in both, is
            // refused for its kind. The first incomplete column ends the search, which gives one
            // message per attempt.
            if (KindID(g->text(2, c).toStdString()) == 0) {
                row = 2;
                textNumber = kTextNoKind;
            } else if (g->text(3, c).trimmed().isEmpty()) {
                row = 3;
                textNumber = kTextNoValue;
            } else {
                continue;
            }
            refuse(textNumber, {{"XXXX", QString::number(c)}, {"YYYY", g->text(0, 0)}});
            // The grid of the other direction is not shown with message scheme 3.
            if (scheme_ != 3 || i == GridIndexOf(instanceUsed_)) {
                // The cell may be current already; entering it again gives its editor the focus.
                const bool current = g->row() == row && g->col() == c;
                g->setCurrent(row, c);
                if (current)
                    enterCell(i);
            }
            return false;
        }
    }
    return true;
}

void frmCommandEditor::accept() {
    if (!allowChanges_)
        return;
    // The order matters. Pending typing has to be in the grids before the checks read them, and
    // the ID must be known to be a number before its size is compared. The chain stops at the
    // first refusal, leaving the window open with the focus on the fault where it can be shown.
    commitTypedValues();
    if (!nameIsGiven() || !idIsANumber() || !idFitsItsCarriers() || !everyColumnIsComplete())
        return;
    // Takes both editors down and writes their texts back, so that the grids are final when Query
    // and Response read them.
    leaveCell(0);
    leaveCell(1);
    accepted_ = true;
    hide();
    QDialog::accept();
}

void frmCommandEditor::quit() {
    cancelled_ = true;
    hide();
    QDialog::reject();
}

// Qt calls this for Escape, among others. Going through quit sets cancelled_, so that ShowMe
// reports such an end as a cancellation as well.
void frmCommandEditor::reject() {
    quit();
}

void frmCommandEditor::closeEvent(QCloseEvent* e) {
    cancelled_ = true;
    QDialog::closeEvent(e);
}

// ---- top bar controls -------------------------------------------------------------------------

void frmCommandEditor::onBroadcastClicked() {
    if (inBroadcastClick_)
        return;
    inBroadcastClick_ = true;
    // A check box has no read-only state, so in a locked editor the click has already changed it
    // and is undone from type_.
    if (txtCommandName->isReadOnly())
        chkBroadcasting->setChecked(type_ == -1);
    else
        type_ = chkBroadcasting->isChecked() ? -1 : 0;
    inBroadcastClick_ = false;
}

void frmCommandEditor::onErrorType(int index) {
    if (index >= 0)
        type_ = Combo1->itemData(index).toInt();
}

void frmCommandEditor::onDirection(int index) {
    // The click has already moved the selection, so a locked editor selects the button of the
    // direction in use again.
    if (txtCommandID->isReadOnly()) {
        Option1[static_cast<size_t>(GridIndexOf(instanceUsed_))]->setChecked(true);
        return;
    }
    // Button 0 stands for side 1 and button 1 for side 2, the reverse of GridIndexOf. arrangePanes
    // then swaps the visible pane and updates the broadcast box.
    instanceUsed_ = index == 0 ? 1 : 2;
    arrangePanes();
}

// ---- cells and editors ------------------------------------------------------------------------

ComboWrapper* frmCommandEditor::valueEditor(int i) const {
    const Pane& p = panes_[static_cast<size_t>(i)];
    // Plain kinds get cboValue, which also takes typed numbers; the others get lstValue, which
    // only offers its list. The answer depends on the kind cell of the current column, so it holds
    // only until that cell or the column changes.
    return IsPlainKindName(p.grid->text(2, p.grid->col()).toStdString()) ? p.cboValue : p.lstValue;
}

// Puts the editor that suits the current row over the cell, loads it from the cell and gives it
// the focus. The grid's signal runs it after a move; code that changes the cells under an unmoved
// current cell, such as insertColumn, calls it directly.
void frmCommandEditor::enterCell(int i) {
    if (busy_)
        return;
    Pane& p = panes_[static_cast<size_t>(i)];
    qel::FlexGrid* g = p.grid;
    if (g->Cols() < 2) { // an empty frame: no editor, no column command
        currentGrid_ = i;
        updateColumnCommands(i);
        return;
    }
    // Captions cannot be edited. The move to a real cell brings the grid's signal and with it this
    // method again, so this pass ends here, before busy_ is raised, which would block the second
    // one.
    if (g->col() == 0) {
        g->setCurrent(g->row() == 0 ? 1 : g->row(), 1);
        return;
    }
    if (g->row() == 0) {
        g->setCurrent(1, g->col());
        return;
    }
    busy_ = true;
    currentGrid_ = i;
    placeEditors(i);
    const QString cell = g->text(g->row(), g->col());
    // Kept for Escape: restoreCell needs the text from before any change, which the cell itself
    // soon no longer has.
    p.entered = cell;
    QWidget* shown = nullptr;
    switch (g->row()) {
    case 1:
        p.txtName->setText(cell);
        shown = p.txtName;
        break;
    case 2: {
        const short k = findNoCase(p.cboType, cell);
        if (k >= 0)
            p.cboType->setListIndex(k);
        shown = p.cboType;
        break;
    }
    default: {
        ComboWrapper* v = valueEditor(i);
        fillValueList(i, v);
        shown = v;
        break;
    }
    }
    shown->show();
    shown->raise();
    shown->setFocus();
    // ensureVisible takes a point and margins around it. The middle of the cell with half its
    // width on either side brings the full width into view: for a cell from 120 to 240 that is 180
    // with a margin of 60.
    p.pane->ensureVisible(g->colPos(g->col()) + g->colWidth(g->col()) / 2,
                          g->rowPos(g->row()) + g->rowHeight() / 2, g->colWidth(g->col()) / 2,
                          g->rowHeight());
    updateColumnCommands(i);
    markCaptions(i, focus_ ? Mark::Focused : Mark::Unfocused);
    busy_ = false;
}

// The counterpart of enterCell: stores the editor's text, hides the editor and resets it. It
// relies on row and col still naming the cell being left, so direct callers must run it before
// they change the columns.
void frmCommandEditor::leaveCell(int i) {
    Pane& p = panes_[static_cast<size_t>(i)];
    qel::FlexGrid* g = p.grid;
    if (busy_ || g->col() == 0 || g->row() == 0)
        return;
    busy_ = true;
    switch (g->row()) {
    case 1:
        p.txtName->hide();
        g->setText(1, g->col(), p.txtName->Text());
        p.txtName->setText(QString());
        break;
    case 2:
        p.cboType->hide();
        // A kind the list does not hold (read from a file) stays unless another one was chosen.
        if (p.cboType->ListIndex() >= 0)
            g->setText(2, g->col(), p.cboType->Text());
        p.cboType->setListIndex(-1);
        break;
    default: {
        ComboWrapper* v = valueEditor(i);
        v->hide();
        // Only cboValue can hold free text. It must be settled before the next line stores it, or
        // a half-typed value would end up in the cell.
        if (v == p.cboValue)
            settleTypedValue(i);
        g->setText(3, g->col(), v->Text());
        if (v == p.cboValue)
            v->setListIndex(-1);
        break;
    }
    }
    // Has to happen while the old cell is still current, because markCaptions finds the captions
    // to recolour from the current row and column.
    markCaptions(i, Mark::Neutral);
    busy_ = false;
}

// Leaves a text that was picked from the list alone and normalises a typed one: "16" becomes
// "0x10". A text that is no number gives way to the one fillValueList remembered.
void frmCommandEditor::settleTypedValue(int i) {
    Pane& p = panes_[static_cast<size_t>(i)];
    ComboWrapper* v = p.cboValue;
    const short k = v->ListIndex();
    // The list index may still name an entry whose text has been typed over, so the texts are
    // compared too.
    if (k < 0 || v->List(k) != v->Text()) {
        const auto t = NormalizeHexText(v->Text().toStdString());
        v->setText(t ? QString::fromStdString(*t) : p.remembered);
    }
}

// Loads an editor with the choices for the current column and selects the one equal to the cell.
// Callers raise busy_ first, so that selecting an entry here is not taken for a choice of the user
// and written into the cell.
void frmCommandEditor::fillValueList(int i, ComboWrapper* editor) {
    Pane& p = panes_[static_cast<size_t>(i)];
    const int col = p.grid->col();
    const QString cell = p.grid->text(3, col);
    ValueChoiceContext ctx;
    ctx.column = col;
    ctx.commandIdRef = commandIdRef_;
    ctx.errorHandler = isErrorHandler();
    ctx.kind = p.grid->text(2, col).toStdString();
    ctx.links = i == 1 ? &inLinks_ : &outLinks_;
    ctx.messageScheme = scheme_;
    // The partner is looked up by name in the other grid as it stands now, so renaming an object
    // there changes what is offered here the next time the list is filled.
    ctx.otherShowsDepend = OtherShowsDepend(gridModel(1 - i), p.grid->text(1, col).toStdString());
    editor->Clear();
    for (const auto& s : ValueChoices(ctx))
        editor->AddItem(QString::fromStdString(s));
    short k = findNoCase(editor, cell);
    // A list-only cell keeps a text it does not offer (a number or a link read from a file):
    // it is offered as well, so merely leaving the cell writes it back unchanged.
    if (k < 0 && editor == p.lstValue && !cell.isEmpty()) {
        editor->AddItem(cell);
        k = static_cast<short>(editor->ListCount() - 1);
    }
    if (k >= 0)
        editor->setListIndex(k);
    else
        editor->setListIndex(-1);
    p.remembered = cell;
    // A number is no entry of the list, so cboValue shows it as free text instead of a selection.
    if (editor == p.cboValue && k < 0)
        editor->setText(cell);
}

// All four editors get the rectangle of the current cell, hidden ones included, so that the one
// shown next already lies in place. It runs again after a layout change.
void frmCommandEditor::placeEditors(int i) {
    Pane& p = panes_[static_cast<size_t>(i)];
    const qel::FlexGrid* g = p.grid;
    const QRect r(g->colPos(g->col()), g->rowPos(g->row()), g->colWidth(g->col()), g->rowHeight());
    p.txtName->setGeometry(r);
    for (ComboWrapper* c : {p.cboType, p.cboValue, p.lstValue})
        c->setGeometry(r);
}

// Colours the two captions that lead to the current cell: highlighted while the focus is in the
// pane, paler while it is elsewhere, and neutral once the cell is left.
void frmCommandEditor::markCaptions(int i, Mark mark) {
    qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
    QColor fore = qel::sys::WindowText(g);
    QColor back = qel::sys::Window(g);
    if (mark == Mark::Focused) {
        fore = qel::sys::HighlightText(g);
        back = qel::sys::Highlight(g);
    } else if (mark == Mark::Unfocused) {
        back = qel::sys::InactiveBorder(g);
    }
    // The points hold the column as x and the row as y, while the grid takes the row first. With
    // row 2 and column 3 current, the cells coloured are row 2, column 0 and row 0, column 3.
    for (const QPoint& c : {QPoint(0, g->row()), QPoint(g->col(), 0)}) {
        g->setCellForeColor(c.y(), c.x(), fore);
        g->setCellBackColor(c.y(), c.x(), back);
    }
}

void frmCommandEditor::updateColumnCommands(int i) {
    const Pane& p = panes_[static_cast<size_t>(i)];
    const int col = p.grid->col();
    mnuAppendColumn->setEnabled(false);
    // An empty frame has no cell to act on.
    if (col < 1) {
        mnuInsertColumn->setEnabled(false);
        mnuDeleteColumn->setEnabled(false);
        return;
    }
    const bool editable =
        static_cast<size_t>(col) < p.editable.size() && p.editable[static_cast<size_t>(col)] != 0;
    // Inserting and deleting depend on the flag of the current column, which an error handler
    // disregards. Appending also needs the last column to be current: of 3 frame objects, only the
    // third allows it.
    if (allowChanges_ && (editable || isErrorHandler())) {
        mnuInsertColumn->setEnabled(true);
        mnuDeleteColumn->setEnabled(true);
        mnuAppendColumn->setEnabled(col == p.grid->Cols() - 1);
    } else {
        mnuInsertColumn->setEnabled(false);
        mnuDeleteColumn->setEnabled(false);
    }
}

void frmCommandEditor::onFocusChanged(QWidget* now) {
    int inGrid = -1;
    for (int i = 0; i < 2; ++i) {
        // The in-place editors are descendants of the pane, so the focus in one of them counts as
        // being in that grid.
        if (now != nullptr && panes_[static_cast<size_t>(i)].pane->isAncestorOf(now))
            inGrid = i;
    }
    const bool had = focus_;
    // When the focus goes elsewhere, currentGrid_ keeps its value, so the column commands in the
    // menu still know which grid they act on.
    focus_ = inGrid >= 0;
    if (focus_) {
        currentGrid_ = inGrid;
        markCaptions(inGrid, Mark::Focused);
        updateColumnCommands(inGrid);
    } else if (had) {
        markCaptions(currentGrid_, Mark::Unfocused);
    }
}

// ---- column commands and keys -----------------------------------------------------------------

void frmCommandEditor::appendColumn() {
    if (!mnuAppendColumn->isEnabled())
        return;
    const int i = currentGrid_;
    Pane& p = panes_[static_cast<size_t>(i)];
    const int col = p.grid->Cols();
    busy_ = true;
    p.grid->setCols(col + 1);
    // The column starts empty, and everyColumnIsComplete refuses it until it has a kind and a
    // value. Its editable flag is set, so it can be deleted again.
    setColumn(i, col, {{}, {}, {}, true});
    busy_ = false;
    resizeGrid(i);
    // Moves only after busy_ is down, because leaveCell and enterCell ignore the grid's signals
    // while it is up: the old editor would stay open over the wrong cell.
    p.grid->setCurrent(p.grid->row(), col);
}

void frmCommandEditor::insertColumn() {
    const int i = currentGrid_;
    Pane& p = panes_[static_cast<size_t>(i)];
    // The Shift+Insert key comes here without the menu, so the state of the menu entry is tested
    // as the rule for both ways.
    if (!mnuInsertColumn->isEnabled() || p.grid->col() < 1)
        return;
    // gridModel reads cells only, so the open editor has to hand over its text first.
    leaveCell(i);
    CommandGrid g = gridModel(i);
    // Grid column 3 is cols[2]. The empty column takes that place, the old one becomes column 4,
    // and only the columns from 3 on need rewriting.
    const auto at = static_cast<size_t>(p.grid->col() - 1);
    g.cols.insert(g.cols.begin() + static_cast<std::ptrdiff_t>(at), {{}, {}, {}, true});
    busy_ = true;
    p.grid->setCols(static_cast<int>(g.cols.size()) + 1);
    for (size_t c = at; c < g.cols.size(); ++c)
        setColumn(i, static_cast<int>(c) + 1, g.cols[c]);
    busy_ = false;
    resizeGrid(i);
    // The current cell has not moved, so no signal would bring up its editor, which must now show
    // the empty column.
    enterCell(i);
}

void frmCommandEditor::deleteColumn() {
    const int i = currentGrid_;
    Pane& p = panes_[static_cast<size_t>(i)];
    // Fewer than 3 grid columns means captions and at most one frame object: the last object of a
    // frame cannot be deleted.
    if (!mnuDeleteColumn->isEnabled() || p.grid->Cols() < 3 || p.grid->col() < 1)
        return;
    leaveCell(i);
    CommandGrid g = gridModel(i);
    const auto at = static_cast<size_t>(p.grid->col() - 1);
    g.cols.erase(g.cols.begin() + static_cast<std::ptrdiff_t>(at));
    busy_ = true;
    // The columns to the right move one place to the left first; the grid then shrinks and drops
    // the last one, which is left over twice. With 4 objects and column 2 deleted, columns 3 and 4
    // are written to 2 and 3 before column 4 goes.
    for (size_t c = at; c < g.cols.size(); ++c)
        setColumn(i, static_cast<int>(c) + 1, g.cols[c]);
    p.grid->setCols(static_cast<int>(g.cols.size()) + 1);
    p.editable.resize(g.cols.size() + 1);
    busy_ = false;
    resizeGrid(i);
    enterCell(i);
}

void frmCommandEditor::moveCurrent(int i, int row, int col) {
    qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
    if (g->Cols() < 2)
        return; // an empty frame: no cell to move to
    // Limits the target to the editable cells, so Left in column 1 or Down in row 3 stays put.
    // With an empty frame the upper column limit would be 0, below the lower one, which std::clamp
    // does not allow; hence the test above.
    g->setCurrent(std::clamp(row, 1, kRows - 1), std::clamp(col, 1, g->Cols() - 1));
}

void frmCommandEditor::restoreCell(int i) {
    Pane& p = panes_[static_cast<size_t>(i)];
    qel::FlexGrid* g = p.grid;
    if (g->col() < 1 || g->row() < 1)
        return;
    // The editors write every change into the cell at once: the text to go back to is the one
    // the cell had when it was entered.
    const bool was = busy_;
    busy_ = true;
    g->setText(g->row(), g->col(), p.entered);
    switch (g->row()) {
    case 1:
        p.txtName->setText(p.entered);
        p.txtName->text1()->selectAll();
        break;
    case 2:
        p.cboType->setListIndex(findNoCase(p.cboType, p.entered));
        break;
    default: {
        ComboWrapper* v = valueEditor(i);
        // The old text is back in the cell by now, so filling the list also selects or shows it
        // and remembers it as the text to fall back on.
        fillValueList(i, v);
        if (QLineEdit* edit = v->combo1()->lineEdit())
            edit->selectAll();
        break;
    }
    }
    busy_ = was;
}

// Sees the keys of the in-place editors before they act on them. keyCode is a reference: setting
// it to 0 uses the key up, while a key left unchanged goes on to the editor as typing.
void frmCommandEditor::onKeyDown(int i, short& keyCode, short& shift) {
    if (!focus_)
        return;
    const qel::FlexGrid* g = panes_[static_cast<size_t>(i)].grid;
    if (shift == 0 && keyCode == qel::vk::Escape) {
        // Escape takes back the typing in the cell; it neither closes the window nor is text.
        keyCode = 0;
        restoreCell(i);
        return;
    }
    if (shift == 0) {
        // Without a modifier the cursor keys move between cells, not within the text. Home and End
        // go to the first and last column, Prior and Next to the name row and the value row.
        const int r = g->row();
        const int c = g->col();
        switch (keyCode) {
        case qel::vk::Left:
            moveCurrent(i, r, c - 1);
            break;
        case qel::vk::Right:
            moveCurrent(i, r, c + 1);
            break;
        case qel::vk::Up:
            moveCurrent(i, r - 1, c);
            break;
        case qel::vk::Down:
            moveCurrent(i, r + 1, c);
            break;
        case qel::vk::Home:
            moveCurrent(i, r, 1);
            break;
        case qel::vk::End:
            moveCurrent(i, r, g->Cols() - 1);
            break;
        case qel::vk::Prior:
            moveCurrent(i, 1, c);
            break;
        case qel::vk::Next:
            moveCurrent(i, kRows - 1, c);
            break;
        default:
            return;
        }
        keyCode = 0;
        return;
    }
    if (shift != 1)
        return;
    // The column keys never reach the editor, so they can neither paste nor cut: the user's
    // clipboard is left as it was.
    if (keyCode == qel::vk::Insert) {
        keyCode = 0;
        insertColumn();
    } else if (keyCode == qel::vk::Delete) {
        keyCode = 0;
        deleteColumn();
    }
}

// ---- layout -----------------------------------------------------------------------------------

bool frmCommandEditor::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) {
        arrangePanes();
    } else if (watched == Picture2 && e->type() == QEvent::Resize) {
        layoutTopBar();
    } else if (watched == txtCommandID && e->type() == QEvent::FocusOut) {
        // A menu, a message box or another window taking the keyboard for a while is no leaving
        // of the box: File > OK must still see what was typed, not the last valid ID.
        if (qel::LeavesTheEdit(txtCommandID, *static_cast<QFocusEvent*>(e))) {
            if (NormalizeHexText(txtCommandID->text().toStdString()))
                normalizeCommandId();
            else
                // Putting the last valid ID back would have OK store it without a word. Told once
                // the focus has settled where the user moved it, so the refusal takes it back.
                QTimer::singleShot(0, this, [this] { refuseLeftId(); });
        }
    }
    // Nothing is swallowed above, so the watched widgets still handle their resize and focus
    // events themselves.
    return QDialog::eventFilter(watched, e);
}

void frmCommandEditor::arrangePanes() {
    if (client_ == nullptr || topBarHeight_ == 0)
        return;
    const int cw = std::max(0, client_->width());
    const int ch = client_->height();
    // The splitter starts halfway down once the client area has its first real size.
    if (splitterPos_ == 0 && ch > topBarHeight_)
        splitterPos_ = topBarHeight_ + (ch - topBarHeight_) / 2;
    Picture2->setGeometry(0, 0, cw, topBarHeight_);
    // The panes keep 3 pixels clear on either side of the splitter position. With a client height
    // of 400 and a top bar of 30, the position starts at 30 + 370 / 2 = 215; the upper pane is 215
    // - 30 - 3 = 182 high, and the lower one runs from 218 to the end, also 182.
    const int lower = std::max(0, ch - (splitterPos_ + 3));
    QWidget* q = panes_[0].pane;
    QWidget* r = panes_[1].pane;
    const int upper = std::max(0, splitterPos_ - topBarHeight_ - 3);
    switch (scheme_) {
    default: {
        // Every scheme but 3 pairs query and response; scheme 2 shows the response first.
        QWidget* top = scheme_ == 2 ? r : q;
        QWidget* bottom = scheme_ == 2 ? q : r;
        top->setGeometry(0, topBarHeight_, cw, upper);
        bottom->setGeometry(0, splitterPos_ + 3, cw, lower);
        q->show();
        r->show();
        SplitterBar1->show();
        break;
    }
    case 3: {
        // With scheme 3 the broadcast box can be used only while the query is the direction in
        // use.
        chkBroadcasting->setEnabled(instanceUsed_ != 2);
        // Both are hidden before one is shown, so a change of direction does not leave the former
        // pane on top.
        q->hide();
        r->hide();
        QWidget* shown = panes_[static_cast<size_t>(GridIndexOf(instanceUsed_))].pane;
        shown->setGeometry(0, topBarHeight_, cw, std::max(0, ch - topBarHeight_));
        shown->show();
        SplitterBar1->hide();
        break;
    }
    }
    SplitterBar1->place(0, splitterPos_ - kSplitterTop, cw, kSplitterHeight);
    // The limits are compared with the centre line the bar reports, so kSplitterCentre is added to
    // them. With a top bar of 30 and a height of 400 they are 41 and 391, which keep the splitter
    // position within 40 to 390.
    SplitterBar1->setMinPos(topBarHeight_ + 10 + kSplitterCentre);
    SplitterBar1->setMaxPos(ch - 10 + kSplitterCentre);
    // The bar reaches one pixel into the lower pane: at position 215 it covers 213 to 218, where
    // the pane begins, so it has to lie on top.
    SplitterBar1->raise();
    placeEditors(0);
    placeEditors(1);
}

// Gives the right end of the bar to the controls that depend on the kind of command and shares the
// rest, d, between name and ID. An error handler in a bar of 1200 pixels has 200 each for the
// caption and the list of error types, which leaves d = 800.
void frmCommandEditor::layoutTopBar() {
    int w = Picture2->width();
    const int h = Picture2->height();
    int d = 0;
    if (isErrorHandler()) {
        Combo1->resize(w / 6, Combo1->height());
        Label3->resize(w / 6, Label3->height());
        d = w - 2 * (w / 6);
    } else {
        // Never narrower than their texts need, so the captions stay readable.
        if (scheme_ == 3) {
            const int dw = std::max(w / 5, fraDirection->sizeHint().width());
            fraDirection->setGeometry(w - dw, 0, dw, h);
            // The direction buttons take the outer right end first; the broadcast box is then
            // measured against what remains.
            w -= dw;
        }
        const int bw = std::max(w / 4, chkBroadcasting->sizeHint().width() + 10);
        chkBroadcasting->resize(bw, chkBroadcasting->height());
        d = w - bw;
    }
    d = std::max(d, 0);
    const int y = (h - txtCommandName->sizeHint().height()) / 2;
    chkBroadcasting->move(d + 10, y);
    Label3->move(d, y);
    Combo1->move(d + Label3->width(), y);
    const int f = d / 4;
    // A caption keeps its whole text; its box takes what is left of the half.
    const int h1 = txtCommandName->sizeHint().height();
    // With d = 800 each half is 400 wide and a caption gets 200, or more if its text needs it, but
    // not more than the half. The box behind it takes the remainder, which may shrink to 0 but not
    // below.
    const int f1 = std::min(std::max(f, Label1->sizeHint().width()), d / 2);
    const int f2 = std::min(std::max(f, Label2->sizeHint().width()), d - d / 2);
    Label1->setGeometry(0, y, f1, h1);
    txtCommandName->setGeometry(f1, y, std::max(0, d / 2 - f1), h1);
    Label2->setGeometry(d / 2, y, f2, h1);
    txtCommandID->setGeometry(d / 2 + f2, y, std::max(0, d - d / 2 - f2), h1);
}

} // namespace kiv
