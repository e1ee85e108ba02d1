/*
 * Edits one mailbox message in working copies, header words in one grid and data bytes in the
 * other, and writes them back only after OK has passed its checks. EditMessage fills header_,
 * dataSize_ and data_, enters a row in each grid and runs the window. Leaving a row moves the open
 * editor's value into the working copy, so both rows must be left before referencePastTheData or
 * store reads it. The "Data size" header row drives the other grid: checkDataSize resizes and
 * refills it. The cells of the message grid are derived from data_ by fillRows, and their "NA"
 * texts in turn decide which rows take a value.
 */
#include "plugin/editors/mailbox/frmMailboxEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <climits>

#include "common/FlexGrid.h"
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/SplitterBar.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"
#include "plugin/editors/mailbox/TypedByte.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

// Text numbers. Most are attached to widgets and actions as kTextIdProperty and must be set before
// relabelForm runs; 1302 and 1111 are fetched with formText when a reference is refused.
constexpr int kTextCaption = 1071;
constexpr int kTextFile = 1037;
constexpr int kTextOK = 1029;
constexpr int kTextExit = 1030;
constexpr int kTextHeader = 1110;
constexpr int kTextMessage = 1109;
constexpr int kTextWarning = 1111;
constexpr int kTextReferencePastData = 1302;
constexpr int kMinWidthTwips = 3000;
// The 6 pixels run from split_ - 2 to split_ + 4, the edges layOut gives the two panes. Another
// width needs those offsets changed with it.
constexpr int kSplitterWidth = 6;
constexpr int kSplitterMargin = 10;
// "Message information" as a message without the extended mode always carries it.
constexpr uint16_t kFixedMessageInformation = 16386;
// Joins the reference names, and likewise their values, into one string each. A caption must not
// contain it, or the names would no longer line up with the values.
constexpr char kSeparator = '\x01';
// More than a display text: entering, leaving and checking a message row all compare with it to
// recognise a row covered by a reference.
constexpr const char* kNA = "NA";
// Has to match the caption MbxHeaderCaption gives the data size word, apart from case, because
// checkDataSize recognises the row by it.
constexpr const char* kDataSizeName = "Data size";

// A whole number from a value editor's decimal text, within the given range.
int wholeValue(const QString& text, double min, double max) {
    // Text that is no number counts as 0, and a number outside the range moves to the nearer end:
    // with 0 to 65535, "70000" gives 65535.
    const double v = qel::TryParseDecimal(text.toStdString()).value_or(0);
    return qel::ToInt32(std::clamp(v, min, max));
}

QLineEdit* panelBox(QWidget* panel, const char* name) {
    auto* box = new QLineEdit(panel);
    box->setObjectName(name);
    // QLineEdit stops at 32767 characters by default, which would cut a longer text already in the
    // record.
    box->setMaxLength(INT_MAX);
    return box;
}

} // namespace

