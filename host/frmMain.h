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

#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <deque>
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
    // Whether the menus, the toolbar or the Ports menu, as they are built from the options
    // document now, offer ActionIndex for a node of that type and let it run (online or not).
    bool commandOffered(pugi::xml_node NodeType, int32_t ActionIndex) const;
    void SetMenuItem(QAction* Item, const std::string& Name, int32_t ActionIndex,
                     bool DisableOnOffline);
    void ResetNodeMenus();
    std::string ChooseAccelerator(const std::string& Text, const std::string& Avoid) const;
    static std::string AcceleratorChar(const std::string& Caption);
    void Timer2_Timer();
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
    // the selected node, now or once the action that runs has ended (frmMainClicks.cpp).
    void connectTaggedItem(QAction* item);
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
        // Timer2: rebuilds the Ports menu 10 ms after it was opened.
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
    // Whether a command chosen now must wait: an action runs (the poll's among them, or one that
    // lets window events run while it waits for the gateway), or commands kept before it wait.
    bool commandMustWait() const;
    // The node a kept command acts on, taken at its click: the selected node's key and the
    // configuration's whole text then. While that text is unchanged the keys, handed out in
    // document order, name the same elements; the node's text names it in a message.
    struct ChosenNode {
        std::string key;
        std::string shown;
        std::string configuration;
        // With the node selected again and its menus built for it: whether they still offer the
        // command.
        std::function<bool()> offered;
    };
    // A command chosen while an action runs, kept to run once nothing runs any more.
    struct KeptCommand {
        // The command with its argument (tag, button key, port, path, ...): chosen again right
        // after itself for the same node of the same configuration, or again with no node, it is
        // kept once.
        std::string what;
        // A command for a node as its item or button showed it, for the message when it cannot
        // run.
        std::string name;
        // None for a command that acts on no element.
        std::optional<ChosenNode> node;
        std::function<void()> run;
    };
    // Keeps a command to run after those kept before it, unless it repeats the last one kept.
    void keepCommand(KeptCommand command);
    // A command or closing that acts on no element, chosen while an action runs: the
    // one-at-a-time guard would drop it without a word, and the plug-in would not hear what it
    // tells inside that action while the host went on as if it had been heard. True when the
    // command is kept; false when it may run now.
    bool laterWhenActionEnds(const std::string& what, std::function<void()> command);
    void runCommandKeptForLater();
    std::deque<KeptCommand> keptCommands_;
    bool runningKeptCommand_ = false;
    QTimer keptCommandRetry_;
    // The slot of a clicked menu item or button that acts on no element (what names the command
    // with its argument): it runs now or, while an action runs, once it has ended, whatever node
    // is selected then; its error goes to the error box.
    std::function<void()> clickedCommand(std::string what, std::function<void()> command);
    // A command chosen for the selected node, named as its item or button shows it: it runs now
    // or, while an action runs, once it has ended, on the node it was chosen for. offered tells,
    // with that node selected again, whether the command is still offered for it.
    void chosenForSelectedNode(const std::string& what, const QString& name,
                               std::function<bool()> offered, std::function<void()> command);
    // A kept command for a node runs only in the configuration it was chosen in, on that node
    // selected again, while its menus still offer it; otherwise it is dropped with a message
    // naming both, and the selection stays where the user left it.
    void runOnChosenNode(const KeptCommand& kept);
    // The command of a Tools item or an option button that the options document offers apart
    // from any node type: a kept one no longer offered is dropped with a message naming it.
    void runIfStillOffered(const std::string& name, const QString& tag);
    // A kept command that can no longer run, named: the message saying so.
    void tellNotCarriedOut(int32_t text, const std::string& command, const std::string& node);
    // Whether the selected node's menus offer the command of that tag (a tag that is no number
    // counts as offered: running it tells its error).
    std::function<bool()> offeredByTag(const QString& tag);
    // Whether the options document offers the action apart from any node type: a Tools item or
    // an item of its global menu.
    bool offeredForNoNode(int32_t ActionIndex) const;
    // Tools items and Ports items act on no element: a port is chosen by its name.
    void connectToolsItem(QAction* item);
    void connectPortItem(QAction* item);
    // The configuration's whole text, node keys included; empty without a configuration.
    std::string configurationText() const;
    // The same without the property values of the element of that key and of those below it.
    std::string configurationTextApartFromValuesIn(const std::string& key) const;
    // Delivers the grid values held while an action ran. Kept node commands chosen in the
    // configuration as it stood before count the values as part of it when the plug-in took them
    // as typed: they are the user's own.
    void deliverHeldGridValues();
    void reportTypingNotStored(const QString& rowKey, const QString& rowName, const QString& text);
    // While held values are delivered: cleared when the plug-in did not take one as typed.
    bool heldValuesAlone_ = false;
    // Whether the plug-in's answer to a held value written into the element of that key took it
    // as typed: the property still holds what was stored, and the configuration differs from
    // apartBefore (its text apart from that element's values, taken before the answer) only in
    // the values of that element and of those below it.
    bool tookAsTyped(const std::string& key, pugi::xml_node definition, const std::string& stored,
                     int kind, const std::string& apartBefore);
    bool deliveringHeldValues_ = false;
    // A toolbar button clicked: its key and tag are read at the click (a rebuild while its command
    // waits may take the button away).
    void toolbarButtonChosen(QAction* button);
    // Connects a recent-file item so that choosing it opens the path it shows then.
    void connectRecentItem(QAction* item);
    // Whether a toolbar button runs a node command by its tag: an option button, or a designed
    // edit button re-keyed with a negative tag.
    static bool isOptionButton(const std::string& key, const QString& tag);
    // The toolbar button's command by its key and tag, read when it was clicked (the button may
    // be gone by the time the command runs).
    void runToolbarButton(const std::string& key, const QString& tagText);

    bool saveTo(const std::string& path);
    void setRecentItem(int32_t n, const QString& path);
    // The name the save dialog proposes: that of its last use.
    std::string saveAsName_;
    int16_t NodeCounter = 0;
    std::unordered_map<std::string, QTreeWidgetItem*> nodes_;
    bool selecting_ = false;
    QTreeWidgetItem* currentAtPress_ = nullptr;
    bool labelEditPending_ = false;
    TreeLabelDelegate* labelDelegate_ = nullptr;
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
    // A value the grid committed while an action ran. It is written into its element and told
    // to the plug-in (-12) once the action has ended: the configuration the action keeps as its
    // last accepted state must not hold a value the plug-in has not checked yet.
    struct HeldGridChange {
        // The configuration it was typed into: once that is replaced (New, Open, a recent file,
        // Scan) the value belongs to no configuration shown.
        std::weak_ptr<pugi::xml_document> config;
        std::string nodeKey;
        // The element's type, so that a key that names another element by then is known.
        std::string nodeType;
        // The Name of the property definition its row stood for: rows may share a label.
        std::string property;
        std::string value;
        int kind = 0;
    };
    std::vector<HeldGridChange> heldGridChanges_;
    // The configuration the grid's rows were filled from: a value committed after that was
    // replaced (a command that opens another without ending the edit first) belongs to none.
    std::weak_ptr<pugi::xml_document> gridConfig_;
    // The node whose rows the grid shows: what is committed there is its value, also once the
    // tree has selected another node for a refill still to come.
    std::string gridNodeKey_;
    // A refill puts in what was typed for another node's rows: it waits as a value committed
    // while an action runs does.
    bool holdGridCommits_ = false;
    bool deliveringHeld_ = false;
    // Delivers the held grid values, in the order they were committed, while no action runs;
    // the element of each is selected first, as the plug-in's answer concerns it.
    void deliverHeldGridChanges();
    // Writes a grid value into the property of the element with that key and sends -12; for the
    // custom kind runs the definition's action instead. `property` is the definition's Name.
    void storeGridChange(const std::string& key, const std::string& property,
                         const std::string& value, int kind);
};

} // namespace host
