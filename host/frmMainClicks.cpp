// Commands the user chooses (menu items, toolbar buttons, their shortcut keys, recent files):
// each runs at once or, while an action runs, once nothing runs any more, in the order chosen. A
// command for a node keeps the node's key and the configuration's whole text of its click: node
// names are given by place and change when a sibling goes, and the tree renumbers its keys at
// every rebuild, but while the text is unchanged the key names the element that was clicked. The
// command runs only then, and only while its node's menus still offer it; otherwise it is dropped
// with a message saying so. A command that acts on no element (a port, a Tools item, a command
// of the global menu, the file commands) runs in its turn whatever node is selected.
#include "common/TextFill.h"
#include "common/XMLFunctions.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QTreeWidget>

#include <algorithm>
#include <sstream>
#include <utility>

namespace host {

namespace {

constexpr int32_t kTextNoLongerOffered = 1511;
constexpr int32_t kTextConfigurationChanged = 1512;
constexpr int32_t kTextNoLongerOfferedAtAll = 1513;

// A command's name as its item or button shows it, without the marks of access keys.
std::string shownCommandName(QString text) {
    const QChar kept(1);
    text.replace(QStringLiteral("&&"), QString(kept));
    text.remove(QLatin1Char('&'));
    text.replace(kept, QLatin1Char('&'));
    return text.toStdString();
}

std::string tagged(const QString& tag) {
    return "tag " + tag.trimmed().toStdString();
}

std::string rawText(const pugi::xml_document& doc) {
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw);
    return text.str();
}

} // namespace

bool frmMain::commandMustWait() const {
    // Behind commands still kept, a new one waits its turn; the one taken from them runs now.
    return commandRunning() || (!keptCommands_.empty() && !runningKeptCommand_);
}

void frmMain::keepCommand(KeptCommand command) {
    // A double click, or Delete pressed twice for one node, means the command once: run twice it
    // would ask a second question about the same node or find its node gone. Only the command
    // chosen just before counts: one chosen again after another command is meant to run again
    // (a port chosen back, a Save after a Delete).
    const auto repeats = [&](const KeptCommand& k) {
        if (k.what != command.what || k.node.has_value() != command.node.has_value())
            return false;
        return !k.node || (k.node->key == command.node->key &&
                           k.node->configuration == command.node->configuration);
    };
    if (keptCommands_.empty() || !repeats(keptCommands_.back()))
        keptCommands_.push_back(std::move(command));
    keptCommandRetry_.start();
}

bool frmMain::laterWhenActionEnds(const std::string& what, std::function<void()> command) {
    if (!commandMustWait())
        return false;
    keepCommand({what, {}, std::nullopt, std::move(command)});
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
    const KeptCommand command = std::move(keptCommands_.front());
    keptCommands_.pop_front();
    // The next one waits for this one, which may start an action of its own.
    if (!keptCommands_.empty())
        keptCommandRetry_.start();
    const bool outer = std::exchange(runningKeptCommand_, true);
    if (command.node)
        runOnChosenNode(command);
    else
        resumes(command.run);
    runningKeptCommand_ = outer;
}

std::function<void()> frmMain::clickedCommand(std::string what, std::function<void()> command) {
    return [this, what = std::move(what), command = std::move(command)] {
        if (!laterWhenActionEnds(what, command))
            resumes(command);
    };
}

void frmMain::chosenForSelectedNode(const std::string& what, const QString& name,
                                    std::function<bool()> offered, std::function<void()> command) {
    if (!commandMustWait()) {
        resumes(command);
        return;
    }
    KeptCommand kept{what, shownCommandName(name), std::nullopt, std::move(command)};
    // Chosen while no node was selected, it acts on none.
    if (const QTreeWidgetItem* node = tvTreeView->currentItem())
        kept.node = ChosenNode{keyOf(node), node->text(0).toStdString(), configurationText(),
                               std::move(offered)};
    keepCommand(std::move(kept));
}

void frmMain::tellNotCarriedOut(int32_t text, const std::string& command, const std::string& node) {
    resumes([&] {
        qel::msgBox(qel::filledText(Parlance1.GetString(text), {{"XXXX", command}, {"YYYY", node}}),
                    qel::mb::Exclamation, MsgTitle);
    });
}

void frmMain::runOnChosenNode(const KeptCommand& kept) {
    const ChosenNode& chosen = *kept.node;
    // What is being typed belongs to the node it is typed for, which is selected now; putting it
    // in may rebuild the tree.
    if (!resumes([&] { endEdits(); }))
        return;
    resumes([&] { deliverHeldGridValues(); });
    QTreeWidgetItem* node = nullptr;
    resumes([&] {
        if (configurationText() == chosen.configuration)
            node = nodeByKey(chosen.key);
    });
    if (node == nullptr) {
        tellNotCarriedOut(kTextConfigurationChanged, kept.name, chosen.shown);
        return;
    }
    // Selected again as a click selects it: the plug-in checks that node and the menus are built
    // for it, so that what they offer is what the command is measured against.
    const std::string before = selectedKey();
    selectNode(node);
    ShowNodeProperties(chosen.key);
    bool stillOffered = false;
    resumes([&] { stillOffered = chosen.offered(); });
    if (!stillOffered) {
        if (QTreeWidgetItem* back = nodeByKey(before); back != nullptr && back != node) {
            selectNode(back);
            ShowNodeProperties(before);
        }
        tellNotCarriedOut(kTextNoLongerOffered, kept.name, chosen.shown);
        return;
    }
    resumes(kept.run);
}

