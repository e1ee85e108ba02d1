// The property grid bound to the selected node: one row per property definition of the node's
// type, values from the element's "Property" children, edits written back and announced to the
// plug-in. Document handles are held together with their document: an action may replace a
// document while a handler still walks the old one.
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/TextFill.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <optional>

namespace host {

using qel::XmlDocument;

namespace {

const QChar kListSeparator(1);
constexpr int32_t kTextTypingNotStored = 1610;
constexpr int32_t kTextNodeGone = 1691;
constexpr int32_t kTextConfigurationReplaced = 1692;

// The property definitions of a node type, in document order.
std::vector<pugi::xml_node> propertyDefinitions(pugi::xml_node nodeType) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n :
         qel::SelectNodes(nodeType, qel::ChildXPath("Type", "Property")))
        out.push_back(n.node());
    return out;
}

// The key of the grid row that stands for a property definition: its Name, under which the
// element keeps the value. Labels may repeat (two mailbox messages named alike); the Name tells
// the properties apart and, unlike a node handle, outlives an action that replaces the documents.
std::string rowKeyOf(pugi::xml_node definition) {
    return definition.attribute("Name").value();
}

// The property definition of the node type that the row of that key stands for; none when the
// type has it no more.
pugi::xml_node definitionOfRow(pugi::xml_node nodeType, const std::string& key) {
    for (pugi::xml_node d : propertyDefinitions(nodeType))
        if (rowKeyOf(d) == key)
            return d;
    return {};
}

std::string childText(pugi::xml_node parent, const char* name) {
    return parent.child(name).text().get();
}

double numberOr0(const std::string& text) {
    return qel::TryParseDecimal(text).value_or(0);
}

int kindOfType(const std::string& type, int otherwise) {
    static const std::pair<const char*, int> kinds[] = {
        {"Numeric", qel::tbNumber}, {"List", qel::tbList}, {"Boolean", qel::tbBoolean},
        {"Custom", qel::tbCustom},  {"Text", qel::tbText}, {"Hex", qel::tbHex}};
    for (const auto& [text, kind] : kinds)
        if (type == text)
            return kind;
    return otherwise;
}

int readOnlyTwin(int kind) {
    switch (kind) {
    case qel::tbNumber:
        return qel::tbStaticNumber;
    case qel::tbList:
        return qel::tbStaticList;
    case qel::tbBoolean:
        return qel::tbStaticBoolean;
    case qel::tbText:
        return qel::tbStaticText;
    case qel::tbHex:
        return qel::tbStaticHex;
    default:
        return kind;
    }
}

// "Static" is set when its text with "0" appended is a non-zero number ("-1" is set; "0", a
// missing attribute or a text that is no number are not).
bool isStatic(pugi::xml_node valueElement) {
    if (!valueElement)
        return false;
    const auto v =
        qel::TryParseDecimal(std::string(valueElement.attribute("Static").value()) + "0");
    return v && *v != 0;
}

} // namespace

// The row a value was being typed in is gone from the refilled grid or no longer takes a value:
// the person is told, unless the row shows what was typed anyway.
void frmMain::reportTypingNotStored(const QString& rowKey, const QString& rowName,
                                    const QString& text) {
    for (int n : tbTabulon->DisplayOrder())
        if (tbTabulon->row(n).Key == rowKey && tbTabulon->row(n).Value == text)
            return;
    const std::string empty = Parlance1.GetString(qel::kTextEmptyValue);
    qel::msgBox(qel::filledText(Parlance1.GetString(kTextTypingNotStored),
                                {{"XXXX", qel::namedValue(text.toStdString(), empty)},
                                 {"YYYY", rowName.toStdString()}}),
                qel::mb::Exclamation, MsgTitle);
}

void frmMain::ShowNodeProperties(const std::string& NodeKey) {
    const XmlDocument config = ConfigDoc;
    const XmlDocument options = OptionsDoc;
    pugi::xml_node element;
    pugi::xml_node nodeType;
    auto ended = [] { QApplication::restoreOverrideCursor(); };
    if (config)
        element = qel::FindByAttribute("NodeKey", NodeKey, config->document_element());
    if (!element)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!resumes([&] { nodeType = nodeTypeOf(element); }))
        return ended();
    if (!resumes([&] {
            std::string key = NodeKey;
            plugIn().Validate(OptionsDoc, ConfigDoc, key);
        }))
        return ended();
    // What is being typed outlives the refill: on the same node's rows the person types on; rows
    // of another node (or of another configuration) take it into the row it was typed in, as
    // Enter would, refused with the message where it is invalid.
    std::optional<qel::Tabulon::TypedValue> typed;
    resumes([&] { typed = tbTabulon->typedValue(); });
    if (typed && (NodeKey != gridNode_.key || gridNode_.config.lock() != ConfigDoc)) {
        typed.reset();
        holdGridCommits_ = true;
        resumes([&] { tbTabulon->Validate(); });
        holdGridCommits_ = false;
        if (!heldGridChanges_.empty())
            QMetaObject::invokeMethod(
                this, [this] { resumes([this] { deliverHeldGridChanges(); }); },
                Qt::QueuedConnection);
    }
    if (!resumes([&] { tbTabulon->clear(); }))
        return ended();
    {
        const QTreeWidgetItem* node = nodeByKey(NodeKey);
        gridNode_ = {ConfigDoc, NodeKey, element.attribute("Type").value(),
                     node != nullptr ? node->text(0).toStdString()
                                     : element.attribute("Name").value(),
                     true};
    }
    if (!nodeType) {
        resumes([&] { tbTabulon->Paint(); });
        return ended();
    }
    for (pugi::xml_node definition : propertyDefinitions(nodeType)) {
        const pugi::xml_node value =
            qel::FindByAttribute("Name", definition.attribute("Name").value(), element);
        AddGridProperty(value, definition);
    }
    if (!resumes([&] { tbTabulon->Paint(); }))
        return ended();
    if (typed) {
        bool resumed = false;
        resumes([&] { resumed = tbTabulon->resumeTyping(*typed); });
        if (!resumed)
            resumes([&] { reportTypingNotStored(typed->key, typed->name, typed->text); });
    }
    if (!resumes([&] {
            if (commands.BuildNodeMenus)
                commands.BuildNodeMenus(nodeType, element.attribute("Name").value());
        }))
        return ended();
    if (!resumes([&] {
            const QTreeWidgetItem* selected = tvTreeView->currentItem();
            if (QAction* up = tbToolBar->findChild<QAction*>("Up One Level"))
                up->setEnabled(selected != nullptr && selected->parent() != nullptr);
        }))
        return ended();
    resumes([&] {
        const QTreeWidgetItem* selected = tvTreeView->currentItem();
        statusText_->setText(selected != nullptr ? selected->text(0) : QString());
    });
    ended();
}

void frmMain::AddGridProperty(pugi::xml_node ValueElement, pugi::xml_node Definition) {
    resumes([&] {
        if (qel::ChildBool("Hidden", Definition))
            return;
        int kind = qel::tbCustom;
        double min = 0;
        double max = 0;
        std::string displayName, list, listData, description, category, defaultText;
        for (pugi::xml_node c : Definition.children()) {
            const std::string_view tag = c.name();
            const std::string text = c.text().get();
            if (tag == "DisplayName")
                displayName = text;
            else if (tag == "Type")
                kind = kindOfType(text, kind);
            else if (tag == "Min")
                min = numberOr0(text);
            else if (tag == "Max")
                max = numberOr0(text);
            else if (tag == "List")
                list = text;
            else if (tag == "ListData")
                listData = text;
            else if (tag == "Description")
                description = text;
            else if (tag == "Category")
                category = text;
            else if (tag == "Default")
                defaultText = text;
        }
        const QString value = QString::fromStdString(
            ValueElement ? std::string(ValueElement.attribute("Value").value()) : defaultText);
        QString shown;
        switch (kind) {
        case qel::tbNumber:
        case qel::tbHex:
            shown = value.isEmpty() ? QStringLiteral("0") : value;
            break;
        case qel::tbBoolean:
            shown = value.isEmpty() ? QStringLiteral("False") : value;
            break;
        case qel::tbText:
            shown = value;
            break;
        case qel::tbList: {
            const QStringList items = QString::fromStdString(listData).split(kListSeparator);
            shown = QStringLiteral("0");
            for (int i = 0; i < items.size(); ++i)
                if (items[i].compare(value, Qt::CaseInsensitive) == 0) {
                    shown = QString::number(i);
                    break;
                }
            break;
        }
        default:
            break;
        }
        if (isStatic(ValueElement))
            kind = readOnlyTwin(kind);
        const QString name = QString::fromStdString(displayName);
        tbTabulon->Add(name, kind, shown, min, max, QString::fromStdString(list), name,
                       QString::fromStdString(description), QString::fromStdString(category),
                       QString::fromStdString(rowKeyOf(Definition)));
    });
}