// Builds all widgets first, then ties the grids to their editors and connects the handlers. layOut
// comes last because it needs every pane, the splitter and split_.
frmMailboxEdit::frmMailboxEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName("frmMailboxEdit");
    setWindowTitle("Mailbox message");
    setProperty(qel::kTextIdProperty, kTextCaption);

    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu("File");
    file->setObjectName("mnuFile");
    file->menuAction()->setProperty(qel::kTextIdProperty, kTextFile);
    QAction* ok = file->addAction("OK");
    ok->setObjectName("mnuOK");
    ok->setProperty(qel::kTextIdProperty, kTextOK);
    // Typed texts are checked before the rows are left, since leaving stores the editor's value
    // and the refused text would be lost. The header is checked first, and a refusal there skips
    // the message check, so the user gets one complaint at a time.
    connect(ok, &QAction::triggered, this, [this] {
        if (!headerValueTyped() || !messageByteTyped()) {
            return;
        }
        // The rows being edited count, as when they are left.
        Grid1.LeaveCell();
        Grid2.LeaveCell();
        // Only now does data_ include the row that was being edited.
        const int overrun = referencePastTheData();
        // The window may stay open after a refusal, and EditMessage leaves both rows again after
        // exec, so they are entered again in either case.
        Grid1.EnterCell();
        if (Grid2Grid->Rows() > 0) {
            Grid2.EnterCell();
        }
        if (overrun >= 0) {
            refuseReference(overrun);
            return;
        }
        // The one place that clears the flag. Exit and the close box leave it as EditMessage set
        // it, so they count as cancelled.
        cancelled_ = false;
        accept();
    });
    QAction* exit = file->addAction("Exit");
    exit->setObjectName("mnuExit");
    exit->setProperty(qel::kTextIdProperty, kTextExit);
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    // Builds one pane and hands its grid, scroll bar, editor and title back through the reference
    // parameters. Both panes go through it, so a change here affects header and message alike.
    auto makePane = [this](const char* name, const char* titleName, const QString& title,
                           int textId, qel::FlexGrid*& grid, QScrollBar*& scroll,
                           FrameObject*& editor, const char* editorName, QLabel*& label) {
        auto* pane = new QWidget(this);
        pane->setObjectName(name);
        label = new QLabel(title, pane);
        label->setObjectName(titleName);
        label->setProperty(qel::kTextIdProperty, textId);
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setLineWidth(1);
        grid = new qel::FlexGrid(pane);
        grid->setObjectName(QString(name) + "Grid");
        scroll = new QScrollBar(Qt::Vertical, pane);
        editor = new FrameObject(pane);
        editor->setObjectName(editorName);
        editor->hide();
        return pane;
    };
    picHeader = makePane("picHeader", "lblHeader", "Header", kTextHeader, Grid1Grid, Grid1Scroll,
                         HeaderEditor, "HeaderEditor", lblHeader);
    picMessage = makePane("picMessage", "lblMessage", "Message", kTextMessage, Grid2Grid,
                          Grid2Scroll, MessageEditor, "MessageEditor", lblMessage);
    // Formats cell texts for fillRows and refuseReference. Using MessageEditor for that would
    // overwrite what the user is typing there.
    DisplayEditor = new FrameObject(this);
    DisplayEditor->setObjectName("DisplayEditor");
    DisplayEditor->hide();

    SplitterBar1 = new qel::SplitterBar(false, this);
    SplitterBar1->setObjectName("SplitterBar1");
    // layOut places the bar and both panes from split_, so the new position is stored before it
    // runs.
    connect(SplitterBar1, &qel::SplitterBar::moved, this, [this](int& pos) {
        split_ = pos;
        layOut();
    });

    picBottom = new QWidget(this);
    picBottom->setObjectName("picBottom");
    auto* panel = new QGridLayout(picBottom);
    chkUserEnable = new QCheckBox("Allow user to enable/disable", picBottom);
    chkUserEnable->setObjectName("chkUserEnable");
    txtName = panelBox(picBottom, "txtName");
    txtCategory = panelBox(picBottom, "txtCategory");
    txtDescription = panelBox(picBottom, "txtDescription");
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, picBottom);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    panel->addWidget(chkUserEnable, 0, 0, 1, 2);
    panel->addWidget(label("Property Name"), 1, 0);
    panel->addWidget(txtName, 1, 1);
    panel->addWidget(label("Property Category"), 2, 0);
    panel->addWidget(txtCategory, 2, 1);
    panel->addWidget(label("Property Description"), 3, 0);
    panel->addWidget(txtDescription, 3, 1);
    picBottom->hide();

    // The frames are given the panes here, and layOut positions the panes through them; nothing
    // else in this class sets a pane's geometry.
    headerFrame_.setStyle(qel::COutlookBorder::Sunken);
    headerFrame_.Init(this, picHeader);
    messageFrame_.setStyle(qel::COutlookBorder::Sunken);
    messageFrame_.Init(this, picMessage);
    Grid1.Init(*Grid1Grid, *Grid1Scroll, *HeaderEditor);
    Grid2.Init(*Grid2Grid, *Grid2Scroll, *MessageEditor);
    // Two value boxes open at once would leave the user guessing which one takes the keys.
    Grid1.setOpenOnlyWithKeys(true);
    Grid2.setOpenOnlyWithKeys(true);
    // headerValueTyped and messageByteTyped judge the text standing in the editor, so a refused
    // text has to remain there for them to find.
    HeaderEditor->KeepRefusedText(true);
    MessageEditor->KeepRefusedText(true);
    Grid1.setRowLeaveCheck([this] { return headerValueTyped(); });
    Grid2.setRowLeaveCheck([this] { return messageByteTyped(); });
    connect(HeaderEditor, &FrameObject::Refused, this, [this] { headerValueTyped(); });
    connect(MessageEditor, &FrameObject::Refused, this, [this] { messageByteTyped(); });
    connect(&Grid1, &CFlexEdit::EnterRow, this, [this] { enterHeaderRow(); });
    connect(&Grid1, &CFlexEdit::LeaveRow, this, [this] { leaveHeaderRow(); });
    // Connected for every header row; checkDataSize itself ignores all but "Data size". The
    // message grid thus follows the size while it is being typed.
    connect(HeaderEditor, &FrameObject::Change, this, [this] { checkDataSize(); });
    connect(&Grid2, &CFlexEdit::EnterRow, this, [this] { enterMessageRow(); });
    connect(&Grid2, &CFlexEdit::LeaveRow, this, [this] { leaveMessageRow(); });

    setMinimumWidth(qel::twipsToPixels(kMinWidthTwips));
    resize(640, 420);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    relabelForm(this);
    split_ = width() / 2;
    // Matches the width just set, so that the first resize event does not scale split_.
    lastWidth_ = width();
    Grid2Grid->setRows(0);
    layOut();
}

