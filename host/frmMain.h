#pragma once
// The main window and the program's start-up: it finds and creates the one plug-in object, takes
// its settings, texts, pictures and options document, and lays out the toolbar, the reply band,
// the tree panel and the property grid side by side, and the status bar. Every command ends in
// ErrorResume, which shows the error box and says whether the command goes on.
#include "common/COutlookBorder.h"
#include "common/CRegSettings.h"
#include "host/HostTimer.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qel {
class SplitterBar;
class Tabulon;
} // namespace qel

namespace host {

class PortRows;
class frmSplash;
class TreeLabelDelegate;

// The program's product name: where its settings live until the plug-in names another place.
inline constexpr const char* kProductName = "Configurator";
inline constexpr const char* kServerClassName = "CQELGenericXMLConfig";

// A widget whose owner paints on it and follows its size.
class PaintSurface : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> onPaint;
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line without the program; programFolder: where the plug-ins and the
    // "lang" folder are looked for.
    frmMain(std::vector<std::string> arguments, std::filesystem::path programFolder);
    ~frmMain() override;

    // The start-up sequence. Afterwards StartAborted tells whether the start was abandoned; the
    // window is shown when it was not.
    void Load();
    // Closes the splash window (after the first configuration).
    void unloadSplash();

    // The error routine of every command: shows the error box for e (not for a cancelled
    // dialog) and answers whether the command goes on with its next statement.
    bool ErrorResume(const qel::AutomationError& e, const qel::XmlDocument& options,
                     const qel::XmlDocument& config);
    // The error being handled (inside a catch block) as an automation error.
    static qel::AutomationError currentError();

    void SetCaption(bool Untitled);
    // Writes the host's settings that the plug-in reads into the options document.
    void PushHostSettings(bool WithLanguage);
    void LayoutPanes();

    // ---- Poll cycle (PollCycle.cpp) ----
    void StartPollCycle();
    void StopPolling();
    void StartPolling();
    void Timer1_Timer();
    void PollTimer_Timer();
    void StopPoll_Click();
    void Poll_Click();
    HostTimer Timer1{this};
    HostTimer PollTimer{this};
    bool PollStopped = false;

    // ---- File commands and recent files (FileCommands.cpp) ----
    bool LoadConfiguration(int32_t Device, const std::string& Path);
    void mnuFileNew_Click();
    // File New up to its wizard: true when the new configuration is made and the wizard is due.
    bool newConfiguration();
    void runNewWizard();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    // Save and Save As: true when the configuration was written to its file; false when it was
    // not (the plug-in declined, the write failed, a dialog was cancelled, another command
    // runs). Path, caption and recent list change only with a written file.
    bool SaveFile();
    bool SaveFileAs();
    void mnuFilePrint_Click();
    void mnuFileProperties_Click();
    void mnuFileMRU_Click(int Index);
    // Opens a recent file by its path, as its item named it when chosen.
    void openRecentFile(const std::string& Path);
    void mnuFileScan_Click();
    void mnuFileApply_Click();
    void AddRecentFile(const std::string& Path);
    int32_t FindRecentFile(const std::string& Path) const;
    void InsertRecentFile(const std::string& Path);
    void MoveRecentFileToTop(const std::string& Path, int32_t Index);
    // Takes item Index off the list, the items after it moving up; an index outside it: nothing.
    void RemoveRecentFile(int32_t Index);
    // The recent files and the folder where the file dialogs open, from the settings at the start
    // and back into them at the end; entries taken off the list leave the settings too.
    void LoadRecentFiles();
    void SaveRecentFiles();
    // The recent paths, most recent first.
    std::vector<std::string> recentFiles() const;
    int32_t RecentLast = -1;
    std::vector<QAction*> mnuFileMRU;

