/*
 * Edits a row of typed values in a three-row grid: section names on top, value names below, values
 * at the bottom, with one shared editor laid over the current value cell. A caller clears the
 * cells, adds sections and their objects, then calls Paint, which fills the grid and enters the
 * first column. From there every move runs through goToColumn: leaveCell checks and stores the
 * editor's value, col_ changes, enterCell loads the next one. busy_ mutes the signals the code
 * causes itself, entered_ says the editor holds an uncommitted cell, and hidden_ and parked_ cover
 * the times when the editor has no room.
 */
#include "plugin/editors/frame/FrameEdit.h"

#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <limits>

namespace kiv {

namespace fr = kiv::frame;

namespace {

// Text numbers for formText: the first two are the messages undo shows, the third is the title of
// its box.
constexpr int32_t kTextAreaRefused = 1067;
constexpr int32_t kTextIntervalRefused = 1171;
constexpr int32_t kTextTitle = 1111;
constexpr double kColumnTwips = 1800;
// Row 0 holds the section names, so the three rows are section, name and value.
constexpr int kNameRow = 1;
constexpr int kValueRow = 2;

// Kinds whose sections are checked as a whole after an edit.
constexpr int32_t kKindData = 32;
constexpr int32_t kKindVariableData = 33;
// CheckEditedObject tests these two as the ends of a range, so kind 20 between them is checked as
// an interval too.
constexpr int32_t kKindByteInterval = 19;
constexpr int32_t kKindDWordInterval = 21;

// The inner area: it paints the caption strip's frame on itself.
class Surface : public QWidget {
public:
    using QWidget::QWidget;
    // Set by the owner, which can then draw on this widget through its own border objects; an
    // empty function paints nothing.
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (paint) {
            QPainter p(this);
            paint(p);
        }
    }
};

// QTableWidget returns null for a cell that was never filled, so the item is made on first use;
// setItem hands its ownership to the grid. Being enabled only, it can be neither selected nor
// edited in place.
QTableWidgetItem* itemAt(QTableWidget* grid, int row, int col) {
    QTableWidgetItem* item = grid->item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    }
    return item;
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The editor is a child of the grid's viewport, not of the grid, so the rectangles visualRect
// returns serve directly as its geometry and it is clipped with the cells. That is why it is
// created in the body, once the grid exists.
FrameEdit::FrameEdit(QWidget* parent)
    : QWidget(parent), Picture1(new Surface(this)), Label1(new QLabel(Picture1)),
      MSFlexGrid1(new QTableWidget(3, 1, Picture1)), FrameObject1(nullptr) {
    setObjectName(QStringLiteral("FrameEdit1"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    FrameObject1 = new FrameObject(MSFlexGrid1->viewport());

    Label1->setTextFormat(Qt::PlainText);
    Label1->setAutoFillBackground(true);
    Label1->hide();
    captionHeight_ = Label1->sizeHint().height() + 4;

    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setFrameShape(QFrame::NoFrame);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    MSFlexGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    MSFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One pixel more than the editor needs: placeEditor takes a pixel off the right and bottom of
    // the cell to leave the grid lines visible.
    for (int r = 0; r < 3; ++r) {
        MSFlexGrid1->setRowHeight(r, FrameObject1->FullHeight() + 1);
    }
    MSFlexGrid1->installEventFilter(this);
    FrameObject1->hide();

    outer_.setStyle(qel::COutlookBorder::Sunken);
    outer_.Init(this, Picture1);
    captionFrame_.setStyle(qel::COutlookBorder::Raised);
    captionFrame_.Init(Picture1, Label1);
    // The cast holds because the constructor itself creates Picture1 as a Surface; a change of
    // that type must change this line too.
    static_cast<Surface*>(Picture1)->paint = [this](QPainter& p) {
        if (Label1->isVisible()) {
            captionFrame_.Paint(p);
        }
    };

    // Both arguments are references: editorKey sets code to 0 to report that it has used the key.
    FrameObject1->setKeyDownHandler([this](short& code, short& shift) { editorKey(code, shift); });
    connect(FrameObject1, &FrameObject::Change, this, [this] { editorChanged(); });
    // Reacts to moves made by the grid itself, such as a mouse click. The code's own
    // setCurrentCell calls run under busy_ and stop here, otherwise goToColumn would call itself
    // again; a column of -1 means the grid has no current cell.
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this, [this](int, int col, int, int) {
        if (busy_ || col < 0) {
            return;
        }
        raiseEvent([this, col] { goToColumn(col); });
    });
    connect(MSFlexGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeEditor(); });
    connect(MSFlexGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeEditor(); });
    // The grid shows or drops its scroll bars after a resize has passed: the cell being edited is
    // brought back into view then as well.
    connect(MSFlexGrid1->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { keepCurrentInView(); });
    connect(MSFlexGrid1->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { keepCurrentInView(); });
    connect(qApp, &QApplication::focusChanged, this, &FrameEdit::focusMoved);
}