// The grids and editors are child widgets and are deleted by the base class destructor, after the
// members Grid1 and Grid2 are gone. Both are cleared here while the widgets they were given still
// exist.
frmMailboxEdit::~frmMailboxEdit() {
    Grid1.Clear();
    Grid2.Clear();
}

bool frmMailboxEdit::EditMessage(MbxMessageRecord& Record, bool AllowEdit,
                                 const CmbxCustomFields& CustomFields) {
    // A copy, used by naCount for as long as the window runs.
    fields_ = CustomFields;
    // Names and values are parallel lists: position n in one belongs to position n in the other,
    // so a new reference must be added to both at the same place. Custom fields count from 1 and
    // follow the four fixed entries.
    QStringList texts{"In area length", "Out area length", "IO Size In", "IO Size Out"};
    QStringList values{QString::number(mbxref::InAreaLength),
                       QString::number(mbxref::OutAreaLength), QString::number(mbxref::IOSizeIn),
                       QString::number(mbxref::IOSizeOut)};
    for (int32_t i = 1; i <= fields_.Count(); ++i) {
        texts << QString::fromStdString(fields_.Caption(i));
        values << QString::number(fields_.iType(i));
    }
    refTexts_ = texts.join(QChar(kSeparator));
    refValues_ = values.join(QChar(kSeparator));

    // Must be set before fillHeader and fillRows, which choose the kind of editor by it.
    allowEdit_ = AllowEdit;
    fillHeader(Record);

    // fillHeader has already capped this at kMbxMaxDataSize, so each row has an entry in data_.
    dataSize_ = header_[mbxword::DataSize].value.toInt();
    // Clears what an earlier message left, so rows added by a larger data size start at 0 when the
    // record has no entry for them.
    data_.fill(0);
    const size_t entries = std::min(Record.Entries.size(), data_.size());
    std::copy_n(Record.Entries.begin(), entries, data_.begin());
    Grid2Grid->setRows(dataSize_);
    fillRows(0, dataSize_ - 1);

    if (allowEdit_) {
        chkUserEnable->setChecked(Record.AllowUserEnable);
        txtName->setText(QString::fromStdString(Record.Name));
        txtDescription->setText(QString::fromStdString(Record.Description));
        txtCategory->setText(QString::fromStdString(Record.Category));
        // store writes back only boxes marked as modified. A text that is not valid UTF-8 would
        // not survive the way through QString and back.
        for (QLineEdit* box : {txtName, txtDescription, txtCategory}) {
            box->setModified(false);
        }
    }
    picBottom->setVisible(allowEdit_);
    layOut();
    // The keys start in the first data byte when the message has one, else in the header: the
    // editor entered first opens with them, the other stays closed.
    Grid2.EnterCell();
    Grid1.EnterCell();

    cancelled_ = true;
    exec();
    // The values still being edited count, as on leaving their rows.
    Grid1.LeaveCell();
    Grid2.LeaveCell();
    // After a cancel the values just taken stay in the working copy and Record is not touched.
    if (!cancelled_) {
        store(Record);
    }
    return !cancelled_;
}