    // ---- Menus, toolbar and Ports menu from the options document (OptionMenus.cpp) ----
    void LoadMenuArrays();
    void BuildToolbar();
    void BuildPortsMenu();
    void ApplyHiddenMenus();
    // Removes the option buttons, then BuildToolbar, BuildPortsMenu and ApplyHiddenMenus.
    void RebuildOptionCommands();
    void BuildNodeMenus(pugi::xml_node NodeType, const std::string& NodeName);
    // A command that the options document offers for a node type, where BuildNodeMenus shows it.
    struct MenuOffer {
        enum class Place { EditItem, NodeItem, ToolsItem, GlobalButton };
        Place place;
        pugi::xml_node element;
        int32_t index;
        // Disabled while offline; the edit items never are.
        bool disableOnOffline;
    };
    // What the menus and the toolbar offer for a node of that type, in the order BuildNodeMenus
    // fills them in: the node type's own items, the Tools items, the global buttons. Hidden
    // commands are left out; the handles are valid until the options document changes.
    std::vector<MenuOffer> menuOffers(pugi::xml_node NodeType) const;
    void SetMenuItem(QAction* Item, const std::string& Name, int32_t ActionIndex,
                     bool DisableOnOffline);
    void ResetNodeMenus();
    std::string ChooseAccelerator(const std::string& Text, const std::string& Avoid) const;
    static std::string AcceleratorChar(const std::string& Caption);
    void Timer2_Timer();
    // The action index of the port of that name in the Ports menu as the options document has
    // it now; none when the port is not listed.
    std::optional<int32_t> portAction(const std::string& port) const;
    // The option button of an action index; null when none.
    QAction* optionButton(int32_t ActionIndex) const;
    HostTimer Timer2{this, true};
    QMenu* mnuCustom1 = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuPorts = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction *mnuCut = nullptr, *mnuCopy = nullptr, *mnuPaste = nullptr, *mnuInsert = nullptr,
            *mnuDelete = nullptr;
    QAction *mnuRCCut = nullptr, *mnuRCCopy = nullptr, *mnuRCPaste = nullptr,
            *mnuRCInsert = nullptr, *mnuRCDelete = nullptr;
    std::vector<QAction*> mnuCustom1Child, mnuCustomRCChild, mnuToolsChild, mnuPortsChild;
    int16_t ToolsMenuCount = 0;
    int16_t PortsMenuCount = 0;
    bool ToolbarSeparatorAdded = false;

    // Menu commands.
    void mnuViewOptions_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();

    // ---- Commands and reply words (frmMainActions.cpp) ----
    // One guarded call of the plug-in's Action: dropped while another runs; the returned text
    // goes to Label1. The plug-in's errors pass through unchanged. Grid values committed while
    // an action ran reach the plug-in once it has ended, before any later action.
    void ExecuteAction(int32_t ActionIndex, qel::XmlDocument& CurrentConfig,
                       qel::XmlDocument& CurrentOptions, std::string& NodeKey);
    // Sends ActionIndex for the selected node and applies the reply words; answers the reply as
    // the plug-in wrote it, empty when nothing was sent. Errors end in ErrorResume.
    std::string RunNodeAction(int32_t ActionIndex);
    // A node, right-click, Tools or Ports item or an option button: grid commit, then
    // RunNodeAction with the item's Tag.
    void RunTaggedItem(QAction* item);
    // A node menu item's command by the tag it had when clicked.
    void runTaggedCommand(const QString& tag);
    // Connects a node, right-click, Tools or Ports item so that choosing it runs its command for
    // the selected node (frmMainClicks.cpp).
    void connectTaggedItem(QAction* item);
    // A row of the Ports menu chosen: the port of that name, or the notice when a command runs or
    // the port is no longer listed. False when the port was not taken.
    bool choosePort(const std::string& port);
    void tbToolBar_ButtonClick(QAction* Button);
    void mnuCustom1_Click();
    void mnuPorts_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearchForHelpOn_Click();
    void mnuHelpAbout_Click();
    // The connection panel from Online: picture, text and tool tip.
    void ShowConnectionState();
    bool Online = false;
    std::string LastPollReply;
    // Work of the menu builder, the file commands and the poll cycle that the command routines
    // run; each does nothing until that code installs it.
    struct Commands {
        std::function<void(pugi::xml_node NodeType, const std::string& NodeName)> BuildNodeMenus;
        // Removes the option buttons, then BuildToolbar, BuildPortsMenu, ApplyHiddenMenus.
        std::function<void()> RebuildOptionCommands;
        std::function<void()> FileSave;
        // Timer2: lists the ports again and rebuilds the Ports menu 10 ms after it was opened.
        std::function<void()> PortsMenuOpened;
        // The designed toolbar buttons' commands by key ("New", "Open", "Poll", ...).
        std::map<std::string, std::function<void()>> ToolbarKeys;
    } commands;