namespace {

// The text a grid value of that kind is stored as; nothing for a list position that the list
// data does not hold (an editor without a choice gives -1): the stored value stays.
std::optional<std::string> storedText(pugi::xml_node Definition, const std::string& Value,
                                      int Kind) {
    switch (Kind) {
    case qel::tbList: {
        pugi::xml_node listData;
        for (pugi::xml_node c : Definition.children("ListData"))
            listData = c;
        const QStringList items = QString::fromUtf8(listData.text().get()).split(kListSeparator);
        bool ok = false;
        const int index = QString::fromStdString(Value).trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= items.size())
            return std::nullopt;
        return items[index].toStdString();
    }
    case qel::tbNumber:
    case qel::tbBoolean:
    case qel::tbText:
    case qel::tbHex:
        return Value;
    default:
        return std::string();
    }
}

// Whether a value committed in the grid is the one the configuration holds already: numbers by
// their value ("02" is 2), Booleans ignoring case, list items and texts as they stand.
bool holdsAlready(const std::string& held, const std::string& stored, int kind) {
    switch (kind) {
    case qel::tbNumber:
    case qel::tbHex: {
        const auto a = qel::TryParseDecimal(held);
        const auto b = qel::TryParseDecimal(stored);
        return a && b ? *a == *b : held == stored;
    }
    case qel::tbBoolean:
        return QString::fromStdString(held).compare(QString::fromStdString(stored),
                                                    Qt::CaseInsensitive) == 0;
    default:
        return held == stored;
    }
}

} // namespace

void frmMain::StoreGridValue(pugi::xml_node ValueElement, pugi::xml_node Definition,
                             const std::string& Value, int Kind) {
    const std::optional<std::string> stored = storedText(Definition, Value, Kind);
    if (!stored)
        return;
    pugi::xml_attribute v = ValueElement.attribute("Value");
    if (!v)
        v = ValueElement.append_attribute("Value");
    v.set_value(stored->c_str());
}

namespace {

// A row's value as the row shows it: a list row's item rather than its position.
QString shownValue(const qel::PropertyRow& row) {
    if (row.Kind != qel::tbList && row.Kind != qel::tbStaticList)
        return row.Value;
    const QStringList items = row.Alternatives.split(kListSeparator);
    bool ok = false;
    const int at = row.Value.isEmpty() ? 0 : row.Value.trimmed().toInt(&ok);
    return (ok || row.Value.isEmpty()) && at >= 0 && at < items.size() ? items[at] : row.Value;
}

// The one element of the configuration that holds the key; none when none or several do (a
// pasted copy still carries the key of the element it was copied from until the next rebuild).
pugi::xml_node onlyElementWithKey(pugi::xml_node root, const std::string& key) {
    if (key.empty() || !root)
        return {};
    pugi::xml_node found;
    int count = 0;
    const auto holds = [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element && key == n.attribute("NodeKey").value()) {
            found = n;
            ++count;
        }
        return count > 1;
    };
    if (!holds(root))
        root.find_node(holds);
    return count == 1 ? found : pugi::xml_node();
}

} // namespace

