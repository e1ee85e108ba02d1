/*
 * Builds the main window, starts the program around one chosen plug-in, and saves the host's
 * settings when the window closes. The constructor only creates widgets and connects them; Load
 * then finds the plug-in, reads the stored settings, fetches the options document and opens the
 * first configuration before the window shows. Load runs as a chain of guarded steps, and a step
 * that may not go on sets StartAborted, which closeEvent reads later. Errors meet in ErrorResume,
 * which also clears the Busy and InAction flags that the polling code looks at. OptionsDoc and
 * ConfigDoc are the state shared with the plug-in, mostly passed through numbered actions whose
 * answers come back as text.
 */
#include "host/frmMain.h"

#include "common/SplitterBar.h"
#include "common/XMLFunctions.h"
#include "common/frmError.h"
#include "grid/Tabulon.h"
#include "host/CAddIn.h"
#include "host/CommandLine.h"
#include "host/MAppIcon.h"
#include "host/frmOptions.h"
#include "host/frmSelectAddIn.h"
#include "host/frmSplash.h"
#include "platform/ComponentLibrary.h"
#include "platform/RefusedInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>

namespace host {

using qel::AutomationError;
using qel::XmlDocument;

namespace {

// Service buttons that only the "dev" switch shows.
constexpr const char* kServiceButtons[] = {
    "Poll",           "StopPoll", "FirmwareDownload", "FirmwareDownToKIV", "Reset",
    "ProductionTest", "Info",     "KIVInfo"};

// Qt keeps override cursors on a stack, so one restore would only uncover the one below. The loop
// empties the stack, and a caller need not know how many were set.
void normalPointer() {
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

// Clearing the stack first means repeated calls leave a single wait cursor, not a pile of them.
void hourglass() {
    normalPointer();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// A stored flag: a number is true when not 0; "True" and "False" in any case. Anything else does
// not convert.
std::optional<bool> flagFromText(const std::string& text) {
    // Text that is neither word is read as a number: "1", "-1" and "0.5" are true, "0" and "0.0"
    // are false. Empty text or "yes" fails the conversion and gives no value, so the caller can
    // tell a damaged setting from a stored false.
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

// The whole trimmed text must be an integer in range: " 1033 " gives 1033, while "12a", "1.5",
// empty text or a number too large for an int give no value.
std::optional<int32_t> numberFromText(const std::string& text) {
    bool ok = false;
    const int v = QString::fromStdString(text).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QPixmap connectionPicture(bool on) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(on ? QColor(0, 160, 0) : QColor(200, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 10, 10);
    return pm;
}

// Runs window events, the user's held back, for up to ms or until done() holds.
void runWindowEvents(int ms, const std::function<bool()>& done) {
    // The timer does more than set the limit. WaitForMoreEvents sleeps until something happens,
    // and the timer's own expiry is the event that wakes the loop when the window system stays
    // silent. done() is looked at between batches of events, so a long handler can stretch the
    // wait beyond ms.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(ms);
    while (limit.isActive() && !done())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
}

} // namespace

void PaintSurface::paintEvent(QPaintEvent*) {
    // The surface can be asked to paint before its owner has attached a callback; it then stays as
    // Qt drew it.
    if (!onPaint)
        return;
    QPainter p(this);
    // No error leaves a paint event.
    try {
        onPaint(p);
    } catch (...) {
    }
}

void PaintSurface::resizeEvent(QResizeEvent*) {
    if (!onResize)
        return;
    // As with painting, an error from the callback ends here instead of passing through Qt's event
    // dispatch.
    try {
        onResize();
    } catch (...) {
    }
}

// The order matters: the toolbar and panes are children of surface_, and initCommands uses the
// File menu and counts the toolbar's actions. The paint and resize callbacks are attached once the
// panes exist; until then the surface finds no callback and does nothing.
frmMain::frmMain(std::vector<std::string> arguments, std::filesystem::path programFolder)
    : arguments_(std::move(arguments)), programFolder_(std::move(programFolder)) {
    setObjectName("frmMain");
    resize(760, 520);
    surface_ = new PaintSurface(this);
    surface_->setObjectName("Surface");
    setCentralWidget(surface_);
    buildMenus();
    buildToolBar();
    buildPanes();
    connectCommands();
    surface_->onPaint = [this](QPainter& p) { Form_Paint(p); };
    surface_->onResize = [this] { Form_Resize(); };
    initCommands();
}

frmMain::~frmMain() {
    qel::setInputRefusedHandler({});
    // The base class hides the window as it goes, and the grid that loses the focus then would
    // call back into a main window that is no more.
    tbTabulon->disconnect(this);
    // The plug-in's windows and its link close with its object, before the application ends.
    OptionsDoc.reset();
    ConfigDoc.reset();
    // The plug-in object is released after the two documents, so it is still there while they go.
    DeviceConfig.reset();
}

// An item first shows its text number, and the same number is kept as a property. The readable
// texts come only when Load calls LoadResStrings, after the language is known. A new item
// therefore needs a text number here, not a caption.
void frmMain::buildMenus() {
    auto item = [](QMenu* menu, const char* name, int textId) {
        QAction* a = menu->addAction(QString::number(textId));
        a->setObjectName(name);
        a->setProperty(qel::kTextIdProperty, textId);
        return a;
    };
    auto menu = [this](const char* name, int textId) {
        QMenu* m = menuBar()->addMenu(QString::number(textId));
        m->setObjectName(name);
        m->setProperty(qel::kTextIdProperty, textId);
        return m;
    };
    // Every command ends in the error routine; none lets an error reach the event loop.
    auto command = [this](QAction* a, void (frmMain::*handler)()) {
        connect(a, &QAction::triggered, this,
                clickedCommand([this, handler] { (this->*handler)(); }));
    };
    mnuFile = menu("mnuFile", 1000);
    mnuFileNew = item(mnuFile, "mnuFileNew", 1001);
    mnuFileOpen = item(mnuFile, "mnuFileOpen", 1002);
    mnuFilemnuSave = item(mnuFile, "mnuFilemnuSave", 1003);
    mnuFilemnuSaveas = item(mnuFile, "mnuFilemnuSaveas", 1004);
    mnuFile->addSeparator();
    mnuFilePrint = item(mnuFile, "mnuFilePrint", 1008);
    mnuFileProperties = item(mnuFile, "mnuFileProperties", 1079);
    mruSeparator = mnuFile->addSeparator();
    mnuFilemnuExit = item(mnuFile, "mnuFilemnuExit", 1005);
    command(mnuFileNew, &frmMain::mnuFileNew_Click);
    command(mnuFileOpen, &frmMain::mnuFileOpen_Click);
    command(mnuFilemnuSave, &frmMain::mnuFileSave_Click);
    command(mnuFilemnuSaveas, &frmMain::mnuFileSaveAs_Click);
    command(mnuFilePrint, &frmMain::mnuFilePrint_Click);
    command(mnuFileProperties, &frmMain::mnuFileProperties_Click);
    // Exit only asks the window to close, so it goes through closeEvent and its questions just as
    // the window's own close button does.
    connect(mnuFilemnuExit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menu("mnuView", 1012);
    mnuViewToolbar = item(view, "mnuViewToolbar", 1013);
    mnuViewToolbar->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    mnuViewStatusBar = item(view, "mnuViewStatusBar", 1014);
    mnuViewStatusBar->setCheckable(true);
    mnuViewStatusBar->setChecked(true);
    // triggered comes from a user's choice and not from setChecked, so ticking the items above
    // runs no handler.
    connect(mnuViewToolbar, &QAction::triggered, this, [this] { mnuViewToolbar_Click(); });
    connect(mnuViewStatusBar, &QAction::triggered, this, [this] { mnuViewStatusBar_Click(); });

    QMenu* tools = menu("mnuTools", 1098);
    mnuTools = tools;
    mnuFileScan = item(tools, "mnuFileScan", 1006);
    mnuFileApply = item(tools, "mnuFileApply", 1007);
    command(mnuFileScan, &frmMain::mnuFileScan_Click);
    command(mnuFileApply, &frmMain::mnuFileApply_Click);
    toolsSeparator_ = tools->addSeparator();
    mnuViewOptions = item(tools, "mnuViewOptions", 1015);
    command(mnuViewOptions, &frmMain::mnuViewOptions_Click);

    QMenu* help = menu("mnuHelp", 1016);
    mnuHelp = help;
    command(item(help, "mnuHelpContents", 1017), &frmMain::mnuHelpContents_Click);
    command(item(help, "mnuHelpSearchForHelpOn", 1018), &frmMain::mnuHelpSearchForHelpOn_Click);
    command(item(help, "mnuHelpAbout", 1019), &frmMain::mnuHelpAbout_Click);
    buildOptionMenus();
}

// The search is recursive because the items are children of their menus, not of the menu bar
// itself. It gives null when no item has that name.
QAction* frmMain::menuItem(const char* name) const {
    return menuBar()->findChild<QAction*>(name);
}

void frmMain::buildToolBar() {
    tbToolBar = new QToolBar(surface_);
    tbToolBar->setObjectName("tbToolBar");
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbToolBar->setMovable(false);
    // The plug-in's pictures are drawn for 16 by 16 pixels.
    tbToolBar->setIconSize(QSize(16, 16));
    // These buttons carry a text number for their tip, as the menu items do for their caption. The
    // service buttons further down have fixed English tips instead.
    const struct {
        const char* key;
        const char* text;
        int tip;
    } buttons[] = {
        {"New", "New", 1020},       {"Open", "Open", 1021},     {"Save", "Save", 1022},
        {"Cut", "Cut", 1059},       {"Copy", "Copy", 1060},     {"Paste", "Paste", 1061},
        {"Delete", "Delete", 1062}, {"Insert", "Insert", 1066}, {"Up One Level", "Up", 1027},
        {"Scan", "Scan", 1023},     {"Apply", "Apply", 1024}};
    for (const auto& b : buttons) {
        QAction* a = tbToolBar->addAction(b.text);
        a->setObjectName(b.key);
        a->setProperty(qel::kTipIdProperty, b.tip);
    }
    const struct {
        const char* key;
        const char* text;
        const char* tip;
    } service[] = {{"Poll", "Poll", "Poll"},
                   {"StopPoll", "Stop", "StopPoll"},
                   {"FirmwareDownload", "FW", "Firmware Download"},
                   {"FirmwareDownToKIV", "FW KIV", "Download Firmware to KIV"},
                   {"Reset", "Reset", "Reset"},
                   {"ProductionTest", "Test", "Production Test"},
                   {"Info", "Info", "Info"},
                   {"KIVInfo", "KIV Info", "Info on KIV"}};
    // The service buttons start hidden, and Load shows them for the "dev" switch by looking up the
    // names in kServiceButtons. A button added here must be listed there too, or it stays hidden.
    for (const auto& b : service) {
        QAction* a = tbToolBar->addAction(b.text);
        a->setObjectName(b.key);
        a->setToolTip(b.tip);
        a->setVisible(false);
    }
}

void frmMain::buildPanes() {
    Label2 = new QLabel(surface_);
    Label2->setObjectName("Label2");
    Label2->setAutoFillBackground(true);
    Label2->resize(100, 30);
    Label1 = new QLabel(Label2->parentWidget());
    Label1->setObjectName("Label1");
    Label1->setAutoFillBackground(true);
    QPalette band = Label1->palette();
    // The band takes the highlight colour of an inactive window as its background, so it does not
    // look like a live selection.
    band.setColor(QPalette::Window, band.color(QPalette::Inactive, QPalette::Highlight));
    band.setColor(QPalette::WindowText, band.color(QPalette::HighlightedText));
    Label1->setPalette(band);
    QFont replyFont(QStringLiteral("Sans Serif"));
    replyFont.setPointSizeF(13.5);
    Label1->setFont(replyFont);

    picTreeView = new PaintSurface(surface_);
    picTreeView->setObjectName("picTreeView");
    lblTitle1 = new QLabel(picTreeView);
    lblTitle1->setObjectName("lblTitle1");
    lblTitle1->setGeometry(0, 0, 100, 20);
    tvTreeView = new QTreeWidget(picTreeView);
    tvTreeView->setObjectName("tvTreeView");
    tvTreeView->setHeaderHidden(true);
    picTreeView->onPaint = [this](QPainter& p) { picTreeView_Paint(p); };
    picTreeView->onResize = [this] { picTreeView_Resize(); };

    sbSplitterBar = new qel::SplitterBar(false, surface_);
    sbSplitterBar->setObjectName("sbSplitterBar");
    // The position arrives by reference, so the handler can correct the place the bar was moved to
    // as well as read it.
    connect(sbSplitterBar, &qel::SplitterBar::moved, this,
            [this](int& position) { sbSplitterBar_Moved(position); });

    lblTitle2 = new QLabel(surface_);
    lblTitle2->setObjectName("lblTitle2");
    lblTitle2->setGeometry(0, 0, 100, 20);
    tbTabulon = new qel::Tabulon(surface_);
    tbTabulon->setObjectName("tbTabulon");

    sbStatusBar = new QStatusBar(surface_);
    sbStatusBar->setObjectName("sbStatusBar");
    sbStatusBar->setSizeGripEnabled(false);
    connectionPicture_ = new QLabel(sbStatusBar);
    connectionPicture_->setObjectName("ConnectionPicture");
    sbStatusBar->addWidget(connectionPicture_);
    connectionPanel = new QLabel(sbStatusBar);
    connectionPanel->setObjectName("Connection");
    // Room after the text: the bar has no size grip to keep it off the window edge.
    connectionPanel->setContentsMargins(0, 0, 6, 0);
    sbStatusBar->addWidget(connectionPanel);
    // The height is taken from the size hint only after both labels are in the bar, so that they
    // count in it.
    sbStatusBar->resize(100, sbStatusBar->sizeHint().height());

    frameTree.setStyle(qel::COutlookBorder::Sunken);
    frameTree.Init(surface_, picTreeView);
    frameTreeTitle.setStyle(qel::COutlookBorder::Raised);
    frameTreeTitle.Init(picTreeView, lblTitle1);
    frameGridTitle.setStyle(qel::COutlookBorder::SunkenRaised);
    frameGridTitle.Init(surface_, lblTitle2);
    frameToolBar.setStyle(qel::COutlookBorder::Sunken);
    frameToolBar.Init(surface_, tbToolBar);
}

// Must be called from inside a catch block: the bare throw raises the error being handled once
// more so that it can be sorted by type, and with no such error it would end the program. An
// AutomationError keeps its number, which ErrorResume decides by; other errors become a general
// failure under the product's name.
AutomationError frmMain::currentError() {
    try {
        throw;
    } catch (const AutomationError& e) {
        return e;
    } catch (const std::exception& e) {
        return AutomationError(qel::hresult::Fail, kProductName, e.what());
    } catch (...) {
        return AutomationError(qel::hresult::Fail, kProductName, "Unexpected failure");
    }
}

// Puts the window back into its idle state before anything is shown, then decides whether the
// caller may go on. Only kErrShowAndGoOn gives true. A cancelled dialog gives false without a box,
// since the user already knows; other errors are shown and give false.
bool frmMain::ErrorResume(const AutomationError& e, const XmlDocument& options,
                          const XmlDocument& config) {
    normalPointer();
    // commandRunning reads both flags. If they stayed set after a failed command, a poll answer
    // kept back would be put off again and again by its retry timer.
    InAction = false;
    Busy = false;
    // A rebuild that the error broke off would leave the tree frozen.
    EndTreeUpdate();
    if (e.number() == qel::kErrDialogCancelled)
        return false;
    qel::frmError box(qel::languageControlOf(Parlance1), qel::kHostErrorBoxTexts);
    box.ShowMe(options, config, e.description(), MsgTitle);
    return e.number() == qel::kErrShowAndGoOn;
}

// One stage of Load. When the work may not be resumed, StartAborted is set and false tells Load to
// return at once, so later stages can rely on what the earlier ones set up.
bool frmMain::step(const std::function<void()>& work) {
    if (resumes(work))
        return true;
    StartAborted = true;
    return false;
}

// Turns a missing plug-in into an ordinary AutomationError, so callers need no null check and the
// failure takes the same way as an error from the plug-in itself.
qel::IQELGenericXMLConfig& frmMain::plugIn() const {
    if (!DeviceConfig)
        throw AutomationError(qel::rterr::ObjectNotSet, kProductName,
                              "Object variable or With block variable not set");
    return *DeviceConfig;
}

// For actions that only give back a text. The two documents are empty, and whatever the plug-in
// writes into the key is dropped. Action takes its index by reference, and what it gets here is
// this function's own copy, so a change does not reach the caller.
std::string frmMain::query(int32_t actionIndex) {
    XmlDocument none;
    XmlDocument noneToo;
    std::string key;
    return plugIn().Action(actionIndex, none, noneToo, key);
}

// Only actions that belong directly to the toolbar are looked at, so one of the same name deeper
// down is not taken by mistake. The result is null for an unknown key, which Load checks before
// using it.
QAction* frmMain::toolButton(const char* key) const {
    return tbToolBar->findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
}

void frmMain::readOptionSettings() {
    // A stored value that does not convert is replaced by its default, which the close writes
    // back: a damaged setting never keeps the program from starting.
    auto flag = [this](const char* key, const char* def) {
        const std::string text = Settings.GetSetting(false, "Options", key, def);
        // The default is converted on each call, even when the stored text is good, and is
        // dereferenced without a check. It must therefore be a text flagFromText accepts, such as
        // "1" or "0". A stored "maybe" with default "1" gives true.
        return flagFromText(text).value_or(*flagFromText(def));
    };
    WarningOnDelete = flag("WarningOnDelete", "1");
    WarningOnUnsaved = flag("WarningOnUnsaved", "1");
    NoWizardInNewMenu = flag("NoWizardInNewMenu", "0");

    const int32_t fallback = Parlance1.IdentifyLanguage();
    const int32_t stored =
        numberFromText(Settings.GetSetting(false, "Options", "Language", std::to_string(fallback)))
            .value_or(fallback);
    // A stored number can be a good integer and still be refused as a language. The fallback is
    // then set, and Lcid is read back from Parlance1 so that it holds the language really in use.
    try {
        Parlance1.setLCID(stored);
    } catch (const AutomationError&) {
        Parlance1.setLCID(fallback);
    }
    Lcid = Parlance1.LCID();
    // Set last: if reading breaks off earlier, the flag stays false and Form_Unload leaves the
    // stored settings as they were.
    settingsRead_ = true;
}

// Brings the program from nothing to a shown window. The order carries dependencies: the plug-in
// names the application before settings are read, the settings give the language passed on with
// -25, and the options document must exist before the menus, timings and window icon are taken
// from it.
void frmMain::Load() {
    hourglass();
    Parlance1.setAppID(qel::kHostAppID);
    Parlance1.setPath((programFolder_ / "lang").string());
    bool useRegistry = false;
    std::unique_ptr<CAddIn> finder = std::make_unique<CAddIn>(programFolder_);

    if (!step([&] {
            useRegistry = hasSwitch(arguments_, "UseRegistry");
            finder->ServerClassName = kServerClassName;
            finder->Connect(useRegistry);
        }))
        return;
    int16_t chosen = 0;
    if (!step([&] {
            // With a single plug-in no question is asked and chosen stays 0, its index. The wait
            // cursor is taken off while the selection window is up and set again afterwards.
            if (finder->PlugInCount() > 1) {
                normalPointer();
                chosen = frmSelectAddIn::SelectModule(finder->Names(), Parlance1);
                hourglass();
            } else if (finder->PlugInCount() == 0) {
                throw AutomationError(qel::kErrAbort, "Load", Parlance1.GetString(1076));
            }
        }))
        return;
    if (!step([&] {
            const std::string candidate = finder->Class(chosen);
            DeviceConfig = useRegistry ? createRegisteredPlugIn(candidate)
                                       : finder->CreateDllObject(candidate);
            if (!DeviceConfig)
                throw AutomationError(qel::kErrAbort, "Load", Parlance1.GetString(1076));
        }))
        return;
    // From here on the host holds exactly one plug-in object.
    finder.reset();

    if (!step([&] { Settings.setAppName(query(-48)); }))
        return;
    if (!step([&] { readOptionSettings(); }))
        return;
    if (!step([&] {
            int32_t index = -25;
            XmlDocument none, noneToo;
            std::string key = std::to_string(Lcid);
            plugIn().Action(index, none, noneToo, key);
        }))
        return;
    if (!step([&] {
            splash_ = std::make_unique<frmSplash>(Parlance1);
            splash_->setProduct(QString::fromStdString(query(-46)));
            splash_->setVersion(QString::fromStdString(query(-38)));
            if (qel::PicturePtr picture = plugIn().Picture())
                splash_->setPicture(QPixmap::fromImage(*picture));
            splash_->show();
            // A window manager maps and exposes the splash a while after show(): the start
            // goes on once it is drawn, or after half a second when it never is.
            runWindowEvents(500, [this] { return splash_->drawn(); });
        }))
        return;
    if (!step([&] { MsgTitle = query(-45); }))
        return;
    if (!step([&] {
            std::string noLanguage;
            OptionsDoc = plugIn().Options(noLanguage);
        }))
        return;
    // A plug-in can give no options document without raising an error. The start is then abandoned
    // without a message, because the steps below dereference the document.
    if (!OptionsDoc) {
        normalPointer();
        StartAborted = true;
        return;
    }
    if (!step([&] { PushHostSettings(true); }))
        return;
    if (!step([&] {
            RecentLast = -1;
            LoadRecentFiles();
        }))
        return;
    if (!step([&] { LoadMenuArrays(); }))
        return;
    if (!step([&] {
            // The command line is split in two: the path is kept for openFirstConfiguration, and
            // the remaining text goes to the plug-in with action -11.
            const ConfigPathCut cut = cutConfigPath(
                arguments_, qel::ChildText("FileType", OptionsDoc->document_element()));
            CommandPath = cut.path;
            CommandText = cut.rest;
        }))
        return;
    if (!step([&] {
            // The configuration's path is left out of the search for switches, so that nothing in
            // a file name can be taken for "dev".
            std::vector<std::string> rest;
            for (const std::string& a : arguments_)
                if (a != CommandPath)
                    rest.push_back(a);
            if (hasSwitch(rest, "dev")) {
                for (const char* key : kServiceButtons)
                    if (QAction* a = toolButton(key))
                        a->setVisible(true);
                widenForToolBar();
                tbToolBar->repaint();
            }
        }))
        return;
    if (!step([&] {
            XmlDocument none;
            ExecuteAction(-11, none, OptionsDoc, CommandText);
        }))
        return;
    if (!step([&] {
            Online = false;
            ShowConnectionState();
        }))
        return;
    if (!step([&] {
            const pugi::xml_node root = OptionsDoc->document_element();
            auto timing = [&](const char* name, int32_t def) {
                // The value is rounded to whole milliseconds first, and a result of 0 means the
                // default. For PollInterval, 249.6 gives 250, while 0.4 rounds to 0 and gives 500.
                const double v = std::nearbyint(qel::ChildNumber(name, root));
                return v == 0 ? def : static_cast<int32_t>(v);
            };
            PollIntervalTime = timing("PollInterval", 500);
            PollFirstTryTime = timing("PollFirstTry", 100);
            PollTime = timing("Poll", 5000);
        }))
        return;
    if (!step([&] { Parlance1.LoadResStrings(this); }))
        return;
    if (!step([&] {
            const QString name = QString::fromStdString(plugIn().Name());
            // Has to follow LoadResStrings: until then these items show only their number and hold
            // no "XXXX" to replace with the plug-in's name.
            for (QAction* a : {mnuFileApply, mnuFileScan})
                a->setText(a->text().replace("XXXX", name));
            for (const char* key : {"Apply", "Scan"})
                if (QAction* a = toolButton(key))
                    a->setToolTip(a->toolTip().replace("XXXX", name));
        }))
        return;
    if (!step([&] {
            tbTabulon->setCaption(1, Parlance1.GetQString(1055));
            tbTabulon->setCaption(2, Parlance1.GetQString(1056));
        }))
        return;
    if (!step([&] { SplitterX = width() / 2; }))
        return;
    if (!step([&] { ProgramTitle = plugIn().Name() + " " + Parlance1.GetString(1036); }))
        return;
    // The task-bar text of -47 belongs to a hidden owner window that this program does not have:
    // the plug-in is asked, nothing is set.
    if (!step([&] { (void)query(-47); }))
        return;
    if (!step([&] {
            // Icons are asked for from 1 upwards until the plug-in gives none, so a gap in its
            // numbering ends the list. Icon n lands at position n - 1 in ilsIcons.
            for (int32_t n = 1;; ++n) {
                int32_t index = n;
                qel::PicturePtr icon = plugIn().Icon(index);
                if (!icon)
                    break;
                ilsIcons.emplace_back(QPixmap::fromImage(*icon));
            }
        }))
        return;
    if (!step([&] {
            const double n = qel::ChildNumber("IconIndex", OptionsDoc->document_element());
            // IconIndex counts from 1. With three icons, 3 picks the element at position 2, while
            // 0 or 4 leaves the window icon as it is.
            if (n > 0 && n <= static_cast<double>(ilsIcons.size())) {
                setWindowIcon(ilsIcons[static_cast<size_t>(n) - 1]);
                SetAppIcon(this);
            }
        }))
        return;
    if (!step([&] {
            // The separator flag and the counters are reset before the calls below, so that
            // building starts from an empty state.
            ToolbarSeparatorAdded = false;
            PortsMenuCount = 0;
            NodeMenuCount = 0;
            ToolsMenuCount = 0;
            BuildToolbar();
            BuildPortsMenu();
            ApplyHiddenMenus();
        }))
        return;
    if (!step([&] { tbTabulon->setMode(1); }))
        return;
    if (!step([&] {
            // The splash stays on the screen for a second, drawn whenever the window system
            // asks (a late map, a window passing over it).
            runWindowEvents(1000, [] { return false; });
            normalPointer();
        }))
        return;
    // The first configuration comes before the window shows: it brings the options document
    // whose commands fill the toolbar, and the window takes its width from the toolbar once,
    // before it first shows, instead of growing under the user's eyes at the first rebuild.
    bool wizardDue = false;
    if (!step([&] { wizardDue = openFirstConfiguration(); }))
        return;
    // The option buttons come back disabled from their rebuild: the selected node's menus
    // enable those that can run, as after any rebuild, or Connect would stay disabled until the
    // first poll.
    if (!step([&] {
            RebuildOptionCommands();
            ShowNodeProperties(selectedKey());
        }))
        return;
    if (!step([&] { show(); }))
        return;
    // The wizard waits until the window is shown, although the need for it was found out earlier,
    // while the first configuration was made.
    if (!step([&] {
            if (wizardDue)
                runNewWizard();
        }))
        return;
    if (!step([&] { Timer1.setInterval(PollTime); }))
        return;
}

// Tries the file from the command line and falls back to a new configuration. False means the file
// is open and its tree loaded; otherwise the answer of newConfiguration tells Load whether the
// wizard is due.
bool frmMain::openFirstConfiguration() {
    if (!CommandPath.empty() && std::filesystem::exists(CommandPath)) {
        hourglass();
        Busy = true;
        repaint();
        bool loaded = false;
        // A file that cannot be opened ends its opening, not the program: its error is shown
        // and a new configuration takes its place, as File Open leaves the program running.
        resumes([&] { loaded = LoadConfiguration(qel::DevDisk, CommandPath); });
        repaint();
        normalPointer();
        // After an error that went through ErrorResume the flag is already cleared; this line does
        // it for the normal way. Tree and caption are then built outside the busy state.
        Busy = false;
        // A file the plug-in could not read leaves no configuration: a new one takes its place.
        if (loaded) {
            // FilePath is set only once the file has loaded, and before SetCaption(false), which
            // takes the name from it.
            FilePath = CommandPath;
            AddRecentFile(FilePath);
            hourglass();
            LoadTree();
            normalPointer();
            SetCaption(false);
            return false;
        }
    }
    return newConfiguration();
}

void frmMain::unloadSplash() {
    splash_.reset();
}

void frmMain::SetCaption(bool Untitled) {
    const QString namePart =
        Untitled ? Parlance1.GetQString(1058) : QString::fromStdString(FilePath);
    const QString title = QString::fromStdString(ProgramTitle);
    // Text 1101 is a pattern that lets a language choose the order: "%ccn - %rpn" with title Tool
    // and file plant.cfg gives "plant.cfg - Tool". When the text is empty, the title comes first,
    // followed by a dash and the name.
    QString caption = Parlance1.GetQString(1101);
    if (caption.isEmpty())
        caption = title + " - " + namePart;
    else
        caption.replace("%rpn", title, Qt::CaseSensitive)
            .replace("%ccn", namePart, Qt::CaseSensitive);
    setWindowTitle(caption);
}

// Copies host settings into the options document, where the plug-in can read them. Without a
// document there is nothing to do. The start passes true to include the language; the options
// window passes false and leaves that element alone.
void frmMain::PushHostSettings(bool WithLanguage) {
    if (!OptionsDoc)
        return;
    pugi::xml_node root = OptionsDoc->document_element();
    auto put = [&](const char* name, const std::string& text) {
        // An element already present at some depth is overwritten, and a new one is added under
        // the root only when none is found. Repeated calls therefore do not pile up copies.
        pugi::xml_node element = qel::FindDescendant(name, root);
        if (!element)
            element = root.append_child(name);
        element.text().set(text.c_str());
    };
    put("WarningOnUnsaved", WarningOnUnsaved ? "True" : "False");
    if (WithLanguage)
        put("IgnoreLocale", std::to_string(Lcid));
}

void frmMain::ShowConnectionState() {
    connectionPicture_->setPixmap(connectionPicture(Online));
    // The state is also kept as a word on the label, since a pixmap cannot easily be asked which
    // picture it shows.
    connectionPicture_->setProperty("picture", Online ? "On" : "Off");
    connectionPanel->setText("  " + Parlance1.GetQString(1065));
    const QString tip = Parlance1.GetQString(Online ? 1085 : 1086);
    connectionPanel->setToolTip(tip);
    connectionPicture_->setToolTip(tip);
}

void frmMain::mnuViewOptions_Click() {
    frmOptions dialog(Parlance1);
    const bool goOn = resumes([&] {
        dialog.setWindowIcon(windowIcon());
        setEnabled(false);
        dialog.ShowOptions(WarningOnDelete, WarningOnUnsaved, NoWizardInNewMenu, Lcid, OptionsDoc,
                           ConfigDoc, plugIn());
    });
    // Stands outside the guarded work so that the window is enabled again after an error too;
    // otherwise it would take no more input.
    setEnabled(true);
    if (isVisible())
        activateWindow();
    if (!goOn)
        return;
    resumes([&] {
        // The choices are written into the options document first and Validate is called after, so
        // the plug-in sees the new values. This is skipped when the options window ended in an
        // error that may not be resumed.
        PushHostSettings(false);
        std::string key;
        plugIn().Validate(OptionsDoc, ConfigDoc, key);
    });
}

void frmMain::mnuViewToolbar_Click() {
    tbToolBar->setVisible(mnuViewToolbar->isChecked());
    LayoutPanes();
}

void frmMain::mnuViewStatusBar_Click() {
    sbStatusBar->setVisible(mnuViewStatusBar->isChecked());
    LayoutPanes();
}

// Asks the plug-in before the window goes. The lambda gives true when the window must stay: a poll
// answers exactly "Busy", a wanted save fails, or the answer holds "Cancel". Errors that are not
// resumed give false, so a failing plug-in cannot hold the window open.
void frmMain::closeEvent(QCloseEvent* event) {
    // Inside a command the plug-in would not hear of the closing: the window stays, and says why.
    if (refusedWhileBusy()) {
        event->ignore();
        return;
    }
    // An error that is not resumed ends these steps and the close goes on.
    const bool refused = [&] {
        if (!resumes([&] { endEdits(); }))
            return false;
        // An abandoned start never showed the window nor gave the plug-in a configuration:
        // there is nothing to ask it about.
        if (!DeviceConfig || StartAborted)
            return false;
        std::string reply;
        bool pollBusy = false;
        if (!resumes([&] {
                // An interval of 0 is what PollTimer_Timer and StopPolling leave behind when no
                // fetch is due. Only then is the result asked for here; otherwise the timer is
                // still going to fetch it.
                if (PollTimer.interval() == 0) {
                    ExecuteAction(-19, ConfigDoc, OptionsDoc, reply);
                    pollBusy = reply == "Busy";
                }
            }))
            return false;
        if (pollBusy)
            return true;
        if (!resumes([&] { ExecuteAction(-7, ConfigDoc, OptionsDoc, reply); }))
            return false;
        const QString words = QString::fromStdString(reply);
        // Changes the user wanted kept and that did not reach the file keep the window open.
        if (words.contains("Save", Qt::CaseInsensitive) && !SaveFile()) {
            normalPointer();
            return true;
        }
        if (words.contains("Cancel", Qt::CaseInsensitive)) {
            normalPointer();
            return true;
        }
        return false;
    }();
    if (refused) {
        event->ignore();
        return;
    }
    // Polling stops only once closing is certain, because a refused close returns above and must
    // leave the poll cycle running.
    StopPolling();
    Form_Unload();
    event->accept();
}

// Settings and recent files are saved in separate guarded blocks, so an error in the first does
// not keep the second from being written. The flags are stored as "1" or "0", which flagFromText
// reads back as true or false.
void frmMain::Form_Unload() {
    resumes([&] {
        // Settings never read (an abandoned start) are not written over with defaults.
        if (settingsRead_) {
            Settings.SaveSetting(false, "Options", "WarningOnDelete", WarningOnDelete ? "1" : "0");
            Settings.SaveSetting(false, "Options", "WarningOnUnsaved",
                                 WarningOnUnsaved ? "1" : "0");
            Settings.SaveSetting(false, "Options", "NoWizardInNewMenu",
                                 NoWizardInNewMenu ? "1" : "0");
            Settings.SaveSetting(false, "Options", "Language", std::to_string(Lcid));
        }
    });
    resumes([&] { SaveRecentFiles(); });
    unloadSplash();
}

void frmMain::initCommands() {
    // Wraps a timer's handler so that its errors go to the error routine instead of out into the
    // event loop.
    auto guarded = [this](void (frmMain::*handler)()) {
        return [this, handler] { resumes([&] { (this->*handler)(); }); };
    };
    // Counted after buildToolBar has added its 11 standard and 8 service buttons, and before Load
    // calls BuildToolbar.
    designedButtons_ = tbToolBar->actions().size();
    Timer1.onTimer = guarded(&frmMain::Timer1_Timer);
    PollTimer.onTimer = guarded(&frmMain::PollTimer_Timer);
    // The timer fires once per start. applyHeldPollReply starts it again while a command is still
    // running, so an answer kept back is tried about every 100 milliseconds until the command has
    // ended.
    heldPollRetry_.setSingleShot(true);
    heldPollRetry_.setInterval(100);
    connect(&heldPollRetry_, &QTimer::timeout, this, guarded(&frmMain::applyHeldPollReply));
    guardWhileBusy();
    // The toolbar's dispatcher runs the designed buttons by key.
    const struct {
        const char* key;
        void (frmMain::*handler)();
    } buttons[] = {{"New", &frmMain::mnuFileNew_Click},     {"Open", &frmMain::mnuFileOpen_Click},
                   {"Save", &frmMain::mnuFileSave_Click},   {"Scan", &frmMain::mnuFileScan_Click},
                   {"Apply", &frmMain::mnuFileApply_Click}, {"Poll", &frmMain::Poll_Click},
                   {"StopPoll", &frmMain::StopPoll_Click}};
    for (const auto& b : buttons)
        commands.ToolbarKeys[b.key] = [this, handler = b.handler] { (this->*handler)(); };
    commands.FileSave = [this] { mnuFileSave_Click(); };
    commands.BuildNodeMenus = [this](pugi::xml_node type, const std::string& name) {
        BuildNodeMenus(type, name);
    };
    commands.RebuildOptionCommands = [this] { RebuildOptionCommands(); };
    commands.PortsMenuOpened = [this] { Timer2.setEnabled(true); };
    // Item 0 of the recent files exists from the start, hidden and empty.
    auto* first = new QAction(this);
    first->setObjectName("mnuFileMRU0");
    first->setVisible(false);
    connectRecentItem(first);
    // Placing it before Exit puts the recent files between mruSeparator and Exit. The separator is
    // hidden as well, so an empty list does not leave two lines in the menu.
    mnuFile->insertAction(mnuFilemnuExit, first);
    mnuFileMRU.push_back(first);
    mruSeparator->setVisible(false);
}

} // namespace host