    // ---- Configuration tree (frmMainTree.cpp) ----
    void LoadTree();
    // Raises overflow (6) past 32767 nodes.
    void RebuildTree(pugi::xml_node Root, bool Deferred);
    void EndTreeUpdate();
    void RefreshNodeTexts();
    static std::string NameAfterMarker(const std::string& Name);
    // The node with that key; null when none.
    QTreeWidgetItem* nodeByKey(const std::string& key) const;
    static std::string keyOf(const QTreeWidgetItem* node);
    std::string selectedKey() const;
    // The element of the selected node; none when nothing is selected or no element has its key.
    pugi::xml_node selectedElement() const;
    // Starts renaming the selected node when its element and type allow it.
    void StartLabelEdit();
    // StartLabelEdit for a reply word: once, as soon as the command has returned to the event
    // loop, with the keyboard in the editor.
    void startLabelEditSoon();
    // The node menu of the selected node, below it (the menu key, Shift+F10).
    void showSelectedNodeMenu();
    void tvTreeView_AfterLabelEdit(bool& Cancel, std::string& NewString);
    void tvTreeView_KeyUp(short KeyCode, short Shift);
    void tvTreeView_NodeClick(QTreeWidgetItem* Node);
    int16_t TreeMouseButton = 0;
    int16_t NodeMenuCount = 0;
    QMenu* mnuCustomRC = nullptr;

    // ---- Property grid binding (frmMainGrid.cpp) ----
    void ShowNodeProperties(const std::string& NodeKey);
    void AddGridProperty(pugi::xml_node ValueElement, pugi::xml_node Definition);
    void StoreGridValue(pugi::xml_node ValueElement, pugi::xml_node Definition,
                        const std::string& Value, int Kind);
    // `Line`: the grid's store number of the row, whose key is the Name of the property
    // definition it stands for.
    void tbTabulon_Change(const QString& PropertyName, int PropertyType, short Line);
    void tbTabulon_InvalidPropertyValue(QString& InvalidValue, QString& ResetValue,
                                        QString& PropertyName, int& PropertyType, bool& Ignore,
                                        short Line);

    // State every host command uses.
    bool StartAborted = false;
    qel::ComPtr<qel::IQELGenericXMLConfig> DeviceConfig;
    qel::CRegSettings Settings{kProductName};
    qel::XmlDocument OptionsDoc;
    qel::XmlDocument ConfigDoc;
    std::string FilePath;
    std::string ProgramTitle;
    std::string MsgTitle;
    bool WarningOnDelete = true;
    bool WarningOnUnsaved = true;
    bool NoWizardInNewMenu = false;
    int32_t Lcid = 0;
    int32_t PollIntervalTime = 0;
    int32_t PollFirstTryTime = 0;
    int32_t PollTime = 0;
    bool Busy = false;
    bool InAction = false;
    int32_t SplitterX = 0;
    int32_t LastScaleWidth = 0;
    // The command line's configuration file and the text meant for the plug-in (steps that use
    // them come with the file commands).
    std::string CommandPath;
    std::string CommandText;