pugi::xml_node frmMain::gridNodeElement(const GridNode& node) const {
    if (node.config.lock() != ConfigDoc || !ConfigDoc)
        return {};
    const pugi::xml_node element = onlyElementWithKey(ConfigDoc->document_element(), node.key);
    return element && node.type == element.attribute("Type").value() ? element : pugi::xml_node();
}

void frmMain::tellGridValueNotStored(const GridNode& node, const QString& rowName,
                                     const QString& shown) {
    const bool replaced = node.config.lock() != ConfigDoc;
    const std::string empty = Parlance1.GetString(qel::kTextEmptyValue);
    qel::msgBox(
        qel::filledText(Parlance1.GetString(replaced ? kTextConfigurationReplaced : kTextNodeGone),
                        {{"XXXX", qel::namedValue(shown.toStdString(), empty)},
                         {"YYYY", rowName.toStdString()},
                         {"ZZZZ", node.shown}}),
        qel::mb::Exclamation, MsgTitle);
}

std::function<void()> frmMain::followGridKeys() {
    std::vector<std::pair<GridNode*, pugi::xml_node>> followed;
    const pugi::xml_node root = configRoot();
    auto follow = [&](GridNode& node) {
        if (node.config.lock() == ConfigDoc)
            followed.emplace_back(&node, onlyElementWithKey(root, node.key));
    };
    follow(gridNode_);
    for (HeldGridChange& change : heldGridChanges_)
        follow(change.node);
    // The elements stay where they are while the tree is built again; only their keys change.
    return [this, followed = std::move(followed)] {
        for (const auto& [node, element] : followed)
            node->key = element ? element.attribute("NodeKey").value() : std::string();
    };
}

void frmMain::tbTabulon_Change(const QString&, int PropertyType, short Line) {
    std::string property;
    std::string value;
    QString rowName;
    QString shown;
    if (!resumes([&] {
            const qel::PropertyRow& row = tbTabulon->row(Line);
            property = row.Key.toStdString();
            value = row.Value.toStdString();
            rowName = row.Name;
            shown = shownValue(row);
        }))
        return;
    // Rows the grid was given by other means than a node's properties belong to no element.
    if (!gridNode_.filled)
        return;
    // Typed into a configuration that another has replaced since, or for a node that has gone:
    // no element of the configuration shown now takes it, and the person is told.
    if (!gridNodeElement(gridNode_)) {
        resumes([&] { tellGridValueNotStored(gridNode_, rowName, shown); });
        return;
    }
    if (PropertyType != qel::tbCustom && (InAction || holdGridCommits_)) {
        // An action that lets window events run is under way (a box it shows, a wait on the
        // gateway), or a refill is: the value waits for its end rather than being lost with a
        // dropped -12.
        heldGridChanges_.push_back({gridNode_, property, value, PropertyType, rowName, shown});
        return;
    }
    storeGridChange(gridNode_.key, property, value, PropertyType);
}

void frmMain::storeGridChange(const std::string& key, const std::string& property,
                              const std::string& value, int kind) {
    const XmlDocument config = ConfigDoc;
    const XmlDocument options = OptionsDoc;
    pugi::xml_node element;
    pugi::xml_node definition;
    if (!resumes([&] {
            element = ConfigDoc && !key.empty()
                          ? qel::FindByAttribute("NodeKey", key, ConfigDoc->document_element())
                          : pugi::xml_node();
            definition = definitionOfRow(nodeTypeOf(element), property);
        }))
        return;
    if (!definition)
        return;
    resumes([&] {
        if (kind == qel::tbCustom) {
            const double action = std::trunc(qel::ParseDecimal(childText(definition, "Default")));
            std::string nodeKey = key;
            ExecuteAction(qel::ToInt32(action), ConfigDoc, OptionsDoc, nodeKey);
            return;
        }
        pugi::xml_node target =
            qel::FindByAttribute("Name", definition.attribute("Name").value(), element);
        // A value committed as the configuration holds it changes nothing: the plug-in is not
        // told, so the configuration does not count as changed for it. A property the element
        // lacks is made, whatever its value.
        const std::optional<std::string> stored = storedText(definition, value, kind);
        if (!stored || (target && holdsAlready(target.attribute("Value").value(), *stored, kind)))
            return;
        if (!target) {
            target = element.append_child("Property");
            target.append_attribute("Name").set_value(definition.attribute("Name").value());
        }
        StoreGridValue(target, definition, value, kind);
        RunNodeAction(-12);
    });
}

