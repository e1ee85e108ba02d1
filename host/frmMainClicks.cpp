// Commands the user chooses (menu items, toolbar buttons, their shortcut keys, recent files): each
// runs at once, on the node selected then. While a command runs, the window takes no clicks and
// keys (BusyInputFilter): a command waiting for the gateway lets window events run, and a choice
// taken then would act in the middle of it, on a tree and a grid that the command changes
// meanwhile. A choice that reaches a command's slot all the same (a menu item whose release came
// from a press made before) is refused in the same way, never kept for later.
#include "host/BusyInputFilter.h"
#include "host/PortRows.h"
#include "host/frmMain.h"
#include "platform/Beep.h"
#include "platform/RefusedInput.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>

#include <utility>

namespace host {

namespace {

constexpr int32_t kTextBusyRefused = 1690;
// How often the window looks whether a command runs, and after how long one that runs is shown:
// a poll of the gateway passes unmarked, a wait does not.
constexpr int kBusyWatchMs = 250;
constexpr qint64 kBusyShownAfterMs = 1000;

} // namespace

void frmMain::guardWhileBusy() {
    new BusyInputFilter(
        this, [this] { return commandRunning(); }, [this] { tellInputRefused(); });
    busyNotice_ = new QLabel(sbStatusBar);
    busyNotice_->setObjectName("BusyNotice");
    QFont bold = busyNotice_->font();
    bold.setBold(true);
    busyNotice_->setFont(bold);
    // Some commands disable the whole window while they wait: the notice stays as readable.
    QPalette readable = busyNotice_->palette();
    readable.setColor(QPalette::Disabled, QPalette::WindowText,
                      readable.color(QPalette::Active, QPalette::WindowText));
    busyNotice_->setPalette(readable);
    busyNotice_->hide();
    sbStatusBar->insertWidget(0, busyNotice_, 1);
    // The library windows of a command (its wait box, its progress window) refuse a close in
    // the same words.
    qel::setInputRefusedHandler([this] { tellInputRefused(); });
    // A command that goes on for more than a moment says so before anything is refused: the
    // window looks as usual meanwhile, and a person would take it for idle. A dialog of the
    // command that holds the keyboard shows by itself what the window waits for.
    busyWatch_.setInterval(kBusyWatchMs);
    connect(&busyWatch_, &QTimer::timeout, this, [this] {
        // Only a command: a short piece of work that lets the window paint meanwhile keeps the
        // person's clicks for afterwards, it refuses none.
        if (!InAction && !Busy) {
            busySince_.invalidate();
            return;
        }
        if (InAction)
            followLinkDuringCommand();
        if (!busySince_.isValid())
            busySince_.start();
        else if (busySince_.elapsed() >= kBusyShownAfterMs && !busyNotice_->isVisible() &&
                 QApplication::activeModalWidget() == nullptr)
            showBusyNotice();
    });
    busyWatch_.start();
    busyNoticeEnd_.setSingleShot(true);
    busyNoticeEnd_.setInterval(250);
    connect(&busyNoticeEnd_, &QTimer::timeout, this, [this] {
        // Shown for as long as input is refused: the person sees when choosing works again.
        if (commandRunning()) {
            busyNoticeEnd_.start();
            return;
        }
        busyNotice_->hide();
        statusText_->show();
        if (std::exchange(busyShowsStatusBar_, false)) {
            sbStatusBar->hide();
            LayoutPanes();
        }
    });
}

bool frmMain::linkOnline() {
    qel::XmlDocument none, noneToo;
    std::string key;
    int32_t index = -42;
    return plugIn().Action(index, none, noneToo, key) != "False";
}

void frmMain::followLinkDuringCommand() {
    // A command can take the link up or down long before it ends: a monitor's question to
    // connect, a lost link told in a box, a port changed while online. The light says so at once.
    bool online = Online;
    try {
        online = linkOnline();
    } catch (...) {
        return;
    }
    if (online == Online)
        return;
    Online = online;
    ShowConnectionState();
}

void frmMain::tellInputRefused() {
    qel::beep();
    showBusyNotice();
}

void frmMain::showBusyNotice() {
    if (busyNotice_ == nullptr)
        return;
    const QString notice = Parlance1.GetQString(kTextBusyRefused);
    busyNotice_->setText(notice);
    statusText_->hide();
    busyNotice_->show();
    busyNoticeEnd_.start();
    // Switched off, the status bar shows for as long as the notice does.
    if (!sbStatusBar->isVisible() && isVisible()) {
        busyShowsStatusBar_ = true;
        sbStatusBar->show();
        LayoutPanes();
    }
}

bool frmMain::refusedWhileBusy() {
    if (!commandRunning())
        return false;
    tellInputRefused();
    return true;
}

std::function<void()> frmMain::clickedCommand(std::function<void()> command) {
    return [this, command = std::move(command)] {
        if (!refusedWhileBusy())
            resumes(command);
    };
}

void frmMain::connectTaggedItem(QAction* item) {
    // Tools and Ports items, and the node menus' items: each runs its Tag's command for the
    // selected node. A port's row chooses the port it shows, by its name.
    connect(item, &QAction::triggered, this, [this, item] {
        // The grid's commit, or the command's rebuild, may take this very item away: what it
        // commands is read now.
        if (const QString port = PortRows::portOf(item); !port.isEmpty()) {
            // A chosen row shows its tick at once: the tick of a choice not taken goes back.
            if (!choosePort(port.toStdString()))
                item->setChecked(!item->isChecked());
            return;
        }
        if (refusedWhileBusy())
            return;
        runTaggedCommand(item->data().toString());
    });
}

bool frmMain::choosePort(const std::string& port) {
    if (refusedWhileBusy())
        return false;
    // The ports are listed anew each time their menu opens, and the plug-in knows a port by its
    // place in the list as it stands: the name is looked up there. A port gone from the list is
    // not chosen, nor whichever port took its place.
    const std::optional<int32_t> action = portAction(port);
    if (!action) {
        tellInputRefused();
        return false;
    }
    runTaggedCommand(QString::number(*action));
    return true;
}

bool frmMain::isOptionButton(const std::string& key, const QString& tag) {
    if (key.find("ToolbarKey") != std::string::npos)
        return true;
    bool isNumber = false;
    const int value = tag.trimmed().toInt(&isNumber);
    return isNumber && value < 0;
}

void frmMain::toolbarButtonChosen(QAction* button) {
    if (refusedWhileBusy())
        return;
    // Read at the click: the command's rebuild may take the button away.
    runToolbarButton(button->objectName().toStdString(), button->data().toString());
}

void frmMain::connectRecentItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this, item] {
        if (refusedWhileBusy())
            return;
        // Opening asks first about the changes, which may change the list: the path is the one
        // chosen.
        const std::string path = item->data().toString().toStdString();
        resumes([&] { openRecentFile(path); });
    });
}

} // namespace host