    qel::Parlance& language() { return Parlance1; }
    frmSplash* splash() const { return splash_.get(); }
    const std::vector<QIcon>& icons() const { return ilsIcons; }
    void setIcons(std::vector<QIcon> icons) { ilsIcons = std::move(icons); }
    QWidget* surface() const { return surface_; }

    // Controls, by their names.
    QToolBar* tbToolBar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    PaintSurface* picTreeView = nullptr;
    QLabel* lblTitle1 = nullptr;
    QTreeWidget* tvTreeView = nullptr;
    qel::SplitterBar* sbSplitterBar = nullptr;
    QLabel* lblTitle2 = nullptr;
    qel::Tabulon* tbTabulon = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    QLabel* connectionPanel = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* mnuViewOptions = nullptr;
    QAction* mnuFileScan = nullptr;
    QAction* mnuFileApply = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFilemnuSave = nullptr;
    QAction* mnuFilemnuSaveas = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileProperties = nullptr;
    QAction* mnuFilemnuExit = nullptr;
    QAction* mruSeparator = nullptr;
    // Frames A (tree panel), B (toolbar), C (tree title, on the panel), D (grid title).
    qel::COutlookBorder frameTree, frameToolBar, frameTreeTitle, frameGridTitle;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    // Connects the timers and the command buttons to their handlers.
    void initCommands();
    void buildToolBar();
    void buildPanes();
    void Form_Resize();
    // A shown window narrower than its toolbar needs gets wider, as far as the screen allows: at
    // its first show and when commands are added.
    void widenForToolBar();
    bool toolBarWidthChecked_ = false;
    void Form_Paint(QPainter& p);
    void picTreeView_Paint(QPainter& p);
    void picTreeView_Resize();
    void sbSplitterBar_Moved(int& centre);
    void Form_Unload();
    // Runs one step of a sequence under the error routine; false when the sequence must end.
    bool step(const std::function<void()>& work);
    // The plug-in object; raises run-time error 91 when there is none.
    qel::IQELGenericXMLConfig& plugIn() const;
    std::string query(int32_t actionIndex);
    QAction* toolButton(const char* key) const;
    void readOptionSettings();
    // The file named on the command line, or a new configuration: true when the wizard of a new
    // configuration is due (it runs once the window shows).
    bool openFirstConfiguration();
    // Command wiring of the tree, the grid and the toolbar.
    void connectCommands();
    // The error wrapper of every command and handler: runs work and answers true; on an error,
    // the error routine (ErrorResume) shows it and the answer is whether the command goes on.
    bool resumes(const std::function<void()>& work);
    // Help Contents and Search: any reply means the help could not be shown.
    void helpAction(int32_t ActionIndex);
    pugi::xml_node nodeTypeOf(pugi::xml_node element) const;
    // The root element of the configuration; none without a configuration.
    pugi::xml_node configRoot() const;
    void addTreeNode(pugi::xml_node Element, QTreeWidgetItem* parent,
                     const std::function<pugi::xml_node(const std::string&)>& typeOf);
    // Selects a node without it counting as the user's click.
    void selectNode(QTreeWidgetItem* node);
    // The element of a node; none for no node or when no element has its key.
    pugi::xml_node elementOf(const QTreeWidgetItem* node) const;
    // A right press on the tree while a node is being named: the name goes in, then the node
    // under the pointer at the press is selected and its menu opens.
    void rightPressWhileNaming(const QPoint& at);
    // The configuration's elements, their tags, types and nesting in document order: while it is
    // the same, a node key names the same element after a rebuild.
    std::string elementOutline() const;

