/*
 * Shows the transactions of a node, or its transaction groups, as a list of entries to tick, under
 * a title and a bar that ticks or clears them all. Init fills the list from the XML while
 * eventsSuppressed_ holds the signals back; later tick changes emit SelectionChanged, and Selected
 * gives the ticked keys. Layout goes from the outside in: resizeEvent moves the outer border, and
 * a resize of Picture1, caught by the event filter, makes layoutInner place the children.
 */
#include "plugin/monitors/NodeMonitor.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>

#include "common/BlankName.h"
#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "plugin/controls/ButtonBar.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/MinButton.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/monitors/MonitorColours.h"

namespace kiv {

namespace {

constexpr int32_t kTextSelectAll = 1097;
constexpr int32_t kTextDeselectAll = 1098;
constexpr int kKeyRole = Qt::UserRole;

// A type that is no number (a hand-edited file) counts as no direction: the panel still lists the
// transaction and raises nothing.
int32_t instanceType(pugi::xml_node transaction, pugi::xml_node options) {
    try {
        return static_cast<int32_t>(
            std::lround(qel::GetPropertyValue("[InstanceType]", transaction, options)));
    } catch (const qel::AutomationError&) {
        return 0;
    }
}

// The nodes returned are handles into the document, not copies, so the document must outlive them.
std::vector<pugi::xml_node> nodesOfType(pugi::xml_node from, const char* type) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n : qel::SelectNodes(from, qel::DescendantXPath("Type", type))) {
        out.push_back(n.node());
    }
    return out;
}

} // namespace

NodeMonitor::NodeMonitor(QWidget* parent)
    : QWidget(parent), Picture1(new QWidget(this)), Label1(new QLabel(Picture1)),
      MinButton1(new MinButton(Picture1)), ButtonBar1(new ButtonBar(Picture1)),
      List1(new QListWidget(Picture1)) {
    setObjectName("NodeMonitor");
    Picture1->setObjectName("Picture1");
    Label1->setObjectName("Label1");
    // A name that contains markup characters is shown as written.
    Label1->setTextFormat(Qt::PlainText);
    MinButton1->setObjectName("MinButton1");
    ButtonBar1->setObjectName("ButtonBar1");
    List1->setObjectName("List1");
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed once here, because layoutInner takes the title's height and the side of the square
    // button from it.
    Label1->setFixedHeight(Label1->sizeHint().height());

    outer_.setStyle(qel::COutlookBorder::Sunken);
    outer_.Init(this, Picture1);
    title_.setStyle(qel::COutlookBorder::Raised);
    title_.Init(Picture1, Label1);
    // Picture1 is a plain widget, so its resize and paint events are handled in this class's
    // eventFilter. The list's mouse presses arrive at its viewport, not at the list itself.
    Picture1->installEventFilter(this);
    List1->viewport()->installEventFilter(this);

    ButtonBar1->Add(formText(kTextSelectAll), "SelectAll");
    ButtonBar1->Add(formText(kTextDeselectAll), "DeselectAll");
    ButtonBar1->setFixedHeight(fontMetrics().height() + 8);

    connect(ButtonBar1, &ButtonBar::ButtonClick, this,
            [this](const std::string& key) { barClicked(key); });
    connect(MinButton1, &MinButton::Click, this, [this] {
        // Set before the resize, so that code run by the resize or by the signal already sees the
        // panel as shrunk.
        Shrinked = true;
        resize(0, height());
        emit Resize();
    });
    // Changes made by code set the flag too. The press filter clears it at the start of a click,
    // so that itemClicked can tell whether this click has already moved the tick.
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        tickedByPress_ = true;
        raiseSelectionChanged();
    });
    // A click on the check box has changed the tick by now, and toggling again would undo it; a
    // click on the text has not, so it is toggled here. The flag is cleared last because
    // setCheckState raises itemChanged, which sets it again.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!tickedByPress_) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        tickedByPress_ = false;
    });
}

void NodeMonitor::Init(pugi::xml_node Node, int32_t MessageScheme, pugi::xml_node Opt,
                       bool BroadCaster) {
    // Filling and ticking the items raises itemChanged many times. Init emits no SelectionChanged
    // at its end either, so the caller has to read Selected itself.
    eventsSuppressed_ = true;
    List1->clear();
    m_Node = Node;
    Label1->setText(QString::fromStdString(" " + std::string(Node.attribute("Name").as_string())));

    struct Entry {
        std::string key;
        std::string text;
        std::optional<QColor> colour;
    };
    std::vector<Entry> entries;
    // In this case each transaction gets its own entry and key; otherwise one entry stands for a
    // whole group and carries the group's key.
    if (BroadCaster || MessageScheme == 3) {
        for (pugi::xml_node t : nodesOfType(Node, "Transaction")) {
            const std::string name = t.attribute("Name").as_string();
            entries.push_back({t.attribute("NodeKey").as_string(),
                               BroadCaster ? name : qel::NameAsShown(name),
                               transactionColour(instanceType(t, Opt))});
        }
    } else {
        for (pugi::xml_node g : nodesOfType(Node, "Transactions")) {
            int32_t direction = 0;
            for (pugi::xml_node t : nodesOfType(g, "Transaction")) {
                // Types 1 and 1 stay 1 and keep that direction's colour, while 1 and 2 give 3,
                // which is red. An unreadable type adds 0 and changes nothing.
                direction |= instanceType(t, Opt);
            }
            entries.push_back({g.attribute("NodeKey").as_string(),
                               qel::NameAsShown(g.attribute("Name").as_string()),
                               groupColour(direction)});
        }
    }
    for (const Entry& e : entries) {
        // Passing List1 appends the item and hands it to the list, which deletes it in clear().
        auto* item = new QListWidgetItem(QString::fromStdString(e.text), List1);
        item->setData(kKeyRole, QString::fromStdString(e.key));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        if (e.colour) {
            item->setForeground(*e.colour);
        }
    }
    // An item shows a check box only once it has a check state, so this also makes the boxes
    // appear.
    tickAll(true);
    eventsSuppressed_ = false;
    List1->update();
}

std::vector<std::string> NodeMonitor::Selected() const {
    std::vector<std::string> keys;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* item = List1->item(i);
        if (item->checkState() == Qt::Checked) {
            keys.push_back(item->data(kKeyRole).toString().toStdString());
        }
    }
    // With nothing ticked the result is one empty key, not an empty list, so its size is no count
    // of the ticks.
    if (keys.empty()) {
        keys.emplace_back();
    }
    return keys;
}

// Sets no width itself: the new size is left to whoever receives Resize.
void NodeMonitor::Grow() {
    Shrinked = false;
    emit Resize();
}

void NodeMonitor::AllowShrink(bool NewAllowShrink) {
    MinButton1->setVisible(NewAllowShrink);
}

void NodeMonitor::barClicked(const std::string& key) {
    // The earlier value is put back instead of false, so a call made while signals are held back
    // does not release them. The whole list then raises one signal, not one per item, even if no
    // tick changed.
    const bool was = eventsSuppressed_;
    eventsSuppressed_ = true;
    if (key == "SelectAll") {
        tickAll(true);
    } else if (key == "DeselectAll") {
        tickAll(false);
    }
    eventsSuppressed_ = was;
    if (!eventsSuppressed_) {
        emit SelectionChanged();
    }
}

void NodeMonitor::tickAll(bool ticked) {
    for (int i = 0; i < List1->count(); ++i) {
        List1->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void NodeMonitor::raiseSelectionChanged() {
    if (!eventsSuppressed_) {
        emit SelectionChanged();
    }
}

void NodeMonitor::resizeEvent(QResizeEvent*) {
    outer_.Move(0, 0, width(), height());
}

void NodeMonitor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    outer_.Paint(p);
}

bool NodeMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture1) {
        if (event->type() == QEvent::Resize) {
            layoutInner();
        } else if (event->type() == QEvent::Paint) {
            // Qt allows painting on a widget only during its paint event, and this filter runs
            // within that of Picture1.
            QPainter p(Picture1);
            title_.Paint(p);
        }
    } else if (watched == List1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Clears a flag left by the bar or by a tick from the keyboard, which would otherwise make
        // the next click on a text do nothing.
        tickedByPress_ = false;
    }
    // The base filter does not consume the event, so the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void NodeMonitor::layoutInner() {
    const int bw = Picture1->width();
    // Comes first because the button below reads the label's position and the bar starts at the
    // title's height. A label 16 high with an inset of 2 asks for 16 + 2 * 2 = 20.
    title_.Move(0, 0, bw, Label1->height() + 2 * title_.inset());
    const int side = Label1->height();
    MinButton1->setGeometry(Label1->x() + Label1->width() - side, Label1->y(), side, side);
    // The button covers the right end of the label and has to stay above it.
    MinButton1->raise();
    const int barTop = title_.Height();
    ButtonBar1->setGeometry(0, barTop, bw, ButtonBar1->height());
    const int listTop = barTop + ButtonBar1->height();
    // A panel too low for title and bar gives the list height 0, not a negative one.
    List1->setGeometry(0, listTop, bw, std::max(0, height() - listTop - 1));
}

} // namespace kiv
