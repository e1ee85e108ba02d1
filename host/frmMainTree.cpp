// The configuration tree: a projection of the configuration document, rebuilt whole after every
// change. Each shown element carries its node's key in its "NodeKey" attribute; expansion and
// selection survive a rebuild by full path. Any change of the selected node by the user, by mouse
// or by keys, fills the grid, so an edit in the grid always lands in the node the tree shows
// selected.
#include "common/BlankName.h"
#include "common/EditFocus.h"
#include "common/NumberText.h"
#include "common/VkKeys.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/CExpandList.h"
#include "host/frmMain.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <deque>
#include <vector>

namespace host {

using qel::AutomationError;

namespace {

constexpr int kKeyRole = Qt::UserRole;
const QString kPathSeparator = QStringLiteral("\\");

std::string shownName(const char* name) {
    return qel::NameAsShown(name);
}

// Watches another object's events for the window.
class EventHook : public QObject {
public:
    EventHook(QObject* owner, std::function<bool(QEvent*)> handler)
        : QObject(owner), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        try {
            return handler_(e);
        } catch (...) {
            return false;
        }
    }

private:
    std::function<bool(QEvent*)> handler_;
};

} // namespace

// Renaming in place: the tree's editor hands its text to the window instead of writing it into
// the node; the window stores it in the element and rebuilds once the editor has closed.
class TreeLabelDelegate : public QStyledItemDelegate {
public:
    // Takes the name typed for a node; false while it cannot be taken yet (it is offered again).
    using Edited = std::function<bool(QTreeWidgetItem*, QString)>;
    TreeLabelDelegate(QTreeWidget* tree, Edited edited, std::function<void()> ended)
        : QStyledItemDelegate(tree), tree_(tree), edited_(std::move(edited)),
          ended_(std::move(ended)) {}
    // Whether a name is being typed in the tree, or has been entered and not yet taken.
    bool editing() const { return editors_ > 0 || !entered_.empty(); }
    // The name being typed goes in now, as with Enter, and so does one entered and still
    // waiting: a command about to read or write the configuration finds it there.
    void enterNow() {
        if (QWidget* editor = editor_) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        handOver();
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            editor->setObjectName("txtNodeName");
            ++editors_;
            editor_ = editor;
        }
        return editor;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor_ == editor)
            editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        --editors_;
        // After the name has been handed over: that too waits for the event loop.
        QTimer::singleShot(0, this, ended_);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The rebuild removes the node being edited: it waits until the editor is gone. Until the
        // name is in, the tree counts as being named, so nothing rebuilds it in between.
        entered_.push_back({QPersistentModelIndex(index), editor->property("text").toString()});
        QTimer::singleShot(0, this, [this] { handOver(); });
    }

protected:
    bool eventFilter(QObject* editor, QEvent* e) override {
        // The name goes in when the person leaves it for another control of the window; a
        // keyboard only lent (another window, a message box, the window manager, a menu, the menu
        // bar) gives the editor back its name as typed, cursor and all.
        if (e->type() == QEvent::FocusOut &&
            !qel::LeavesTheEdit(qobject_cast<QWidget*>(editor), *static_cast<QFocusEvent*>(e)))
            return false;
        return QStyledItemDelegate::eventFilter(editor, e);
    }

private:
    struct Entered {
        QPersistentModelIndex node;
        QString text;
    };

    // Names go in in the order they were entered; taking one may run the event loop, which may
    // come back here for the next.
    void handOver() const {
        if (entered_.empty())
            return;
        while (!entered_.empty()) {
            const Entered next = entered_.front();
            entered_.pop_front();
            QTreeWidgetItem* item = tree_->itemFromIndex(next.node);
            if (item != nullptr && !edited_(item, next.text)) {
                entered_.push_front(next);
                QTimer::singleShot(50, this, [this] { handOver(); });
                return;
            }
        }
        // What waited for the naming to end may go on now.
        if (!editing())
            QTimer::singleShot(0, this, ended_);
    }

    QTreeWidget* tree_;
    Edited edited_;
    std::function<void()> ended_;
    mutable int editors_ = 0;
    mutable QPointer<QWidget> editor_;
    mutable std::deque<Entered> entered_;
};