    std::vector<std::string> arguments_;
    std::filesystem::path programFolder_;
    qel::Parlance Parlance1;
    std::unique_ptr<frmSplash> splash_;
    std::vector<QIcon> ilsIcons;
    PaintSurface* surface_ = nullptr;
    bool settingsRead_ = false;
    QLabel* connectionPicture_ = nullptr;
    // The printer of the last print: its settings carry over to the next one.
    std::unique_ptr<QPrinter> printer_;
    // Menus' helpers.
    void buildOptionMenus();
    QAction* newArrayItem(std::vector<QAction*>& array, QMenu* menu, const QString& name,
                          QAction* before);
    QAction* menuItem(const char* name) const;
    // Takes a menu item or an option button away; it is destroyed once the event loop is back.
    void retire(QAction* item);
    QAction* toolsSeparator_ = nullptr;
    // The toolbar's designed buttons: those after them come from the options document.
    qsizetype designedButtons_ = 0;
    // File commands' helpers.
    std::string hideDialog() const;
    std::string fileFilter() const;
    // The extension of configuration files without dot; empty for any.
    std::string fileType() const;
    // A recent file found missing: named in a message and taken off the list.
    void forgetMissingRecentFile(const std::string& path);
    bool announce(int32_t index, std::string& reply);
    bool validateAndAnnounce(int32_t index, std::string& reply);

    // ---- Commands chosen while another runs (frmMainClicks.cpp) ----
    // From the end of the start: while a command runs, the window refuses clicks, keys and
    // shortcuts (BusyInputFilter) and says so in the status bar.
    void guardWhileBusy();
    // The person's click or key was not taken: a beep, and the status bar says why until the
    // command has ended.
    void tellInputRefused();
    // The plug-in's answer to -42: whether its link to the gateway is up.
    bool linkOnline();
    void followLinkDuringCommand();
    // The status bar says that clicks and keys wait for the command's end, until it has ended.
    void showBusyNotice();
    // A choice that arrives while a command runs: refused, with tellInputRefused. True when it
    // was refused; false when it may run now.
    bool refusedWhileBusy();
    // The slot of a clicked menu item or button: it runs now, its error going to the error box,
    // or is refused while a command runs.
    std::function<void()> clickedCommand(std::function<void()> command);
    QLabel* busyNotice_ = nullptr;
    QTimer busyNoticeEnd_;
    QTimer busyWatch_;
    // Since when the command seen running now has run; invalid while none runs.
    QElapsedTimer busySince_;
    // The status bar was switched off and shows only for the notice.
    bool busyShowsStatusBar_ = false;
    void reportTypingNotStored(const QString& rowKey, const QString& rowName, const QString& text);
    // A toolbar button clicked: its key and tag are read at the click (the command's rebuild may
    // take the button away).
    void toolbarButtonChosen(QAction* button);
    // Connects a recent-file item so that choosing it opens the path it shows then.
    void connectRecentItem(QAction* item);
    // Whether a toolbar button runs a node command by its tag: an option button, or a designed
    // edit button re-keyed with a negative tag.
    static bool isOptionButton(const std::string& key, const QString& tag);
    // The toolbar button's command by its key and tag, read when it was clicked (the commit of a
    // typed value may take the button away before the command runs).
    void runToolbarButton(const std::string& key, const QString& tagText);