void frmMain::deliverHeldGridChanges() {
    // One after the other: the -12 of one value is not overtaken by the next one.
    if (deliveringHeld_)
        return;
    deliveringHeld_ = true;
    const auto delivered = qScopeGuard([this] { deliveringHeld_ = false; });
    // Each value's node is selected for the plug-in's answer; the person's own selection comes
    // back afterwards, with its rows, so that the tree and the grid never stand on two nodes.
    const pugi::xml_node chosen = selectedElement();
    bool selectedAnother = false;
    while (!InAction && !heldGridChanges_.empty()) {
        const HeldGridChange change = std::move(heldGridChanges_.front());
        heldGridChanges_.erase(heldGridChanges_.begin());
        QTreeWidgetItem* node = nullptr;
        // A configuration put in the place of the one it was typed into must not take it, even
        // where a node of the same key and type stands.
        resumes([&] {
            if (gridNodeElement(change.node))
                node = nodeByKey(change.node.key);
        });
        if (node == nullptr) {
            resumes([&] { tellGridValueNotStored(change.node, change.rowName, change.shown); });
            continue;
        }
        if (tvTreeView->currentItem() != node) {
            selectNode(node);
            selectedAnother = true;
        }
        storeGridChange(change.node.key, change.property, change.value, change.kind);
    }
    if (selectedAnother)
        selectAgain(chosen);
}

void frmMain::selectAgain(pugi::xml_node element) {
    if (!element || !ConfigDoc)
        return;
    // The answers may have taken elements away: it is looked for among those left.
    const pugi::xml_node stillThere =
        ConfigDoc->document_element().find_node([&](pugi::xml_node n) { return n == element; });
    QTreeWidgetItem* back =
        stillThere ? nodeByKey(stillThere.attribute("NodeKey").value()) : nullptr;
    if (back != nullptr && back != tvTreeView->currentItem()) {
        selectNode(back);
        resumes([&] { ShowNodeProperties(keyOf(back)); });
    }
}

void frmMain::tbTabulon_InvalidPropertyValue(QString& InvalidValue, QString& ResetValue,
                                             QString& PropertyName, int&, bool&, short Line) {
    const XmlDocument config = ConfigDoc;
    const XmlDocument options = OptionsDoc;
    resumes([&] {
        const pugi::xml_node element = gridNodeElement(gridNode_);
        const pugi::xml_node definition =
            definitionOfRow(nodeTypeOf(element), tbTabulon->row(Line).Key.toStdString());
        std::string minText = childText(definition, "Min");
        std::string maxText = childText(definition, "Max");
        if (childText(definition, "Type") == "Hex") {
            // The limits as the grid shows the row's values.
            const int16_t d = qel::HexDigitsShown(numberOr0(maxText));
            minText = qel::FormatHex(d, numberOr0(minText));
            maxText = qel::FormatHex(d, numberOr0(maxText));
        }
        // What was typed goes into the message as it stands, whatever place holder it holds; an
        // empty value is named as such rather than left as a gap.
        const std::string name = PropertyName.toStdString();
        const std::string typed = InvalidValue.toStdString();
        const std::string reset = ResetValue.toStdString();
        const std::string empty = Parlance1.GetString(qel::kTextEmptyValue);
        const std::string message =
            qel::filledText(Parlance1.GetString(1084), {{"XXXX", name},
                                                        {"YYYY", qel::namedValue(typed, empty)},
                                                        {"ZZZZ", qel::namedValue(reset, empty)},
                                                        {"MMMM", minText},
                                                        {"NNNN", maxText}});
        qel::msgBox(message, qel::mb::Information, MsgTitle);
    });
}

} // namespace host