namespace {

QString fullPath(const QTreeWidgetItem* node) {
    QString path = node->text(0);
    for (const QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent())
        path.prepend(p->text(0) + kPathSeparator);
    return path.replace(QStringLiteral("####"), QStringLiteral(" "));
}

// Every node with its full path, parents before children, in the control's order.
template <class Visit> void forEachNode(QTreeWidget* tree, Visit visit) {
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* n,
                                                                     const QString& above) {
        const QString path = above.isEmpty() && n->parent() == nullptr
                                 ? n->text(0)
                                 : above + kPathSeparator + n->text(0);
        visit(n, QString(path).replace(QStringLiteral("####"), QStringLiteral(" ")));
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
}

std::string hex2(int value) {
    return QStringLiteral("%1")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper()
        .right(2)
        .toStdString();
}

} // namespace

void frmMain::connectCommands() {
    tvTreeView->setRootIsDecorated(true);
    tvTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    labelDelegate_ = new TreeLabelDelegate(
        tvTreeView,
        [this](QTreeWidgetItem* node, const QString& text) {
            // Inside another command's wait the plug-in's call would be dropped: the name goes
            // in once that command has ended.
            if (commandRunning())
                return false;
            // Entered as it stood, or as nothing, it is no new name: there is nothing to hand
            // over, and a node selected since stays selected.
            if (text == node->text(0) || qel::IsBlankName(text.toStdString()))
                return true;
            // The name belongs to the node that was edited, whatever got selected since; a node
            // the person selected meanwhile is selected again once the name is in.
            QTreeWidgetItem* chosen = tvTreeView->currentItem();
            const pugi::xml_node chosenElement =
                chosen != node ? elementOf(chosen) : pugi::xml_node();
            selectNode(node);
            resumes([&] {
                bool cancel = false;
                std::string name = text.toStdString();
                tvTreeView_AfterLabelEdit(cancel, name);
            });
            selectAgain(chosenElement);
            return true;
        },
        [this] { resumes([this] { applyHeldPollReply(); }); });
    tvTreeView->setItemDelegate(labelDelegate_);
    connect(tvTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
                if (!selecting_ && now != nullptr)
                    tvTreeView_NodeClick(now);
            });
    // A click on the node that was already selected is a node click too. The view reports it
    // for the left button only; the right one is caught on its release below.
    // The release of a press made before a command began still comes while it runs: the click it
    // makes is refused as any other.
    connect(tvTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
        if (node == currentAtPress_ && !refusedWhileBusy())
            tvTreeView_NodeClick(node);
    });
    tvTreeView->viewport()->installEventFilter(new EventHook(this, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(e);
            const auto b = m->button();
            // The press is handled here: the view would act on the tree as it stood before the
            // name went in.
            if (b == Qt::RightButton && namingInPlace()) {
                resumes([&] { rightPressWhileNaming(m->position().toPoint()); });
                return true;
            }
            TreeMouseButton = b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1;
            currentAtPress_ = tvTreeView->currentItem();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(e);
            QTreeWidgetItem* node = tvTreeView->itemAt(m->position().toPoint());
            if (m->button() == Qt::RightButton && node != nullptr && node == currentAtPress_ &&
                node == tvTreeView->currentItem() && !refusedWhileBusy())
                resumes([&] { tvTreeView_NodeClick(node); });
        }
        return false;
    }));
    tvTreeView->installEventFilter(new EventHook(this, [this](QEvent* e) {
        if (e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (!k->isAutoRepeat())
                tvTreeView_KeyUp(qel::vk::KeyCode(k->key()), qel::vk::ShiftMask(k->modifiers()));
        } else if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool menuKey = k->key() == Qt::Key_Menu && k->modifiers() == Qt::NoModifier;
            const bool shiftF10 = k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier;
            if (menuKey || shiftF10) {
                if (!k->isAutoRepeat())
                    resumes([this] { showSelectedNodeMenu(); });
                return true;
            }
        } else if (e->type() == QEvent::ContextMenu) {
            // Some window systems announce the menu key as a context menu as well; the key
            // itself opens the menu, once.
            return static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard;
        }
        return false;
    }));
    // The right-click menu is made with the other menus.

    statusText_ = new QLabel(sbStatusBar);
    statusText_->setObjectName("StatusText");
    sbStatusBar->insertWidget(0, statusText_, 1);
    connect(
        tbTabulon, &qel::Tabulon::Change, this,
        [this](const QString& name, int kind, short line) { tbTabulon_Change(name, kind, line); });
    connect(tbTabulon, &qel::Tabulon::InvalidPropertyValue, this,
            [this](QString& invalid, QString& reset, QString& name, int& kind, bool& ignore,
                   short line) {
                tbTabulon_InvalidPropertyValue(invalid, reset, name, kind, ignore, line);
            });
    connect(tbTabulon, &qel::Tabulon::LostFocus, this,
            [this] { resumes([this] { tbTabulon->Validate(); }); });
    // What the poll kept back while a value was typed is applied once the edit has ended, after
    // the commit has reached the plug-in.
    connect(tbTabulon, &qel::Tabulon::EditorClosed, this, [this] {
        QTimer::singleShot(0, this, [this] { resumes([this] { applyHeldPollReply(); }); });
    });
    connect(tbToolBar, &QToolBar::actionTriggered, this,
            [this](QAction* button) { toolbarButtonChosen(button); });
}

