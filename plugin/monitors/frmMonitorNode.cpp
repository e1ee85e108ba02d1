/*
 * Works in two phases: the constructor builds the toolbar, the menus and the stacked panes, then
 * Init binds them to one node, its commands and a telegram sender. The query frame in loaded_
 * links the steps: loading a command fills it, editing a data cell works on its records, and the
 * sender's callback builds the telegram from it. The pane borders responseTop_ and memoryTop_ are
 * written by the splitter bars and read by LayoutPanes. Memory polling starts after the first show
 * that follows Init, pauses while a command is chosen or a node start or stop is answered, and
 * ends in done.
 */
#include "plugin/monitors/frmMonitorNode.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <span>

#include "common/SplitterBar.h"
#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "platform/Twips.h"
#include "plugin/controls/CFormBorder.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameEdit.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/DPMonitor.h"
#include "plugin/monitors/MinimiseToOwner.h"
#include "plugin/monitors/MonitorMenus.h"
#include "plugin/monitors/ResponseMonitor.h"
#include "plugin/monitors/TelegramSender.h"

namespace kiv {

namespace {

constexpr int32_t kTextNodeCaption = 1053;
// The tip shown while polling runs; the next one is shown while it is stopped. updateMode swaps
// them.
constexpr int32_t kTipPollingOn = 1092;
constexpr int32_t kTipPollingOff = 1091;
constexpr int kWidthTwips = 11880;
constexpr int kHeightTwips = 8310;
constexpr int32_t kQueryInstance = 1;

// One toolbar entry: key is both the action's object name and its key in buttons_, tip is a
// language text id, and image is looked up in images_.
struct Button {
    const char* key;
    int32_t tip;
    const char* image;
};
// UpdateMode starts with the tip and image of running polling, because the first show after Init
// starts the timer without a click.
constexpr Button kButtons[] = {{"Start", 1049, "Start"},          {"Stop", 1048, "Stop"},
                               {"Command", 1039, "Command"},      {"Send", 1050, "Send"},
                               {"UpdateMode", 1092, "StopTimer"}, {"Refresh", 1093, "Refresh"}};

} // namespace

// Derives the response border from the memory border, so the memory border must come first. With
// an inner height of 580 and a toolbar of 30, memoryTop is 580 / 2.9 = 200 and responseTop is (30
// + 200) / 1.7, rounded to 135.
NodeMonitorSplit InitialSplit(int innerHeight, int toolbarHeight) {
    NodeMonitorSplit s;
    s.memoryTop = static_cast<int32_t>(std::lround(innerHeight / 2.9));
    s.responseTop = static_cast<int32_t>(std::lround((toolbarHeight + s.memoryTop) / 1.7));
    return s;
}

int32_t ResponseTopAfterMemoryMove(int32_t responseTop, int32_t previousMemoryTop,
                                   int32_t memoryTop) {
    // Also keeps the division below away from zero.
    if (previousMemoryTop <= 0) {
        return responseTop;
    }
    const float ratio = static_cast<float>(responseTop) / static_cast<float>(previousMemoryTop);
    return static_cast<int32_t>(std::lround(ratio * static_cast<float>(memoryTop)));
}

// Members are initialised in the order the header declares them, so client_ has to stay declared
// before the toolbar, bars and panes that take it as their parent.
frmMonitorNode::frmMonitorNode(gwycfgDecl& link, CommandChooser chooser, QWidget* parent)
    : QDialog(parent), link_(link), chooser_(std::move(chooser)), menuBar_(new QMenuBar(this)),
      client_(new QWidget(this)), Toolbar1(new QToolBar(client_)),
      FrameEdit1(new FrameEdit(client_)), SplitterBar2(new qel::SplitterBar(true, client_)),
      ResponseMonitor1(new ResponseMonitor(client_)),
      SplitterBar3(new qel::SplitterBar(true, client_)),
      DPMonitor1(new DPMonitor(
          link, [](int32_t n) { return formText(n); }, client_)),
      formBorder_(new CFormBorder(this)) {
    setObjectName("frmMonitorNode");
    setProperty(qel::kTextIdProperty, kTextNodeCaption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(false);
    client_->setObjectName("Client");
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FrameEdit1->setObjectName("FrameEdit1");
    SplitterBar2->setObjectName("SplitterBar2");
    ResponseMonitor1->setObjectName("ResponseMonitor1");
    SplitterBar3->setObjectName("SplitterBar3");
    DPMonitor1->setObjectName("DPMonitor1");

    // The actions must be in buttons_ before the connections below look them up: operator[] would
    // add a null action for a missing key.
    for (const Button& b : kButtons) {
        QAction* a = Toolbar1->addAction(QString::number(b.tip));
        a->setObjectName(b.key);
        a->setProperty(qel::kTipIdProperty, b.tip);
        buttons_[b.key] = a;
    }
    connect(buttons_["Start"], &QAction::triggered, this, [this] { nodeRequest(true); });
    connect(buttons_["Stop"], &QAction::triggered, this, [this] { nodeRequest(false); });
    connect(buttons_["Command"], &QAction::triggered, this,
            [this] { raiseEvent([this] { selectCommand(); }); });
    connect(buttons_["Send"], &QAction::triggered, this, [this] {
        // sender_ is null until Init has run, so a click before that does nothing.
        if (sender_ != nullptr) {
            sender_->RequestSend();
        }
    });
    connect(buttons_["UpdateMode"], &QAction::triggered, this, [this] { updateMode(); });
    connect(buttons_["Refresh"], &QAction::triggered, this, [this] { DPMonitor1->ReadMemory(); });

    QMenu* mnuFile = AddMenu(menuBar_, "mnuFile", 1037);
    connect(AddMenuItem(mnuFile, "mnuExit", 1030), &QAction::triggered, this, [this] { close(); });
    QMenu* mnuNode = AddMenu(menuBar_, "mnuNode", 1052);
    connect(AddMenuItem(mnuNode, "mnuStart", 1049), &QAction::triggered, this,
            [this] { nodeRequest(true); });
    connect(AddMenuItem(mnuNode, "mnuStop", 1048), &QAction::triggered, this,
            [this] { nodeRequest(false); });
    QMenu* mnuCommand = AddMenu(menuBar_, "mnuCommand", 1051);
    // The command menu triggers the toolbar actions instead of calling the handlers, so both ways
    // share one path, including the error handling round selectCommand.
    connect(AddMenuItem(mnuCommand, "mnuSelect", 1039), &QAction::triggered, buttons_["Command"],
            &QAction::trigger);
    connect(AddMenuItem(mnuCommand, "mnuSend", 1050), &QAction::triggered, buttons_["Send"],
            &QAction::trigger);
    mnuColumn = AddMenu(menuBar_, "mnuColumn", 1204);
    mnuFree = AddMenuItem(mnuColumn, "mnuFree", 1205);
    mnu8Multiple = AddMenuItem(mnuColumn, "mnu8Multiple", 1206);
    mnuView = AddMenu(menuBar_, "mnuView", 1243);
    mnuHex = AddMenuItem(mnuView, "mnuHex", 1244);
    mnuDecimal = AddMenuItem(mnuView, "mnuDecimal", 1245);
    for (QAction* a : {mnuFree, mnu8Multiple, mnuHex, mnuDecimal}) {
        a->setCheckable(true);
    }
    connect(mnuColumn, &QMenu::aboutToShow, this, [this] { columnMenuShown(); });
    connect(mnuView, &QMenu::aboutToShow, this, [this] { viewMenuShown(); });
    connect(mnuFree, &QAction::triggered, this, [this] { DPMonitor1->setColumnMode(0); });
    connect(mnu8Multiple, &QAction::triggered, this, [this] { DPMonitor1->setColumnMode(8); });
    connect(mnuHex, &QAction::triggered, this, [this] { DPMonitor1->setNonHex(false); });
    connect(mnuDecimal, &QAction::triggered, this, [this] { DPMonitor1->setNonHex(true); });

    // The bars report their centre line, which lies one pixel below the border they stand for.
    connect(SplitterBar2, &qel::SplitterBar::moved, this, [this](int& centre) {
        // LayoutPanes places the 6 pixel bar with its top at responseTop_ - 2, which puts the
        // centre at responseTop_ + 1. Taking 1 off here gives the same border back, so the bar
        // does not creep with each move.
        responseTop_ = centre - 1;
        LayoutPanes();
    });
    connect(SplitterBar3, &qel::SplitterBar::moved, this, [this](int& centre) {
        memoryTop_ = centre - 1;
        // Needs the old memory border, so previousMemoryTop_ is updated only afterwards. The
        // constructor leaves previousMemoryTop_ at 0, which is how the first drag is recognised.
        responseTop_ = ResponseTopAfterMemoryMove(responseTop_, previousMemoryTop_, memoryTop_);
        previousMemoryTop_ = memoryTop_;
        LayoutPanes();
    });
    connect(FrameEdit1, &FrameEdit::ValueChanged, this,
            [this](const QString& optName, int16_t sectionIndex, const QString&, const QString&) {
                raiseEvent([&] { dataCell(optName, sectionIndex); });
            });

    toolbarBorder_.setStyle(qel::COutlookBorder::Sunken);
    toolbarBorder_.Init(client_, Toolbar1);
    // Lets eventFilter draw the toolbar's border on client_, which is a plain widget with no paint
    // code of its own.
    client_->installEventFilter(this);
    relabelForm(this);
    resize(qel::twipsToPixels(kWidthTwips), qel::twipsToPixels(kHeightTwips));
    // Follows the resize because height() must already be the opening height. Nothing has been
    // laid out yet, so the menu bar and toolbar heights come from their size hints.
    const NodeMonitorSplit split =
        InitialSplit(height() - menuBar_->sizeHint().height(), Toolbar1->sizeHint().height());
    memoryTop_ = split.memoryTop;
    responseTop_ = split.responseTop;
    formBorder_->setClient(this);
}

frmMonitorNode::~frmMonitorNode() = default;

bool frmMonitorNode::Sending() const {
    return sender_ != nullptr && sender_->Sending();
}

// Only stores the images. Init puts them on the buttons, so this has to be called before Init;
// afterwards a new image would reach just the UpdateMode button, at its next click.
void frmMonitorNode::setImages(const std::map<std::string, qel::PicturePtr>& images) {
    images_ = images;
}

// A key without an image clears the button's icon instead of leaving the previous one.
void frmMonitorNode::setButtonImage(QAction* button, const char* key) {
    const auto it = images_.find(key);
    button->setIcon(it != images_.end() ? IconOf(it->second) : QIcon());
}

// Binds the window to the node found by NodeKey. The sender and the first command depend on the
// scheme, options and node stored at the top, so those assignments stay ahead of them.
void frmMonitorNode::Init(std::shared_ptr<CModbusCommands> Commands,
                          const std::vector<std::string>& InLinks,
                          const std::vector<std::string>& OutLinks, int32_t MessageScheme,
                          pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig,
                          const std::string& NodeKey) {
    for (const Button& b : kButtons) {
        setButtonImage(buttons_[b.key], b.image);
    }
    inLinks_ = InLinks;
    outLinks_ = OutLinks;
    messageScheme_ = MessageScheme;
    // Only scheme 1 has a response pane. LayoutPanes and the sender test the same value, so the
    // three places must agree.
    if (messageScheme_ != 1) {
        ResponseMonitor1->hide();
        SplitterBar2->hide();
    }
    commandIndex_ = 1;
    commands_ = std::move(Commands);
    options_ = CurrentOptions;
    config_ = CurrentConfig;
    node_ = qel::FindByAttribute("NodeKey", NodeKey, CurrentConfig);
    setWindowTitle(windowTitle() + " - " + QString::fromUtf8(node_.attribute("Name").value()));
    // Clamped before the cast, which would otherwise wrap: a property value of 300 becomes 255,
    // not 44.
    slaveAddress_ = static_cast<uint8_t>(std::clamp(
        std::lround(qel::GetPropertyValue("[SlaveAddress]", node_, options_)), 0L, 255L));

    // The callback reads the editor and loaded_ when it is called, not now, so a telegram carries
    // the current edits and the command loaded last. The window is the sender's parent and so
    // deletes it.
    sender_ = new TelegramSender(
        link_, *DPMonitor1, messageScheme_ == 1 ? ResponseMonitor1 : nullptr, messageScheme_,
        [this]() -> std::optional<std::vector<uint8_t>> {
            try {
                const std::vector<std::string> values = FrameEdit1->Values();
                // A frame with fewer than two values gives no telegram.
                if (values.size() < 2) {
                    return std::nullopt;
                }
                // An empty optional tells FrameOf that the protocol has no such character, which a
                // value of 0 could not express.
                std::optional<uint8_t> start, end;
                if (HasStartCharacter(options_, config_)) {
                    start = StartCharacterValue(options_, config_);
                }
                if (HasEndCharacter(options_, config_)) {
                    end = EndCharacterValue(options_, config_);
                }
                return BuildTelegram(FrameOf(loaded_, values, start, end),
                                     link_.api().CalculateChecksum);
            } catch (const std::exception&) {
                return std::nullopt; // a value or document the telegram cannot be made of
            }
        },
        this);

    // Without commands the editor still shows the frame of the configuration, but loaded_ stays as
    // it was. Command indexes start at 1.
    if (!commands_ || commands_->Count() <= 0) {
        FrameEdit1->Paint(kQueryInstance, config_, options_);
    } else {
        loadCommand(1);
    }
    DPMonitor1->Init(MessageScheme, options_, config_);
    DPMonitor1->ConnectToNode(NodeKey);
    // Arms showEvent, which starts the polling; Init itself starts no timer.
    firstActivation_ = true;
    LayoutPanes();
}

// The index must lie in 1 to Count, since the query and response found by it are dereferenced
// unchecked. Assigning loaded_ replaces the data records, so edits made to the previous command's
// data are gone.
void frmMonitorNode::loadCommand(int32_t index) {
    commandIndex_ = index;
    loaded_ = LoadQueryFrame(*FrameEdit1, *commands_, index, *commands_->Query(index),
                             commands_->OutName, kQueryInstance, options_, config_, node_);
    LoadResponseFrame(*ResponseMonitor1, *commands_, index, *commands_->Response(index),
                      commands_->InName);
}

void frmMonitorNode::selectCommand() {
    if (!commands_ || !chooser_) {
        return;
    }
    DPMonitor1->Suspend();
    // Resumes polling on each way out, also when the chooser or loadCommand throws. It runs after
    // the new command is loaded, so no poll starts between the choice and the load.
    struct Resume {
        DPMonitor* monitor;
        ~Resume() { monitor->Continue(); }
    } resume{DPMonitor1};
    const int32_t index = chooser_(*commands_, inLinks_, outLinks_, messageScheme_, options_);
    // Rejects 0, the answer for no choice, as well as an index past the end; the loaded command
    // then stays.
    if (index > 0 && index <= commands_->Count()) {
        loadCommand(index);
        LayoutPanes();
    }
}

void frmMonitorNode::nodeRequest(bool start) {
    // A read pass waiting below this call ends at its next look and stores nothing it collects.
    DPMonitor1->Suspend();
    if (start) {
        link_.MonStartNodeRequest(slaveAddress_);
    } else {
        link_.MonStopNodeRequest(slaveAddress_);
    }
    // Polling stays suspended until the answer is in, so memory reads do not mix with the start or
    // stop request.
    link_.WaitResponse();
    DPMonitor1->Continue();
}

// Toggles polling. running is read before the change, so the tip and image chosen from it describe
// the state after the click: running polling is stopped and the button gets "StartTimer".
void frmMonitorNode::updateMode() {
    QAction* button = buttons_["UpdateMode"];
    const bool running = DPMonitor1->Running();
    const int32_t tip = running ? kTipPollingOff : kTipPollingOn;
    setButtonImage(button, running ? "StartTimer" : "StopTimer");
    button->setProperty(qel::kTipIdProperty, tip);
    button->setToolTip(QString::fromStdString(formText(tip)));
    Toolbar1->update();
    if (running) {
        DPMonitor1->StopTimer();
    } else {
        DPMonitor1->StartTimer();
    }
}

// Opens the data editor for a "[Data]" cell; other cells are left to FrameEdit. The cell is
// matched by record id, not by position in the list, and a cell without a record opens nothing.
void frmMonitorNode::dataCell(const QString& optName, int16_t sectionIndex) {
    if (optName != "[Data]") {
        return;
    }
    for (FrameDataRecord& record : loaded_.dataRecords) {
        if (record.id == sectionIndex) {
            int32_t x = 0, y = 0, width = 0;
            FrameEdit1->GetDropdownPoint(x, y, width);
            // The span refers to the record inside loaded_, so bytes changed through it go into
            // the next telegram without being copied back.
            dataEdit_.EditData(std::span<uint8_t>(record.data), record.length, x, y, width);
            return;
        }
    }
}

// Sets the check marks from the real mode at each opening, because a click toggles just the
// clicked item and would leave its partner checked. setChecked does not emit triggered, so this
// does not set the mode again.
void frmMonitorNode::columnMenuShown() {
    mnuFree->setEnabled(false);
    mnu8Multiple->setEnabled(false);
    const int32_t mode = DPMonitor1->ColumnMode();
    // A mode other than 0 and 8 leaves both marks as they are.
    if (mode == 0 || mode == 8) {
        mnuFree->setChecked(mode == 0);
        mnu8Multiple->setChecked(mode == 8);
    }
    mnuFree->setEnabled(true);
    mnu8Multiple->setEnabled(true);
}

void frmMonitorNode::viewMenuShown() {
    mnuHex->setEnabled(false);
    mnuDecimal->setEnabled(false);
    mnuDecimal->setChecked(DPMonitor1->NonHex());
    mnuHex->setChecked(!DPMonitor1->NonHex());
    mnuHex->setEnabled(true);
    mnuDecimal->setEnabled(true);
}

// Stacks the panes from the two borders, leaving 3 pixels free on either side of each for its bar.
// With a toolbar of 30 the query frame starts at t = 35; borders at 135 and 200 then give it a
// height of 97, the response pane 59 pixels from 138, and the memory pane the rest from 203.
void frmMonitorNode::LayoutPanes() {
    const int w = client_->width();
    const int h = client_->height();
    int t = 0;
    // isHidden is false for a toolbar that merely has not been shown yet, so a layout before the
    // first show already reserves its height.
    if (!Toolbar1->isHidden()) {
        const int tb = Toolbar1->sizeHint().height();
        toolbarBorder_.Move(0, 0, w, tb + 2);
        t = tb + 5;
    }
    const bool withResponse = messageScheme_ == 1;
    // Each bar's range ends 10 pixels short of the other border, so the ranges are set anew
    // whenever a border moves.
    SplitterBar2->setMinPos(t + 10);
    SplitterBar2->setMaxPos(memoryTop_ - 10);
    if (withResponse) {
        SplitterBar2->place(0, responseTop_ - 2, w, 6);
    } else {
        SplitterBar2->place(0, 0, 0, 0);
    }
    // Without a response pane the memory bar may rise to just below the toolbar.
    SplitterBar3->setMinPos((withResponse ? responseTop_ : t) + 10);
    SplitterBar3->setMaxPos(h - 10);
    SplitterBar3->place(0, memoryTop_ - 2, w, 6);
    if (withResponse) {
        // The heights are held at 0 or more because a small window can bring a border above the
        // pane's top.
        FrameEdit1->setGeometry(0, t, w, std::max(0, responseTop_ - t - 3));
        ResponseMonitor1->setGeometry(0, responseTop_ + 3, w,
                                      std::max(0, memoryTop_ - responseTop_ - 6));
    } else {
        FrameEdit1->setGeometry(0, t, w, std::max(0, memoryTop_ - t - 3));
    }
    DPMonitor1->setGeometry(0, memoryTop_ + 3, w, std::max(0, h - (memoryTop_ + 3)));
    client_->update();
}

void frmMonitorNode::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) {
        return;
    }
    // The first resize comes with the show, before the window is mapped: the window manager
    // meets the window with its own task-bar button already.
    if (!taskbarShown_) {
        // Set before the call, so a resize arriving from inside it would not repeat it.
        taskbarShown_ = true;
        formBorder_->setShowInTaskbar(true);
    }
    if (!FitMonitorFrame(*this, *menuBar_, *client_)) {
        return; // the resize that follows lays out
    }
    LayoutPanes();
}

