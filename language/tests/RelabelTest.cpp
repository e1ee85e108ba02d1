/*
 * Builds a window holding the kinds of control that Parlance relabels and checks texts, tool tips
 * and fonts after LoadResStrings. Controls carry text numbers in properties, or as a plain number
 * in their caption or tool tip; LoadResStrings replaces them with the texts of the current
 * language and scales the fonts by its factor. A text in the two language files names its language
 * and number, so a wrong lookup shows at once. Repeated runs, language changes, vetoes by signal
 * handlers and missing files are checked against the same form.
 */
#include "LngFixture.h"
#include "Parlance.h"

#include "testing/TestFolders.h"
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <gtest/gtest.h>

namespace qel {
namespace {

using test::LngFolder;

// A main window with one control of every kind the relabelling knows, each carrying its numbers
// the way the system's forms do.
struct TestForm {
    // Owns the widgets below through Qt's parent links; the other members are plain pointers into
    // this tree and are valid as long as the window.
    QMainWindow win;
    QLabel* label;
    QLabel* labelZero;
    QLabel* labelUntagged;
    QCheckBox* checkNumber;
    QCheckBox* checkZeroTag;
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* negativeTag;
    QGroupBox* frame;
    QLineEdit* edit;
    QTabWidget* tabs;
    QTreeWidget* list;
    QAction* tbUpload;
    QAction* tbDownload;
    QMenu* fileMenu;
    QAction* open;
    QAction* recent;
    QMenu* exportMenu;
    QAction* exportXml;
    QMenu* popup;
    QAction* popupItem;
    QDialog* otherWindow;
    QLabel* otherLabel;

    // Leaving out textId sets no property at all, which is not the same as passing 0: an untagged
    // label keeps its text, while a label tagged 0 is emptied.
    template <typename T> T* add(QWidget* parent, const char* name, QVariant textId = {}) {
        auto* w = new T(parent);
        w->setObjectName(name);
        if (textId.isValid())
            w->setProperty(kTextIdProperty, textId);
        // A parent without a layout, such as otherWindow, merely becomes the owner of the control.
        if (parent && parent->layout())
            parent->layout()->addWidget(w);
        return w;
    }

    // Apart from 1101, which is used twice on purpose, a number belongs to one place, so a text
    // that lands in the wrong control can be traced by its number.
    TestForm() {
        win.setObjectName("frmMain");
        win.setProperty(kTextIdProperty, 1100);
        win.setWindowTitle("designed title");
        auto* central = new QWidget(&win);
        // Must be in place before the first add, which puts a control into the parent's layout
        // just when there is one.
        central->setLayout(new QVBoxLayout);
        win.setCentralWidget(central);

        label = add<QLabel>(central, "Label1", 1101);
        labelZero = add<QLabel>(central, "Label2", 0);
        labelZero->setText("designed");
        labelUntagged = add<QLabel>(central, "Label3");
        labelUntagged->setText("stays");
        checkNumber = add<QCheckBox>(central, "Check1");
        checkNumber->setText("1102");
        checkZeroTag = add<QCheckBox>(central, "Check2", 0);
        checkZeroTag->setText("unchanged");
        ok = add<QPushButton>(central, "cmdOK", 1000);
        ok->setToolTip("1103");
        // The number is given as a string here, and it must work like an integer.
        cancel = add<QPushButton>(central, "cmdCancel", "1001");
        cancel->setProperty(kTipIdProperty, 1104);
        cancel->setText("designed cancel");
        negativeTag = add<QPushButton>(central, "cmdNeg", -3);
        negativeTag->setText("no text for negative tags");
        frame = add<QGroupBox>(central, "Frame1", 1105);
        // Has a valid number although an edit box shows no caption; its content belongs to the
        // user and must survive.
        edit = add<QLineEdit>(central, "Text1", 1106);
        edit->setText("user input");

        tabs = add<QTabWidget>(central, "TabStrip1");
        tabs->addTab(new QWidget, "tab");
        tabs->addTab(new QWidget, "1109");
        tabs->setTabToolTip(1, "designed tip");
        // The lists go by tab position. The second tab has text number 0, so its numeric caption
        // 1109 is used instead.
        tabs->setProperty(kTabTextIdsProperty, QVariantList{1107, 0});
        tabs->setProperty(kTabTipIdsProperty, QVariantList{1108, 0});

        list = add<QTreeWidget>(central, "ListView1");
        list->setColumnCount(3);
        list->setHeaderLabels({"a", "b", "c"});
        // The middle entry cannot be read as a number, so column 1 must keep its heading while its
        // neighbours change.
        list->setProperty(kColumnTextIdsProperty, QVariantList{1110, "not a number", 1111});

        auto* toolbar = win.addToolBar("tb");
        toolbar->setObjectName("Toolbar1");
        tbUpload = toolbar->addAction("upload");
        tbUpload->setProperty(kTextIdProperty, 1112);
        tbUpload->setProperty(kTipIdProperty, 1113);
        // The separators here and in the file menu are actions too, with neither text nor number,
        // and relabelling has to pass over them.
        toolbar->addSeparator();
        tbDownload = toolbar->addAction(QString());
        tbDownload->setToolTip("1114");

        fileMenu = win.menuBar()->addMenu("file");
        fileMenu->setObjectName("mnuFile");
        // The number sits on the menu itself here, but on menuAction() for the export submenu
        // below; both places have to be read.
        fileMenu->setProperty(kTextIdProperty, 1115);
        open = fileMenu->addAction("open");
        open->setProperty(kTextIdProperty, 1116);
        recent = fileMenu->addAction("1117");
        recent->setProperty(kTextIdProperty, 0);
        fileMenu->addSeparator();
        exportMenu = fileMenu->addMenu("export");
        exportMenu->menuAction()->setProperty(kTextIdProperty, 1118);
        exportXml = exportMenu->addAction("xml");
        exportXml->setProperty(kTextIdProperty, 1119);

        // Hangs on the window just as a child and is in no menu bar, so it has to be found through
        // the parent link.
        popup = new QMenu(&win);
        popup->setObjectName("mnuPopup");
        popup->setProperty(kTextIdProperty, 1120);
        popupItem = popup->addAction("item");
        popupItem->setProperty(kTextIdProperty, 1121);

        // A child of the main window, yet a window of its own. Its label shares the name and
        // number of the main form's Label1, so a search that went too far would turn its text into
        // that of 1101.
        otherWindow = new QDialog(&win);
        otherWindow->setObjectName("frmOther");
        otherLabel = add<QLabel>(otherWindow, "Label1", 1101);
        otherLabel->setText("other window");
    }

    // Everything the relabelling may change, as text.
    QStringList snapshot() const {
        QStringList s{win.windowTitle(),
                      label->text(),
                      labelZero->text(),
                      labelUntagged->text(),
                      checkNumber->text(),
                      checkZeroTag->text(),
                      ok->text(),
                      ok->toolTip(),
                      cancel->text(),
                      cancel->toolTip(),
                      negativeTag->text(),
                      frame->title(),
                      edit->text(),
                      tabs->tabText(0),
                      tabs->tabText(1),
                      tabs->tabToolTip(0),
                      tabs->tabToolTip(1),
                      list->headerItem()->text(0),
                      list->headerItem()->text(1),
                      list->headerItem()->text(2),
                      tbUpload->text(),
                      tbUpload->toolTip(),
                      tbDownload->toolTip(),
                      fileMenu->title(),
                      open->text(),
                      recent->text(),
                      exportMenu->title(),
                      exportXml->text(),
                      popup->title(),
                      popupItem->text(),
                      otherLabel->text()};
        // The casts give the list elements one common type, which the braces need.
        for (const QWidget* w :
             {static_cast<const QWidget*>(&win), static_cast<const QWidget*>(label),
              static_cast<const QWidget*>(ok), static_cast<const QWidget*>(list)})
            s << QString::number(w->font().pointSizeF());
        return s;
    }
};

QString en(int n) {
    return QString("en %1").arg(n);
}
QString de(int n) {
    return QString("de %1").arg(n);
}

class Relabel : public ::testing::Test {
protected:
    // English lists locale 0, which makes it both the fallback and the file selected until a test
    // sets a locale. German has a FontFactor of 150, English none. Neither file has a text 0, so
    // asking for it gives an empty string.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::vector<std::string> enLines{"AppID=KIVVRNConfig.dll", "Caption=English", "LCIDs=2",
                                         "LCID1=1033", "LCID2=0"};
        std::vector<std::string> deLines{"AppID=KIVVRNConfig.dll", "Caption=Deutsch", "LCIDs=1",
                                         "LCID1=1031", "FontFactor=150"};
        for (int n : {1000, 1001, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109,
                      1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121}) {
            enLines.push_back(std::to_string(n) + "=" + en(n).toStdString());
            deLines.push_back(std::to_string(n) + "=" + de(n).toStdString());
        }
        folder.writeAnsi("en.lng", enLines);
        folder.writeUtf16("de.lng", deLines);
        lang.setAppID("KIVVRNConfig.dll");
        lang.setPath(folder.path());
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Saves a picture of the form for a person to look at; whether saving worked is not checked.
    static void saveArtifact(QWidget& w, const char* name) {
        const std::filesystem::path file = qel::test::artifactDir() / name;
        w.resize(480, 640);
        w.grab().save(QString::fromStdString(file.string()));
    }

    LngFolder folder;
    Parlance lang;
};

TEST_F(Relabel, WholeFormTakesItsTextsByKindOfControl) {
    TestForm f;
    // Taken before relabelling, as the measure for the factor: 150 makes a 10 point font 15
    // points.
    const double baseSize = f.win.font().pointSizeF();
    lang.setLCID(1031);
    lang.LoadResStrings(&f.win);
    const QStringList first = f.snapshot();

    EXPECT_EQ(f.win.windowTitle(), de(1100));
    EXPECT_EQ(f.label->text(), de(1101));
    // The same tag 0 has different effects: a label asks for text 0, which no file has, while a
    // check box takes it as no number and keeps its caption.
    EXPECT_EQ(f.labelZero->text(), "") << "a label's tag 0 asks for text 0";
    EXPECT_EQ(f.labelUntagged->text(), "stays");
    EXPECT_EQ(f.checkNumber->text(), de(1102)) << "a numeric caption is a text number";
    EXPECT_EQ(f.checkZeroTag->text(), "unchanged");
    EXPECT_EQ(f.ok->text(), de(1000));
    EXPECT_EQ(f.ok->toolTip(), de(1103)) << "a numeric tool tip is a text number";
    EXPECT_EQ(f.cancel->text(), de(1001));
    EXPECT_EQ(f.cancel->toolTip(), de(1104));
    EXPECT_EQ(f.negativeTag->text(), "no text for negative tags");
    EXPECT_EQ(f.frame->title(), de(1105));
    EXPECT_EQ(f.edit->text(), "user input") << "an edit box has no caption";
    EXPECT_EQ(f.tabs->tabText(0), de(1107));
    EXPECT_EQ(f.tabs->tabText(1), de(1109));
    EXPECT_EQ(f.tabs->tabToolTip(0), de(1108));
    EXPECT_EQ(f.tabs->tabToolTip(1), "") << "a tab takes any tool tip number, 0 too";
    EXPECT_EQ(f.list->headerItem()->text(0), de(1110));
    EXPECT_EQ(f.list->headerItem()->text(1), "b");
    EXPECT_EQ(f.list->headerItem()->text(2), de(1111));
    EXPECT_EQ(f.tbUpload->text(), de(1112));
    EXPECT_EQ(f.tbUpload->toolTip(), de(1113));
    EXPECT_EQ(f.tbDownload->toolTip(), de(1114));
    EXPECT_EQ(f.fileMenu->title(), de(1115));
    EXPECT_EQ(f.open->text(), de(1116));
    // The 0 on a menu entry does not block its numeric caption; 1117 is still looked up.
    EXPECT_EQ(f.recent->text(), de(1117)) << "tag 0, numeric caption";
    EXPECT_EQ(f.exportMenu->title(), de(1118));
    EXPECT_EQ(f.exportXml->text(), de(1119));
    EXPECT_EQ(f.popup->title(), de(1120));
    EXPECT_EQ(f.popupItem->text(), de(1121));
    EXPECT_EQ(f.otherLabel->text(), "other window") << "another window is not part of the form";

    EXPECT_DOUBLE_EQ(f.win.font().pointSizeF(), baseSize * 1.5);
    EXPECT_DOUBLE_EQ(f.label->font().pointSizeF(), baseSize * 1.5);
    EXPECT_DOUBLE_EQ(f.list->font().pointSizeF(), baseSize * 1.5);
    saveArtifact(f.win, "relabelled-form.png");

    // By now a caption such as 1102 has been overwritten with its text, so the second run depends
    // on numbers kept from the first. Fonts must be scaled from their original size again; scaling
    // the current size would give 1.5 * 1.5 = 2.25 times.
    lang.LoadResStrings(&f.win);
    EXPECT_EQ(f.snapshot(), first) << "a second relabelling changes nothing, fonts included";
}

TEST_F(Relabel, SwitchingLanguageRelabelsFromTheKeptNumbers) {
    TestForm f;
    const double baseSize = f.win.font().pointSizeF();
    lang.setLCID(1031);
    lang.LoadResStrings(&f.win);
    lang.setLCID(1033);
    lang.LoadResStrings(&f.win);
    EXPECT_EQ(f.win.windowTitle(), en(1100));
    EXPECT_EQ(f.ok->text(), en(1000));
    EXPECT_EQ(f.cancel->toolTip(), en(1104));
    EXPECT_EQ(f.tabs->tabText(0), en(1107));
    EXPECT_EQ(f.list->headerItem()->text(0), en(1110));
    EXPECT_EQ(f.tbUpload->toolTip(), en(1113));
    EXPECT_EQ(f.exportXml->text(), en(1119));
    // English has no FontFactor and so counts as 100, which must bring back the designed size and
    // not leave the German one.
    EXPECT_DOUBLE_EQ(f.win.font().pointSizeF(), baseSize);
    EXPECT_DOUBLE_EQ(f.ok->font().pointSizeF(), baseSize);
}

TEST_F(Relabel, CancelledFormAndControlStayAsTheyAre) {
    TestForm f;
    const double baseSize = f.win.font().pointSizeF();
    lang.setLCID(1031);
    // The handlers answer through the bool reference, which works because a direct connection runs
    // them before the emitting call goes on. They refer to the local form, so lang must not
    // relabel anything after this test body ends.
    QObject::connect(&lang, &Parlance::SetFormCaption,
                     [&](QWidget* form, bool& cancel) { cancel = form == &f.win; });
    // The argument is a QObject because menu entries, which are actions and not widgets, are
    // announced here too.
    QObject::connect(&lang, &Parlance::SetControlCaption, [&](QObject* control, bool& cancel) {
        cancel = control == f.cancel || control == f.open;
    });
    lang.LoadResStrings(&f.win);
    EXPECT_EQ(f.win.windowTitle(), "designed title");
    EXPECT_DOUBLE_EQ(f.win.font().pointSizeF(), baseSize);
    EXPECT_EQ(f.cancel->text(), "designed cancel");
    EXPECT_EQ(f.open->text(), "open");
    // Refusing the form covers just its title and its own font. The controls are still asked one
    // by one, and a refused control keeps both its text and its font size.
    EXPECT_EQ(f.ok->text(), de(1000)) << "the controls are still relabelled";
    EXPECT_DOUBLE_EQ(f.ok->font().pointSizeF(), baseSize * 1.5);
    EXPECT_DOUBLE_EQ(f.cancel->font().pointSizeF(), baseSize);
}

// The scan finds no file, so each numbered text becomes an empty string and does not stay as
// designed. Controls without a number are untouched, and the font factor is 100.
TEST_F(Relabel, WithoutLanguageFilesNumberedTextsBecomeEmpty) {
    LngFolder empty;
    Parlance none;
    none.setAppID("KIVVRNConfig.dll");
    none.setPath(empty.path());
    TestForm f;
    const double baseSize = f.win.font().pointSizeF();
    none.LoadResStrings(&f.win);
    EXPECT_EQ(f.win.windowTitle(), "");
    EXPECT_EQ(f.label->text(), "");
    EXPECT_EQ(f.checkNumber->text(), "");
    EXPECT_EQ(f.ok->toolTip(), "");
    EXPECT_EQ(f.labelUntagged->text(), "stays");
    EXPECT_DOUBLE_EQ(f.win.font().pointSizeF(), baseSize);
}

// LoadResStrings also accepts a plain widget inside a dialog and then works on that widget's
// children. The outside label has the same valid number, so its unchanged text shows that the
// dialog around the page is not searched.
TEST_F(Relabel, EmbeddedPageIsRelabelledAsAForm) {
    QDialog dialog;
    auto* outside = new QLabel("outside", &dialog);
    outside->setObjectName("lblOutside");
    outside->setProperty(kTextIdProperty, 1101);
    auto* page = new QWidget(&dialog);
    auto* onPage = new QLabel("on page", page);
    onPage->setObjectName("Label1");
    onPage->setProperty(kTextIdProperty, 1101);
    lang.setLCID(1033);
    lang.LoadResStrings(page);
    EXPECT_EQ(onPage->text(), en(1101));
    EXPECT_EQ(outside->text(), "outside");
}

// Neither path nor application id is set, so there has been no scan and no language is selected.
// Numbered texts are emptied all the same, but the fonts keep their size.
TEST_F(Relabel, BeforeAnyLanguageChoiceFontsAreLeftAlone) {
    Parlance unscanned;
    TestForm f;
    const double baseSize = f.label->font().pointSizeF();
    unscanned.LoadResStrings(&f.win);
    // A null form is accepted and must simply do nothing.
    unscanned.LoadResStrings(nullptr);
    EXPECT_EQ(f.label->text(), "");
    EXPECT_DOUBLE_EQ(f.label->font().pointSizeF(), baseSize);
}

} // namespace
} // namespace qel
