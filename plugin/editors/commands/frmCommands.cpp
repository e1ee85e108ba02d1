/*
 * Runs a modal dialog over a caller's Modbus command list, either to pick one command or, in
 * manager mode, only to maintain the list. SelectCommand stores the context of the call, ShowList
 * keeps a pointer to the list, and FillCommandList builds the rows that pass the filters. A row
 * carries its command's 1-based list index as a tag, and the handlers use that tag, not the row
 * position, to find the command. New, edit and delete change the caller's list directly and then
 * rebuild the rows. The handlers can run while no list is attached, so they test commands_ for
 * null first.
 */
#include "plugin/editors/commands/frmCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "common/COutlookBorder.h"
#include "common/CRegSettings.h"
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/SysColors.h"
#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/commands/FormTexts.h"
#include "plugin/editors/commands/frmCommandEditor.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

namespace {

// Column 0 of a row holds the command's 1-based list index under this role, so sorting the rows
// does not lose the link to the command.
constexpr int kTagRole = Qt::UserRole;

// The narrow first columns never cut their header texts, which were sized for a narrower font.
void fitHeaderColumns(QTreeWidget* list) {
    // At 96 dots per inch, 345 twips are 23 pixels and 600 twips are 40. The larger of this and
    // the header's size hint wins.
    const int designed[] = {qel::twipsToPixels(345), qel::twipsToPixels(600)};
    for (int c = 0; c < 2; ++c)
        list->setColumnWidth(c, std::max(designed[c], list->header()->sectionSizeHint(c)));
}
constexpr const char* kSettingsApp = "KIVVRNConfig";
constexpr const char* kSettingsSection = "Settings";

// A padlock, closed or open: the row images of standard and user commands.
QIcon lockIcon(bool closed) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half circle.
    // The open shackle sits 3 pixels further right and 1 higher than the closed one.
    p.drawArc(closed ? QRect(4, 1, 8, 10) : QRect(7, 0, 8, 10), 0, 180 * 16);
    if (closed) {
        p.drawLine(4, 6, 4, 8);
        p.drawLine(12, 6, 12, 8);
    } else {
        // The open shackle gets only its right leg, at x 15, just outside the body, which spans x
        // 2 to 14.
        p.drawLine(15, 5, 15, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(closed ? QColor(200, 150, 30) : QColor(120, 170, 90));
    // Drawn last, so the body covers the lower ends of the closed shackle's legs, which reach y 8
    // while the body starts at y 7.
    p.drawRect(2, 7, 12, 8);
    return QIcon(pm);
}

// A stored sort setting that is no whole number in range gives the default.
int storedSetting(const std::string& name, int def, int low, int high) {
    const std::string text = qel::CRegSettings(kSettingsApp)
                                 .GetSetting(false, kSettingsSection, name, std::to_string(def));
    const auto v = qel::TryParseDecimal(text);
    // With limits 0 to 2, a stored "1" is taken, while "1.5", "3" or a word gives def.
    if (!v || *v != static_cast<int>(*v) || *v < low || *v > high)
        return def;
    return static_cast<int>(*v);
}

} // namespace

// Collects the IDs in a set and counts up from 1 until a number is missing: IDs 1, 2 and 4 give 3,
// an empty list gives 1. Duplicates collapse in the set, so the result is at most Count() + 1.
int32_t FirstFreeCommandID(const CModbusCommands& commands) {
    std::set<int32_t> used;
    for (int32_t i = 1; i <= commands.Count(); ++i)
        used.insert(commands.CommandID(i));
    int32_t n = 1;
    while (used.count(n) != 0)
        ++n;
    return n;
}

// Builds the window without a command list; commands_ stays null until ShowList, and updateEnabled
// does nothing before then. Text numbers are attached to the widgets first and relabelForm runs
// near the end, when all of them exist.
frmCommands::frmCommands(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCommands");
    setTextNumber(this, 1069, "Command List");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(qel::twipsToPixels(4320), qel::twipsToPixels(4725));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu* mnuFile = bar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    setTextNumber(mnuFile, 1037, "&File");
    mnuOK = mnuFile->addAction("&OK", this, [this] { raiseEvent([this] { onOK(); }); });
    mnuOK->setObjectName("mnuOK");
    setTextNumber(mnuOK, 1042, "&OK");
    mnuExit = mnuFile->addAction("&Quit", this, [this] { raiseEvent([this] { onExit(); }); });
    mnuExit->setObjectName("mnuExit");
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setTextNumber(mnuExit, 1030, "&Quit");
    QMenu* mnuCommand = bar->addMenu("&Command");
    mnuCommand->setObjectName("mnuCommand");
    setTextNumber(mnuCommand, 1015, "&Command");
    mnuNew =
        mnuCommand->addAction("New Command...", this, [this] { raiseEvent([this] { onNew(); }); });
    mnuNew->setObjectName("mnuNew");
    setTextNumber(mnuNew, 1022, "New Command...");
    mnuEdit = mnuCommand->addAction("Edit", this, [this] { raiseEvent([this] { onEdit(); }); });
    mnuEdit->setObjectName("mnuEdit");
    setTextNumber(mnuEdit, 1024, "Edit");
    mnuDelete =
        mnuCommand->addAction("Delete", this, [this] { raiseEvent([this] { onDelete(); }); });
    mnuDelete->setObjectName("mnuDelete");
    setTextNumber(mnuDelete, 1025, "Delete");

    body_ = new QWidget(this);
    body_->setObjectName("body");
    outer->addWidget(body_, 1);
    // body_ has no layout. The filter places the border and the list whenever body_ is resized,
    // and paints the border.
    body_->installEventFilter(this);
    Toolbar1 = new QToolBar(body_);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setIconSize(QSize(16, 16));
    const QStyle* st = style();
    btnNew = Toolbar1->addAction(st->standardIcon(QStyle::SP_FileIcon), "New", this,
                                 [this] { onNew(); });
    btnNew->setObjectName("New");
    // The buttons carry the same text numbers as the matching menu entries (1022, 1024, 1025),
    // here for their tooltips.
    btnNew->setProperty(qel::kTipIdProperty, 1022);
    btnNew->setToolTip("New Command...");
    btnEdit = Toolbar1->addAction(st->standardIcon(QStyle::SP_DialogOpenButton), "Edit", this,
                                  [this] { onEdit(); });
    btnEdit->setObjectName("Edit");
    btnEdit->setProperty(qel::kTipIdProperty, 1024);
    btnEdit->setToolTip("Edit");
    btnDelete = Toolbar1->addAction(st->standardIcon(QStyle::SP_TrashIcon), "Delete", this,
                                    [this] { onDelete(); });
    btnDelete->setObjectName("Delete");
    btnDelete->setProperty(qel::kTipIdProperty, 1025);
    btnDelete->setToolTip("Delete");
    border_ = std::make_unique<qel::COutlookBorder>();
    border_->Init(body_, Toolbar1);
    border_->setStyle(qel::COutlookBorder::Sunken);

    List1 = new QTreeWidget(body_);
    List1->setObjectName("List1");
    List1->setRootIsDecorated(false);
    List1->setColumnCount(3);
    List1->setHeaderLabels({"Lock", "ID", "Command Name:  "});
    // Only the third column has a text number; the empty entries keep the positions of the first
    // two, which have none.
    List1->setProperty(qel::kColumnTextIdsProperty, QVariantList{QVariant(), QVariant(), 1040});
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setAllColumnsShowFocus(true);
    List1->header()->setStretchLastSection(true);
    // The widget's own sorting is not switched on. Clicks must reach onHeaderClicked, which sorts
    // the rows and sets the arrow, and a header only reports clicks when its sections are
    // clickable.
    List1->header()->setSectionsClickable(true);
    List1->header()->setSortIndicatorShown(true);
    fitHeaderColumns(List1);
    List1->installEventFilter(this);
    connect(List1->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { onHeaderClicked(c); });
    connect(List1, &QTreeWidget::itemSelectionChanged, this, [this] { updateEnabled(); });
    // A double click edits in manager mode and otherwise counts as OK.
    connect(List1, &QTreeWidget::itemDoubleClicked, this,
            [this] { raiseEvent([this] { editOnDblClick_ ? onEdit() : onOK(); }); });

    // The name of a new command, relabelled with the window like any other text.
    newName_ = new QLabel(this);
    newName_->setObjectName("lblNewCommandName");
    setTextNumber(newName_, 1122, "New Command");
    // Not meant to be seen: onNew only reads its text as the default name.
    newName_->hide();

    relabelForm(this);
    // The key is a column number from 0 to 2; the order is 0 for ascending and 1 for descending.
    // Both must be set before ShowSortIcons reads them.
    sortKey_ = storedSetting("SortKey", 1, 0, 2);
    sortOrder_ = storedSetting("SortOrder", 0, 0, 1);
    ShowSortIcons();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

frmCommands::~frmCommands() {
    // Uses the same application and section names as storedSetting, so the next dialog finds these
    // values.
    qel::CRegSettings settings(kSettingsApp);
    settings.SaveSetting(false, kSettingsSection, "SortKey", std::to_string(sortKey_));
    settings.SaveSetting(false, kSettingsSection, "SortOrder", std::to_string(sortOrder_));
}

int32_t frmCommands::SelectCommand(CModbusCommands& commands,
                                   const std::vector<std::string>& inLinks,
                                   const std::vector<std::string>& outLinks, int32_t messageScheme,
                                   bool editOnDblClick, int32_t typeOfCommand,
                                   const std::string& errorList, const std::string& errorListData,
                                   pugi::xml_node options) {
    errorList_ = errorList;
    errorListData_ = errorListData;
    // Must be set before errorMode() is asked below, since that tests this field. A value above 1
    // means error handlers.
    typeOfCommand_ = typeOfCommand;
    QStringList headers{"Lock", "ID", "Command Name:  "};
    if (errorMode()) {
        setTextNumber(this, 1140, "Error Handler Commands");
        setTextNumber(findChild<QMenu*>("mnuCommand"), 1142, "&Error Handler");
        setTextNumber(mnuNew, 1143, "New Error Handler");
        setTextNumber(mnuEdit, 1144, "Edit Error Handler");
        setTextNumber(mnuDelete, 1145, "Delete Error Handler");
        headers[2] = "Error Handler Name";
        List1->setProperty(qel::kColumnTextIdsProperty, QVariantList{QVariant(), QVariant(), 1141});
    }
    List1->setHeaderLabels(headers);
    fitHeaderColumns(List1);
    // Needed again after the constructor's call, because error mode has just given the window,
    // menu and column other text numbers.
    relabelForm(this);
    cancelled_ = false;
    chosen_ = 0;
    editOnDblClick_ = editOnDblClick;
    mnuOK->setVisible(!editOnDblClick);
    inLinks_ = inLinks;
    outLinks_ = outLinks;
    messageScheme_ = messageScheme;
    // The rows must be there before exec(), which blocks until the dialog closes.
    ShowList(commands, typeOfCommand, options);
    exec();
    // chosen_ counts only when OK set it outside manager mode. For example, OK on the command with
    // index 4 returns 4, but in manager mode the same key press returns 0.
    const int32_t result = editOnDblClick_ || cancelled_ ? 0 : chosen_;
    // The list belongs to the caller, so the pointer is dropped before returning; the handlers
    // then see null and do nothing.
    commands_ = nullptr;
    return result;
}

// Keeps a pointer to commands, not a copy. Only SelectCommand clears it again, so a direct caller
// must keep the list alive while the dialog can still act on it.
void frmCommands::ShowList(CModbusCommands& commands, int32_t typeOfCommand,
                           pugi::xml_node options) {
    commands_ = &commands;
    typeOfCommand_ = typeOfCommand;
    options_ = options;
    FillCommandList();
}

void frmCommands::FillCommandList() {
    // Read before clear(), which removes the selection along with the rows.
    const int32_t keep = selectedTag();
    List1->clear();
    const CModbusCommands& c = *commands_;
    const bool userAllowed = UserCommandsAllowed(options_);
    const bool wantError = errorMode();
    // One width for every ID, wide enough for the largest: a wider ID is never cut to its low
    // byte, and the list still sorts by its text in the order of the numbers. IDs that fit a
    // byte keep two digits; wider ones take the width every other hex field takes.
    double largest = 0xFF;
    for (int32_t i = 1; i <= c.Count(); ++i)
        largest = std::max(largest, qel::LongToUnsigned(c.CommandID(i)));
    const int16_t digits = qel::HexDigitsShown(largest);
    for (int32_t i = 1; i <= c.Count(); ++i) {
        // Types above 1 are error handlers. They are listed only in error mode, and the other
        // types only outside it.
        if ((c.TypeOfCommand(i) > 1) != wantError)
            continue;
        // Standard commands occupy the first NumberOfStandardCommands places of the list.
        // EditStandard lifts their lock, so they are then treated like user commands.
        const bool standard = i <= c.NumberOfStandardCommands && !c.EditStandard;
        // Without permission for user commands only the locked standard ones remain, unless
        // EditStandard is on, which shows everything of the wanted kind.
        if (!standard && !c.EditStandard && !userAllowed)
            continue;
        auto* item = new QTreeWidgetItem;
        // Drawn once, when the first row is made, and then shared by all rows. A QPixmap needs the
        // running application, so these cannot be globals.
        static const QIcon locked = lockIcon(true);
        static const QIcon unlocked = lockIcon(false);
        item->setIcon(0, standard ? locked : unlocked);
        item->setData(0, kTagRole, i);
        item->setText(
            1, QString::fromStdString(qel::FormatHex(digits, qel::LongToUnsigned(c.CommandID(i)))));
        // Names come from a file: shown as plain text, never as markup.
        item->setText(2, QString::fromStdString(c.Name(i)));
        // When type -1 is asked for, commands of other types stay in the list but their ID and
        // name turn grey.
        if (typeOfCommand_ == -1 && c.TypeOfCommand(i) != -1) {
            item->setForeground(1, qel::sys::GrayText(List1));
            item->setForeground(2, qel::sys::GrayText(List1));
        }
        List1->addTopLevelItem(item);
    }
    btnNew->setEnabled(userAllowed);
    mnuNew->setEnabled(userAllowed);
    // The order matters: selectTag may fall back to the top row, which is known only after
    // sorting, and updateEnabled depends on the final selection.
    sortRows();
    selectTag(keep);
    updateEnabled();
}

void frmCommands::sortRows() {
    // Compares the column's text. Equal-width hex IDs make this match the numeric order; without
    // padding, "100" would come before "20".
    List1->sortItems(sortKey_, sortOrder_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int32_t frmCommands::selectedTag() const {
    const auto sel = List1->selectedItems();
    // 0 can stand for "nothing selected" because list indexes start at 1.
    return sel.isEmpty() ? 0 : sel.front()->data(0, kTagRole).toInt();
}

void frmCommands::selectTag(int32_t tag) {
    if (List1->topLevelItemCount() == 0)
        return;
    // The top row is the fallback when no row carries the tag, for example when the tag is 0 or
    // the command is filtered out. So a non-empty list ends up with a selection.
    QTreeWidgetItem* pick = List1->topLevelItem(0);
    for (int k = 0; k < List1->topLevelItemCount(); ++k) {
        if (List1->topLevelItem(k)->data(0, kTagRole).toInt() == tag)
            pick = List1->topLevelItem(k);
    }
    List1->setCurrentItem(pick);
    pick->setSelected(true);
}

void frmCommands::updateEnabled() {
    if (commands_ == nullptr)
        return;
    const int32_t tag = selectedTag();
    const bool any = List1->topLevelItemCount() > 0 && tag > 0;
    btnEdit->setEnabled(any);
    mnuEdit->setEnabled(any);
    mnuOK->setEnabled(any);
    // With 10 standard commands, index 10 cannot be deleted but 11 can; EditStandard allows both.
    // Editing stays enabled for standard commands, since onEdit opens them without permission to
    // change.
    const bool del = any && (commands_->EditStandard || tag > commands_->NumberOfStandardCommands);
    btnDelete->setEnabled(del);
    mnuDelete->setEnabled(del);
}

void frmCommands::onHeaderClicked(int column) {
    if (column == 0) {
        // The header moves its arrow by itself on a click. The lock column is not sortable here,
        // so the arrow is put back to the column in force.
        ShowSortIcons();
        return;
    }
    sortKey_ = column;
    // The order flips on each click on the ID or name column, also when the click changes the
    // column: from ID ascending, a click on the name gives name descending.
    sortOrder_ = sortOrder_ == 0 ? 1 : 0;
    sortRows();
    ShowSortIcons();
}

void frmCommands::ShowSortIcons() {
    List1->header()->setSortIndicator(sortKey_,
                                      sortOrder_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void frmCommands::onOK() {
    const int32_t tag = selectedTag();
    if (tag == 0 || commands_ == nullptr)
        return;
    // When type -1 is wanted, a command of type 0 is not accepted and the dialog stays open.
    if (typeOfCommand_ == -1 && commands_->TypeOfCommand(tag) == 0)
        return;
    chosen_ = tag;
    hide();
    QDialog::accept();
}

void frmCommands::onExit() {
    // This flag makes SelectCommand return 0.
    cancelled_ = true;
    hide();
    QDialog::reject();
}

bool frmCommands::runEditor(frmCommandEditor& editor, bool allowChanges, bool& changes) {
    editor.setWindowIcon(windowIcon());
    // The hook gets the editor after its fields are loaded but before ShowMe runs.
    if (editorHook_)
        editorHook_(editor);
    // Error handlers use scheme 3, whatever scheme the caller of SelectCommand passed.
    const int32_t scheme = errorMode() ? 3 : messageScheme_;
    return editor.ShowMe(inLinks_, outLinks_, scheme, allowChanges, commands_->InName,
                         commands_->OutName, changes, errorList_, errorListData_);
}

void frmCommands::onNew() {
    if (commands_ == nullptr || !mnuNew->isEnabled())
        return;
    CModbusCommands& c = *commands_;
    frmCommandEditor editor(this);
    editor.setDisplayName(newName_->text());
    editor.setID(FirstFreeCommandID(c));
    editor.SetTypeOfCommand(typeOfCommand_);
    editor.setCommandIDRef(c.CommandIDRef());
    if (errorMode())
        editor.setInstanceUsed(1);
    else if (const int32_t tag = selectedTag(); tag > 0)
        editor.setInstanceUsed(c.InstanceUsed(tag));
    // Index 0 lies outside the listed commands, which start at 1, and supplies the frames a new
    // command begins with.
    editor.setQuery(*c.Query(0));
    editor.setResponse(*c.Response(0));
    bool changes = false;
    if (runEditor(editor, true, changes)) {
        c.AddCustomCommand(editor.DisplayName().toStdString(), editor.ID(),
                           editor.GetTypeOfCommand(), editor.Query(), editor.Response(),
                           editor.InstanceUsed());
        c.Save();
        FillCommandList();
        // FillCommandList has restored the old selection. The added command is the last of the
        // list, so its index is Count().
        selectTag(c.Count());
        updateEnabled();
    }
}

void frmCommands::onEdit() {
    const int32_t i = selectedTag();
    if (commands_ == nullptr || i == 0)
        return;
    CModbusCommands& c = *commands_;
    frmCommandEditor editor(this);
    editor.setDisplayName(QString::fromStdString(c.Name(i)));
    editor.setID(c.CommandID(i));
    editor.setCommandIDRef(c.CommandIDRef());
    editor.SetTypeOfCommand(c.TypeOfCommand(i));
    editor.setInstanceUsed(errorMode() ? 1 : c.InstanceUsed(i));
    editor.setQuery(*c.Query(i));
    editor.setResponse(*c.Response(i));
    // A locked standard command still opens, but the editor is told not to allow changes.
    const bool allow = c.EditStandard || i > c.NumberOfStandardCommands;
    bool changes = false;
    if (runEditor(editor, allow, changes)) {
        c.ReplaceCustomCommand(i, editor.DisplayName().toStdString(), editor.ID(),
                               editor.GetTypeOfCommand(), editor.Query(), editor.Response(),
                               editor.InstanceUsed());
        // The file is written only when the editor reported changes through this flag. The rows
        // are rebuilt either way, and the unchanged index keeps the command selected.
        if (changes)
            c.Save();
        FillCommandList();
    }
}

void frmCommands::onDelete() {
    const int32_t i = selectedTag();
    // The state of mnuDelete, kept by updateEnabled, is what protects standard commands here;
    // there is no second check of the index.
    if (commands_ == nullptr || i == 0 || !mnuDelete->isEnabled())
        return;
    commands_->DeleteCustomCommand(i);
    commands_->Save();
    FillCommandList();
}

bool frmCommands::keyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        onExit();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The keypad's Enter carries KeypadModifier, so that bit is masked out first. Ctrl+Enter
        // then edits on both keys; Enter with any other modifiers counts as OK.
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
            onEdit();
        else
            onOK();
        return true;
    }
    return false;
}

void frmCommands::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    raiseEvent([&] { handled = keyDown(e); });
    // Escape and Enter do not get this far, because QDialog would handle them itself and bypass
    // onExit and onOK.
    if (!handled)
        QDialog::keyPressEvent(e);
}

bool frmCommands::eventFilter(QObject* watched, QEvent* e) {
    // Keys pressed in the list arrive here before the tree sees them. Returning true keeps a
    // handled key from it; arrows and letters pass on and move the selection.
    if (watched == List1 && e->type() == QEvent::KeyPress) {
        bool handled = false;
        raiseEvent([&] { handled = keyDown(static_cast<QKeyEvent*>(e)); });
        if (handled)
            return true;
    } else if (watched == body_ && e->type() == QEvent::Resize) {
        const int w = body_->width();
        const int h = body_->height();
        const int tb = Toolbar1->sizeHint().height();
        border_->Move(0, 0, w, tb + 2);
        const int top = tb + 5;
        // With a toolbar 26 high, the border is 28 high and the list starts at 31. A body only 20
        // high would give -11, so the height is held at 0.
        List1->setGeometry(0, top, w, std::max(0, h - top));
    } else if (watched == body_ && e->type() == QEvent::Paint) {
        QPainter p(body_);
        border_->Paint(p);
    }
    return QDialog::eventFilter(watched, e);
}

void frmCommands::closeEvent(QCloseEvent* e) {
    // The window's close button does not pass through onExit, so the cancel is recorded here too.
    cancelled_ = true;
    QDialog::closeEvent(e);
}

} // namespace kiv
