// The road of every command to the plug-in and of its reply words back into the tree, the grid
// and the menus. Word tests are substring searches without word boundaries: a reply holding
// "Download" also counts as "Down".
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace host {

using qel::AutomationError;
using qel::XmlDocument;

namespace {

bool hasWord(const std::string& text, const char* word) {
    return QString::fromStdString(text).contains(QLatin1String(word), Qt::CaseInsensitive);
}

bool hasExactWord(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The action index an item or button carries in its Tag, read from the Tag's text.
int32_t tagOf(const QString& tag) {
    bool ok = false;
    const int v = tag.trimmed().toInt(&ok);
    if (!ok)
        throw AutomationError(qel::rterr::TypeMismatch, kProductName, "Type mismatch");
    return v;
}

// The service buttons that run one guarded action; those marked busy keep other service
// buttons and the closing away while they run.
struct ServiceButton {
    const char* key;
    int32_t action;
    bool busy;
};
constexpr ServiceButton kServiceActions[] = {{"FirmwareDownload", -21, true},
                                             {"FirmwareDownToKIV", -34, true},
                                             {"Info", -27, true},
                                             {"KIVInfo", -35, true},
                                             {"Reset", -23, false},
                                             {"ProductionTest", -22, false}};

// The designed buttons whose commands rebuild neither the tree nor the menus: the poll buttons
// (a poll answer waits while a node is named) and the service buttons.
bool rebuildsNothing(const std::string& key) {
    if (key == "Poll" || key == "StopPoll")
        return true;
    return std::ranges::any_of(kServiceActions,
                               [&](const ServiceButton& s) { return key == s.key; });
}

} // namespace

void frmMain::ExecuteAction(int32_t ActionIndex, XmlDocument& CurrentConfig,
                            XmlDocument& CurrentOptions, std::string& NodeKey) {
    if (InAction)
        return;
    // What the grid committed during the last action reaches the plug-in before it is asked
    // anything else (closing asks it whether the configuration changed).
    deliverHeldGridChanges();
    InAction = true;
    // Values committed meanwhile wait for the caller to finish with this action's reply.
    auto deliverLater = [this] {
        if (!heldGridChanges_.empty())
            QMetaObject::invokeMethod(
                this, [this] { resumes([this] { deliverHeldGridChanges(); }); },
                Qt::QueuedConnection);
    };
    std::string caption;
    try {
        caption = plugIn().Action(ActionIndex, CurrentConfig, CurrentOptions, NodeKey);
    } catch (...) {
        InAction = false;
        deliverLater();
        throw;
    }
    Label1->setText(QStringLiteral(" ") + QString::fromStdString(caption));
    InAction = false;
    deliverLater();
}

bool frmMain::resumes(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        return ErrorResume(currentError(), OptionsDoc, ConfigDoc);
    }
}

std::string frmMain::RunNodeAction(int32_t ActionIndex) {
    std::string NodeKey;
    std::string result;
    std::string OwnKey, OwnText, ParentKey, NeighbourKey, ValidateReply;
    // An error that ends the command never leaves the tree frozen or the grid showing another
    // node than the selected one.
    auto endAfterError = [&] {
        try {
            EndTreeUpdate();
        } catch (...) {
        }
        ShowNodeProperties(selectedKey());
        return result;
    };
    auto ignoring = [](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
        }
    };

    if (ActionIndex != 0) {
        QTreeWidgetItem* own = tvTreeView->currentItem();
        if (own != nullptr) {
            OwnKey = keyOf(own);
            OwnText = own->text(0).toStdString();
            QTreeWidgetItem* parent = own->parent();
            ParentKey = parent != nullptr ? keyOf(parent) : std::string();
            const int count =
                parent != nullptr ? parent->childCount() : tvTreeView->topLevelItemCount();
            const int at = parent != nullptr ? parent->indexOfChild(own)
                                             : tvTreeView->indexOfTopLevelItem(own);
            NeighbourKey = OwnKey;
            if (count >= 2 && at == count - 1)
                NeighbourKey = keyOf(parent != nullptr ? parent->child(at - 1)
                                                       : tvTreeView->topLevelItem(at - 1));
        }
        bool confirmed = true;
        if (!resumes([&] {
                if (ActionIndex == -17 && WarningOnDelete)
                    confirmed = qel::msgBox(Parlance1.GetString(1069) + " " + OwnText + "?",
                                            qel::mb::YesNo, MsgTitle) != qel::mb::No;
            }))
            return endAfterError();
        if (!confirmed)
            return {};
        NodeKey = OwnKey;
        if (!resumes([&] { ExecuteAction(ActionIndex, ConfigDoc, OptionsDoc, NodeKey); })) {
            result = NodeKey;
            return endAfterError();
        }
        result = NodeKey;
    }

    if (!resumes([&] { Online = linkOnline(); }))
        return endAfterError();
    if (ActionIndex != 0) {
        if (!resumes([&] {
                std::string key = selectedKey();
                ValidateReply = plugIn().Validate(OptionsDoc, ConfigDoc, key);
            }))
            return endAfterError();
    } else {
        ValidateReply = "Rebuild";
    }
    if (!resumes([&] {
            if (hasWord(NodeKey, "Rename") ||
                (hasWord(ValidateReply, "Rename") && !hasWord(NodeKey, "Rebuild")))
                RefreshNodeTexts();
        }))
        return endAfterError();
    if (!resumes([&] {
            if (hasWord(NodeKey, "StartLabelEdit"))
                startLabelEditSoon();
        }))
        return endAfterError();
    if (!resumes([&] {
            if (hasWord(NodeKey, "Save")) {
                if (commands.FileSave)
                    commands.FileSave();
                NodeKey += "Rebuild";
            }
        }))
        return endAfterError();
    if (!resumes([&] {
            // The configuration the plug-in made in place of the old one has no file yet.
            if (hasWord(NodeKey, "NewCfg")) {
                FilePath.clear();
                SetCaption(true);
            }
        }))
        return endAfterError();

    const bool gridOnly = hasWord(ValidateReply, "RebuildTB") && NodeKey.empty();
    if (!gridOnly) {
        if (!resumes([&] {
                ShowConnectionState();
                LastPollReply.clear();
                // Measured against an answer now forgotten, a kept-back one would count as new.
                forgetHeldPollReply();
            }))
            return endAfterError();
        if (!hasWord(NodeKey, "Rebuild")) {
            ShowNodeProperties(selectedKey());
            return result;
        }
        if (!resumes([&] { RebuildTree(configRoot(), true); }))
            return endAfterError();
        ignoring([&] {
            if (commands.RebuildOptionCommands)
                commands.RebuildOptionCommands();
        });
        ignoring([&] { selectNode(nodeByKey(ParentKey)); });
        ignoring([&] { selectNode(nodeByKey(OwnKey)); });
        ignoring([&] {
            auto firstChild = [](QTreeWidgetItem* n) {
                return n != nullptr && n->childCount() > 0 ? n->child(0) : nullptr;
            };
            if (hasWord(NodeKey, "Up")) {
                selectNode(nodeByKey(ParentKey));
            } else if (hasWord(NodeKey, "Down")) {
                selectNode(firstChild(nodeByKey(OwnKey)));
            } else if (hasWord(NodeKey, "Sibling")) {
                selectNode(nodeByKey(NeighbourKey));
            } else if (hasWord(NodeKey, "LastChild")) {
                QTreeWidgetItem* n = tvTreeView->currentItem();
                if (n != nullptr && n->childCount() > 0)
                    selectNode(n->child(n->childCount() - 1));
            } else if (hasWord(NodeKey, "FirstChild")) {
                selectNode(firstChild(tvTreeView->currentItem()));
            } else {
                selectNode(nodeByKey(OwnKey));
                if (hasExactWord(NodeKey, "BackInTree")) {
                    const QString text = QString::fromStdString(OwnText);
                    for (QTreeWidgetItemIterator it(tvTreeView); *it != nullptr; ++it)
                        if ((*it)->text(0) == text) {
                            selectNode(*it);
                            (*it)->setExpanded(false);
                        }
                }
            }
        });
        ignoring([&] {
            if (hasWord(NodeKey, "Expanded") && tvTreeView->currentItem() != nullptr)
                tvTreeView->currentItem()->setExpanded(true);
        });
    }
    ignoring([&] { EndTreeUpdate(); });
    ShowNodeProperties(selectedKey());
    ignoring([&] {
        if (hasWord(NodeKey, "LabelEdit"))
            startLabelEditSoon();
    });
    ignoring([&] {
        if (!hasExactWord(NodeKey, "Save"))
            return;
        // "Save*name*value*": one property of the selected node's element, told to the
        // plug-in once more. Without all three stars there is no property to set.
        const size_t first = NodeKey.find('*');
        const size_t second = first == std::string::npos ? first : NodeKey.find('*', first + 1);
        const size_t third = second == std::string::npos ? second : NodeKey.find('*', second + 1);
        if (third == std::string::npos)
            return;
        const std::string name = NodeKey.substr(first + 1, second - first - 1);
        const std::string value = NodeKey.substr(second + 1, third - second - 1);
        const pugi::xml_node element = qel::FindByAttribute("NodeKey", selectedKey(), configRoot());
        ignoring([&] { qel::SetPropertyValue(name, element, qel::ParseDecimal(value)); });
        if (element)
            RunNodeAction(-12);
    });
    return result;
}