std::string frmMain::keyOf(const QTreeWidgetItem* node) {
    return node != nullptr ? node->data(0, kKeyRole).toString().toStdString() : std::string();
}

QTreeWidgetItem* frmMain::nodeByKey(const std::string& key) const {
    const auto it = nodes_.find(key);
    return it != nodes_.end() ? it->second : nullptr;
}

std::string frmMain::selectedKey() const {
    return keyOf(tvTreeView->currentItem());
}

void frmMain::selectNode(QTreeWidgetItem* node) {
    if (node == nullptr)
        return;
    selecting_ = true;
    tvTreeView->setCurrentItem(node);
    selecting_ = false;
}

pugi::xml_node frmMain::elementOf(const QTreeWidgetItem* node) const {
    const std::string key = keyOf(node);
    if (key.empty() || !ConfigDoc)
        return {};
    return qel::FindByAttribute("NodeKey", key, ConfigDoc->document_element());
}

pugi::xml_node frmMain::configRoot() const {
    return ConfigDoc ? ConfigDoc->document_element() : pugi::xml_node();
}

pugi::xml_node frmMain::selectedElement() const {
    return elementOf(tvTreeView->currentItem());
}

pugi::xml_node frmMain::nodeTypeOf(pugi::xml_node element) const {
    if (!element || !OptionsDoc)
        return {};
    return qel::FindByAttribute("Type", element.attribute("Type").value(),
                                OptionsDoc->document_element());
}

std::string frmMain::NameAfterMarker(const std::string& Name) {
    const size_t at = Name.find("####");
    return at == std::string::npos ? std::string() : Name.substr(at + 4);
}

void frmMain::LoadTree() {
    {
        std::string none;
        plugIn().Validate(OptionsDoc, ConfigDoc, none);
    }
    tvTreeView->setRootIsDecorated(true);
    RebuildTree(configRoot(), false);
    if (tvTreeView->topLevelItemCount() > 0) {
        selectNode(tvTreeView->topLevelItem(0));
        tvTreeView_NodeClick(tvTreeView->topLevelItem(0));
    }
}

void frmMain::RebuildTree(pugi::xml_node Root, bool Deferred) {
    const QTreeWidgetItem* selected = tvTreeView->currentItem();
    const QString remembered = selected != nullptr ? fullPath(selected) : QString();
    CExpandList expandList;
    forEachNode(tvTreeView, [&](QTreeWidgetItem* n, const QString& path) {
        expandList.Add(path.toStdString(), n->isExpanded());
    });
    // The keys are handed out again below: what the grid names by key is named by its element
    // until then.
    const std::function<void()> renamed = followGridKeys();
    NodeCounter = 0;
    picTreeView->setUpdatesEnabled(false);
    selecting_ = true;
    tvTreeView->clear();
    selecting_ = false;
    nodes_.clear();

    // Each type is looked up once per rebuild: the first definition in document order, as a
    // search from the options root finds it.
    std::unordered_map<std::string, pugi::xml_node> types;
    if (OptionsDoc)
        for (const pugi::xpath_node& n : OptionsDoc->document_element().select_nodes(".//*[@Type]"))
            types.emplace(n.node().attribute("Type").value(), n.node());
    const auto typeOf = [&types](const std::string& type) {
        const auto it = types.find(type);
        return it != types.end() ? it->second : pugi::xml_node();
    };
    // Nodes are built apart from the control and handed over whole: one insertion, not one
    // per node.
    QList<QTreeWidgetItem*> top;
    {
        QTreeWidgetItem holder;
        for (pugi::xml_node child : Root.children())
            if (child.type() == pugi::node_element)
                addTreeNode(child, &holder, typeOf);
        top = holder.takeChildren();
    }
    renamed();
    selecting_ = true;
    tvTreeView->addTopLevelItems(top);
    selecting_ = false;

    forEachNode(tvTreeView, [&](QTreeWidgetItem* n, const QString& path) {
        const std::string p = path.toStdString();
        n->setExpanded(expandList.Expanded(p));
        if (!Deferred && !remembered.isEmpty() && path == remembered) {
            selectNode(n);
            ShowNodeProperties(keyOf(n));
        }
    });
    if (!Deferred)
        EndTreeUpdate();
}

