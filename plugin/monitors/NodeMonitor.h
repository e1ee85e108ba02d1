#pragma once
// One panel of the network monitor: a titled check list of a broadcaster's or node's transactions
// (or of its transaction groups), coloured by direction, with select-all and deselect-all buttons
// and a minimise button that shrinks the panel to a button of the window's bar. The ticked items
// decide what the memory map draws. Reads the configuration; changes nothing in it.
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/COutlookBorder.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace kiv {

class ButtonBar;
class MinButton;

class NodeMonitor : public QWidget {
    Q_OBJECT
public:
    explicit NodeMonitor(QWidget* parent = nullptr);

    // Fills the list from the element's descendants and ticks every item; raises no event.
    void Init(pugi::xml_node Node, int32_t MessageScheme, pugi::xml_node Opt, bool BroadCaster);
    // The NodeKey of every ticked item in list order; one empty text when none is ticked.
    std::vector<std::string> Selected() const;
    void Grow();
    void AllowShrink(bool NewAllowShrink);

    pugi::xml_node m_Node;
    bool Shrinked = false;

signals:
    void SelectionChanged();
    // The panel was shrunk or grown: the container lays its panels out again.
    void Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void barClicked(const std::string& key);
    void tickAll(bool ticked);
    void layoutInner();
    void raiseSelectionChanged();

    QWidget* Picture1;
    QLabel* Label1;
    MinButton* MinButton1;
    ButtonBar* ButtonBar1;
    QListWidget* List1;
    qel::COutlookBorder outer_;
    qel::COutlookBorder title_;
    bool eventsSuppressed_ = false;
    // Set when a press on the list changed a check box, so the click that follows does not toggle
    // the item back.
    bool tickedByPress_ = false;
};

} // namespace kiv