// The child widgets are deleted by the base class, after the members of this class are gone. Focus
// changes and cell signals raised during that time must not reach them, hence the disconnect and
// the raised busy_.
FrameEdit::~FrameEdit() {
    disconnect(qApp, &QApplication::focusChanged, this, &FrameEdit::focusMoved);
    busy_ = true;
}

// Drops all cells without committing the one being edited. The name cell gets its normal colours
// back first, while col_ still tells which one was highlighted. One blank cell stays at index 0,
// so real cells count from 1 and cells_[i] belongs to column i - 1.
void FrameEdit::ClearFrames() {
    if (cells_.size() > 1 && col_ < MSFlexGrid1->columnCount()) {
        QTableWidgetItem* name = itemAt(MSFlexGrid1, kNameRow, col_);
        name->setBackground(qel::sys::Window(this));
        name->setForeground(qel::sys::WindowText(this));
    }
    cells_.assign(1, Cell{});
    entered_ = false;
    parked_ = false;
    FrameObject1->hide();
    sectionCount_ = 0;
    sectionName_.clear();
}

// The counter tells sections apart even when they share a name: SectionValue goes by the number,
// while Change and the joined name cells in Paint go by the name.
void FrameEdit::AddSection(const QString& Name) {
    sectionName_ = Name;
    ++sectionCount_;
}

// The cell joins the section added last, so AddSection has to come first. The grid shows nothing
// of it until the next Paint.
void FrameEdit::AddFrameObject(const QString& Name, const QString& OptName, int16_t iType,
                               const QString& Value, double Min, double Max, const QString& List,
                               const QString& ListData, int32_t FrameObjectID) {
    cells_.push_back(Cell{sectionName_, sectionCount_, Name, iType, Value, Min, Max, List, ListData,
                          FrameObjectID, OptName});
}

// Replaces whatever the editor holds with the stored cell. undo depends on this to throw away a
// refused entry.
void FrameEdit::initEditor(const Cell& c) {
    FrameObject1->Init(c.Name, c.iType, c.Value, c.Min, c.Max, c.List, c.ListData);
}