void frmMailboxEdit::fillHeader(const MbxMessageRecord& record) {
    Grid1Grid->setRows(mbxword::Count);
    for (int i = 0; i < mbxword::Count; ++i) {
        HeaderRow& row = header_[static_cast<size_t>(i)];
        row.caption = QString::fromStdString(MbxHeaderCaption(i));
        row.kind = frame::Hex;
        row.Min = 0;
        row.Max = 65535;
        row.value = QString::number(record.Header[static_cast<size_t>(i)]);
        if (i == mbxword::MessageInformation && !allowEdit_) {
            // Only what OK stores carries it: the caller's record stays as it is until then.
            row.kind = frame::ReadOnlyHex;
            row.Min = row.Max = kFixedMessageInformation;
            row.value = QString::number(kFixedMessageInformation);
        } else if (i == mbxword::DataSize) {
            row.Max = kMbxMaxDataSize;
            // The working copy has no room for more rows.
            row.value = QString::number(std::min<int>(record.DataSize(), kMbxMaxDataSize));
        }
        Grid1Grid->setText(i, 0, row.caption);
        HeaderEditor->Init(row.caption, row.kind, row.value, row.Min, row.Max);
        Grid1Grid->setText(i, 1, HeaderEditor->Text());
    }
}

// Loads the editor from header_, not from the cell, whose text is formatted for display while the
// stored value is decimal.
void frmMailboxEdit::enterHeaderRow() {
    const HeaderRow& row = header_[static_cast<size_t>(Grid1Grid->row())];
    HeaderEditor->Init(row.caption, row.kind, row.value, row.Min, row.Max);
}

// The value is stored first; checkDataSize then reads the same value from the editor, which still
// carries this row's caption.
void frmMailboxEdit::leaveHeaderRow() {
    header_[static_cast<size_t>(Grid1Grid->row())].value = HeaderEditor->Value();
    checkDataSize();
}

// Brings the message grid to the size in the header editor. Entries beyond a smaller size stay in
// data_, so going from 8 to 4 and back to 8 shows bytes 4 to 7 again. That matters because the
// size may pass through small values while it is typed.
void frmMailboxEdit::checkDataSize() {
    if (HeaderEditor->VarName().compare(kDataSizeName, Qt::CaseInsensitive) != 0) {
        return;
    }
    const int size = wholeValue(HeaderEditor->Value(), 0, kMbxMaxDataSize);
    if (size == dataSize_) {
        return;
    }
    // A text that is no byte, left in the message row to mend, stays there while the row does:
    // the rows are refilled from the bytes, which never hold it, and OK still has to refuse it.
    const int row = Grid2Grid->row();
    // Read before LeaveCell and the refill, which replace the cell texts this test and the editor
    // depend on.
    const bool unsettled = messageTextUnsettled();
    const QString typed = MessageEditor->Text();
    Grid2.LeaveCell();
    dataSize_ = size;
    Grid2Grid->setRows(dataSize_);
    fillRows(0, dataSize_ - 1);
    if (Grid2Grid->Rows() > 0) {
        Grid2.EnterCell();
        // The text goes back only to the row it was typed in. If the smaller size removed that
        // row, or a reference now covers it, the text is dropped.
        if (unsettled && Grid2Grid->row() == row && Grid2Grid->text(row, 1) != kNA) {
            MessageEditor->ShowTyped(typed);
            // Its cell shows it too while the keys are in the header and its box is closed.
            Grid2Grid->setText(row, 1, typed);
        }
    }
}

// Prepares an editor for one data row. A covered row gets a read-only "NA"; another row gets its
// entry as decimal text, with the list of references in the extended mode and as a plain
// hexadecimal byte without it. It serves both MessageEditor and DisplayEditor, so cell and open
// editor agree.
void frmMailboxEdit::setUpMessageEditor(FrameObject& editor, int row, bool na) {
    if (na) {
        editor.Init({}, frame::ReadOnlyText, kNA, 0, 0);
        return;
    }
    editor.Init({}, allowEdit_ ? frame::HexList : frame::Hex,
                QString::number(data_[static_cast<size_t>(row)]), 0, 255, refTexts_, refValues_);
}

void frmMailboxEdit::enterMessageRow() {
    const int row = Grid2Grid->row();
    setUpMessageEditor(*MessageEditor, row, Grid2Grid->text(row, 1) == kNA);
}

// A covered row keeps its entry in data_ untouched, so its old byte shows again once the reference
// above it is replaced by a plain value.
void frmMailboxEdit::leaveMessageRow() {
    const QString value = MessageEditor->Value();
    if (value == kNA) {
        return;
    }
    const int row = Grid2Grid->row();
    // Clamped to the range of int16_t, not to 0 to 255, because a reference's code is stored in
    // the same entry as a byte would be.
    data_[static_cast<size_t>(row)] = static_cast<int16_t>(wholeValue(value, SHRT_MIN, SHRT_MAX));
    // The new entry may cover more or fewer rows than the old one, so everything below is worked
    // out again. Rows above do not depend on it.
    fillRows(row, dataSize_ - 1);
}

