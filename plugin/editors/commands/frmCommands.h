#pragma once
// The "Select Command" dialog: lists the commands of the protocol's command list, lets the user
// choose one, and create, edit and delete the user's own commands. Every change goes straight into
// the caller's list and its file. The sort column and order are kept per user.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qel {
class COutlookBorder;
}

namespace kiv {

class CModbusCommands;
class frmCommandEditor;

// The lowest number from 1 up that no command of the list uses as its ID.
int32_t FirstFreeCommandID(const CModbusCommands& commands);

class frmCommands : public QDialog {
    Q_OBJECT
public:
    explicit frmCommands(QWidget* parent = nullptr);
    // Writes the sort settings.
    ~frmCommands() override;

    // Shows the dialog modally on commands (changed in place). The 1-based index of the command
    // chosen with OK; 0 when the user cancelled, and always in manager mode (editOnDblClick).
    int32_t SelectCommand(CModbusCommands& commands, const std::vector<std::string>& inLinks,
                          const std::vector<std::string>& outLinks, int32_t messageScheme,
                          bool editOnDblClick, int32_t typeOfCommand, const std::string& errorList,
                          const std::string& errorListData, pugi::xml_node options);

    // Lists the commands of the kind asked for (what SelectCommand shows before it waits).
    void ShowList(CModbusCommands& commands, int32_t typeOfCommand, pugi::xml_node options);

    // Called with each command editor before it is shown (tests reach the nested window here).
    void setEditorHook(std::function<void(frmCommandEditor&)> hook) {
        editorHook_ = std::move(hook);
    }

    int sortKey() const { return sortKey_; }
    int sortOrder() const { return sortOrder_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillCommandList();
    void updateEnabled();
    void ShowSortIcons();
    void sortRows();
    void onHeaderClicked(int column);
    int32_t selectedTag() const;
    void selectTag(int32_t tag);
    void onOK();
    void onExit();
    void onNew();
    void onEdit();
    void onDelete();
    bool runEditor(frmCommandEditor& editor, bool allowChanges, bool& changes);
    bool errorMode() const { return typeOfCommand_ > 1; }
    bool keyDown(QKeyEvent* e);

    QToolBar* Toolbar1 = nullptr;
    QTreeWidget* List1 = nullptr;
    QAction* mnuOK = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnEdit = nullptr;
    QAction* btnDelete = nullptr;
    QWidget* body_ = nullptr;
    QLabel* newName_ = nullptr;
    std::unique_ptr<qel::COutlookBorder> border_;

    CModbusCommands* commands_ = nullptr;
    std::vector<std::string> inLinks_;
    std::vector<std::string> outLinks_;
    int32_t messageScheme_ = 1;
    bool editOnDblClick_ = false;
    int32_t typeOfCommand_ = 0;
    std::string errorList_;
    std::string errorListData_;
    pugi::xml_node options_;
    int32_t chosen_ = 0;
    bool cancelled_ = false;
    int sortKey_ = 1;
    int sortOrder_ = 0;
    std::function<void(frmCommandEditor&)> editorHook_;
};

} // namespace kiv