std::string frmMain::configurationText() const {
    return ConfigDoc ? rawText(*ConfigDoc) : std::string();
}

std::string frmMain::configurationTextApartFromValuesIn(const std::string& key) const {
    if (!ConfigDoc)
        return {};
    pugi::xml_document copy;
    copy.reset(*ConfigDoc);
    if (const pugi::xml_node element =
            qel::FindByAttribute("NodeKey", key, copy.document_element()))
        for (const pugi::xpath_node& p : element.select_nodes("descendant-or-self::Property"))
            p.node().remove_attribute("Value");
    return rawText(copy);
}

void frmMain::deliverHeldGridValues() {
    if (InAction || deliveringHeldValues_ || heldGridChanges_.empty()) {
        deliverHeldGridChanges();
        return;
    }
    const std::string before = configurationText();
    deliveringHeldValues_ = true;
    heldValuesAlone_ = true;
    deliverHeldGridChanges();
    deliveringHeldValues_ = false;
    if (!heldValuesAlone_)
        return;
    const std::string after = configurationText();
    for (KeptCommand& kept : keptCommands_)
        if (kept.node && kept.node->configuration == before)
            kept.node->configuration = after;
}

std::function<bool()> frmMain::offeredByTag(const QString& tag) {
    return [this, tag] {
        bool isNumber = false;
        const int index = tag.trimmed().toInt(&isNumber);
        return !isNumber || commandOffered(nodeTypeOf(selectedElement()), index);
    };
}

bool frmMain::offeredForNoNode(int32_t ActionIndex) const {
    return std::ranges::any_of(menuOffers(pugi::xml_node()), [&](const MenuOffer& offer) {
        return offer.index == ActionIndex && (offer.place == MenuOffer::Place::ToolsItem ||
                                              offer.place == MenuOffer::Place::GlobalButton);
    });
}

void frmMain::runIfStillOffered(const std::string& name, const QString& tag) {
    bool isNumber = false;
    const int index = tag.trimmed().toInt(&isNumber);
    if (isNumber && !commandOffered(pugi::xml_node(), index)) {
        tellNotCarriedOut(kTextNoLongerOfferedAtAll, name, {});
        return;
    }
    runTaggedCommand(tag);
}

void frmMain::connectTaggedItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        // The grid's commit, or a rebuild while the command waits, may take this very item away:
        // what it commands is read now.
        const QString tag = item->data().toString();
        chosenForSelectedNode(tagged(tag), item->text(), offeredByTag(tag),
                              [this, tag] { runTaggedCommand(tag); });
    });
}

void frmMain::connectToolsItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        const QString tag = item->data().toString();
        clickedCommand(tagged(tag), [this, tag, name = shownCommandName(item->text())] {
            runIfStillOffered(name, tag);
        })();
    });
}

void frmMain::connectPortItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        // The ports are listed again each time their menu opens, in whatever order they are
        // found: a port waiting its turn is the one of its name.
        const QString name = item->text();
        clickedCommand("port " + name.toStdString(), [this, name] {
            for (size_t n = 1; n <= static_cast<size_t>(PortsMenuCount) && n < mnuPortsChild.size();
                 ++n)
                if (mnuPortsChild[n]->text() == name) {
                    runTaggedCommand(mnuPortsChild[n]->data().toString());
                    return;
                }
            tellNotCarriedOut(kTextNoLongerOfferedAtAll, name.toStdString(), {});
        })();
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
        bool isNumber = false;
        const int index = tag.trimmed().toInt(&isNumber);
        if (isNumber && offeredForNoNode(index))
            clickedCommand(tagged(tag), [this, tag, name = shownCommandName(button->toolTip())] {
                runIfStillOffered(name, tag);
            })();
        else
            chosenForSelectedNode(tagged(tag), button->toolTip(), offeredByTag(tag), command);
    } else if (key == "Up One Level") {
        chosenForSelectedNode(
            key, button->toolTip(),
            [this] {
                const QTreeWidgetItem* node = tvTreeView->currentItem();
                return node != nullptr && node->parent() != nullptr;
            },
            command);
    } else {
        clickedCommand("button " + key, command)();
    }
}

void frmMain::connectRecentItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        // The list may change before a kept choice runs: the path is the one chosen.
        const std::string path = item->data().toString().toStdString();
        clickedCommand("recent " + path, [this, path] { openRecentFile(path); })();
    });
}

} // namespace host
