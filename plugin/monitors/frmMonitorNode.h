#pragma once
// The node monitor: a modal window bound to one node of the sub-network. The technician picks one
// of the protocol's commands, edits its query frame, sends it to the node through the gateway and
// sees the node's answer, starts and stops the node, and watches the node's bytes of the gateway's
// I/O memory. The opener destroys it after exec, never while one of its waits runs.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/COutlookBorder.h"
#include "interfaces/ContractTypes.h"
#include "plugin/editors/mailbox/frmDataEdit.h"
#include "plugin/monitors/QueryFrameLoad.h"

class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QToolBar;

namespace qel {
class SplitterBar;
}

namespace kiv {

class CFormBorder;
class CModbusCommands;
class DPMonitor;
class FrameEdit;
class ResponseMonitor;
class TelegramSender;
class gwycfgDecl;

// The pane borders in pixels for an inner height and a toolbar height, as the window opens.
struct NodeMonitorSplit {
    int32_t memoryTop = 0;
    int32_t responseTop = 0;
};
NodeMonitorSplit InitialSplit(int innerHeight, int toolbarHeight);
// The response border after the memory border moved from previousMemoryTop to memoryTop: it keeps
// its proportion, except on the first move (previousMemoryTop 0), which leaves it where it is.
int32_t ResponseTopAfterMemoryMove(int32_t responseTop, int32_t previousMemoryTop,
                                   int32_t memoryTop);

class frmMonitorNode : public QDialog {
    Q_OBJECT
public:
    // The command list dialog: the 1-based index of the chosen command, 0 for none.
    using CommandChooser = std::function<int32_t(
        CModbusCommands& commands, const std::vector<std::string>& inLinks,
        const std::vector<std::string>& outLinks, int32_t messageScheme, pugi::xml_node options)>;

    frmMonitorNode(gwycfgDecl& link, CommandChooser chooser, QWidget* parent = nullptr);
    ~frmMonitorNode() override;

    // The toolbar's image list by key: "Command", "Start", "Stop", "Send", "StartTimer",
    // "StopTimer", "Refresh".
    void setImages(const std::map<std::string, qel::PicturePtr>& images);
    void Init(std::shared_ptr<CModbusCommands> Commands, const std::vector<std::string>& InLinks,
              const std::vector<std::string>& OutLinks, int32_t MessageScheme,
              pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig,
              const std::string& NodeKey);

    // Refused, silently, while a telegram is being sent or answered.
    void done(int result) override;

    bool Sending() const;
    uint8_t SlaveAddress() const { return slaveAddress_; }
    int32_t ResponseTop() const { return responseTop_; }
    int32_t MemoryTop() const { return memoryTop_; }
    FrameEdit* frameEdit() const { return FrameEdit1; }
    ResponseMonitor* responseMonitor() const { return ResponseMonitor1; }
    DPMonitor* dataMonitor() const { return DPMonitor1; }
    const std::vector<FrameDataRecord>& DataRecords() const { return loaded_.dataRecords; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutPanes();
    void loadCommand(int32_t index);
    void selectCommand();
    void nodeRequest(bool start);
    void updateMode();
    void dataCell(const QString& optName, int16_t sectionIndex);
    void columnMenuShown();
    void viewMenuShown();
    void setButtonImage(QAction* button, const char* key);

    gwycfgDecl& link_;
    CommandChooser chooser_;
    QMenuBar* menuBar_;
    QMenu* mnuColumn;
    QAction* mnuFree;
    QAction* mnu8Multiple;
    QMenu* mnuView;
    QAction* mnuHex;
    QAction* mnuDecimal;
    QWidget* client_;
    QToolBar* Toolbar1;
    std::map<std::string, QAction*> buttons_;
    FrameEdit* FrameEdit1;
    qel::SplitterBar* SplitterBar2;
    ResponseMonitor* ResponseMonitor1;
    qel::SplitterBar* SplitterBar3;
    DPMonitor* DPMonitor1;
    TelegramSender* sender_ = nullptr;
    CFormBorder* formBorder_;
    qel::COutlookBorder toolbarBorder_;
    frmDataEdit dataEdit_;
    std::map<std::string, qel::PicturePtr> images_;

    std::shared_ptr<CModbusCommands> commands_;
    std::vector<std::string> inLinks_;
    std::vector<std::string> outLinks_;
    int32_t messageScheme_ = 0;
    pugi::xml_node options_;
    pugi::xml_node config_;
    pugi::xml_node node_;
    uint8_t slaveAddress_ = 0;
    int32_t commandIndex_ = 0;
    LoadedQuery loaded_;
    int32_t responseTop_ = 0;
    int32_t memoryTop_ = 0;
    int32_t previousMemoryTop_ = 0;
    bool firstActivation_ = false;
    bool taskbarShown_ = false;
};

} // namespace kiv
