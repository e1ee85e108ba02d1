// The commands the options document brings: toolbar buttons, the node menu and its right-click
// twin, the Tools items, the Ports menu, hidden fixed items and access characters that do not
// clash. Every item made here carries its action index in its Tag (the action's data).
#include "host/frmMain.h"

#include "common/BlankName.h"
#include "common/XMLFunctions.h"
#include "host/PortRows.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace host {

namespace {

// The designed edit buttons that the five edit actions take over.
constexpr struct {
    int32_t action;
    const char* key;
} kEditButtons[] = {{-20, "Insert"}, {-17, "Delete"}, {-16, "Cut"}, {-15, "Copy"}, {-14, "Paste"}};

const char* editKeyOf(int32_t action) {
    for (const auto& e : kEditButtons)
        if (e.action == action)
            return e.key;
    return nullptr;
}

int32_t actionIndexOf(pugi::xml_node element) {
    return static_cast<int32_t>(std::nearbyint(qel::ChildNumber("ActionIndex", element)));
}

// A Ports item's action index: 16 bits, as its Tag holds it.
int32_t portActionOf(pugi::xml_node port) {
    return static_cast<int16_t>(actionIndexOf(port));
}

bool isMenu(pugi::xml_node element) {
    return std::string_view(element.attribute("Type").value()) == "Menu";
}

// Every element of the document with Type typeName, in document order.
std::vector<pugi::xml_node> elementsOfType(const qel::XmlDocument& doc, const char* typeName) {
    std::vector<pugi::xml_node> found;
    if (!doc)
        return found;
    pugi::xpath_variable_set vars;
    vars.set("t", typeName);
    for (const pugi::xpath_node& n : doc->select_nodes("//*[@Type = $t]", &vars))
        found.push_back(n.node());
    return found;
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

QAction* frmMain::optionButton(int32_t ActionIndex) const {
    return tbToolBar->findChild<QAction*>("ToolbarKey" + QString::number(ActionIndex),
                                          Qt::FindDirectChildrenOnly);
}

void frmMain::buildOptionMenus() {
    mnuCustom1 = new QMenu("Custom1", this);
    mnuCustom1->setObjectName("mnuCustom1");
    menuBar()->insertMenu(menuBar()->actions().value(1), mnuCustom1);
    mnuCustom1->menuAction()->setVisible(false);
    // The node menu's items act on the node as the grid shows it: a pending edit lands first.
    connect(mnuCustom1, &QMenu::aboutToShow, this, [this] { mnuCustom1_Click(); });
    mnuCustomRC = new QMenu("CustomRC", this);
    mnuCustomRC->setObjectName("mnuCustomRC");
    const struct {
        const char* name;
        const char* rcName;
        const char* caption;
        QKeySequence key;
        QAction** item;
        QAction** rcItem;
    } fixed[] = {
        {"mnuCut", "mnuRCCut", "Cut", QKeySequence("Ctrl+X"), &mnuCut, &mnuRCCut},
        {"mnuCopy", "mnuRCCopy", "Copy", QKeySequence("Ctrl+C"), &mnuCopy, &mnuRCCopy},
        {"mnuPaste", "mnuRCPaste", "Paste", QKeySequence("Ctrl+V"), &mnuPaste, &mnuRCPaste},
        {"mnuInsert", "mnuRCInsert", "Insert", QKeySequence("Ctrl+I"), &mnuInsert, &mnuRCInsert},
        {"mnuDelete", "mnuRCDelete", "Delete", QKeySequence(Qt::Key_Delete), &mnuDelete,
         &mnuRCDelete}};
    for (const auto& f : fixed) {
        *f.item = mnuCustom1->addAction(f.caption);
        (*f.item)->setObjectName(f.name);
        (*f.item)->setShortcut(f.key);
        *f.rcItem = mnuCustomRC->addAction(f.caption);
        (*f.rcItem)->setObjectName(f.rcName);
        for (QAction* a : {*f.item, *f.rcItem}) {
            a->setVisible(false);
            connectTaggedItem(a);
        }
    }
    // Item 0 of each array: the node arrays' placeholder without an action, the Tools array's
    // hidden item, the Ports array's description of the folder.
    auto placeholder = [this](QMenu* menu, const QString& name, QAction* before) {
        auto* a = new QAction(this);
        a->setObjectName(name + "0");
        menu->insertAction(before, a);
        return a;
    };
    mnuCustom1Child.push_back(placeholder(mnuCustom1, "mnuCustom1Child", nullptr));
    mnuCustomRCChild.push_back(placeholder(mnuCustomRC, "mnuCustomRCChild", nullptr));
    mnuCustom1Child[0]->setEnabled(false);
    mnuCustomRCChild[0]->setEnabled(false);

    mnuPorts = new QMenu("Ports", this);
    mnuPorts->setObjectName("mnuPorts");
    mnuTools->insertMenu(mnuFileScan, mnuPorts);
    mnuPortsChild.push_back(placeholder(mnuPorts, "mnuPortsChild", nullptr));
    mnuPortsChild[0]->setEnabled(false);
    connect(mnuPorts, &QMenu::aboutToShow, this, [this] { mnuPorts_Click(); });
    portRows_ = new PortRows(mnuPorts, [this] { tellInputRefused(); });
    mnuToolsChild.push_back(placeholder(mnuTools, "mnuToolsChild", toolsSeparator_));
    mnuToolsChild[0]->setVisible(false);
    Timer2.onTimer = [this] {
        try {
            Timer2_Timer();
        } catch (...) {
        }
    };
    Timer2.setInterval(10);
    Timer2.setEnabled(false);
}

void frmMain::retire(QAction* item) {
    // The item may be the one whose click runs the command that drops it: it leaves its menus
    // and the toolbar at once, and goes once that click has been handled.
    const QObjectList holders = item->associatedObjects();
    for (QObject* holder : holders)
        if (auto* widget = qobject_cast<QWidget*>(holder))
            widget->removeAction(item);
    item->setVisible(false);
    // Nothing finds it by its name any more: a new item may take that name now.
    item->setObjectName(QString());
    item->deleteLater();
}

QAction* frmMain::newArrayItem(std::vector<QAction*>& array, QMenu* menu, const QString& name,
                               QAction* before) {
    auto* a = new QAction(this);
    a->setObjectName(name + QString::number(array.size()));
    a->setVisible(false);
    menu->insertAction(before, a);
    connectTaggedItem(a);
    array.push_back(a);
    return a;
}

void frmMain::LoadMenuArrays() {
    for (int i = 1; i <= 10; ++i) {
        newArrayItem(mnuCustom1Child, mnuCustom1, "mnuCustom1Child", nullptr);
        newArrayItem(mnuCustomRCChild, mnuCustomRC, "mnuCustomRCChild", nullptr);
    }
    for (int i = 1; i <= 10; ++i)
        newArrayItem(mnuToolsChild, mnuTools, "mnuToolsChild", toolsSeparator_);
}

void frmMain::BuildToolbar() {
    if (!OptionsDoc)
        return;
    for (pugi::xml_node element : elementsOfType(OptionsDoc, "Menu")) {
        // A failing element is skipped.
        try {
            const int32_t index = actionIndexOf(element);
            const double icon = std::nearbyint(qel::ChildNumber("IconIndex", element));
            if (const char* key = editKeyOf(index)) {
                // Once re-keyed the designed button is no longer found by its key: only the
                // first element with one of these indexes counts.
                QAction* button = toolButton(key);
                if (button == nullptr)
                    continue;
                button->setObjectName("ToolbarKey" + QString::number(index));
                button->setData(QString::number(index));
                button->setEnabled(false);
                button->setVisible(true);
                continue;
            }
            if (index < 1 || icon < 1 || icon > static_cast<double>(ilsIcons.size()))
                continue;
            if (optionButton(index) != nullptr)
                continue;
            if (!ToolbarSeparatorAdded)
                tbToolBar->addSeparator();
            const int n = static_cast<int>(icon);
            QAction* button = tbToolBar->addAction(ilsIcons[static_cast<size_t>(n) - 1],
                                                   fromUtf8(element.attribute("Name").value()));
            button->setObjectName("ToolbarKey" + QString::number(index));
            button->setProperty("picture", "IconIndex" + QString::number(n));
            button->setToolTip(fromUtf8(element.attribute("Name").value()));
            // A pictured command shows its picture alone (its name in the tip): the bar keeps
            // every command in view at the window's default width.
            if (auto* b = qobject_cast<QToolButton*>(tbToolBar->widgetForAction(button)))
                b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setData(QString::number(index));
            button->setEnabled(false);
            ToolbarSeparatorAdded = true;
        } catch (...) {
        }
    }
    widenForToolBar();
}

void frmMain::BuildPortsMenu() {
    const PortRows::Refill refill(*portRows_);
    // Every failing statement is skipped.
    pugi::xml_node folder;
    try {
        for (pugi::xml_node child : OptionsDoc->document_element().children())
            if (std::string_view(child.attribute("Type").value()) == "PortsMenuFolder") {
                folder = child;
                break;
            }
        mnuPorts->setTitle(fromUtf8(folder.attribute("Name").value()));
        mnuPortsChild[0]->setEnabled(false);
        mnuPortsChild[0]->setText(fromUtf8(folder.attribute("Description").value()));
    } catch (...) {
    }
    for (pugi::xml_node port : elementsOfType(OptionsDoc, "PortsMenu")) {
        try {
            ++PortsMenuCount;
            const size_t n = static_cast<size_t>(PortsMenuCount);
            if (n >= mnuPortsChild.size())
                newArrayItem(mnuPortsChild, mnuPorts, "mnuPortsChild", nullptr);
            QAction* item = mnuPortsChild[n];
            item->setData(QString::number(portActionOf(port)));
            item->setVisible(true);
            item->setCheckable(true);
            item->setChecked(qel::ChildBool("Checked", port));
            item->setEnabled(true);
            item->setText(fromUtf8(port.attribute("Name").value()));
            PortRows::setPort(item, fromUtf8(port.attribute("Name").value()));
            if (n == 1) {
                mnuPorts->menuAction()->setVisible(true);
                mnuPorts->setEnabled(true);
                mnuPorts->setTitle(QString::fromStdString(
                    ChooseAccelerator(folder.attribute("Name").value(),
                                      AcceleratorChar(mnuCustom1->title().toStdString()))));
                mnuPortsChild[0]->setVisible(false);
            }
        } catch (...) {
        }
    }
    // Items no port takes any more are hidden, not deleted: the menu may be open, its pointer on
    // one of them, and a menu keeps its item under the pointer and its pending submenu by address.
    for (size_t n = static_cast<size_t>(PortsMenuCount) + 1; n < mnuPortsChild.size(); ++n) {
        mnuPortsChild[n]->setVisible(false);
        mnuPortsChild[n]->setData(QVariant());
        PortRows::setPort(mnuPortsChild[n], {});
    }
}

std::optional<int32_t> frmMain::portAction(const std::string& port) const {
    for (pugi::xml_node p : elementsOfType(OptionsDoc, "PortsMenu"))
        if (port == p.attribute("Name").value())
            return portActionOf(p);
    return std::nullopt;
}

void frmMain::Timer2_Timer() {
    // The ports are looked for while the menu is open, not while it opens: the search lets window
    // events run, and a menu that is opening is not ready for them.
    if (commandRunning()) {
        Timer2.setEnabled(true);
        return;
    }
    Timer2.setEnabled(false);
    int32_t index = -50;
    std::string none;
    plugIn().Action(index, ConfigDoc, OptionsDoc, none);
    PortsMenuCount = 0;
    BuildPortsMenu();
    // Clicks and keys made while the ports were listed waited; they are taken now, on the rows
    // the person saw.
    portRows_->takeWaitingInput();
}

void frmMain::ApplyHiddenMenus() {
    if (!OptionsDoc)
        return;
    const struct {
        const char* text;
        std::function<void()> hide;
        std::vector<const char*> buttons;
    } table[] = {
        {"File",
         [this] { mnuFile->menuAction()->setVisible(false); },
         {"New", "Open", "Save", "Scan", "Apply"}},
        {"FileNew", [this] { mnuFileNew->setVisible(false); }, {"New"}},
        {"FileOpen", [this] { mnuFileOpen->setVisible(false); }, {"Open"}},
        {"FileSave", [this] { mnuFilemnuSave->setVisible(false); }, {"Save"}},
        {"FileSaveas", [this] { mnuFilemnuSaveas->setVisible(false); }, {}},
        {"FileScan", [this] { mnuFileScan->setVisible(false); }, {"Scan"}},
        {"FileApply", [this] { mnuFileApply->setVisible(false); }, {"Apply"}},
        {"FilePrint", [this] { mnuFilePrint->setVisible(false); }, {}},
        {"FileExit", [this] { mnuFilemnuExit->setVisible(false); }, {}},
        {"FileProperties", [this] { mnuFileProperties->setVisible(false); }, {}},
        {"Help", [this] { mnuHelp->menuAction()->setVisible(false); }, {}},
        {"HelpContents", [this] { menuItem("mnuHelpContents")->setVisible(false); }, {}},
        {"HelpSearchForHelpOn",
         [this] { menuItem("mnuHelpSearchForHelpOn")->setVisible(false); },
         {}},
        {"FileHelpAbout", [this] { menuItem("mnuHelpAbout")->setVisible(false); }, {}},
    };
    for (pugi::xml_node hide : OptionsDoc->document_element().children("HideMenu")) {
        const std::string_view text = hide.text().get();
        for (const auto& row : table) {
            if (text != row.text)
                continue;
            row.hide();
            for (const char* key : row.buttons)
                if (QAction* b = toolButton(key))
                    b->setVisible(false);
        }
    }
}

void frmMain::RebuildOptionCommands() {
    const QList<QAction*> buttons = tbToolBar->actions();
    for (qsizetype i = buttons.size() - 1; i >= designedButtons_; --i) {
        retire(buttons[i]);
    }
    ToolbarSeparatorAdded = false;
    PortsMenuCount = 0;
    BuildToolbar();
    BuildPortsMenu();
    ApplyHiddenMenus();
}

std::vector<frmMain::MenuOffer> frmMain::menuOffers(pugi::xml_node NodeType) const {
    std::vector<MenuOffer> offers;
    auto shown = [](pugi::xml_node element) {
        return isMenu(element) && !qel::ChildBool("Hidden", element);
    };
    for (pugi::xml_node element : NodeType.children()) {
        if (!shown(element))
            continue;
        const int32_t index = actionIndexOf(element);
        // The fixed edit items are never disabled offline: they do not read DisableOnOffline.
        if (editKeyOf(index) != nullptr)
            offers.push_back({MenuOffer::Place::EditItem, element, index, false});
        else
            offers.push_back({MenuOffer::Place::NodeItem, element, index,
                              qel::ChildBool("DisableOnOffline", element)});
    }
    for (pugi::xml_node element : elementsOfType(OptionsDoc, "Menu")) {
        const int32_t index = actionIndexOf(element);
        if (shown(element) && index >= 9000 && index <= 9999)
            offers.push_back({MenuOffer::Place::ToolsItem, element, index,
                              qel::ChildBool("DisableOnOffline", element)});
    }
    const pugi::xml_node root = OptionsDoc ? OptionsDoc->document_element() : pugi::xml_node();
    for (pugi::xml_node element : qel::FindDescendant("GlobalMenu", root).children())
        if (shown(element))
            offers.push_back({MenuOffer::Place::GlobalButton, element, actionIndexOf(element),
                              qel::ChildBool("DisableOnOffline", element)});
    return offers;
}

void frmMain::BuildNodeMenus(pugi::xml_node NodeType, const std::string& NodeName) {
    tbToolBar->setUpdatesEnabled(false);
    ResetNodeMenus();
    QAction* fixed[][2] = {{mnuInsert, mnuRCInsert},
                           {mnuDelete, mnuRCDelete},
                           {mnuCut, mnuRCCut},
                           {mnuCopy, mnuRCCopy},
                           {mnuPaste, mnuRCPaste}};
    for (const MenuOffer& offer : menuOffers(NodeType)) {
        const std::string name = offer.element.attribute("Name").value();
        switch (offer.place) {
        case MenuOffer::Place::EditItem:
            for (size_t i = 0; i < std::size(kEditButtons); ++i)
                if (kEditButtons[i].action == offer.index)
                    for (QAction* item : fixed[i])
                        SetMenuItem(item, name, offer.index, false);
            break;
        case MenuOffer::Place::NodeItem: {
            ++NodeMenuCount;
            const size_t n = static_cast<size_t>(NodeMenuCount);
            if (n >= mnuCustom1Child.size()) {
                newArrayItem(mnuCustom1Child, mnuCustom1, "mnuCustom1Child", nullptr);
                newArrayItem(mnuCustomRCChild, mnuCustomRC, "mnuCustomRCChild", nullptr);
            }
            if (offer.index != 0) {
                SetMenuItem(mnuCustom1Child[n], name, offer.index, offer.disableOnOffline);
                SetMenuItem(mnuCustomRCChild[n], name, offer.index, offer.disableOnOffline);
            }
            if (NodeMenuCount == 1) {
                SetMenuItem(
                    mnuCustom1->menuAction(),
                    ChooseAccelerator(NodeName, AcceleratorChar(mnuPorts->title().toStdString())),
                    0, false);
                mnuCustom1Child[0]->setVisible(false);
                mnuCustomRCChild[0]->setVisible(false);
            }
            break;
        }
        case MenuOffer::Place::ToolsItem: {
            ++ToolsMenuCount;
            const size_t n = static_cast<size_t>(ToolsMenuCount);
            if (n >= mnuToolsChild.size())
                newArrayItem(mnuToolsChild, mnuTools, "mnuToolsChild", toolsSeparator_);
            SetMenuItem(mnuToolsChild[n], name, offer.index, offer.disableOnOffline);
            break;
        }
        case MenuOffer::Place::GlobalButton:
            // Global commands get no menu item here, only their button's state.
            try {
                if (QAction* button = optionButton(offer.index))
                    button->setEnabled(!(offer.disableOnOffline && !Online));
            } catch (...) {
            }
            break;
        }
    }
    for (QAction* a : {toolButton("Scan"), toolButton("Apply"), mnuFileApply, mnuFileScan})
        if (a != nullptr)
            a->setEnabled(Online);
    tbToolBar->setUpdatesEnabled(true);
    tbToolBar->repaint();
}

void frmMain::SetMenuItem(QAction* Item, const std::string& Name, int32_t ActionIndex,
                          bool DisableOnOffline) {
    Item->setText(QString::fromStdString(qel::NameAsShown(Name)));
    Item->setVisible(true);
    Item->setData(QString::number(ActionIndex));
    Item->setEnabled(true);
    const bool disabled = DisableOnOffline && !Online;
    if (disabled)
        Item->setEnabled(false);
    try {
        if (QAction* button = optionButton(ActionIndex))
            button->setEnabled(!disabled);
    } catch (...) {
    }
}

void frmMain::ResetNodeMenus() {
    mnuCustom1->menuAction()->setVisible(false);
    mnuCustom1Child[0]->setVisible(true);
    mnuCustomRCChild[0]->setVisible(true);
    mnuToolsChild[0]->setVisible(false);
    for (QAction* a : {mnuCut, mnuCopy, mnuPaste, mnuInsert, mnuDelete, mnuRCCut, mnuRCCopy,
                       mnuRCPaste, mnuRCInsert, mnuRCDelete})
        a->setVisible(false);
    // Hidden, never deleted: a menu may be open with its pointer on one of them, and a menu keeps
    // the item under the pointer and its pending submenu by address. They serve the next node.
    for (auto* array : {&mnuCustom1Child, &mnuCustomRCChild, &mnuToolsChild})
        for (size_t i = 1; i < array->size(); ++i)
            (*array)[i]->setVisible(false);
    ToolsMenuCount = 0;
    NodeMenuCount = 0;
    for (QAction* button : tbToolBar->actions()) {
        bool isNumber = false;
        const int tag = button->data().toString().toInt(&isNumber);
        if (button->objectName().contains("ToolbarKey") || (isNumber && tag < 0))
            button->setEnabled(false);
    }
}

std::string frmMain::AcceleratorChar(const std::string& Caption) {
    const QString caption = QString::fromStdString(Caption);
    const qsizetype amp = caption.indexOf('&');
    if (amp < 0)
        return caption.left(1).toStdString();
    return caption.mid(amp + 1, 1).toStdString();
}

std::string frmMain::ChooseAccelerator(const std::string& Text, const std::string& Avoid) const {
    // Alt and a letter opens the first menu of the menu bar with that access key, whatever its
    // case: the node menu and the Ports menu must not take the key of any menu there (Tools,
    // which follows the node menu, among them), or Alt+T opens the element's menu and Enter then
    // carries out its first item.
    QString taken = QString::fromStdString(Avoid);
    for (const QAction* entry : menuBar()->actions())
        if (entry->menu() != nullptr && entry->menu() != mnuCustom1)
            taken += QString::fromStdString(AcceleratorChar(entry->text().toStdString()));
    QString text = QString::fromStdString(Text);
    qsizetype i = 0;
    while (i < text.size() && taken.contains(text[i], Qt::CaseInsensitive))
        ++i;
    text.insert(i, '&');
    return text.toStdString();
}

} // namespace host
