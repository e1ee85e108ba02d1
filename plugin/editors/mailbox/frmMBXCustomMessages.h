#pragma once
// The window that lists the custom mailbox fields of a fieldbus type and creates, edits and
// deletes them through the three field dialogs. Every change goes into the caller's list at once;
// there is no cancel for the window as a whole. Each row carries the index of its field, so two
// fields of one caption are told apart. An edited field keeps its place, and its code while it
// stays in its group, so the messages that refer to it still do; a field that messages refer to
// is not deleted, and the user is told which messages they are. Fixed English texts.
//
// Keys, wherever the focus is in the window: Esc and Enter close it, Ctrl+Enter edits the selected
// field; a double click on a row edits it too.
#include <QDialog>

#include <vector>

#include "plugin/editors/MbxMessageRecord.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace kiv {

class CmbxCustomFields;

class frmMBXCustomMessages : public QDialog {
    Q_OBJECT
public:
    explicit frmMBXCustomMessages(QWidget* parent = nullptr);
    ~frmMBXCustomMessages() override;

    // Lists the fields, shows the window modally and returns when it has closed. Messages: the
    // mailbox messages of the configuration, which keep their fields from being deleted.
    void Edit(CmbxCustomFields& CustomMessages, std::vector<MbxNamedMessage> Messages = {});

    QTreeWidget& list() { return *ListView1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillList();
    void updateCommands();
    // The field of the selected row; 0 when the list is empty.
    int32_t selectedField() const;
    void newValue();
    void newChoiceList();
    void newIP();
    void editField();
    void deleteField();
    void refused(const char* what);

    CmbxCustomFields* fields_ = nullptr;
    std::vector<MbxNamedMessage> messages_;
    QTreeWidget* ListView1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolButton* newButton_ = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* tbEdit = nullptr;
    QAction* tbDelete = nullptr;
    bool filtering_ = false;
};

} // namespace kiv