    bool saveTo(const std::string& path);
    void setRecentItem(int32_t n, const QString& path);
    // The name typed into a Save As whose writing failed, offered again by the next Save As until
    // a file is read or written; empty otherwise.
    std::string saveAsName_;
    int16_t NodeCounter = 0;
    std::unordered_map<std::string, QTreeWidgetItem*> nodes_;
    bool selecting_ = false;
    QTreeWidgetItem* currentAtPress_ = nullptr;
    bool labelEditPending_ = false;
    TreeLabelDelegate* labelDelegate_ = nullptr;
    // The Ports menu's rows and the choices that meet rows changed under them.
    PortRows* portRows_ = nullptr;
    // Whether a node is being named in the tree, or is about to be.
    bool namingInPlace() const;
    // A name being typed in the tree, or entered and still waiting, goes in now.
    void enterTypedName();
    // Ends what is being typed before a command reads or writes the configuration: a name typed
    // in the tree goes in, then the grid's value.
    void endEdits();
    // The poll answer kept back while a node is named in place: applying it may rebuild the
    // tree, which would end the naming and leave the typing to the tree.
    std::optional<std::string> heldPollReply_;
    bool heldPollRebuild_ = false;
    // Whether a poll answer that would change the tree or the grid must wait: a node is being
    // named, or a value is being typed into the grid.
    bool pollReplyWaits() const;
    // Whether a command runs, or window events run inside its wait.
    bool commandRunning() const;
    // The answer kept back no longer counts: the last applied answer was forgotten, or polling
    // stopped or started.
    void forgetHeldPollReply();
    // Looks at the answer kept back again once the command that ran meanwhile has ended.
    QTimer heldPollRetry_;
    // Steps of a poll answer that follow its fetch: applied when it differs from the last one.
    void applyPollReply(const std::string& previous, const std::string& reply);
    // Applies the answer kept back, once nothing is being typed any more and no command runs.
    void applyHeldPollReply();
    QLabel* statusText_ = nullptr;
    // The node whose rows the grid shows. Its key is followed through every rebuild of the tree
    // (which hands the keys out again in document order): what is committed in the grid is that
    // node's value, also once the tree has selected another node for a refill still to come.
    struct GridNode {
        // The configuration the rows were filled from: once that is replaced (New, Open, a recent
        // file, Scan) a value committed there belongs to no configuration shown.
        std::weak_ptr<pugi::xml_document> config;
        // Empty once no single element holds it any more.
        std::string key;
        // The element's type, so that a key that names another element by then is known.
        std::string type;
        // The node as the tree showed it, for a message.
        std::string shown;
        // False until the grid was first filled from a configuration's node.
        bool filled = false;
    };
    GridNode gridNode_;
    // The element of the grid's node; none once it is gone or its configuration was replaced.
    pugi::xml_node gridNodeElement(const GridNode& node) const;
    // A value the grid committed while an action ran, or that a refill for another node took in
    // for its own row. It is written into its element and told to the plug-in (-12) once no
    // action runs: the configuration an action keeps as its last accepted state must not hold a
    // value the plug-in has not checked yet.
    struct HeldGridChange {
        GridNode node;
        // The Name of the property definition its row stood for: rows may share a label.
        std::string property;
        std::string value;
        int kind = 0;
        // The row's label and the value as the row showed it, for a message.
        QString rowName;
        QString shown;
    };
    std::vector<HeldGridChange> heldGridChanges_;
    // A refill puts in what was typed for another node's rows: it waits as a value committed
    // while an action runs does.
    bool holdGridCommits_ = false;
    bool deliveringHeld_ = false;
    // Delivers the held grid values, in the order they were committed, while no action runs;
    // the element of each is selected first, as the plug-in's answer concerns it. A value whose
    // node or configuration is gone is named in a message.
    void deliverHeldGridChanges();
    // The message that a committed value was not stored, naming the value, its row and its node,
    // and why: its node has gone, or its configuration was replaced.
    void tellGridValueNotStored(const GridNode& node, const QString& rowName, const QString& shown);
    // Before the tree hands its keys out again: the grid's node and the held values' nodes are
    // looked up by the keys that stand now, and named by their new keys afterwards (follow).
    std::function<void()> followGridKeys();
    // Selects the element's node again, with its rows, after the tree moved away from it for the
    // plug-in's answer to something else; nothing when it is selected still, or no longer there
    // (only its handle is compared until it is found among the elements left).
    void selectAgain(pugi::xml_node element);
    // Writes a grid value into the property of the element with that key and sends -12; for the
    // custom kind runs the definition's action instead. `property` is the definition's Name.
    void storeGridChange(const std::string& key, const std::string& property,
                         const std::string& value, int kind);
};

} // namespace host
