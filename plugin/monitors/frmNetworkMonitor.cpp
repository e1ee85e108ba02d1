/*
 * Splits the window at splitPos_: a row of node panels above, one per broadcaster or node element,
 * and a shared colour grid below. Init creates the panels and connects their signals, so that a
 * new selection refills the grid and a shrunk or grown panel redistributes the row. LayoutWindow
 * places the two halves, and the resize this causes in Picture1 reaches LayoutNodePanels through
 * the event filter. The arithmetic is kept in LayoutPanels and ScaledSplitPos, which touch no
 * widget.
 */
#include "plugin/monitors/frmNetworkMonitor.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolBar>

#include <algorithm>
#include <cmath>

#include "common/SplitterBar.h"
#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/ButtonBar.h"
#include "plugin/controls/CFormBorder.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/DPColorGrid.h"
#include "plugin/monitors/MinimiseToOwner.h"
#include "plugin/monitors/MonitorMenus.h"
#include "plugin/monitors/NodeMonitor.h"

namespace kiv {

namespace {

constexpr int32_t kTextCaption = 1095;
// Pixels between neighbouring panels.
constexpr int kGap = 3;

} // namespace

// Shares the width among the open panels and reserves the button bar's height while at least one
// is shrunk. Open, shrunk, open in a box of 606 by 300 with a bar of 24 gives two panels 300 wide
// and 276 high at left 0 and 303, and a bar 603 wide.
PanelLayout LayoutPanels(const std::vector<bool>& shrunk, int boxWidth, int boxHeight,
                         int barHeight) {
    PanelLayout out;
    const int j = static_cast<int>(std::count(shrunk.begin(), shrunk.end(), false));
    // Avoids dividing by zero. The result has no panels, which LayoutNodePanels takes as a sign to
    // leave the widgets alone.
    if (j == 0) {
        return out;
    }
    // One gap is taken off per open panel, the last one included, so the row ends a gap short of
    // the box.
    out.width = std::max(0, static_cast<int>(std::lround(double(boxWidth) / j - kGap)));
    out.barShown = j < static_cast<int>(shrunk.size());
    out.barWidth = j * out.width + (j - 1) * kGap;
    out.height = std::max(0, out.barShown ? boxHeight - barHeight : boxHeight);
    // The last open panel may not shrink, or the row would have nothing left to show.
    out.allowShrink = j >= 2;
    int n = 0;
    for (const bool s : shrunk) {
        PanelPlace place;
        place.shrunk = s;
        if (!s) {
            // n counts open panels only, so a shrunk one leaves no hole in the row.
            place.left = (out.width + kGap) * n++;
        }
        out.panels.push_back(place);
    }
    return out;
}

// Keeps the split at the same share of the height: position 200 of 400 becomes 300 of 600. Without
// an earlier height there is no share to keep, and the position stays.
int32_t ScaledSplitPos(int32_t splitPos, int32_t height, int32_t lastHeight) {
    if (lastHeight <= 0) {
        return splitPos;
    }
    return static_cast<int32_t>(std::lround(double(height) * (double(splitPos) / lastHeight)));
}

frmNetworkMonitor::frmNetworkMonitor(gwycfgDecl& link, QWidget* parent)
    : QDialog(parent), link_(link), menuBar_(new QMenuBar(this)), client_(new QWidget(this)),
      Toolbar2(new QToolBar(client_)), Picture1(new QWidget(client_)),
      ButtonBar1(new ButtonBar(Picture1)), SplitterBar1(new qel::SplitterBar(true, client_)),
      DPColorGrid1(new DPColorGrid(client_)), formBorder_(new CFormBorder(this)) {
    setObjectName("frmNetworkMonitor");
    setProperty(qel::kTextIdProperty, kTextCaption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(false);
    client_->setObjectName("Client");
    Picture1->setObjectName("Picture1");
    ButtonBar1->setObjectName("ButtonBar1");
    SplitterBar1->setObjectName("SplitterBar1");
    DPColorGrid1->setObjectName("DPColorGrid1");
    Toolbar2->setObjectName("Toolbar2");
    Toolbar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    startButton_ = Toolbar2->addAction(QString());
    startButton_->setObjectName("Start");
    stopButton_ = Toolbar2->addAction(QString());
    stopButton_->setObjectName("Stop");
    connect(startButton_, &QAction::triggered, this, [this] { startNet(); });
    connect(stopButton_, &QAction::triggered, this, [this] { stopNet(); });

    QMenu* mnuFile = AddMenu(menuBar_, "mnuFile", 1037);
    connect(AddMenuItem(mnuFile, "mnuStartNet", 1100), &QAction::triggered, this,
            [this] { startNet(); });
    connect(AddMenuItem(mnuFile, "mnuStopNet", 1099), &QAction::triggered, this,
            [this] { stopNet(); });
    connect(AddMenuItem(mnuFile, "mnuFileQuit", 1030), &QAction::triggered, this,
            [this] { close(); });
    mnuColumns = AddMenu(menuBar_, "mnuColumns", 1204);
    mnuFree = AddMenuItem(mnuColumns, "mnuFree", 1205);
    mnu8Multiple = AddMenuItem(mnuColumns, "mnu8Multiple", 1206);
    mnuFree->setCheckable(true);
    mnu8Multiple->setCheckable(true);
    connect(mnuColumns, &QMenu::aboutToShow, this, [this] { columnsMenuShown(); });
    connect(mnuFree, &QAction::triggered, this, [this] { DPColorGrid1->setColumnMode(0); });
    connect(mnu8Multiple, &QAction::triggered, this, [this] { DPColorGrid1->setColumnMode(8); });

    // Panel 0 exists with the window; Init fills it and adds the others.
    panels_.push_back(new NodeMonitor(Picture1));
    panels_.front()->hide();
    ButtonBar1->NoBorder(true);
    // Fixed because LayoutNodePanels reads this height even while the bar is hidden.
    ButtonBar1->setFixedHeight(fontMetrics().height() + 8);
    ButtonBar1->hide();
    connect(ButtonBar1, &ButtonBar::ButtonClick, this, [this](const std::string& key) {
        const int number = std::atoi(key.c_str());
        // Keys are panel numbers from 1, so "2" grows panels_[1]. atoi gives 0 for text without a
        // number, which the range test turns away.
        if (number >= 1 && number <= PanelCount()) {
            panels_[static_cast<size_t>(number - 1)]->Grow();
        }
    });
    connect(SplitterBar1, &qel::SplitterBar::moved, this, [this](int& centre) {
        // The bar reports its centre line, two pixels below its top plus one; the position the
        // layout counts from lies one pixel above the centre.
        const int p = centre - 1;
        // LayoutWindow puts the 6 pixel bar's top at splitPos_ - 1, hence its centre at splitPos_
        // + 2. A centre of 202 gives 200 here and the bar returns to the same place.
        splitPos_ = p - 1;
        LayoutWindow();
    });

    toolbarBorder_.setStyle(qel::COutlookBorder::Sunken);
    toolbarBorder_.Init(client_, Toolbar2);
    client_->installEventFilter(this);
    // Picture1's resize events trigger the layout of the node panels.
    Picture1->installEventFilter(this);
    relabelForm(this);
    formBorder_->setClient(this);
    resize(qel::twipsToPixels(11895), qel::twipsToPixels(8925));
}

frmNetworkMonitor::~frmNetworkMonitor() = default;

void frmNetworkMonitor::setToolbarImages(const qel::PicturePtr& start,
                                         const qel::PicturePtr& stop) {
    startButton_->setIcon(IconOf(start));
    stopButton_->setIcon(IconOf(stop));
}

// Fills the panel row, broadcasters first and then nodes, each group in the order the query
// returns it. A panel's place in this list also gives the number its button uses as key.
void frmNetworkMonitor::Init(pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig,
                             int32_t MessageScheme, const std::string& InName,
                             const std::string& OutName) {
    DPColorGrid1->Init(MessageScheme, CurrentOptions, CurrentConfig, InName, OutName);
    std::vector<std::pair<pugi::xml_node, bool>> elements;
    for (const char* type : {"Broadcaster", "Node"}) {
        for (const pugi::xpath_node& n :
             qel::SelectNodes(CurrentConfig, qel::DescendantXPath("Type", type))) {
            elements.emplace_back(n.node(), std::string(type) == "Broadcaster");
        }
    }
    size_t count = 0;
    for (const auto& [element, broadcaster] : elements) {
        // The first element takes the panel made by the constructor; each later one gets a new
        // panel.
        if (count > 0) {
            panels_.push_back(new NodeMonitor(Picture1));
        }
        NodeMonitor* p = panels_[count];
        p->show();
        p->Init(element, MessageScheme, CurrentOptions, broadcaster);
        ButtonBar1->Add(element.attribute("Name").as_string(), std::to_string(count + 1));
        // Connected after the panel's own Init, so signals sent while it fills do not refresh a
        // half-built row; the calls at the end do that once.
        connect(p, &NodeMonitor::SelectionChanged, this, [this] { RefreshAreaMap(); });
        connect(p, &NodeMonitor::Resize, this, [this] { LayoutNodePanels(); });
        ++count;
    }
    if (count == 0) {
        // Empties only the list. The widget remains a hidden child of Picture1, which deletes it.
        panels_.clear(); // panel 0 stays without content and takes no part
    }
    // Comes first because it sizes Picture1, whose width and height LayoutNodePanels divides.
    LayoutWindow();
    LayoutNodePanels();
    RefreshAreaMap();
}

// Waits for an answer only if the request returned 0. The wait cursor lasts until the function
// returns.
void frmNetworkMonitor::startNet() {
    const qel::WaitCursor busy;
    if (link_.MonStartNetRequest() == 0) {
        link_.WaitResponse();
    }
}

void frmNetworkMonitor::stopNet() {
    const qel::WaitCursor busy;
    if (link_.MonStopNetRequest() == 0) {
        link_.WaitResponse();
    }
}

// With a toolbar of 30 and splitPos_ at 200, the panel row covers 35 to 197 and the grid starts at
// 203, which leaves the bar its room between them. Heights are held at 0 or more for a window too
// small for both.
void frmNetworkMonitor::LayoutWindow() {
    const int w = client_->width();
    const int h = client_->height();
    const int tb = Toolbar2->sizeHint().height();
    toolbarBorder_.Move(0, 0, w, tb + 2);
    const int t = tb + 5;
    SplitterBar1->setMinPos(t + 10);
    SplitterBar1->setMaxPos(h - 10);
    SplitterBar1->place(0, splitPos_ - 1, w, 6);
    DPColorGrid1->setGeometry(0, splitPos_ + 3, w, std::max(0, h - (splitPos_ + 3)));
    Picture1->setGeometry(0, t, w, std::max(0, splitPos_ - 3 - t));
    client_->update();
}

// Reads each panel's Shrinked flag and applies the computed layout. layout.panels matches panels_
// index by index, which the loop below relies on.
void frmNetworkMonitor::LayoutNodePanels() {
    std::vector<bool> shrunk;
    for (const NodeMonitor* p : panels_) {
        shrunk.push_back(p->Shrinked);
    }
    const PanelLayout layout =
        LayoutPanels(shrunk, Picture1->width(), Picture1->height(), ButtonBar1->height());
    if (layout.panels.empty()) {
        return;
    }
    ButtonBar1->setVisible(layout.barShown);
    if (layout.barShown) {
        ButtonBar1->setGeometry(0, Picture1->height() - ButtonBar1->height(), layout.barWidth,
                                ButtonBar1->height());
    }
    for (size_t k = 0; k < panels_.size(); ++k) {
        const std::string key = std::to_string(k + 1);
        // A shrunk panel is represented by its button, and the button goes away once the panel is
        // open. Shrunk panels get no new geometry.
        ButtonBar1->ButtonVisible(key, layout.panels[k].shrunk);
        if (!layout.panels[k].shrunk) {
            panels_[k]->AllowShrink(layout.allowShrink);
            panels_[k]->setGeometry(layout.panels[k].left, 0, layout.width, layout.height);
        }
    }
    // Called after the loop, when each button's visibility has been settled.
    ButtonBar1->Refresh();
}

// Rebuilds the grid from nothing, so a changed selection leaves no old marks. Fill is told which
// panel is the last; with no panels the grid is just cleared and painted.
void frmNetworkMonitor::RefreshAreaMap() {
    DPColorGrid1->Clear();
    for (size_t i = 0; i < panels_.size(); ++i) {
        DPColorGrid1->Fill(panels_[i]->Selected(), i + 1 == panels_.size(), panels_[i]->m_Node);
    }
    DPColorGrid1->Paint();
}

// Brings the check marks in line with the grid at each opening, since a click toggles only the
// clicked item. setChecked does not emit triggered, so the mode is not set again.
void frmNetworkMonitor::columnsMenuShown() {
    mnuFree->setEnabled(false);
    mnu8Multiple->setEnabled(false);
    const int32_t mode = DPColorGrid1->ColumnMode();
    if (mode == 0 || mode == 8) {
        mnuFree->setChecked(mode == 0);
        mnu8Multiple->setChecked(mode == 8);
    }
    mnuFree->setEnabled(true);
    mnu8Multiple->setEnabled(true);
}

void frmNetworkMonitor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) {
        return;
    }
    if (!taskbarShown_) {
        taskbarShown_ = true;
        formBorder_->setShowInTaskbar(true);
    }
    if (!FitMonitorFrame(*this, *menuBar_, *client_)) {
        return; // the resize that follows lays out
    }
    const int32_t h = client_->height();
    // A change in width alone must not touch the split. The old height is replaced only after the
    // scaling has used it.
    if (h != lastClientHeight_) {
        splitPos_ = ScaledSplitPos(splitPos_, h, lastClientHeight_);
        lastClientHeight_ = h;
    }
    // The node panels need no call here: if Picture1 changes size, the event filter lays them out.
    LayoutWindow();
}

void frmNetworkMonitor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        MinimiseToOwner(this);
    }
}

// Draws the toolbar border on client_ and lays out the panels when Picture1 has a new size. Both
// events are passed on, so the widgets still handle them.
bool frmNetworkMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Paint) {
        QPainter p(client_);
        toolbarBorder_.Paint(p);
    } else if (watched == Picture1 && event->type() == QEvent::Resize) {
        LayoutNodePanels();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