// The width counts the entry's own row, so a reference 4 bytes wide gives 3 and an entry of width
// 1 gives 0.
int frmMailboxEdit::naCount(int16_t entry) const {
    return CmbxHandler::ReferenceWidth(entry, fields_) - 1;
}

// Writes row numbers and values for the rows from and to, both included. The first must begin an
// entry, since the count of covered rows starts at 0: with a reference of width 4 in row 2, rows 3
// to 5 show "NA", but a fill starting at row 4 would show that row as an entry of its own. With a
// data size of 0, to is -1 and no row is written.
void frmMailboxEdit::fillRows(int from, int to) {
    layOutPane(picMessage, lblMessage, Grid2);
    int running = 0;
    for (int i = std::max(from, 0); i <= to; ++i) {
        Grid2Grid->setText(i, 0, QString::fromStdString(qel::FormatHex(2, i)));
        if (running > 0) {
            Grid2Grid->setText(i, 1, kNA);
            --running;
            continue;
        }
        running = naCount(data_[static_cast<size_t>(i)]);
        setUpMessageEditor(*DisplayEditor, i, false);
        Grid2Grid->setText(i, 1, DisplayEditor->Text());
    }
}

// Goes from entry to entry, skipping covered rows, so values left in those do not count. With a
// data size of 8, a reference of width 4 fits in row 4 (4 + 4 = 8), but in row 6 it needs 10 and 6
// is returned. Each width has to be at least 1 for the walk to advance.
int frmMailboxEdit::referencePastTheData() const {
    for (int i = 0; i < dataSize_;) {
        const int width = naCount(data_[static_cast<size_t>(i)]) + 1;
        if (i + width > dataSize_) {
            return i;
        }
        i += width;
    }
    return -1;
}

QStringList frmMailboxEdit::offeredReferences() const {
    return allowEdit_ ? refTexts_.split(QChar(kSeparator)) : QStringList();
}

// The row count is tested first, because an empty grid has no cell to read. Covered rows are
// exempt: "NA" is no byte, yet nothing can be typed there.
bool frmMailboxEdit::messageTextUnsettled() const {
    const int row = Grid2Grid->row();
    return Grid2Grid->Rows() > 0 && Grid2Grid->text(row, 1) != kNA &&
           !IsByteText(MessageEditor->Text(), offeredReferences());
}

// The user is asked only when the text is unsettled, as the first test ends the condition
// otherwise. The row is named in two hexadecimal digits, as in the grid's first column.
bool frmMailboxEdit::messageByteTyped() {
    if (!messageTextUnsettled() ||
        TypedByteAccepted(*MessageEditor,
                          QString::fromStdString(qel::FormatHex(2, Grid2Grid->row())),
                          offeredReferences())) {
        return true;
    }
    // Mended where it is typed, also when OK was chosen with the keys in the other pane.
    Grid2.TakeKeys();
    return false;
}

bool frmMailboxEdit::headerValueTyped() {
    // Without rows there is no header_ entry to check against, as before the first EditMessage.
    if (Grid1Grid->Rows() == 0) {
        return true;
    }
    const HeaderRow& row = header_[static_cast<size_t>(Grid1Grid->row())];
    if (TypedNumberAccepted(*HeaderEditor, row.caption, row.Min, row.Max)) {
        return true;
    }
    // Puts the keys back into the refused header row, also when OK was chosen from the other pane.
    Grid1.TakeKeys();
    return false;
}

void frmMailboxEdit::refuseReference(int row) {
    // The value would be written beyond the message's data when the configuration is encoded.
    setUpMessageEditor(*DisplayEditor, row, false);
    // The row is given in hexadecimal like the grid's first column, the data size in decimal.
    const std::string text =
        filledText(formText(kTextReferencePastData), {{"XXXX", DisplayEditor->Text().toStdString()},
                                                      {"YYYY", qel::FormatHex(2, row)},
                                                      {"ZZZZ", std::to_string(dataSize_)}});
    qel::msgBox(text, qel::mb::OKOnly | qel::mb::Exclamation, formText(kTextWarning));
    Grid2Grid->setCurrent(row, 1);
    Grid2.TakeKeys();
}