// The two XML nodes are kept for the later area checks. They are only handles, so the documents
// behind them must outlive the editing.
void FrameEdit::Paint(int32_t InstanceType, pugi::xml_node Config, pugi::xml_node Options) {
    instanceType_ = InstanceType;
    config_ = Config;
    options_ = Options;
    const int count = static_cast<int>(cells_.size()) - 1;
    if (count == 0) {
        MSFlexGrid1->setColumnWidth(0, 0);
        FrameObject1->hide();
        return;
    }
    // Changing the column count and the current cell raises signals that would otherwise enter or
    // leave cells while the grid is half filled.
    busy_ = true;
    MSFlexGrid1->clearSpans();
    MSFlexGrid1->setColumnCount(count);
    const int width = qel::twipsToPixels(kColumnTwips);
    const QColor grey = qel::sys::GrayText(this);
    const QColor text = qel::sys::WindowText(this);
    for (int i = 1; i <= count; ++i) {
        const Cell& c = cells_[i];
        const int col = i - 1;
        // Each cell passes through the editor once, only so that Text() yields the value as the
        // editor would display it.
        initEditor(c);
        MSFlexGrid1->setColumnWidth(col, width);
        itemAt(MSFlexGrid1, 0, col)->setText(c.Section);
        itemAt(MSFlexGrid1, kNameRow, col)->setText(c.Name);
        QTableWidgetItem* value = itemAt(MSFlexGrid1, kValueRow, col);
        value->setText(FrameObject1->Text());
        value->setForeground(fr::IsReadOnly(c.iType) ? grey : text);
        for (int r = 0; r < 3; ++r) {
            itemAt(MSFlexGrid1, r, col)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Neighbouring columns with the same section name share one name cell.
    for (int first = 0; first < count;) {
        int last = first;
        // With sections A, A, B the first pass starts at column 0 and stops at 1, because
        // cells_[3] is B; columns 0 and 1 are joined. The next pass starts at 2, finds no
        // neighbour and sets no span.
        while (last + 1 < count && cells_[last + 2].Section == cells_[first + 1].Section) {
            ++last;
        }
        if (last > first) {
            MSFlexGrid1->setSpan(0, first, 1, last - first + 1);
        }
        first = last + 1;
    }
    col_ = 0;
    MSFlexGrid1->setCurrentCell(kNameRow, 0);
    // Must be cleared before enterCell, which does nothing while it is set.
    busy_ = false;
    enterCell();
}

// Loads the current cell into the editor. Under busy_, placeEditor only sets the geometry and
// hidden_, and a change reported while loading is ignored by editorChanged. entered_ is set even
// when there is no room to show the editor, so that showEvent and later scrolling can bring it up.
void FrameEdit::enterCell() {
    if (busy_ || cells_.size() < 2) {
        return;
    }
    busy_ = true;
    placeEditor();
    initEditor(cells_[current()]);
    if (!hidden_) {
        FrameObject1->show();
        focusEditor();
    }
    MSFlexGrid1->setCurrentCell(kNameRow, col_);
    colourNameCell();
    entered_ = true;
    busy_ = false;
}

void FrameEdit::focusEditor() {
    // A control not shown yet has no room for the editor; showEvent gives it the focus then.
    if (!FrameObject1->isVisible()) {
        return;
    }
    FrameObject1->setFocus();
    // The first key typed replaces the value, as in any cell of a grid.
    FrameObject1->HighLight();
}

// Commits the edited cell: check, store, show the text in the grid, then hide the editor. The
// check comes before the value is read, because a refusal reloads the stored value and that is
// what gets stored again.
void FrameEdit::leaveCell() {
    // A cell left already keeps its value: the editor no longer holds it.
    if (busy_ || !entered_) {
        return;
    }
    entered_ = false;
    busy_ = true;
    // Lowers busy_ on every way out, the early return and an exception included; left raised, it
    // would block all further editing.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{busy_};
    CheckEditedObject();
    if (cells_.size() < 2) {
        return;
    }
    Cell& c = cells_[current()];
    c.Value = FrameObject1->Value();
    const QString text = FrameObject1->Text();
    itemAt(MSFlexGrid1, kValueRow, col_)->setText(text);
    if (c.iType == fr::Numeric || c.iType == fr::Text || c.iType == fr::Hex) {
        emit ValueChanged(QString::number(current()), c.SectionIndex, text, c.Value);
    }
    MSFlexGrid1->setCurrentCell(kNameRow, col_);
    QTableWidgetItem* name = itemAt(MSFlexGrid1, kNameRow, col_);
    name->setBackground(qel::sys::Window(this));
    name->setForeground(qel::sys::WindowText(this));
    FrameObject1->hide();
}

// leaveCell must run while col_ still names the old column, since it writes there. Scrolling comes
// before enterCell so that placeEditor measures the value cell at its final position. Called with
// the same column, it commits the value and loads it afresh.
void FrameEdit::goToColumn(int col) {
    leaveCell();
    col_ = col;
    busy_ = true;
    MSFlexGrid1->setCurrentCell(kNameRow, col);
    MSFlexGrid1->scrollTo(MSFlexGrid1->model()->index(kValueRow, col));
    busy_ = false;
    enterCell();
}

// The stored value is back in the editor before the box opens, so the refused entry is no longer
// there while the message waits.
void FrameEdit::undo(int32_t text) {
    initEditor(cells_[current()]);
    qel::msgBox(formText(text), qel::mb::OKOnly, formText(kTextTitle));
}

// Looks up an option in the current cell's section by its name, ignoring case; with duplicates the
// last one counts. The cell being edited is read from the editor, as its stored value is still the
// old one: stored 4, typed 8, gives 8. A missing option or unreadable text gives 0.
double FrameEdit::SectionValue(const QString& optName) {
    const int cur = current();
    const int16_t section = cells_[cur].SectionIndex;
    int found = 0;
    for (int i = 1; i < static_cast<int>(cells_.size()); ++i) {
        if (cells_[i].SectionIndex == section && sameText(cells_[i].OptName, optName)) {
            found = i;
        }
    }
    if (found == 0) {
        return 0;
    }
    const QString value = found == cur ? FrameObject1->Value() : cells_[found].Value;
    return fr::ReadTyped(value.toStdString()).value_or(0);
}

void FrameEdit::CheckEditedObject() {
    const int cur = current();
    if (cells_.size() < 2 || cur >= static_cast<int>(cells_.size())) {
        return;
    }
    // A button cell is not checked, nor is the cell directly to its right. The test for cur above
    // 1 keeps the blank cell at index 0 out of it.
    if (cells_[cur].iType == fr::Button || (cur > 1 && cells_[cur - 1].iType == fr::Button)) {
        return;
    }
    const int32_t kind = cells_[cur].FrameObjectID;
    if (kind == kKindData || kind == kKindVariableData) {
        const double address = SectionValue("[Address]");
        double length = SectionValue("[MaxLength]");
        // Zero also stands for a section that has no [MaxLength] at all, so both cases fall back
        // to [Length].
        if (length == 0) {
            length = SectionValue("[Length]");
        }
        const double swap = SectionValue("[ByteSwap]");
        // A length or address beyond what the memory rules count in can never fit.
        const bool outside = length < std::numeric_limits<int16_t>::min() ||
                             length > std::numeric_limits<int16_t>::max() ||
                             address < std::numeric_limits<int32_t>::min() ||
                             address > std::numeric_limits<int32_t>::max();
        // Converting a double that does not fit the integer type is undefined, so the range is
        // tested first. A length of 40000 exceeds 32767: outside is true, len becomes 0, and the
        // condition below is decided without converting the address or calling AreaOverflow.
        const auto len = static_cast<int16_t>(outside ? 0 : length);
        if (outside ||
            AreaOverflow(instanceType_, static_cast<int32_t>(address), len, options_, config_) ||
            !ByteSwapFits(static_cast<int32_t>(swap), len)) {
            undo(kTextAreaRefused);
        }
        return;
    }
    if (kind >= kKindByteInterval && kind <= kKindDWordInterval) {
        // Equal ends are accepted: 5 to 5 passes, 6 to 5 is refused. If both options are missing,
        // both read as 0 and pass.
        if (SectionValue("[MinValue]") > SectionValue("[MaxValue]")) {
            undo(kTextIntervalRefused);
        }
    }
}

// Reports each change while the cell is still being edited; the stored value is left alone until
// leaveCell. After a refusal the signal carries the reloaded value, not the refused one.
void FrameEdit::editorChanged() {
    if (busy_ || !entered_ || cells_.size() < 2) {
        return;
    }
    CheckEditedObject();
    const Cell& c = cells_[current()];
    emit ValueChanged(c.OptName, c.SectionIndex, FrameObject1->Text(), FrameObject1->Value());
}

// Handles the plain navigation keys for both the editor and the grid; with any modifier the key is
// left to them. A used key is reported by setting KeyCode to 0.
void FrameEdit::editorKey(short& KeyCode, short& Shift) {
    if (Shift != 0 || cells_.size() < 2) {
        return;
    }
    // The blank cell takes one place in the count: three real cells make a size of 4, so the last
    // column is 2. Right in that column yields min(2, 3), which is 2, and no move.
    const int last = static_cast<int>(cells_.size()) - 2;
    int target = col_;
    switch (KeyCode) {
    case qel::vk::Left:
        target = std::max(0, col_ - 1);
        break;
    case qel::vk::Right:
        target = std::min(last, col_ + 1);
        break;
    case qel::vk::Home:
        target = 0;
        break;
    case qel::vk::End:
        target = last;
        break;
    case qel::vk::Up:
    case qel::vk::Down:
    case qel::vk::Prior:
    case qel::vk::Next:
        // Entering always makes the name row current: these only commit and set up again.
        break;
    default:
        return;
    }
    const short key = KeyCode;
    // Cleared even when the target is the current column, so Left in the first column is swallowed
    // without committing anything.
    KeyCode = 0;
    const bool moves = target != col_;
    const bool stays =
        key == qel::vk::Up || key == qel::vk::Down || key == qel::vk::Prior || key == qel::vk::Next;
    if (moves || stays) {
        goToColumn(target);
    }
}

// Fits the editor to the visible part of the current value cell, or hides it when none is left.
// hidden_ records the outcome for enterCell and showEvent, which decide on showing and focus.
void FrameEdit::placeEditor() {
    hidden_ = false;
    if (cells_.size() < 2 || col_ >= MSFlexGrid1->columnCount()) {
        hidden_ = true;
        FrameObject1->hide();
        return;
    }
    // The viewport already leaves out the scroll bars the grid shows; what of the value cell
    // lies inside it is the room the editor has.
    const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(kValueRow, col_));
    // A cell 120 pixels wide that is scrolled 40 pixels off to the left loses one pixel for the
    // grid line and 40 to the edge, which leaves 79 if the viewport is wide enough.
    const QRect room = cell.adjusted(0, 0, -1, -1).intersected(MSFlexGrid1->viewport()->rect());
    if (room.width() < 1 || room.height() < 1) {
        hidden_ = true;
        // A focused widget that hides hands the keys to the next one in the chain, and for the
        // grid that is a Tab to the next column. The keys wait on the grid instead, which moves
        // no cell, until the room comes back; the editor is hidden before it loses them, so
        // that what is typed stays in it as typed, neither committed nor formatted.
        if (FrameObject1->holds(QApplication::focusWidget())) {
            parked_ = true;
            const bool tabs = MSFlexGrid1->tabKeyNavigation();
            MSFlexGrid1->setTabKeyNavigation(false);
            FrameObject1->hide();
            MSFlexGrid1->setTabKeyNavigation(tabs);
            MSFlexGrid1->setFocus(Qt::OtherFocusReason);
        }
        FrameObject1->hide();
        return;
    }
    FrameObject1->setGeometry(room);
    // Under busy_ the caller shows the editor itself. The keys return only if they still wait on
    // the grid; if the user has moved the focus elsewhere meanwhile, it is not pulled back.
    if (!busy_) {
        FrameObject1->show();
        if (parked_ && MSFlexGrid1->hasFocus()) {
            // Back where the typing stopped: no selection, so the next key adds to the text.
            FrameObject1->setFocus(Qt::ActiveWindowFocusReason);
        }
        parked_ = false;
    }
}

void FrameEdit::keepCurrentInView() {
    // A smaller window must not take the cell being edited out of view: the grid scrolls to it,
    // and the editor stays over it with its text and the keys.
    if (entered_ && !busy_ && col_ < MSFlexGrid1->columnCount()) {
        MSFlexGrid1->scrollTo(MSFlexGrid1->model()->index(kValueRow, col_));
    }
}

// The name cell marks the current column: highlighted while the control has the focus, in the
// inactive colour when it does not. leaveCell puts the normal colours back.
void FrameEdit::colourNameCell() {
    if (cells_.size() < 2 || col_ >= MSFlexGrid1->columnCount()) {
        return;
    }
    QTableWidgetItem* name = itemAt(MSFlexGrid1, kNameRow, col_);
    if (focus_) {
        name->setBackground(qel::sys::Highlight(this));
        name->setForeground(qel::sys::HighlightText(this));
    } else {
        name->setBackground(qel::sys::InactiveBorder(this));
        name->setForeground(qel::sys::WindowText(this));
    }
}

// isAncestorOf looks only within one window, so the editor is asked separately about widgets it
// counts as its own.
bool FrameEdit::holds(const QWidget* w) const {
    return w != nullptr && (w == this || isAncestorOf(w) || FrameObject1->holds(w));
}

// Called for every focus change in the application, but acts only when the focus enters or leaves
// this control as a whole; moves between its own parts change nothing.
void FrameEdit::focusMoved(QWidget*, QWidget* now) {
    const bool has = holds(now);
    if (has == focus_) {
        return;
    }
    focus_ = has;
    if (!FrameObject1->isHidden()) {
        colourNameCell();
    }
}

// Commits the cell being edited first, so its typed value is included; that cell is left and not
// entered again here. The blank first entry keeps the positions equal to the cell numbers, which
// start at 1.
std::vector<std::string> FrameEdit::Values() {
    leaveCell();
    std::vector<std::string> values;
    values.reserve(cells_.size());
    values.emplace_back();
    for (size_t i = 1; i < cells_.size(); ++i) {
        values.push_back(cells_[i].Value.toStdString());
    }
    return values;
}

// Index counts from 1 like the cells; at() throws std::out_of_range for an index beyond them, here
// and in the next two getters.
QString FrameEdit::Section(int16_t Index) const {
    return cells_.at(Index).Section;
}

QString FrameEdit::ObjName(int16_t Index) const {
    return cells_.at(Index).Name;
}

int32_t FrameEdit::ObjID(int16_t Index) const {
    return cells_.at(Index).FrameObjectID;
}

// Sets a value from outside in the first cell whose section and name match, ignoring case; with no
// match nothing happens.
void FrameEdit::Change(const QString& Section, const QString& Name, const QString& Text,
                       const QString& Value) {
    for (int i = 1; i < static_cast<int>(cells_.size()); ++i) {
        Cell& c = cells_[i];
        if (!sameText(c.Section, Section) || !sameText(c.Name, Name)) {
            continue;
        }
        c.Value = Value;
        if (i == current() && entered_) {
            leaveCell();
            itemAt(MSFlexGrid1, kValueRow, i - 1)->setText(Text);
            // leaveCell has just stored the editor's old content over the value set above, so it
            // is written again before enterCell loads it.
            cells_[i].Value = Value;
            enterCell();
        } else {
            itemAt(MSFlexGrid1, kValueRow, i - 1)->setText(Text);
        }
        return;
    }
}

QString FrameEdit::Caption() const {
    return Label1->text();
}

void FrameEdit::NewCaption(const QString& caption) {
    Label1->setText(caption);
    layoutParts();
}

QColor FrameEdit::BackColor() const {
    return Label1->palette().color(QPalette::Window);
}

void FrameEdit::NewColor(const QColor& colour) {
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, colour);
    Label1->setPalette(p);
}

