#pragma once
// The command editor: one sub-network command of the protocol (name, command ID, type, direction)
// with its query and response frames, each shown as a grid of one column per frame object whose
// cells are edited in place. The caller fills it through its members, calls ShowMe, and after a
// true result reads the members back. Nothing is written to disk here.
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/editors/commands/CommandGrid.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollArea;

namespace qel {
class FlexGrid;
class SplitterBar;
} // namespace qel

namespace kiv {

class CModbusTransaction;
class ComboWrapper;
class TextWrapper;

class frmCommandEditor : public QDialog {
    Q_OBJECT
public:
    // kindPresent tells which frame-object kinds the protocol defines; empty: all of them.
    explicit frmCommandEditor(QWidget* parent = nullptr,
                              std::function<bool(int32_t)> kindPresent = {});
    ~frmCommandEditor() override;

    QString DisplayName() const;
    void setDisplayName(const QString& name);
    // Get reads the ID box; every 32-bit number set reads back unchanged.
    int32_t ID() const;
    void setID(int32_t newID);
    int32_t CommandIDRef() const { return commandIdRef_; }
    void setCommandIDRef(int32_t ref) { commandIdRef_ = ref; }
    int32_t InstanceUsed() const { return instanceUsed_; }
    void setInstanceUsed(int32_t iu) { instanceUsed_ = iu; }
    void SetTypeOfCommand(int32_t type);
    int32_t GetTypeOfCommand() const { return type_; }
    // Set shows a transaction (after CommandIDRef); get builds a new one from the grid.
    std::shared_ptr<CModbusTransaction> Query() const;
    void setQuery(const CModbusTransaction& t);
    std::shared_ptr<CModbusTransaction> Response() const;
    void setResponse(const CModbusTransaction& t);

    // Shows the window modally. False when the user cancelled; changes true only when accepted.
    bool ShowMe(const std::vector<std::string>& inLinks, const std::vector<std::string>& outLinks,
                int32_t messageScheme, bool allowChanges, const std::string& inName,
                const std::string& outName, bool& changes, const std::string& errorList,
                const std::string& errorListData);

    // The cells of grid 0 (query) or 1 (response) as they stand.
    CommandGrid gridModel(int grid) const;
    qel::FlexGrid* grid(int i) const { return panes_[static_cast<size_t>(i)].grid; }
    int currentGrid() const { return currentGrid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    struct Pane {
        QScrollArea* pane = nullptr;
        qel::FlexGrid* grid = nullptr;
        TextWrapper* txtName = nullptr;
        ComboWrapper* cboType = nullptr;
        ComboWrapper* cboValue = nullptr;
        ComboWrapper* lstValue = nullptr;
        std::vector<char> editable; // per column; column 0 unused
        QString remembered;         // value text to put back when a typed one is refused
        QString entered;            // the current cell's text when it was entered
    };
    enum class Mark { Neutral, Focused, Unfocused };

    void buildForm();
    void setUpGrid(int i);
    void transactionToGrid(const CModbusTransaction& t, int side);
    std::shared_ptr<CModbusTransaction> gridToTransaction(int side) const;
    ComboWrapper* valueEditor(int i) const;
    void enterCell(int i);
    void leaveCell(int i);
    void fillValueList(int i, ComboWrapper* editor);
    void placeEditors(int i);
    void markCaptions(int i, Mark mark);
    void updateColumnCommands(int i);
    void resizeGrid(int i);
    void setColumn(int i, int col, const CommandGridColumn& c);
    void appendColumn();
    void insertColumn();
    void deleteColumn();
    void onKeyDown(int i, short& keyCode, short& shift);
    // Puts the text the current cell had when it was entered back into it and its editor.
    void restoreCell(int i);
    void moveCurrent(int i, int row, int col);
    void normalizeCommandId();
    // The ID box was left with a text that is no number: refused as OK refuses it.
    void refuseLeftId();
    void onBroadcastClicked();
    void onDirection(int index);
    void onErrorType(int index);
    void onFocusChanged(QWidget* now);
    void arrangePanes();
    void layoutTopBar();
    void accept() override;
    // Writes a value typed into the current cell of each grid into the cell, as leaving the cell
    // would, so the checks of accept see it; the cells stay current.
    void commitTypedValues();
    // Normalises the text of the typed-value editor, or puts the remembered text back.
    void settleTypedValue(int i);
    // Each false after saying what is missing or does not fit and putting the user where it can
    // be mended: the name box, the ID box, or the cell of the column.
    bool nameIsGiven();
    bool idIsANumber();
    bool idFitsItsCarriers();
    bool everyColumnIsComplete();
    // Shows a refusal of OK: text by number with its place holders filled in.
    void refuse(int32_t textNumber, const std::vector<std::pair<QString, QString>>& fills);
    void quit();
    bool isErrorHandler() const;

    std::function<bool(int32_t)> kindPresent_;
    QMetaObject::Connection focusWatch_;
    std::array<Pane, 2> panes_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    QWidget* Picture2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtCommandName = nullptr;
    QLineEdit* txtCommandID = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* chkBroadcasting = nullptr;
    QWidget* fraDirection = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    qel::SplitterBar* SplitterBar1 = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuQuit = nullptr;
    QAction* mnuAppendColumn = nullptr;
    QAction* mnuInsertColumn = nullptr;
    QAction* mnuDeleteColumn = nullptr;

    QString lastValidId_ = "0x0";
    int32_t commandIdRef_ = -1;
    int32_t instanceUsed_ = 0;
    int32_t type_ = 0;
    int32_t scheme_ = 1;
    bool allowChanges_ = true;
    bool cancelled_ = false;
    bool accepted_ = false;
    bool busy_ = false;
    bool focus_ = false;
    bool inBroadcastClick_ = false;
    int currentGrid_ = 0;
    int splitterPos_ = 0;
    int topBarHeight_ = 0;
    std::vector<std::string> inLinks_;
    std::vector<std::string> outLinks_;
};

} // namespace kiv
