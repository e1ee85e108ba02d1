#pragma once
// The window in which the user edits one mailbox message: its 16 header words in the grid
// "Header" and its data bytes in the grid "Message", each row under one value editor. A data byte
// is a fixed value or a reference (the area lengths, the IO sizes or a custom field); the rows a
// reference covers after its first show "NA". In the extended mode (the "mbxedit" start switch)
// a list offers the references on every data row, "Message information" may be edited, and a
// panel at the bottom takes the message's property name, category, description and user-enable.
// One value editor is open at a time, the one that holds the keys; the other pane shows its
// current row's value in the cell until a click or Tab takes the keys there.
//
// The record changes only on OK; Exit and the close box leave it as it was. The data working
// copy holds 257 entries: a record's data beyond that is neither read nor written.
#include <QDialog>
#include <QStringList>

#include <array>
#include <cstdint>

#include "common/COutlookBorder.h"
#include "plugin/controls/CFlexEdit.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/MbxMessageRecord.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QScrollBar;

namespace qel {
class FlexGrid;
class SplitterBar;
} // namespace qel

namespace kiv {

class FrameObject;

class frmMailboxEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmMailboxEdit(QWidget* parent = nullptr);
    ~frmMailboxEdit() override;

    // Shows the message modally; true when the user chose OK, the record then holding the header
    // words, the data entries 0 to "Data size" with their word count, and in the extended mode
    // the name, description, category and user-enable. The custom fields are only read.
    bool EditMessage(MbxMessageRecord& Record, bool AllowEdit,
                     const CmbxCustomFields& CustomFields);

    qel::FlexGrid& headerGrid() { return *Grid1Grid; }
    qel::FlexGrid& messageGrid() { return *Grid2Grid; }
    FrameObject& headerEditor() { return *HeaderEditor; }
    FrameObject& messageEditor() { return *MessageEditor; }
    qel::SplitterBar& splitter() { return *SplitterBar1; }
    int split() const { return split_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct HeaderRow {
        double Min = 0;
        double Max = 65535;
        QString caption;
        QString value; // decimal
        int16_t kind = 0;
    };

    void fillHeader(const MbxMessageRecord& record);
    void enterHeaderRow();
    void leaveHeaderRow();
    void checkDataSize();
    void setUpMessageEditor(FrameObject& editor, int row, bool na);
    void enterMessageRow();
    void leaveMessageRow();
    void fillRows(int from, int to);
    // Rows after an entry that its reference covers.
    int naCount(int16_t entry) const;
    void layOut();
    void layOutPane(QWidget* pane, QLabel* title, CFlexEdit& flex);
    void store(MbxMessageRecord& record) const;
    // The first row whose reference needs more bytes than the data size leaves; -1 when every
    // reference fits.
    int referencePastTheData() const;
    // The names of the references a message row offers: none without the extended mode.
    QStringList offeredReferences() const;
    // True when the message row being edited shows a text that is neither a byte nor an offered
    // reference.
    bool messageTextUnsettled() const;
    // False, after saying so, when the message row being edited shows such a text: OK or leaving
    // the row would otherwise store the row's last value in its place without a word.
    bool messageByteTyped();
    // False, after saying so, when the header row being edited shows a text that is no value of
    // its word: OK, Enter or leaving the row would otherwise put the last value back unheard.
    bool headerValueTyped();
    // Says which reference does not fit (text 1302) and makes its row current.
    void refuseReference(int row);

    std::array<HeaderRow, mbxword::Count> header_{};
    std::array<int16_t, kMbxMaxDataSize + 1> data_{};
    int dataSize_ = 0;
    bool allowEdit_ = false;
    CmbxCustomFields fields_;
    QString refTexts_;
    QString refValues_;
    bool cancelled_ = true;
    int split_ = 0;
    int lastWidth_ = 0;

    QMenuBar* menuBar_ = nullptr;
    QWidget* picHeader = nullptr;
    QWidget* picMessage = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* lblMessage = nullptr;
    qel::FlexGrid* Grid1Grid = nullptr;
    qel::FlexGrid* Grid2Grid = nullptr;
    QScrollBar* Grid1Scroll = nullptr;
    QScrollBar* Grid2Scroll = nullptr;
    FrameObject* HeaderEditor = nullptr;
    FrameObject* MessageEditor = nullptr;
    FrameObject* DisplayEditor = nullptr; // hidden: the display text of message rows
    qel::SplitterBar* SplitterBar1 = nullptr;
    QWidget* picBottom = nullptr;
    QCheckBox* chkUserEnable = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtCategory = nullptr;
    QLineEdit* txtDescription = nullptr;
    qel::COutlookBorder headerFrame_;
    qel::COutlookBorder messageFrame_;
    CFlexEdit Grid1;
    CFlexEdit Grid2;
};

} // namespace kiv