void frmMonitorNode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (firstActivation_) {
        // Cleared at once, so showing the window again, for instance after minimising, does not
        // restart polling that the user has stopped.
        firstActivation_ = false;
        // From the event loop: the first read pass waits with window events running.
        QTimer::singleShot(0, this, [this] {
            update();
            DPMonitor1->StartTimer();
        });
    }
}

void frmMonitorNode::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        MinimiseToOwner(this);
    }
}

// Keeps the window open during a send. done needs its own test because Escape reaches it through
// reject without a close event, while an accepted close event arrives there through QDialog.
void frmMonitorNode::closeEvent(QCloseEvent* event) {
    if (Sending()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmMonitorNode::done(int result) {
    if (Sending()) {
        return; // the send's wait runs below this close
    }
    // Also ends a read pass that waits below this close: its answer is never stored. A send
    // clicked and not begun goes with the window.
    DPMonitor1->StopTimer();
    if (sender_ != nullptr) {
        sender_->DropRequests();
    }
    // Gives up this window's share of the commands; selectCommand returns at once from here on.
    commands_.reset();
    QDialog::done(result);
}

// Draws the border ahead of client_'s own painting and passes the event on, so normal painting
// continues.
bool frmMonitorNode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Paint) {
        QPainter p(client_);
        toolbarBorder_.Paint(p);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv
