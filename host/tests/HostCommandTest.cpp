// Commands, reply words, the tree and the grid binding of the main window, driven against the
// scripted test plug-in: the reply and Validate's answer go in; the calls the plug-in sees, the
// selection, expansion, renaming, the grid and the file path come out.
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "ProgramFolder.h"
#include "RecordingPlugIn.h"
#include "StepsWhileWaiting.h"

#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/CExpandList.h"
#include "host/frmMain.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <sstream>

using namespace hosttest;
using host::frmMain;
using hosttest::RecordingPlugIn;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Gateway (Node-1) > Pump 1 (Node-2) > Read (Node-3), Write (Node-4); Valve (Node-5) > Open
// (Node-6); a hidden folder whose subtree gets no node.
const char* kConfig = R"(<Configuration>
  <Gateway Type="Gateway" Name="Gateway">
    <Property Name="[Protocol]" Value="2"/>
    <Node Type="Node" Name="Pump####1"><Property Name="[Address]" Value="5" Static="0"/>
      <Tx Type="Tx" Name="Read"/><Tx Type="Tx" Name="Write"/>
    </Node>
    <Node Type="Node" Name="Valve"><Tx Type="Tx" Name="Open" UserName="2"/></Node>
    <Secret Type="Hidden" Name="Secret"><Node Type="Node" Name="Below"/></Secret>
    <PROPERTY Name="Loose" Value="1"/>
  </Gateway>
</Configuration>)";

// The definitions that the grid and menu tests below count on. List entries are parted by the
// character reference 1 and paired by place with ListData, counted from 0: Mode's Default M
// matches the second datum m in spite of its case, so its row holds 1. Secret is hidden and gets
// no row, Tx has no Def and so an empty grid, and IconIndex 9 lies past the icons there are.
const char* kOptions = R"(<Options><FileType>cfg</FileType><Poll>0</Poll>
  <Folder Type="Gateway"><IconIndex>1</IconIndex>
    <Def Type="Property" Name="[Protocol]"><DisplayName>Protocol</DisplayName><Type>List</Type>
      <List>Modbus&#1;Generic&#1;Ascii</List><ListData>1&#1;2&#1;3</ListData>
      <Category>General</Category></Def>
    <Def Type="Property" Name="[Secret]"><DisplayName>Secret</DisplayName><Hidden>True</Hidden></Def>
    <Def Type="Property" Name="[Wizard]"><DisplayName>Wizard</DisplayName><Type>Custom</Type>
      <Default>42</Default></Def>
  </Folder>
  <Folder Type="Node" Renameable="True"><IconIndex>9</IconIndex>
    <Menu Type="Menu" Name="Check"><ActionIndex>77</ActionIndex></Menu>
    <Def Type="Property" Name="[Address]"><DisplayName>Address</DisplayName><Type>Numeric</Type>
      <Min>0</Min><Max>247</Max></Def>
    <Def Type="Property" Name="[Mask]"><DisplayName>Mask</DisplayName><Type>Hex</Type>
      <Min>0</Min><Max>65535</Max></Def>
    <Def Type="Property" Name="[Mode]"><DisplayName>Mode</DisplayName><Type>List</Type>
      <List>Auto&#1;Manual&#1;Off</List><ListData>a&#1;m&#1;o</ListData><Default>M</Default></Def>
    <Def Type="Property" Name="[On]"><DisplayName>On</DisplayName><Type>Boolean</Type></Def>
    <Def Type="Property" Name="[Note]"><DisplayName>Note</DisplayName><Type>Text</Type>
      <Default>hello</Default></Def>
    <Def Type="Property" Name="[Odd]"><DisplayName>Odd</DisplayName><Type>Strange</Type>
      <Default>7</Default></Def>
  </Folder>
  <Folder Type="Tx" Renameable="True"><IconIndex>2</IconIndex></Folder>
  <Folder Type="Hidden" Invisible="True"/>
</Options>)";

// A main window on the test plug-in with the configuration above in tree and grid.
class Commands : public ::testing::Test {
protected:
    // A failed ASSERT in start() leaves start() alone, but Google Test then skips the test's body
    // and still calls TearDown, which for that reason checks main before it closes it.
    void SetUp() override { start(); }
    void TearDown() override {
        if (main)
            main->close();
    }
    // Writes the plug-in's files first, as the window looks for plug-ins in that folder when it
    // loads, and only then swaps in the test's configuration. The window is shown and made active
    // last, because the tests send keys and move the focus, and both need an active window.
    void start(const std::string& scenario = {}) {
        folder.addPlugIn("A", "Alpha Module", scenario, {}, kOptions);
        main = std::make_unique<frmMain>(std::vector<std::string>{}, folder.prog());
        main->Load();
        main->unloadSplash();
        ASSERT_FALSE(main->StartAborted);
        // With the warning on, action -17 opens a question before it reaches the plug-in; the
        // tables that delete nodes would stop at it. DeleteAsksFirstWhenWarned turns it on again.
        main->WarningOnDelete = false;
        main->FilePath = "/plant/a.cfg";
        // A counter stands in for File Save, so a Save reply can be checked by the number of saves
        // and no file is written under the made-up path.
        main->commands.FileSave = [this] { saves++; };
        // The document is replaced after Load, so LoadTree has to follow: it builds the items from
        // the new elements and writes into each shown element the NodeKey that the calls name.
        main->ConfigDoc = std::make_shared<pugi::xml_document>();
        main->ConfigDoc->load_string(kConfig);
        main->LoadTree();
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // A new script for the plug-in: its answers from now on.
    void script(const std::string& scenario) {
        // The options go along unchanged, so a new script alters the answers and not the folder
        // types the tree and grid were built from.
        folder.writeScenario("A", "Alpha Module", scenario, {}, kOptions);
    }
    // The number of calls so far, with the polls left out since they come by the clock. Take it
    // just before the step under test and hand it to callsSince to get what that step caused.
    size_t mark() const { return folder.callsWithoutPollOf("A").size(); }
    std::vector<std::string> callsSince(size_t from) const {
        auto all = folder.callsWithoutPollOf("A");
        // The start is held to the size of the list, so a mark past its end gives an empty list
        // instead of an iterator out of range.
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    QTreeWidgetItem* node(const std::string& path) const {
        // Goes through closed branches too and returns the first item whose path fits. Paths are
        // made of the shown texts, so it is "Gateway\\Pump 1" that is found and not the stored
        // name "Pump####1".
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if (pathOf(*it) == path)
                return *it;
        return nullptr;
    }
    static std::string pathOf(const QTreeWidgetItem* n) {
        if (n == nullptr)
            return "<none>";
        std::string p = n->text(0).toStdString();
        for (n = n->parent(); n != nullptr; n = n->parent())
            p = n->text(0).toStdString() + "\\" + p;
        return p;
    }
    // Selects a node as a user's click does.
    void click(const std::string& path) {
        QTreeWidgetItem* n = node(path);
        // This ends click() and not the test that called it: the failure is recorded and the test
        // goes on with the node that was selected before.
        ASSERT_NE(n, nullptr) << path;
        main->tvTreeView->setCurrentItem(n);
    }
    std::string selected() const { return pathOf(main->tvTreeView->currentItem()); }
    // The configuration loaded afresh, its gateway opened and "Pump 1" selected: each case of a
    // table starts from there.
    void startAtPump() {
        // Loading into the same document frees its old elements, so any pugi node taken earlier is
        // void and the tree must be rebuilt at once. The keys start again from Node-1, which makes
        // Pump 1 Node-2 in each case.
        main->ConfigDoc->load_string(kConfig);
        main->LoadTree();
        node("Gateway")->setExpanded(true);
        click("Gateway\\Pump 1");
    }
    // The open label editor of the tree; null when none.
    QLineEdit* labelEditor() const {
        // The editor is a child of the tree's viewport, which the recursive search covers. Hidden
        // ones are passed over, because Qt deletes a closed editor only later, in the event loop,
        // and until then it can still be found.
        for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    bool editing() const { return labelEditor() != nullptr; }
    // Gives the first match in document order, so "//Tx" is Read. Without a match the node is
    // null; its attributes then read as empty text and test as missing, which the tests for absent
    // keys make use of.
    pugi::xml_node element(const char* xpath) const {
        return main->ConfigDoc->select_node(xpath).node();
    }
    std::vector<std::string> gridNames() const {
        std::vector<std::string> out;
        // Rows are numbered from 1, and the category headings take numbers of their own among
        // them. They are left out here, so a place in the result is not a row number; lineOf gives
        // that.
        for (int n = 1; n <= main->tbTabulon->RowCount(); ++n)
            if (main->tbTabulon->row(n).Kind != qel::Tabulon::kCategoryRow)
                out.push_back(main->tbTabulon->row(n).Name.toStdString());
        return out;
    }
    // The grid's store number of the property row of that name, as the grid's events report it.
    short lineOf(const QString& name) const {
        for (int n = 1; n <= main->tbTabulon->RowCount(); ++n)
            if (main->tbTabulon->row(n).Kind != qel::Tabulon::kCategoryRow &&
                main->tbTabulon->row(n).Name == name)
                return static_cast<short>(n);
        // A missing row fails the test without ending it. The 0 that follows can't be taken for a
        // row, since the rows begin at 1.
        ADD_FAILURE() << "no row " << name.toStdString();
        return 0;
    }

    // Declared before main on purpose: members are destroyed in reverse order, so the window is
    // gone before the folder with its plug-in is.
    ProgramFolder folder;
    std::unique_ptr<frmMain> main;
    int saves = 0;
};

// What follows an action whose answers ask for nothing more: the online query and two validations.
// RunNodeAction(0) has a shorter tail with a single Validate, so it can't be compared with this
// one.
const std::vector<std::string> kPlainTail = {"Action -42 key=", "Validate", "Validate"};

// The whole list of calls for one plain command. callsOf(2, "Node-2") gives Action 2 with key
// Node-2, then Action -42 with an empty key, then Validate twice.
std::vector<std::string> callsOf(int action, const std::string& key) {
    std::vector<std::string> out{"Action " + std::to_string(action) + " key=" + key};
    out.insert(out.end(), kPlainTail.begin(), kPlainTail.end());
    return out;
}

} // namespace

// ---- reply words ------------------------------------------------------------------------------

TEST_F(Commands, ReplyWordsMoveTheSelectionAfterARebuild) {
    // Replies are words run together, found inside the text in any case: rebuildDownload holds
    // Down and RebuildSetup holds Up. Deleting Pump 1 (Node-2) renumbers the tree so that Valve
    // gets Node-2 and is selected. Deleting Write (Node-4) hands that key to Valve as well, which
    // is no sibling of Write, and there Read is expected. Deleting Open (Node-6) leaves no such
    // key, and its parent stays.
    const struct {
        const char* what;
        const char* select;
        int action;
        const char* answer; // inside the Answer element of the action
        const char* reply;
        const char* selected;
        bool expanded;
        bool labelEdit;
    } cases[] = {
        {"deleted node with a next sibling: its key now names the sibling", "Gateway\\Pump 1", -17,
         "<Remove/>", "SiblingExpandedRebuild", "Gateway\\Valve", true, false},
        {"last of several children deleted: the previous sibling", "Gateway\\Pump 1\\Write", -17,
         "<Remove/>", "SiblingRebuild", "Gateway\\Pump 1\\Read", false, false},
        {"only child deleted: no node holds its key, the parent (opened to show it) stays",
         "Gateway\\Valve\\Open", -17, "<Remove/>", "SiblingRebuild", "Gateway\\Valve", true, false},
        {"new last child selected, expanded and renamed", "Gateway\\Pump 1", 4,
         "<Append><Tx Type='Tx' Name='New'><Tx Type='Tx' Name='Inner'/></Tx></Append>",
         "ExpandedRebuildLastChildLabelEdit", "Gateway\\Pump 1\\New", true, true},
        {"FirstChild", "Gateway\\Valve", 2, "", "RebuildFirstChild", "Gateway\\Valve\\Open", false,
         false},
        {"Download counts as Down", "Gateway\\Pump 1", 2, "", "rebuildDownload",
         "Gateway\\Pump 1\\Read", false, false},
        {"Setup counts as Up", "Gateway\\Pump 1\\Write", 2, "", "RebuildSetup", "Gateway\\Pump 1",
         true, false},
        {"Up on a top-level node keeps it", "Gateway", 2, "", "RebuildUp", "Gateway", true, false},
        {"StartLabelEdit without Rebuild", "Gateway\\Pump 1\\Read", 61, "", "StartLabelEdit",
         "Gateway\\Pump 1\\Read", false, true},
        {"a node whose element refuses renaming", "Gateway\\Valve\\Open", 61, "", "StartLabelEdit",
         "Gateway\\Valve\\Open", false, false},
        {"unknown words change nothing", "Gateway\\Pump 1\\Write", 2, "", "FrobnicateWidely",
         "Gateway\\Pump 1\\Write", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main->ConfigDoc->load_string(kConfig);
        main->tvTreeView->clearSelection();
        main->LoadTree();
        node("Gateway")->setExpanded(true);
        // Valve is left closed here, so where a case expects it open, the selection or the command
        // opened it.
        node("Gateway\\Pump 1")->setExpanded(true);
        click(c.select);
        // The answer belongs to this action number alone; the online query and the validations
        // that follow keep their plain answers, which is why the tail of the calls is the same for
        // each case.
        script("<Answer Action=\"" + std::to_string(c.action) + "\" Reply=\"" + c.reply + "\">" +
               c.answer + "</Answer>");
        const size_t from = mark();
        // Read before the command, because a rebuild gives out the keys anew: after the first case
        // Node-2 is Valve and no longer the node the action was sent for.
        const std::string key = main->selectedKey();
        EXPECT_EQ(main->RunNodeAction(c.action), c.reply);
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(main->tvTreeView->currentItem()->isExpanded(), c.expanded);
        // Naming starts once the command is back in the event loop.
        QApplication::processEvents();
        EXPECT_EQ(editing(), c.labelEdit);
        EXPECT_THAT(callsSince(from), ElementsAreArray(callsOf(c.action, key)));
        // Of the reply words tested here it is NewCfg that empties the path; a rebuild must leave
        // it, or the next save would have no file to go to.
        EXPECT_EQ(main->FilePath, "/plant/a.cfg");
        // A widget whose updates stay disabled is not painted again, so the panel would look
        // frozen after the command. Each way out of a command has to turn them on, the one after
        // an error too.
        EXPECT_TRUE(main->picTreeView->updatesEnabled());
        // The grid shows the node that is selected now.
        const pugi::xml_node shown = main->selectedElement();
        // Compares two truths: the grid is empty exactly when the selected element is a Tx, the
        // one type selected here that has no definitions. A grid still showing the old node fails
        // in one direction or the other.
        EXPECT_EQ(gridNames().empty(), std::string(shown.attribute("Type").value()) == "Tx");
        // Escape closes the editor without storing a name. Left open, it would belong to a node
        // that the next case's LoadTree removes.
        if (QLineEdit* editor = labelEditor())
            QTest::keyClick(editor, Qt::Key_Escape);
    }
}

TEST_F(Commands, BackInTreeIsExactCaseAndCollapsesTheNodeWithTheOldText) {
    // Both replies rebuild the tree and keep the selection; only the one in exact case also closes
    // the node. The lower-case one still counts as Rebuild, whose match ignores case, but leaves
    // Pump 1 open.
    for (const auto& [reply, collapsed] : std::vector<std::pair<std::string, bool>>{
             {"RebuildBackInTree", true}, {"rebuildbackintree", false}}) {
        SCOPED_TRACE(reply);
        // Opened in each round, as the first one ends with the node closed and the second expects
        // it to stay open.
        node("Gateway\\Pump 1")->setExpanded(true);
        click("Gateway\\Pump 1");
        script("<Answer Action=\"2\" Reply=\"" + reply + "\"/>");
        main->RunNodeAction(2);
        EXPECT_EQ(selected(), "Gateway\\Pump 1");
        EXPECT_EQ(!main->tvTreeView->currentItem()->isExpanded(), collapsed);
    }
}

TEST_F(Commands, SaveWithAStarListSetsThePropertyAndTellsThePlugInAgain) {
    // Name and value stand between stars. The value is taken as a number, so 010 is stored as 10;
    // abc leaves the old 2 yet still counts as a complete list, and -12 is sent again. Without the
    // star after a value nothing is set or sent. Fresh is not there yet and is created, while
    // Protocol keeps its 2.
    const struct {
        const char* reply;
        const char* value; // of [Protocol] after
        bool again;        // -12 sent once more
    } cases[] = {
        {"Save*[Protocol]*3*", "3", true}, {"Save*[Protocol]*010*", "10", true},
        {"Save*[Fresh]*7*", "2", true},    {"Save", "2", false},
        {"Save*[Protocol]*", "2", false},  {"Save*[Protocol]*abc*", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        main->ConfigDoc->load_string(kConfig);
        main->LoadTree();
        saves = 0;
        // The scripted reply ends with a bar that is gone from the text RunNodeAction returns, so
        // the two are not compared letter for letter.
        script(std::string("<Answer Action=\"-12\" Reply=\"") + c.reply + "|\"/>");
        const size_t from = mark();
        qel::ExpectPrompts none;
        EXPECT_EQ(main->RunNodeAction(-12), c.reply);
        // Also proves that the repeat stops: the second -12 gets the same scripted answer, but its
        // Save neither saves a second time nor sends a third -12.
        EXPECT_EQ(saves, 1) << "File Save runs";
        EXPECT_STREQ(element("//Gateway/Property[@Name='[Protocol]']").attribute("Value").value(),
                     c.value);
        if (std::string(c.reply) == "Save*[Fresh]*7*") {
            EXPECT_STREQ(element("//Gateway/Property[@Name='[Fresh]']").attribute("Value").value(),
                         "7");
        }
        // The load selects the first node, so the key is Node-1. A complete star list gives the
        // four calls twice, eight in all; otherwise there are four.
        std::vector<std::string> expected = callsOf(-12, "Node-1");
        if (c.again) {
            const auto more = callsOf(-12, "Node-1");
            expected.insert(expected.end(), more.begin(), more.end());
        }
        EXPECT_THAT(callsSince(from), ElementsAreArray(expected));
        EXPECT_EQ(selected(), "Gateway");
    }
}

TEST_F(Commands, RebuildTBAloneRefillsOnlyTheGrid) {
    click("Gateway\\Pump 1");
    // The request comes in Validate's text and the action's reply is empty. Both are needed for
    // the grid-only refresh, as the second half of the test shows with the reply x.
    script(R"(<Answer Action="2" Reply=""/><Validate Text="RebuildTB"/>)");
    main->connectionPanel->setText("untouched");
    // Changes the shown text and not the element's name, so a rebuild would bring Valve back. The
    // panel's text and the emptied grid are markers of the same kind: of the three, just the grid
    // may change.
    node("Gateway\\Valve")->setText(0, "Stale");
    main->tbTabulon->clear();
    main->RunNodeAction(2);
    EXPECT_EQ(main->connectionPanel->text(), "untouched");
    EXPECT_EQ(node("Gateway\\Stale") != nullptr, true) << "the tree is not rebuilt";
    EXPECT_THAT(gridNames(), ElementsAre("Address", "Mask", "Mode", "On", "Note", "Odd"));
    EXPECT_TRUE(main->picTreeView->updatesEnabled());

    // With a reply the same answer is no grid-only refresh: the connection panel follows.
    script(R"(<Answer Action="2" Reply="x"/><Validate Text="RebuildTB"/>)");
    main->RunNodeAction(2);
    EXPECT_NE(main->connectionPanel->text(), "untouched");
}

TEST_F(Commands, RenameNewCfgAndTheNodeActionOfNothing) {
    click("Gateway\\Valve");
    // The element gets its new name behind the tree's back, so the item still reads Valve until
    // something refreshes the texts. The marker #### is shown as a space, which makes the stored
    // Gate####2 read "Gate 2".
    element("//Node[@Name='Valve']").attribute("Name").set_value("Gate####2");
    script(R"(<Answer Action="2" Reply="NewCfg"/>)");
    main->RunNodeAction(2);
    EXPECT_EQ(selected(), "Gateway\\Valve") << "no Rename: texts stay";
    EXPECT_EQ(main->FilePath, "");

    // Rename is given as Validate's text here, with an empty reply. It refreshes the texts of the
    // items from their elements, so the name set above appears now.
    script(R"(<Answer Action="2" Reply=""/><Validate Text="Rename"/>)");
    main->RunNodeAction(2);
    EXPECT_EQ(selected(), "Gateway\\Gate 2");

    // 0 sends only the online query; the grid is filled, the tree not rebuilt.
    node("Gateway\\Pump 1")->setText(0, "Stale");
    const size_t from = mark();
    EXPECT_EQ(main->RunNodeAction(0), "");
    EXPECT_THAT(callsSince(from), ElementsAre("Action -42 key=", "Validate"));
    EXPECT_NE(node("Gateway\\Stale"), nullptr);
}

TEST_F(Commands, OnlineFollowsTheQueryAndThePanelShowsIt) {
    const struct {
        const char* answer;
        bool online;
        const char* picture;
    } cases[] = {{"False", false, "Off"}, {"True", true, "On"}, {"false", true, "On"}};
    // The answer is compared in exact case and against one word: "False" means offline, and
    // anything else here, "false" included, means online. The result of the last poll is emptied
    // each time, so an old Success can't outlive the query.
    for (const auto& c : cases) {
        script(std::string("<Answer Action=\"-42\" Text=\"") + c.answer + "\"/>");
        main->LastPollReply = "Success";
        main->RunNodeAction(0);
        EXPECT_EQ(main->Online, c.online) << c.answer;
        EXPECT_EQ(main->findChild<QLabel*>("ConnectionPicture")->property("picture").toString(),
                  c.picture);
        EXPECT_EQ(main->LastPollReply, "");
    }
}

// ---- the one-at-a-time guard, errors, delete confirmation ----------------------------------

TEST_F(Commands, ACallDuringAnActionIsDroppedButTheRefreshStillAsks) {
    click("Gateway\\Pump 1\\Write");
    const size_t from = mark();
    // Set by hand, as if an action were under way. The call for -15 does not reach the plug-in,
    // yet the refresh after it does, and the result is the key of the selected node, Write, in
    // place of a reply.
    main->InAction = true;
    EXPECT_EQ(main->RunNodeAction(-15), "Node-4");
    EXPECT_THAT(callsSince(from), ElementsAre("Action -42 key=", "Validate", "Validate"));
    // Has to be cleared before ExecuteAction is tried, since an action is dropped while the flag
    // is set.
    main->InAction = false;

    script(R"(<Answer Action="0" Text="Caption"/>)");
    std::string key = "in";
    // Unlike RunNodeAction(0), this does send action 0 to the plug-in. The Text of the answer goes
    // to the label behind one space; an answer without a Text leaves just that space, so an old
    // caption does not stay.
    main->ExecuteAction(0, main->ConfigDoc, main->OptionsDoc, key);
    EXPECT_EQ(main->Label1->text(), " Caption");
    script("");
    main->ExecuteAction(-3, main->ConfigDoc, main->OptionsDoc, key);
    EXPECT_EQ(main->Label1->text(), " ");
}

// Commands chosen while an action lets window events run (a wait on the gateway), each followed by
// a click on Valve: the window takes none of them. Each press and key is refused with the warning
// sound and the notice in the status bar; nothing reaches the plug-in, Pump 1 stays selected, and
// the notice goes when the action has ended. Nothing was kept: chosen again then, the command runs
// once, for Pump 1 where it acts on a node.
TEST_F(Commands, CommandsChosenDuringAnActionAreRefusedAndRunWhenChosenAfterIt) {
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    // Serves both when the window refuses input and when it is idle. If the menu does not open it
    // returns without a failure; whether the command ran is judged by the caller from the
    // plug-in's calls.
    auto rightClickThenItem = [&](const std::string& path, const QString& text) {
        QTest::mouseClick(main->tvTreeView->viewport(), Qt::RightButton, {},
                          main->tvTreeView->visualItemRect(node(path)).center());
        if (!main->mnuCustomRC->isVisible())
            return;
        QAction* item = hosttest::visibleItem(main->mnuCustomRC, text);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(main->mnuCustomRC, Qt::LeftButton, {},
                          main->mnuCustomRC->actionGeometry(item).center());
    };
    auto chooseFrom = [&](QMenu* menu, QAction* item) {
        ASSERT_NE(item, nullptr);
        hosttest::chooseIfItOpens(*main, menu, item);
    };
    const struct {
        const char* what;
        std::function<void()> choose;
        // The call that tells the command ran, with the key of the node it acts on or the key
        // combination.
        std::string call;
    } cases[] = {
        {"Check in the node menu",
         [&] { chooseFrom(main->mnuCustom1, hosttest::visibleItem(main->mnuCustom1, "Check")); },
         "Action 77 key=Node-2"},
        {"Check in the right-click menu", [&] { rightClickThenItem("Gateway\\Pump 1", "Check"); },
         "Action 77 key=Node-2"},
        {"Ctrl+C on the tree, a key combination for the plug-in",
         [&] { QTest::keyClick(main->tvTreeView, Qt::Key_C, Qt::ControlModifier); },
         "Action -29 key=4302"},
        {"Help > About",
         [&] { chooseFrom(main->mnuHelp, main->findChild<QAction*>("mnuHelpAbout")); },
         "Action -10 key="},
    };
    // Lives through all the cases and its count of beeps goes on growing, so the checks below
    // compare it with a count taken just before the step.
    hosttest::RefusalWatch refusals(*main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startAtPump();
        // The expected calls in the table name Node-2 outright; this stops the test with a clear
        // message if the numbering ever changes.
        ASSERT_EQ(frmMain::keyOf(node("Gateway\\Pump 1")), "Node-2");
        script(R"(<Answer Action="58" Reply=""/>)");
        bool chosen = false;
        // Runs inside the plug-in's handling of action 58, so the input is made in the middle of
        // RunNodeAction. The function refers to this round's variables and is set anew for each
        // case.
        recorder->during = [&](int32_t index) {
            ASSERT_EQ(index, 58);
            ASSERT_TRUE(main->InAction);
            chosen = true;
            refusals.expectRefused(c.what, c.choose);
            refusals.expectRefused("a click on Valve", [&] {
                QTest::mouseClick(
                    main->tvTreeView->viewport(), Qt::LeftButton, {},
                    main->tvTreeView->visualItemRect(node("Gateway\\Valve")).center());
            });
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        };
        const size_t from = mark();
        // Keeps the calls that match the case's command and drops the rest, such as action 58
        // itself, the online query and the validations, so that an empty list means the command
        // did not run.
        auto calls = [&] {
            std::vector<std::string> out;
            for (const std::string& call : callsSince(from))
                if (call == c.call)
                    out.push_back(call);
            return out;
        };
        expectNoModal([&] { main->RunNodeAction(58); });
        // The checks inside the hook are lost without a sound if the hook is not called; this flag
        // makes that a failure.
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(refusals.noticeGoesAway());
        // Whatever would still run.
        QTest::qWait(300);
        // The wait before this lets queued work run. A command kept aside during the action would
        // show up by now, and the click on Valve would have moved the selection.
        EXPECT_THAT(calls(), ::testing::IsEmpty());
        EXPECT_EQ(selected(), "Gateway\\Pump 1");

        const int beeps = refusals.beeps();
        // The same steps once more with nothing running. They must now give the call exactly once
        // and no further beep, which also proves that the refusal above was not due to steps that
        // could never work.
        expectNoModal([&] { c.choose(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !calls().empty(); }, 5000));
        QTest::qWait(300);
        EXPECT_THAT(calls(), ElementsAre(c.call));
        EXPECT_EQ(refusals.beeps(), beeps);
    }
}

// The status bar switched off with View > Status Bar: a click refused while an action runs
// brings it back with the notice, for as long as the notice stands.
TEST_F(Commands, WithoutTheStatusBarARefusedClickBringsItBackWithTheNotice) {
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    hosttest::RefusalWatch refusals(*main);
    for (const bool statusBar : {false, true}) {
        SCOPED_TRACE(statusBar ? "with the status bar" : "without the status bar");
        startAtPump();
        // The menu item toggles, so it is triggered only when the bar is not already in the state
        // this round needs. The first round switches the bar off, the second brings it back.
        if (main->sbStatusBar->isVisible() != statusBar)
            main->mnuViewStatusBar->trigger();
        ASSERT_EQ(main->sbStatusBar->isVisible(), statusBar);
        script(R"(<Answer Action="58" Reply=""/>)");
        bool clicked = false;
        recorder->during = [&](int32_t) {
            clicked = true;
            const int before = refusals.beeps();
            QTest::mouseClick(main->tvTreeView->viewport(), Qt::LeftButton, {},
                              main->tvTreeView->visualItemRect(node("Gateway\\Valve")).center());
            EXPECT_EQ(refusals.beeps(), before + 1);
            EXPECT_TRUE(refusals.noticeShown());
            // As while the window is disabled for a command.
            main->setEnabled(false);
            // A disabled window greys its children, and the notice appears at just such times. It
            // must stay readable then; the window is enabled again before the action goes on.
            EXPECT_TRUE(refusals.noticeReadable());
            main->setEnabled(true);
        };
        expectNoModal([&] { main->RunNodeAction(58); });
        ASSERT_TRUE(clicked);
        // With the bar on, it is enough that the notice goes. With the bar off, the bar itself
        // must disappear again, or a refused click would have changed the person's setting.
        if (statusBar)
            EXPECT_TRUE(refusals.noticeGoesAway());
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !main->sbStatusBar->isVisible(); }, 5000))
                << "the status bar is switched off again, as the person left it";
        EXPECT_EQ(selected(), "Gateway\\Pump 1");
    }
}

TEST_F(Commands, AnActionErrorIsShownAndLeavesTreeAndGridInStep) {
    click("Gateway\\Pump 1");
    script(R"(<Error Member="Action" Action="2" Number="-2147221503" Description="No room"/>)");
    main->InAction = false;
    // Emptied so that the rows checked at the end can only come from a refresh made after the
    // error.
    main->tbTabulon->clear();
    QString shown;
    // The error box is modal and holds up RunNodeAction until it is closed. The first function
    // therefore has to press Command1 after reading the text; the second starts the command that
    // opens the box.
    qel::test::driveModal(
        "frmError",
        [&](QWidget* box) {
            shown = box->findChild<QPlainTextEdit*>("Text1")->toPlainText();
            box->findChild<QPushButton*>("Command1")->click();
        },
        [&] { main->RunNodeAction(2); });
    EXPECT_TRUE(shown.contains("No room")) << shown.toStdString();
    // The guard must be released on the error path too. Were it left set, each later action would
    // be dropped without a word.
    EXPECT_FALSE(main->InAction);
    EXPECT_TRUE(main->picTreeView->updatesEnabled());
    EXPECT_THAT(gridNames(), ElementsAre("Address", "Mask", "Mode", "On", "Note", "Odd"));
}

TEST_F(Commands, DeleteAsksFirstWhenWarned) {
    main->WarningOnDelete = true;
    click("Gateway\\Valve");
    // One mark serves both halves. After No there is not a single call, not even the online query,
    // so the first call since the mark is the deletion that follows Yes.
    const size_t from = mark();
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("Do you really want to delete Valve?", qel::mb::YesNo,
                                    qel::mb::No);
        EXPECT_EQ(main->RunNodeAction(-17), "");
    }
    EXPECT_TRUE(callsSince(from).empty());
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("Do you really want to delete Valve?", qel::mb::Yes);
        main->RunNodeAction(-17);
    }
    EXPECT_EQ(callsSince(from).front(), "Action -17 key=Node-5");
}

// ---- toolbar, items and help ----------------------------------------------------------------

TEST_F(Commands, ToolbarButtonsAndTaggedItemsReachThePlugIn) {
    click("Gateway\\Pump 1\\Read");
    // Buttons are found by object name among the toolbar's direct children, which are its actions.
    // An action made by addAction with a text belongs to the toolbar too.
    auto button = [&](const char* key) {
        return main->tbToolBar->findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
    };
    // An option button (by its key) and a re-keyed edit button (by its negative Tag).
    auto* option = main->tbToolBar->addAction("Opt");
    option->setObjectName("ToolbarKey7");
    option->setData(7);
    // A number in the action's data takes the place of the button's own work: Copy now sends -15
    // to the plug-in for the selected node, as the option button sends 7. Open has no number and
    // runs the function stored under its key.
    button("Copy")->setData(-15);
    std::string opened;
    main->commands.ToolbarKeys["Open"] = [&] { opened = "Open"; };
    size_t from = mark();
    for (const char* key : {"Reset", "ProductionTest", "Info"})
        button(key)->setVisible(true);
    // Through the toolbar's dispatcher: each node command refills the node's menus, which
    // disables the option buttons that the node's type does not offer.
    for (const char* key : {"ToolbarKey7", "Copy", "Reset", "ProductionTest", "Open"})
        main->tbToolBar_ButtonClick(key == std::string("ToolbarKey7") ? option : button(key));
    std::vector<std::string> actions;
    // Drops the online query and the validations that follow the node commands, leaving one entry
    // per button. Reset and ProductionTest come with an empty key, since they don't act on a node.
    for (const std::string& c : callsSince(from))
        if (c.rfind("Action", 0) == 0 && c != "Action -42 key=")
            actions.push_back(c);
    EXPECT_THAT(actions, ElementsAre("Action 7 key=Node-3", "Action -15 key=Node-3",
                                     "Action -23 key=", "Action -22 key="));
    EXPECT_EQ(opened, "Open");

    // A service button clicked while a busy one runs does nothing: the click is refused with the
    // warning and the notice, and so is the command should it come by another way. Nothing runs
    // once the busy one has ended; clicked then, it runs. Up One Level selects the parent.
    main->Busy = true;
    from = mark();
    {
        hosttest::RefusalWatch refusals(*main);
        refusals.expectRefused("a click on Info", [&] {
            QTest::mouseClick(main->tbToolBar->widgetForAction(button("Info")), Qt::LeftButton);
        });
        refusals.expectRefused("Info triggered", [&] { button("Info")->trigger(); });
        main->Busy = false;
        EXPECT_TRUE(refusals.noticeGoesAway());
        QTest::qWait(200);
        EXPECT_TRUE(callsSince(from).empty());
        QTest::mouseClick(main->tbToolBar->widgetForAction(button("Info")), Qt::LeftButton);
        EXPECT_THAT(callsSince(from), ElementsAre("Action -27 key="));
        // One beep for each of the two refused attempts and none for the click made after Busy was
        // cleared.
        EXPECT_EQ(refusals.beeps(), 2);
    }
    EXPECT_FALSE(main->Busy);
    // From Read one step leads to Pump 1 and the next to Gateway. Gateway has no parent, so the
    // button is disabled there.
    button("Up One Level")->trigger();
    EXPECT_EQ(selected(), "Gateway\\Pump 1");
    button("Up One Level")->trigger();
    EXPECT_EQ(selected(), "Gateway");
    EXPECT_FALSE(button("Up One Level")->isEnabled());

    QAction item("Tools item");
    // The number is given as text, and RunTaggedItem must turn it into action 9001. It goes to the
    // node selected by the steps above, Gateway, hence Node-1.
    item.setData(QStringLiteral("9001"));
    from = mark();
    main->RunTaggedItem(&item);
    EXPECT_EQ(callsSince(from).front(), "Action 9001 key=Node-1");
}

TEST_F(Commands, HelpShowsItsMessageOnlyForAReply) {
    // An empty reply to -8 or -9 means the help was shown and nothing is said. Any text, such as
    // missing, brings the message, once for Contents and once for Search, so two prompts are
    // expected in that round.
    for (const auto& [reply, message] :
         std::vector<std::pair<std::string, bool>>{{"", false}, {"missing", true}}) {
        script("<Answer Action=\"-8\" Reply=\"" + reply + "\"/><Answer Action=\"-9\" Reply=\"" +
               reply + "\"/>");
        qel::ExpectPrompts prompts;
        if (message)
            prompts.expectMessageStyled("Help is not available.", qel::mb::Information, qel::mb::OK)
                .expectMessageStyled("Help is not available.", qel::mb::Information, qel::mb::OK);
        main->mnuHelpContents_Click();
        main->mnuHelpSearchForHelpOn_Click();
    }
    const size_t from = mark();
    main->mnuHelpAbout_Click();
    // About is a single call without a node: no online query and no validation come after it,
    // unlike after a node action.
    EXPECT_THAT(callsSince(from), ElementsAre("Action -10 key="));
}

// ---- tree ------------------------------------------------------------------------------------

TEST_F(Commands, TreeKeysIconsAndHiddenElements) {
    std::vector<std::string> nodes;
    // The iterator goes depth first, parent before children, and the keys are given in the same
    // order: Pump 1 and its two children take Node-2 to Node-4 before Valve gets Node-5.
    for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
        nodes.push_back(frmMain::keyOf(*it) + " " + pathOf(*it) +
                        ((*it)->icon(0).isNull() ? "" : " +icon"));
    EXPECT_THAT(nodes, ElementsAre("Node-1 Gateway +icon", "Node-2 Gateway\\Pump 1",
                                   "Node-3 Gateway\\Pump 1\\Read +icon",
                                   "Node-4 Gateway\\Pump 1\\Write +icon", "Node-5 Gateway\\Valve",
                                   "Node-6 Gateway\\Valve\\Open +icon"))
        << "IconIndex 9 is past the three icons";
    // An element without an item must carry no key, or a lookup by key could end at something the
    // tree does not show. That holds for the hidden folder, for what lies below it, for loose
    // properties and for the root.
    EXPECT_FALSE(element("//Secret").attribute("NodeKey"));
    EXPECT_FALSE(element("//Node[@Name='Below']").attribute("NodeKey"));
    EXPECT_FALSE(element("//PROPERTY").attribute("NodeKey"));
    EXPECT_FALSE(element("/Configuration").attribute("NodeKey"));
    EXPECT_EQ(selected(), "Gateway") << "the load selects the first node";

    // A rebuild renumbers from Node-1, keeps expansion and selection by path.
    node("Gateway")->setExpanded(true);
    click("Gateway\\Valve");
    // Taken out of the document directly, with no plug-in involved, so the items are out of date
    // until RebuildTree. Three keys fall away with Pump 1 and its children, and Valve moves from
    // Node-5 to Node-2.
    element("//Node[@Name='Pump####1']")
        .parent()
        .remove_child(element("//Node[@Name='Pump####1']"));
    main->RebuildTree(main->ConfigDoc->document_element(), false);
    EXPECT_STREQ(element("//Node[@Name='Valve']").attribute("NodeKey").value(), "Node-2");
    EXPECT_EQ(selected(), "Gateway\\Valve");
    EXPECT_TRUE(node("Gateway")->isExpanded());
    EXPECT_FALSE(node("Gateway\\Valve")->isExpanded());
    // The part after the first #### is returned whole, further markers included; a name without a
    // marker gives empty text.
    EXPECT_EQ(frmMain::NameAfterMarker("Pump####1####x"), "1####x");
    EXPECT_EQ(frmMain::NameAfterMarker("Pump"), "");
}

// A path added twice is kept twice, and the earlier entry answers: A was first added as closed and
// stays so. Paths are compared in exact case, and an unknown one counts as closed.
TEST(ExpandList, TheFirstPairOfAPathAnswers) {
    host::CExpandList list;
    list.Add("A", false);
    list.Add("A\\B", true);
    list.Add("A", true);
    EXPECT_FALSE(list.Expanded("A"));
    EXPECT_TRUE(list.Expanded("A\\B"));
    EXPECT_FALSE(list.Expanded("a\\b"));
    EXPECT_FALSE(list.Expanded("C"));
    EXPECT_EQ(list.Count(), 3u);
}

TEST_F(Commands, RenamingInPlaceStoresTheNameWithoutTheShownSuffix) {
    // Pump####1 is shown with the suffix " 1", and that piece is cut from what is typed: "Valve 1"
    // is stored as Valve. It is cut inside the text as well, so "Valve 12" becomes Valve2. Empty
    // text cancels the edit, keeps the old name and sends nothing.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"Valve 1", "Valve"}, {"Valve 12", "Valve2"}, {"", "Pump####1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        main->ConfigDoc->load_string(kConfig);
        main->LoadTree();
        click("Gateway\\Pump 1");
        const size_t from = mark();
        bool cancel = false;
        std::string text = c.typed;
        main->tvTreeView_AfterLabelEdit(cancel, text);
        EXPECT_EQ(cancel, *c.typed == '\0');
        EXPECT_STREQ(element("//Gateway/Node").attribute("Name").value(), c.stored);
        const auto calls = callsSince(from);
        // The announcement -32 must go out exactly when a name was stored. The check for an empty
        // list comes first, because front() on it would be undefined.
        EXPECT_EQ(!calls.empty() && calls.front() == "Action -32 key=Node-2", *c.typed != '\0');
    }
    // Through the editor: F2 opens it, the typed name is stored once it closes.
    main->ConfigDoc->load_string(kConfig);
    main->LoadTree();
    click("Gateway\\Pump 1\\Read");
    main->tvTreeView->setFocus();
    QTest::keyClick(main->tvTreeView, Qt::Key_F2);
    ASSERT_TRUE(editing());
    QLineEdit* editor = labelEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Fetch");
    QTest::keyClick(editor, Qt::Key_Return);
    // The name is stored once the closed editor's queued work has run: a loaded machine is slower.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::string(element("//Tx").attribute("Name").value()) == "Fetch"; }, 5000))
        << element("//Tx").attribute("Name").value();
    EXPECT_EQ(node("Gateway\\Pump 1\\Fetch") != nullptr, true);
}

TEST_F(Commands, KeyCombinationsGoToThePlugInAndSpaceOpensTheNodeMenu) {
    click("Gateway\\Pump 1");
    main->tvTreeView->setFocus();
    size_t from = mark();
    QTest::keyClick(main->tvTreeView, Qt::Key_C, Qt::ControlModifier);
    // Space with Shift counts as a key combination: it goes to the plug-in and opens no menu.
    // Space alone, further down, opens the node menu.
    QTest::keyClick(main->tvTreeView, Qt::Key_Space, Qt::ShiftModifier);
    std::vector<std::string> keys;
    for (const std::string& c : callsSince(from))
        if (c.rfind("Action -29", 0) == 0)
            keys.push_back(c);
    EXPECT_THAT(keys, ElementsAre("Action -29 key=4302", "Action -29 key=2001"));
    EXPECT_FALSE(main->mnuCustomRC->isVisible());

    // A node type with an item of its own offers the menu.
    const std::string item = R"(<Menu Type="Menu" Name="Item"><ActionIndex>5</ActionIndex></Menu>)";
    // Added to the options in memory, not through a script. The next opening of the menu shows the
    // item without a reload, so the node's menu is filled at that moment: Check and Item make 2.
    main->OptionsDoc->select_node("//Folder[@Type='Node']")
        .node()
        .append_buffer(item.data(), item.size());
    QTest::keyClick(main->tvTreeView, Qt::Key_Space);
    EXPECT_EQ(main->NodeMenuCount, 2) << "the type's own item and the new one";
    EXPECT_TRUE(main->mnuCustomRC->isVisible());
    // An open popup takes the mouse and the keys, so it is hidden before the next input is sent.
    main->mnuCustomRC->hide();

    node("Gateway")->setExpanded(true);
    // A right press on a node opens the menu only while the node's type has items of its own
    // (Node has one, Gateway none); the remembered button is cleared by the click it caused.
    for (const auto& [path, menu] :
         std::vector<std::pair<std::string, bool>>{{"Gateway\\Valve", true}, {"Gateway", false}}) {
        QWidget* viewport = main->tvTreeView->viewport();
        const QPoint at = main->tvTreeView->visualItemRect(node(path)).center();
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        EXPECT_EQ(selected(), path);
        EXPECT_EQ(main->NodeMenuCount > 0, menu) << path;
        EXPECT_EQ(main->mnuCustomRC->isVisible(), menu) << path;
        // The button is remembered from the press until the selection it causes has been handled.
        // If it stayed set, a later selection by key would be taken for a right click.
        EXPECT_EQ(main->TreeMouseButton, 0);
        main->mnuCustomRC->hide();
    }
}

// The node menu of the node that is already selected: by a right click on it, by the menu key
// and by Shift+F10, as a right click on another node opens it.
TEST_F(Commands, TheSelectedNodeOpensItsMenuByRightClickMenuKeyAndShiftF10) {
    node("Gateway")->setExpanded(true);
    const struct {
        const char* how;
        std::function<void()> open;
    } cases[] = {
        {"right click",
         [&] {
             QWidget* viewport = main->tvTreeView->viewport();
             const QPoint at =
                 main->tvTreeView->visualItemRect(main->tvTreeView->currentItem()).center();
             QTest::mousePress(viewport, Qt::RightButton, {}, at);
             QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
         }},
        {"menu key", [&] { QTest::keyClick(main->tvTreeView, Qt::Key_Menu); }},
        {"Shift+F10", [&] { QTest::keyClick(main->tvTreeView, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        click("Gateway\\Valve");
        main->tvTreeView->setFocus();
        // The node is already selected, so no change of selection will fill the grid. That the
        // rows are back afterwards shows that opening the menu refreshes the node by itself.
        main->tbTabulon->clear();
        ASSERT_FALSE(main->mnuCustomRC->isVisible());
        c.open();
        EXPECT_TRUE(main->mnuCustomRC->isVisible());
        EXPECT_EQ(selected(), "Gateway\\Valve");
        EXPECT_THAT(gridNames(), ElementsAre("Address", "Mask", "Mode", "On", "Note", "Odd"));
        bool offersItsItem = false;
        // Only visible items count, since the menu also keeps hidden ones. The & that marks the
        // access key is taken out before the text is compared.
        for (QAction* a : main->mnuCustomRC->actions())
            offersItsItem = offersItsItem || (a->isVisible() && a->text().remove('&') == "Check");
        EXPECT_TRUE(offersItsItem);
        // Keeps a picture of the open menu for a look by eye; the cases share one file name, so
        // the last one stays. Nothing is checked by it.
        main->mnuCustomRC->grab().save(
            QString::fromStdString((qel::test::artifactDir() / "frmMain_node_menu.png").string()));
        main->mnuCustomRC->hide();
    }
    // Without items of its own a node type offers no menu, whichever way it is asked for.
    click("Gateway");
    main->tvTreeView->setFocus();
    QTest::keyClick(main->tvTreeView, Qt::Key_Menu);
    EXPECT_FALSE(main->mnuCustomRC->isVisible());
}

TEST_F(Commands, KeyboardSelectionFillsTheGridLikeAClick) {
    click("Gateway");
    // Gateway has to be open for the Down key to reach its first child; with the branch closed
    // Pump 1 would not be a visible row.
    node("Gateway")->setExpanded(true);
    main->tvTreeView->setFocus();
    EXPECT_THAT(gridNames(), ElementsAre("Protocol", "Wizard"));
    QTest::keyClick(main->tvTreeView, Qt::Key_Down);
    ASSERT_EQ(selected(), "Gateway\\Pump 1");
    EXPECT_THAT(gridNames(), ElementsAre("Address", "Mask", "Mode", "On", "Note", "Odd"));
    EXPECT_EQ(main->findChild<QLabel*>("StatusText")->text(), "Pump 1");
}

// ---- grid ------------------------------------------------------------------------------------

TEST_F(Commands, GridRowsFollowTheDefinitions) {
    click("Gateway\\Pump 1");
    const qel::Tabulon& g = *main->tbTabulon;
    std::vector<std::string> rows;
    // Each row is written as name, kind and value. Address has the element's 5; the others come
    // from the definitions: Mask without a default gives 0, On gives False, Note gives hello, and
    // Mode's M gives place 1. Odd, whose type is unknown, gets an empty value in spite of its
    // default 7.
    for (int n = 1; n <= g.RowCount(); ++n)
        if (g.row(n).Kind != qel::Tabulon::kCategoryRow)
            rows.push_back(g.row(n).Name.toStdString() + " " + std::to_string(g.row(n).Kind) + " " +
                           g.row(n).Value.toStdString());
    EXPECT_THAT(rows, ElementsAre("Address 1 5", "Mask 7 0", "Mode 2 1", "On 3 False",
                                  "Note 6 hello", "Odd 4 "));
    element("//Node/Property").attribute("Static").set_value("-1");
    // The grid is filled when the selection changes, so the node is left and selected again for
    // the changed Static to show.
    click("Gateway\\Valve");
    click("Gateway\\Pump 1");
    bool staticRow = false;
    for (int n = 1; n <= g.RowCount(); ++n)
        staticRow =
            staticRow || (g.row(n).Name == "Address" && g.row(n).Kind == qel::tbStaticNumber);
    EXPECT_TRUE(staticRow);
    click("Gateway\\Pump 1\\Read");
    EXPECT_TRUE(gridNames().empty()) << "a type without definitions";
    // A key that names no element leaves the rows.
    click("Gateway");
    // The rows of Gateway stay as they are, where an empty grid would suggest a node without
    // properties.
    main->ShowNodeProperties("Node-99");
    EXPECT_THAT(gridNames(), ElementsAre("Protocol", "Wizard"));
}

TEST_F(Commands, GridEditsAreWrittenBackAndAnnounced) {
    click("Gateway\\Pump 1");
    // A list row hands over a place counted from 0, and the datum at that place is stored: 2 of a,
    // m, o gives o. The places -1 and 3 lie outside and leave the value alone, so these two cases
    // rely on the first having stored o. Other kinds are stored as they come.
    const struct {
        const char* name;
        const char* gridValue;
        int kind;
        const char* stored;
    } cases[] = {
        {"Mode", "2", qel::tbList, "o"},        {"Mode", "-1", qel::tbList, "o"},
        {"Mode", "3", qel::tbList, "o"},        {"Address", "17", qel::tbNumber, "17"},
        {"On", "True", qel::tbBoolean, "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.gridValue);
        pugi::xml_node def =
            main->OptionsDoc
                ->select_node((std::string("//Def[DisplayName='") + c.name + "']").c_str())
                .node();
        pugi::xml_node value = element("//Node[@Name='Pump####1']")
                                   .find_child_by_attribute("Name", def.attribute("Name").value());
        // Pump 1 has an element for Address alone; for Mode and On one is made first, since
        // StoreGridValue is given the element to write to.
        if (!value) {
            value = element("//Node[@Name='Pump####1']").append_child("Property");
            value.append_attribute("Name").set_value(def.attribute("Name").value());
        }
        main->StoreGridValue(value, def, c.gridValue, c.kind);
        EXPECT_STREQ(value.attribute("Value").value(), c.stored);
    }

    // Through the grid: a new value of a property the element lacks creates it, then -12.
    const size_t before = mark();
    main->tbTabulon->setFocus();
    QApplication::processEvents();
    // The signal carries the name, the kind and the row, not the value; the value is read from the
    // row, which still holds the default hello. Storing it creates the missing property.
    emit main->tbTabulon->Change("Note", qel::tbText, lineOf("Note"));
    const pugi::xml_node note = element("//Node/Property[@Name='[Note]']");
    ASSERT_TRUE(note);
    EXPECT_STREQ(note.attribute("Value").value(), "hello");
    EXPECT_EQ(callsSince(before).front(), "Action -12 key=Node-2");

    // A custom row runs its action and changes nothing.
    click("Gateway");
    std::ostringstream was;
    // The whole document is kept as text and compared afterwards, so a change anywhere in it would
    // be noticed and not just one in the Wizard property.
    main->ConfigDoc->save(was);
    const size_t custom = mark();
    emit main->tbTabulon->Change("Wizard", qel::tbCustom, lineOf("Wizard"));
    // The default of a custom row is the number of its action, here 42. The complete list of calls
    // is compared: no -12, no online query and no validation go with it.
    EXPECT_EQ(callsSince(custom), std::vector<std::string>{"Action 42 key=Node-1"});
    std::ostringstream now;
    main->ConfigDoc->save(now);
    EXPECT_EQ(was.str(), now.str());
}

TEST_F(Commands, ARefusedValueNamesItsLimits) {
    // The largest value sets the number of digits for both limits: 255 gives two, 4095 needs three
    // and gets four, 65536 needs five and gets eight.
    const struct {
        const char* max;
        const char* range;
    } cases[] = {{"65535", "0x0000 to 0xFFFF"},
                 {"255", "0x00 to 0xFF"},
                 {"65536", "0x00000000 to 0x00010000"},
                 {"4095", "0x0000 to 0x0FFF"}};
    click("Gateway\\Pump 1");
    for (const auto& c : cases) {
        // Changed while the row is already in the grid; the message must follow the definition as
        // it is when the value is refused.
        main->OptionsDoc->select_node("//Def[@Name='[Mask]']/Max").node().text().set(c.max);
        QString invalid = "zz", reset = "0x10", name = "Mask";
        int kind = qel::tbHex;
        bool ignore = false;
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(std::string("The value zz is not valid for Mask. Enter a value "
                                                "from ") +
                                        c.range + ". The value has been reset to 0x10.",
                                    qel::mb::Information, qel::mb::OK);
        main->tbTabulon_InvalidPropertyValue(invalid, reset, name, kind, ignore, lineOf(name));
        EXPECT_FALSE(ignore);
    }
    // Typed text goes into the message as it stands, place holders and all.
    const struct {
        const char* typed;
        const char* expected;
    } typed[] = {{"300", "The value 300 is not valid for Address. Enter a value from 0 to 247. The "
                         "value has been reset to 5."},
                 {"MMMM", "The value MMMM is not valid for Address. Enter a value from 0 to 247. "
                          "The value has been reset to 5."},
                 {"1ZZZZNNNN", "The value 1ZZZZNNNN is not valid for Address. Enter a value from "
                               "0 to 247. The value has been reset to 5."}};
    for (const auto& t : typed) {
        QString invalid = t.typed, reset = "5", name = "Address";
        int kind = qel::tbNumber;
        bool ignore = false;
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(t.expected, qel::mb::Information, qel::mb::OK);
        main->tbTabulon_InvalidPropertyValue(invalid, reset, name, kind, ignore, lineOf(name));
    }
}

// A hex row whose largest value has one hex digit: the grid shows its values with four digits,
// and the message of a value typed there names the limits with as many, beside the value put back.
TEST_F(Commands, ARefusedHexValueNamesItsLimitsWithTheDigitsTheGridShows) {
    // Set before the node is selected, so that the grid fills its row with this limit in place.
    main->OptionsDoc->select_node("//Def[@Name='[Mask]']/Max").node().text().set("15");
    pugi::xml_node mask = element("//Node").append_child("Property");
    mask.append_attribute("Name") = "[Mask]";
    // Stored as decimal text; the grid shows it in hex, so 10 appears as 0x000A.
    mask.append_attribute("Value") = "10";
    click("Gateway\\Pump 1");
    // Reads the drawn cells, with the name in column 1 and the value in column 2, because the
    // digits the person sees are the point here and the row's stored value need not have them.
    const auto shown = [this](const QString& row) {
        const qel::FlexGrid* g = main->tbTabulon->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == row)
                return g->text(r, 2).toStdString();
        return std::string("(no row)");
    };
    ASSERT_EQ(shown("Mask"), "0x000A");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("The value 0x1F is not valid for Mask. Enter a value from "
                                    "0x0000 to 0x000F. The value has been reset to 0x000A.",
                                    qel::mb::Information, qel::mb::OK);
        goToRow(main->tbTabulon, "Mask");
        // 0x1F is 31 and over the limit of 15. The return key ends the entry and brings up the
        // refusal, after which the cell must show the old value again.
        typeKeys("0x1F\r");
    }
    EXPECT_EQ(shown("Mask"), "0x000A");
}

TEST(SetPropertyValue, SetsOrCreatesTheNamedChild) {
    pugi::xml_document doc;
    doc.load_string(R"(<E><Item Name="[A]" Value="1"/></E>)");
    const pugi::xml_node e = doc.child("E");
    // The child is found by its Name attribute whatever its tag, so the Item is changed in place
    // and no Property is added beside it. A name not found makes a new Property element, and a
    // null parent is passed over.
    qel::SetPropertyValue("[A]", e, 10);
    qel::SetPropertyValue("[B]", e, 2.5);
    qel::SetPropertyValue("[C]", pugi::xml_node(), 1);
    EXPECT_STREQ(e.child("Item").attribute("Value").value(), "10");
    const pugi::xml_node b = e.child("Property");
    EXPECT_STREQ(b.attribute("Name").value(), "[B]");
    EXPECT_STREQ(b.attribute("Value").value(), "2.5");
    // Two children, the Item and the new Property for [B]: the call for [A] made no second one,
    // and the call for [C] left nothing behind.
    EXPECT_EQ(std::distance(e.children().begin(), e.children().end()), 2);
}