void frmMain::addTreeNode(pugi::xml_node Element, QTreeWidgetItem* parent,
                          const std::function<pugi::xml_node(const std::string&)>& typeOf) {
    const std::string text = shownName(Element.attribute("Name").value());
    double image = 0;
    const std::string type = Element.attribute("Type").value();
    if (!type.empty()) {
        const pugi::xml_node nodeType = typeOf(type);
        if (nodeType) {
            image = qel::ChildNumber("IconIndex", nodeType);
            if (std::string_view(nodeType.attribute("Invisible").value()) == "True")
                return;
        }
    }
    if (QString::fromUtf8(Element.name())
            .compare(QStringLiteral("Property"), Qt::CaseInsensitive) == 0)
        return;
    if (NodeCounter == INT16_MAX)
        throw AutomationError(qel::rterr::Overflow, kProductName, "Overflow");
    ++NodeCounter;
    const std::string key = "Node-" + std::to_string(NodeCounter);
    pugi::xml_attribute keyAttribute = Element.attribute("NodeKey");
    if (!keyAttribute)
        keyAttribute = Element.append_attribute("NodeKey");
    keyAttribute.set_value(key.c_str());

    auto* node = new QTreeWidgetItem(parent, QStringList{QString::fromStdString(text)});
    node->setData(0, kKeyRole, QString::fromStdString(key));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    if (image > 0 && image <= static_cast<double>(ilsIcons.size()))
        node->setIcon(0, ilsIcons[static_cast<size_t>(image) - 1]);
    nodes_.emplace(key, node);
    for (pugi::xml_node child : Element.children())
        if (child.type() == pugi::node_element)
            addTreeNode(child, node, typeOf);
}

void frmMain::EndTreeUpdate() {
    picTreeView->setUpdatesEnabled(true);
    picTreeView->update();
}

void frmMain::RefreshNodeTexts() {
    if (!ConfigDoc)
        return;
    // One walk of the document finds every node's element: the first with its key.
    std::unordered_map<std::string, pugi::xml_node> byKey;
    for (const pugi::xpath_node& n : ConfigDoc->select_nodes("//*[@NodeKey]"))
        byKey.emplace(n.node().attribute("NodeKey").value(), n.node());
    for (const auto& [key, node] : nodes_) {
        const auto it = byKey.find(key);
        if (it != byKey.end())
            node->setText(0,
                          QString::fromStdString(shownName(it->second.attribute("Name").value())));
    }
}

void frmMain::StartLabelEdit() {
    QTreeWidgetItem* node = tvTreeView->currentItem();
    const pugi::xml_node element = selectedElement();
    if (node == nullptr || !element)
        return;
    const std::optional<double> userName =
        qel::TryParseDecimal("0" + std::string(element.attribute("UserName").value()));
    if (userName && *userName == 2)
        return;
    if (std::string_view(nodeTypeOf(element).attribute("Renameable").value()) != "True")
        return;
    // The editor takes the keyboard over from the tree, wherever it was before.
    tvTreeView->setFocus(Qt::OtherFocusReason);
    tvTreeView->editItem(node);
}

void frmMain::startLabelEditSoon() {
    if (labelEditPending_)
        return;
    labelEditPending_ = true;
    // Opened once the command has returned to the event loop: a menu or a tool button that
    // still holds the keyboard while the command runs gives it back first.
    QTimer::singleShot(0, tvTreeView, [this] {
        labelEditPending_ = false;
        resumes([this] { StartLabelEdit(); });
        // A node that may not be renamed opens no editor: what the poll kept back is shown now.
        resumes([this] { applyHeldPollReply(); });
    });
}

bool frmMain::namingInPlace() const {
    return labelEditPending_ || (labelDelegate_ != nullptr && labelDelegate_->editing());
}

void frmMain::enterTypedName() {
    if (labelDelegate_ != nullptr)
        labelDelegate_->enterNow();
}

