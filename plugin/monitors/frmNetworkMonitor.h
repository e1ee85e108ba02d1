#pragma once
// The sub-network monitor: one check-list panel per broadcaster and node of the configuration
// over a map of the gateway's I/O memory coloured by the ticked transactions, and a toolbar and
// menu that start and stop the whole sub-network. Modal; reads the configuration, never changes
// it; its only gateway access is the start and stop requests. The opener destroys it after exec.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/COutlookBorder.h"
#include "interfaces/ContractTypes.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace qel {
class SplitterBar;
}

namespace kiv {

class ButtonBar;
class CFormBorder;
class DPColorGrid;
class NodeMonitor;
class gwycfgDecl;

// Pure panel arithmetic of the window, in pixels.
struct PanelPlace {
    bool shrunk = false;
    int left = 0; // unshrunk panels only
};
struct PanelLayout {
    int width = 0;  // of every unshrunk panel
    int height = 0; // of every unshrunk panel
    bool barShown = false;
    int barWidth = 0;
    bool allowShrink = false;
    std::vector<PanelPlace> panels;
};
// Unshrunk panels share the box width with 3-pixel gaps in panel order; the bar below them shows
// the shrunk ones. No unshrunk panel: nothing is placed.
PanelLayout LayoutPanels(const std::vector<bool>& shrunk, int boxWidth, int boxHeight,
                         int barHeight);
// The splitter position kept in proportion when the client height changes from lastHeight
// (0: the first size, the position stays).
int32_t ScaledSplitPos(int32_t splitPos, int32_t height, int32_t lastHeight);

class frmNetworkMonitor : public QDialog {
    Q_OBJECT
public:
    explicit frmNetworkMonitor(gwycfgDecl& link, QWidget* parent = nullptr);
    ~frmNetworkMonitor() override;

    // The toolbar's images for its "Start" and "Stop" buttons.
    void setToolbarImages(const qel::PicturePtr& start, const qel::PicturePtr& stop);
    void Init(pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig, int32_t MessageScheme,
              const std::string& InName, const std::string& OutName);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    NodeMonitor* panel(int index) const { return panels_.at(static_cast<size_t>(index)); }
    DPColorGrid* map() const { return DPColorGrid1; }
    int32_t SplitPos() const { return splitPos_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startNet();
    void stopNet();
    void LayoutWindow();
    void LayoutNodePanels();
    void RefreshAreaMap();
    void columnsMenuShown();

    gwycfgDecl& link_;
    QMenuBar* menuBar_;
    QMenu* mnuColumns;
    QAction* mnuFree;
    QAction* mnu8Multiple;
    QWidget* client_;
    QToolBar* Toolbar2;
    QAction* startButton_;
    QAction* stopButton_;
    QWidget* Picture1;
    ButtonBar* ButtonBar1;
    std::vector<NodeMonitor*> panels_;
    qel::SplitterBar* SplitterBar1;
    DPColorGrid* DPColorGrid1;
    CFormBorder* formBorder_;
    qel::COutlookBorder toolbarBorder_;
    int32_t splitPos_ = 230;
    int32_t lastClientHeight_ = 0;
    bool taskbarShown_ = false;
};

} // namespace kiv