QFont FrameEdit::Font() const {
    return MSFlexGrid1->font();
}

void FrameEdit::NewFont(const QFont& font) {
    MSFlexGrid1->setFont(font);
    FrameObject1->NewFont(font);
    Label1->setFont(font);
    layoutParts();
}

// Gives the lower left corner of the editor in screen coordinates and its width, all converted to
// twips, so a list can open right below it.
void FrameEdit::GetDropdownPoint(int32_t& X, int32_t& Y, int32_t& Width) const {
    const QPoint topLeft = FrameObject1->mapToGlobal(QPoint(0, 0));
    X = static_cast<int32_t>(qel::pixelsToTwips(topLeft.x()));
    Y = static_cast<int32_t>(qel::pixelsToTwips(topLeft.y() + FrameObject1->height()));
    Width = static_cast<int32_t>(qel::pixelsToTwips(FrameObject1->width()));
}

// The outer border is moved first, since the size of Picture1 is read afterwards. The current cell
// is scrolled into view before placeEditor measures it; the other way round the editor could be
// hidden for a cell that is about to appear.
void FrameEdit::layoutParts() {
    outer_.Move(0, 0, width(), height());
    int top = 0;
    const int inner = Picture1->width();
    if (Label1->text().isEmpty()) {
        Label1->hide();
    } else {
        Label1->show();
        captionFrame_.Move(0, 0, inner, captionHeight_);
        top = captionHeight_;
    }
    // In a control lower than the caption strip the difference would be negative: a height of 12
    // with a strip of 20 gives 0 instead of -8.
    MSFlexGrid1->setGeometry(0, top, inner, std::max(0, Picture1->height() - top));
    keepCurrentInView();
    placeEditor();
    update();
    Picture1->update();
}