void frmMain::endEdits() {
    enterTypedName();
    tbTabulon->Validate();
}

void frmMain::showSelectedNodeMenu() {
    if (tvTreeView->currentItem() == nullptr)
        return;
    ShowNodeProperties(selectedKey());
    // Ending a pending grid edit there may have rebuilt the tree: the node is looked up again.
    QTreeWidgetItem* node = tvTreeView->currentItem();
    if (node == nullptr || NodeMenuCount <= 0)
        return;
    tvTreeView->scrollToItem(node);
    const QRect shown = tvTreeView->visualItemRect(node);
    mnuCustomRC->popup(
        tvTreeView->viewport()->mapToGlobal(QPoint(shown.left() + shown.height(), shown.bottom())));
}

void frmMain::rightPressWhileNaming(const QPoint& at) {
    // A name going in moves no element: the key of the node under the pointer names the same
    // element after the rebuild, as long as the elements stand as they stood at the press. Names
    // may not serve, since the plug-in names some elements by their place among their siblings.
    const std::string pressed = keyOf(tvTreeView->itemAt(at));
    const std::string outline = elementOutline();
    // The release opens no menu of its own.
    currentAtPress_ = nullptr;
    enterTypedName();
    // A name that waits for a running command to end would rebuild the tree and select its own
    // node under an open menu: no menu opens until it is in.
    if (namingInPlace() || pressed.empty() || elementOutline() != outline)
        return;
    QTreeWidgetItem* node = nodeByKey(pressed);
    if (node == nullptr)
        return;
    TreeMouseButton = 2;
    if (tvTreeView->currentItem() == node)
        tvTreeView_NodeClick(node);
    else
        tvTreeView->setCurrentItem(node);
}

std::string frmMain::elementOutline() const {
    std::string outline;
    std::function<void(pugi::xml_node)> add = [&](pugi::xml_node element) {
        outline += '<';
        outline += element.name();
        outline += ' ';
        outline += element.attribute("Type").value();
        outline += '>';
        for (pugi::xml_node child : element.children())
            if (child.type() == pugi::node_element)
                add(child);
        outline += '/';
    };
    if (const pugi::xml_node root = configRoot())
        add(root);
    return outline;
}

void frmMain::tvTreeView_AfterLabelEdit(bool& Cancel, std::string& NewString) {
    // A name that shows nothing would show as none in the tree and on the menu bar: no name.
    if (qel::IsBlankName(NewString)) {
        Cancel = true;
        return;
    }
    pugi::xml_node element = selectedElement();
    if (!element)
        return;
    // The name as it was shown, entered unchanged, is no new name: a name the program gave by
    // place stays the program's.
    if (NewString == shownName(element.attribute("Name").value())) {
        Cancel = true;
        return;
    }
    const std::string suffix = NameAfterMarker(element.attribute("Name").value());
    if (!suffix.empty()) {
        const std::string shown = " " + suffix;
        for (size_t at = NewString.find(shown); at != std::string::npos;
             at = NewString.find(shown, at))
            NewString.erase(at, shown.size());
    }
    element.attribute("Name").set_value(NewString.c_str());
    if (!element.attribute("Name"))
        element.append_attribute("Name").set_value(NewString.c_str());
    RunNodeAction(-32);
    RebuildTree(configRoot(), false);
}

void frmMain::tvTreeView_KeyUp(short KeyCode, short Shift) {
    if (Shift != 0) {
        resumes([&] {
            std::string text = hex2(KeyCode) + hex2(Shift);
            ExecuteAction(-29, ConfigDoc, OptionsDoc, text);
        });
    } else if (KeyCode == qel::vk::Space) {
        if (!resumes([&] { ShowNodeProperties(selectedKey()); }))
            return;
        resumes([&] {
            if (NodeMenuCount > 0)
                mnuCustomRC->popup(tvTreeView->mapToGlobal(
                    QPoint(tvTreeView->width() / 2, tvTreeView->height() / 2)));
        });
    } else if (KeyCode == 113) {
        resumes([&] { StartLabelEdit(); });
    }
}

void frmMain::tvTreeView_NodeClick(QTreeWidgetItem* Node) {
    ShowNodeProperties(keyOf(Node));
    if (TreeMouseButton == 2 && NodeMenuCount > 0)
        mnuCustomRC->popup(QCursor::pos());
    TreeMouseButton = 0;
}

} // namespace host
