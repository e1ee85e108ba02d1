// Plain forms of the command execution and the tree load that the file commands and the poll
// cycle call; the full ones (reply words, the tree) replace this file.
#include "host/frmMain.h"

#include <QLabel>
#include <QTreeWidget>

namespace host {

using qel::XmlDocument;

void frmMain::ExecuteAction(int32_t ActionIndex, XmlDocument& CurrentConfig,
                            XmlDocument& CurrentOptions, std::string& NodeKey) {
    // A call made while an action is still running does nothing and reports nothing: NodeKey and
    // the label stay as they were.
    if (InAction)
        return;
    InAction = true;
    std::string reply;
    try {
        int32_t index = ActionIndex;
        reply = plugIn().Action(index, CurrentConfig, CurrentOptions, NodeKey);
    } catch (...) {
        // Without this reset a single failed action would make every later one return at the check
        // above.
        InAction = false;
        throw;
    }
    InAction = false;
    Label1->setText(" " + QString::fromStdString(reply));
}

// Index 0 runs no action and only refreshes the connection state. The key returned is the selected
// one unless the action changed it, as it is passed on by reference.
std::string frmMain::RunNodeAction(int32_t ActionIndex) {
    std::string key = selectedKey();
    if (ActionIndex != 0)
        ExecuteAction(ActionIndex, ConfigDoc, OptionsDoc, key);
    int32_t online = -42;
    XmlDocument none, noneToo;
    std::string empty;
    // Anything but exactly "False" counts as online, an empty reply too. Called directly rather
    // than through ExecuteAction, the query leaves the action's reply on the label.
    Online = plugIn().Action(online, none, noneToo, empty) != "False";
    ShowConnectionState();
    LastPollReply.clear();
    return key;
}

void frmMain::LoadTree() {
    // Cleared before the test, so that without a configuration no old nodes remain.
    tvTreeView->clear();
    if (!ConfigDoc)
        return;
    auto* root = new QTreeWidgetItem(tvTreeView);
    root->setText(0, QString::fromUtf8(ConfigDoc->document_element().attribute("Name").value()));
}

void frmMain::RunTaggedItem(QAction* item) {
    try {
        // toInt gives 0 for data that is no number, which then only refreshes the connection
        // state.
        RunNodeAction(item->data().toString().toInt());
    } catch (...) {
        ErrorResume(currentError(), OptionsDoc, ConfigDoc);
    }
}

void frmMain::mnuPorts_Click() {
    try {
        int32_t index = -50;
        std::string none;
        plugIn().Action(index, ConfigDoc, OptionsDoc, none);
        // Reached only when the action did not throw.
        Timer2.setEnabled(true);
    } catch (...) {
        ErrorResume(currentError(), OptionsDoc, ConfigDoc);
    }
}

std::string frmMain::selectedKey() const {
    const QTreeWidgetItem* item = tvTreeView->currentItem();
    return item != nullptr ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

} // namespace host
