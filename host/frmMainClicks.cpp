// Commands the user chooses (menu items, toolbar buttons, their shortcut keys, recent files):
// each runs at once or, while an action runs, once nothing runs any more, in the order chosen. A
// command for a node keeps the node it was chosen for: the tree may be rebuilt and its keys
// renumbered, the user may select another node, and the action may remove the node or take the
// command off its menus meanwhile. The command runs on its own node only while that node is still
// there and the command still offered for it, and is otherwise dropped with a message saying so.
#include "common/TextFill.h"
#include "common/XMLFunctions.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QTreeWidget>

#include <utility>

namespace host {

namespace {

constexpr int32_t kTextChosenNodeGone = 1510;
constexpr int32_t kTextNoLongerOffered = 1511;

// A command's name as its item or button shows it, without the marks of access keys.
std::string shownCommandName(QString text) {
    const QChar kept(1);
    text.replace(QStringLiteral("&&"), QString(kept));
    text.remove(QLatin1Char('&'));
    text.replace(kept, QLatin1Char('&'));
    return text.toStdString();
}

} // namespace

bool frmMain::commandMustWait() const {
    // Behind commands still kept, a new one waits its turn; the one taken from them runs now.
    return commandRunning() || (!keptCommands_.empty() && !runningKeptCommand_);
}

void frmMain::keepCommand(std::function<void()> command) {
    keptCommands_.push_back(std::move(command));
    keptCommandRetry_.start();
}

bool frmMain::laterWhenActionEnds(std::function<void()> command) {
    if (!commandMustWait())
        return false;
    keepCommand(std::move(command));
    return true;
}

void frmMain::runCommandKeptForLater() {
    if (keptCommands_.empty())
        return;
    // A kept command that asks a question lets the window's timers run until it is answered: the
    // next one waits for its end, as it would have waited for the action it was chosen during.
    if (commandRunning() || runningKeptCommand_) {
        keptCommandRetry_.start();
        return;
    }
    const std::function<void()> command = std::move(keptCommands_.front());
    keptCommands_.pop_front();
    // The next one waits for this one, which may start an action of its own.
    if (!keptCommands_.empty())
        keptCommandRetry_.start();
    const bool outer = std::exchange(runningKeptCommand_, true);
    resumes(command);
    runningKeptCommand_ = outer;
}

std::function<void()> frmMain::clickedCommand(std::function<void()> command) {
    return [this, command = std::move(command)] {
        if (!laterWhenActionEnds(command))
            resumes(command);
    };
}

void frmMain::chosenForSelectedNode(const QString& name, std::function<bool()> offered,
                                    std::function<void()> command) {
    if (!commandMustWait()) {
        resumes(command);
        return;
    }
    ChosenFor chosen;
    chosen.command = shownCommandName(name);
    resumes([&] {
        chosen.element = CommandTarget(ConfigDoc, selectedElement());
        if (const QTreeWidgetItem* node = tvTreeView->currentItem())
            chosen.node = node->text(0).toStdString();
    });
    keepCommand([this, chosen = std::move(chosen), offered = std::move(offered),
                 command = std::move(command)] { runOnChosenNode(chosen, offered, command); });
}

void frmMain::runOnChosenNode(const ChosenFor& chosen, const std::function<bool()>& offered,
                              const std::function<void()>& command) {
    // What is being typed belongs to the node it is typed for, which is selected now; putting it
    // in may rebuild the tree.
    if (!resumes([&] { endEdits(); }))
        return;
    // Chosen while no node was selected: it acts on none.
    if (chosen.element.empty()) {
        resumes(command);
        return;
    }
    auto dropped = [&](int32_t text) {
        resumes([&] {
            qel::msgBox(qel::filledText(Parlance1.GetString(text),
                                        {{"XXXX", chosen.command}, {"YYYY", chosen.node}}),
                        qel::mb::Exclamation, MsgTitle);
        });
    };
    QTreeWidgetItem* node = nullptr;
    resumes([&] { node = nodeOf(chosen.element.find(ConfigDoc)); });
    if (node == nullptr) {
        dropped(kTextChosenNodeGone);
        return;
    }
    // Selected again as a click selects it: the plug-in checks that node and the menus are built
    // for it, so that what they offer is what the command is measured against.
    const std::string before = selectedKey();
    selectNode(node);
    ShowNodeProperties(keyOf(node));
    bool stillOffered = false;
    resumes([&] { stillOffered = offered(); });
    if (!stillOffered) {
        if (QTreeWidgetItem* back = nodeByKey(before); back != nullptr && back != node) {
            selectNode(back);
            ShowNodeProperties(before);
        }
        dropped(kTextNoLongerOffered);
        return;
    }
    resumes(command);
}

std::function<bool()> frmMain::offeredByTag(const QString& tag) {
    return [this, tag] {
        bool isNumber = false;
        const int index = tag.trimmed().toInt(&isNumber);
        return !isNumber || commandOffered(nodeTypeOf(selectedElement()), index);
    };
}

void frmMain::connectTaggedItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        // The grid's commit, or a rebuild while the command waits, may take this very item away:
        // what it commands is read now.
        const QString tag = item->data().toString();
        chosenForSelectedNode(item->text(), offeredByTag(tag),
                              [this, tag] { runTaggedCommand(tag); });
    });
}

bool frmMain::isOptionButton(const std::string& key, const QString& tag) {
    if (key.find("ToolbarKey") != std::string::npos)
        return true;
    bool isNumber = false;
    const int value = tag.trimmed().toInt(&isNumber);
    return isNumber && value < 0;
}

void frmMain::toolbarButtonChosen(QAction* button) {
    const std::string key = button->objectName().toStdString();
    const QString tag = button->data().toString();
    auto command = [this, key, tag] { runToolbarButton(key, tag); };
    if (isOptionButton(key, tag)) {
        chosenForSelectedNode(button->toolTip(), offeredByTag(tag), command);
    } else if (key == "Up One Level") {
        chosenForSelectedNode(
            button->toolTip(),
            [this] {
                const QTreeWidgetItem* node = tvTreeView->currentItem();
                return node != nullptr && node->parent() != nullptr;
            },
            command);
    } else {
        clickedCommand(command)();
    }
}

void frmMain::connectRecentItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        // The list may change before a kept choice runs: the path is the one chosen.
        clickedCommand(
            [this, path = item->data().toString().toStdString()] { openRecentFile(path); })();
    });
}

} // namespace host