// Reads only the working copies and the panel, so both grid rows must have been left before.
void frmMailboxEdit::store(MbxMessageRecord& record) const {
    for (int i = 0; i < mbxword::Count; ++i) {
        record.Header[static_cast<size_t>(i)] =
            static_cast<uint16_t>(wholeValue(header_[static_cast<size_t>(i)].value, 0, 65535));
    }
    // Repeats what fillHeader displayed, so the fixed word is stored whatever the caller's record
    // held.
    if (!allowEdit_) {
        record.Header[mbxword::MessageInformation] = kFixedMessageInformation;
    }
    // The capped size is written back to the header, so that word, entries and word count agree.
    const int size = std::min<int>(record.Header[mbxword::DataSize], kMbxMaxDataSize);
    record.Header[mbxword::DataSize] = static_cast<uint16_t>(size);
    if (size != 0) {
        // One entry more than the size is copied: a size of 8 stores entries 0 to 8. data_ has
        // kMbxMaxDataSize + 1 entries, so this holds at the largest size too.
        record.Entries.assign(data_.begin(), data_.begin() + size + 1);
        record.WordCount = static_cast<int16_t>(MbxWordCount(size));
    } else {
        // A message without data still keeps a single entry of 0, but its word count is 0.
        record.Entries.assign(1, 0);
        record.WordCount = 0;
    }
    if (allowEdit_) {
        record.AllowUserEnable = chkUserEnable->isChecked();
        // Boxes the user left alone give their texts back exactly as they came.
        if (txtName->isModified()) {
            record.Name = txtName->text().toStdString();
        }
        if (txtDescription->isModified()) {
            record.Description = txtDescription->text().toStdString();
        }
        if (txtCategory->isModified()) {
            record.Category = txtCategory->text().toStdString();
        }
    }
}

// The title takes its preferred height and the grid the rest, never less than 0 when the pane is
// lower than its title.
void frmMailboxEdit::layOutPane(QWidget* pane, QLabel* title, CFlexEdit& flex) {
    const int titleHeight = title->sizeHint().height();
    title->setGeometry(0, 0, pane->width(), titleHeight);
    flex.Move(0, titleHeight, pane->width(), std::max(0, pane->height() - titleHeight));
}

// Places everything by hand. The frames move before layOutPane is called, because that reads the
// panes' new sizes.
void frmMailboxEdit::layOut() {
    const int top = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), top);
    const int innerWidth = width();
    const int innerHeight = height() - top;
    // Decided by allowEdit_ and not by the panel's visibility, since a child widget does not count
    // as visible until its window is shown.
    const int bottom = allowEdit_ ? picBottom->sizeHint().height() : 0;
    const int h = std::max(0, innerHeight - bottom);
    if (allowEdit_) {
        picBottom->setGeometry(0, top + h, innerWidth, bottom);
    }
    SplitterBar1->setMinPos(kSplitterMargin);
    SplitterBar1->setMaxPos(innerWidth - kSplitterMargin);
    // With split_ at 320, the header frame ends at 318, the bar covers 318 to 324 and the message
    // frame starts at 324.
    SplitterBar1->place(split_ - 2, top, kSplitterWidth, h);
    headerFrame_.Move(0, top, split_ - 2, h);
    messageFrame_.Move(split_ + 4, top, innerWidth - (split_ + 4), h);
    layOutPane(picHeader, lblHeader, Grid1);
    layOutPane(picMessage, lblMessage, Grid2);
    // The borders are painted by the window itself in paintEvent, so moving the panes alone would
    // not redraw them.
    update();
}

void frmMailboxEdit::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc have no meaning of their own here: only OK, Exit and the close box end it.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted here, so QDialog does not get to turn Esc into a reject or Enter into a press
        // of a default button.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmMailboxEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A minimized window's size says nothing about the layout, so split_ and lastWidth_ keep their
    // values for the restore.
    if (isMinimized()) {
        return;
    }
    const int innerWidth = width();
    if (innerWidth != lastWidth_) {
        if (lastWidth_ > 0) {
            // Keeps the panes' proportion: a split of 320 at width 640 becomes 480 at width 960.
            // Multiplying first matters, as the integer quotient alone would be 1.
            split_ = split_ * innerWidth / lastWidth_;
        }
        lastWidth_ = innerWidth;
    }
    layOut();
}

void frmMailboxEdit::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    headerFrame_.Paint(painter);
    messageFrame_.Paint(painter);
}

} // namespace kiv