void FrameEdit::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void FrameEdit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Paint entered the first cell before the window had a size: only now is there room to show
    // its editor, and the keys typed first must reach it. A window brought back from the task bar
    // shows again with the editor as it was, typing, cursor and keys: nothing is selected anew.
    if (entered_ && !busy_) {
        placeEditor();
        // The window's own focus widget is asked, not the application's, because it is known even
        // while the window is not yet active.
        if (!hidden_ && !FrameObject1->holds(window()->focusWidget())) {
            focusEditor();
        }
    }
}

void FrameEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    outer_.Paint(p);
}

bool FrameEdit::eventFilter(QObject* watched, QEvent* e) {
    // Focus that lands on the grid, from a click for instance, is passed on to the editor. While
    // parked_ is set the grid is meant to hold it, so it stays there.
    if (watched == MSFlexGrid1 && e->type() == QEvent::FocusIn && FrameObject1->isVisible() &&
        !parked_) {
        FrameObject1->setFocus();
    }
    if (watched == MSFlexGrid1 && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        short code = qel::vk::KeyCode(ke->key());
        short shift = qel::vk::ShiftMask(ke->modifiers());
        bool handled = false;
        // Keys that reach the grid get the same navigation as those typed in the editor; one that
        // editorKey does not use keeps its code and goes on to the grid.
        raiseEvent([&] {
            editorKey(code, shift);
            handled = code == 0;
        });
        // The grid's own keys would search its cells and move the current one: while the keys
        // only wait on it for the editor's room, they change nothing.
        if (handled || parked_) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kiv