void frmMain::RunTaggedItem(QAction* item) {
    // The grid's commit may rebuild the menus and the toolbar and take this very item away: what
    // it commands is read first, and the item is not touched again.
    runTaggedCommand(item->data().toString());
}

void frmMain::runTaggedCommand(const QString& tag) {
    // A name still being typed goes in first: the command's rebuild of the tree would drop it.
    if (!resumes([&] { endEdits(); }))
        return;
    int32_t index = 0;
    if (!resumes([&] { index = tagOf(tag); }))
        return;
    RunNodeAction(index);
}

void frmMain::tbToolBar_ButtonClick(QAction* Button) {
    // As for the menu items: the commit may take the clicked button away.
    runToolbarButton(Button->objectName().toStdString(), Button->data().toString());
}

void frmMain::runToolbarButton(const std::string& key, const QString& tagText) {
    // A name being typed in the tree goes in first, as for a menu command: the command's rebuild
    // of the tree or the menus would drop it. Naming goes on across the buttons that rebuild
    // nothing (the poll waits for it; the service commands leave tree and menus alone).
    if (!resumes([&] {
            if (rebuildsNothing(key))
                tbTabulon->Validate();
            else
                endEdits();
        }))
        return;
    if (isOptionButton(key, tagText)) {
        int32_t tag = 0;
        if (resumes([&] { tag = tagOf(tagText); }))
            RunNodeAction(tag);
        return;
    }
    if (key == "Up One Level") {
        resumes([&] {
            QTreeWidgetItem* node = tvTreeView->currentItem();
            QTreeWidgetItem* parent = node != nullptr ? node->parent() : nullptr;
            if (parent == nullptr)
                return;
            selectNode(parent);
            ShowNodeProperties(keyOf(parent));
        });
        return;
    }
    for (const ServiceButton& s : kServiceActions) {
        if (key != s.key)
            continue;
        if (s.busy && Busy)
            return;
        resumes([&] {
            Busy = Busy || s.busy;
            std::string none;
            ExecuteAction(s.action, ConfigDoc, OptionsDoc, none);
            if (s.busy)
                Busy = false;
        });
        return;
    }
    const auto command = commands.ToolbarKeys.find(key);
    if (command != commands.ToolbarKeys.end() && command->second)
        resumes(command->second);
}

void frmMain::mnuCustom1_Click() {
    resumes([&] { tbTabulon->Validate(); });
}

void frmMain::mnuPorts_Click() {
    if (!resumes([&] { tbTabulon->Validate(); }))
        return;
    resumes([&] {
        if (commands.PortsMenuOpened)
            commands.PortsMenuOpened();
    });
}

void frmMain::mnuHelpContents_Click() {
    helpAction(-8);
}

void frmMain::mnuHelpSearchForHelpOn_Click() {
    helpAction(-9);
}

void frmMain::helpAction(int32_t ActionIndex) {
    resumes([&] {
        std::string key;
        ExecuteAction(ActionIndex, ConfigDoc, OptionsDoc, key);
        if (!key.empty())
            qel::msgBox(Parlance1.GetString(1077), qel::mb::Information, MsgTitle);
    });
}

void frmMain::mnuHelpAbout_Click() {
    resumes([&] {
        std::string key;
        ExecuteAction(-10, ConfigDoc, OptionsDoc, key);
    });
}

} // namespace host
