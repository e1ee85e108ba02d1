// The row store, categories, ordering and painting of the property grid.
#include "GridFixture.h"

#include "platform/AutomationError.h"

#include <QTabBar>

namespace qel::test {
namespace {

using TabulonModel = GridTest;

// Checks how rows are stored, put in order and painted, through the shared fixture's control.
// Adding a property appends it to a store numbered from 1, followed by a category row if its
// category is new. Neither adding nor clearing is relied on to refresh the grid: Paint() or a real
// change of mode builds the display list, and the grid rows follow it. Tests therefore paint
// before they read cells, and grid row numbers differ from store numbers.
TEST_F(TabulonModel, RowsWithoutCategoryGoUnderTheDefaultCategory) {
    grid->Add("a", tbText);
    grid->setCaption(Misc, "Other");
    EXPECT_EQ(grid->Caption(Misc), "Other");
    grid->Add("b", tbText);
    EXPECT_EQ(grid->row(1).Category, "Misc");
    // The store now holds a, Misc, b, Other. The new caption is used only for rows added later;
    // the row and category stored before keep "Misc".
    EXPECT_EQ(grid->row(2).Name, "Misc");
    EXPECT_EQ(grid->row(2).Kind, Tabulon::kCategoryRow);
    EXPECT_EQ(grid->row(3).Category, "Other");
    EXPECT_EQ(grid->RowCount(), 4);
}

TEST_F(TabulonModel, CategoriesMergeWithoutRegardToLetterCase) {
    grid->Add("x", tbText, {}, 0, 1, {}, {}, {}, "General");
    grid->Add("y", tbText, {}, 0, 1, {}, {}, {}, "general");
    // Two properties share one category row, which keeps the spelling that came first.
    EXPECT_EQ(grid->RowCount(), 3);
    grid->setMode(Cathegorized);
    EXPECT_EQ(ShownNames(), (QStringList{"General", "x", "y"}));
}

TEST_F(TabulonModel, ValueAndExistSeeTheFirstExactName) {
    grid->Add("Speed", tbNumber, "1", 0, 10);
    grid->Add("Speed", tbNumber, "2", 0, 10);
    EXPECT_EQ(grid->Value("Speed"), "1");
    EXPECT_TRUE(grid->Exist("Speed"));
    // Lookup respects letter case, unlike the merging of categories. A missing name gives the same
    // empty text as an empty value, so only Exist() tells them apart.
    EXPECT_EQ(grid->Value("speed"), "");
    EXPECT_FALSE(grid->Exist("speed"));
    EXPECT_TRUE(grid->Exist("Misc")) << "category rows take part";
    EXPECT_EQ(grid->Value("Misc"), "");
    EXPECT_EQ(grid->Value("none"), "");
}

TEST_F(TabulonModel, CaptionIndexes) {
    grid->setCaption(CAlphabetic, "A-Z");
    grid->setCaption(CCategorized, "Groups");
    // An index outside the known captions is ignored when set and reads back as empty text.
    grid->setCaption(4, "ignored");
    EXPECT_EQ(grid->Caption(CAlphabetic), "A-Z");
    EXPECT_EQ(grid->tabBar()->tabText(1), "Groups");
    EXPECT_EQ(grid->Caption(4), "");
    EXPECT_EQ(grid->Caption(0), "");
}

TEST_F(TabulonModel, ShownOrderInBothModes) {
    struct Prop {
        const char* name;
        const char* category;
    };
    struct Case {
        const char* title;
        std::vector<Prop> props;
        Modes mode;
        QStringList shown;
    };
    const Case cases[] = {
        {"names within a category",
         {{"b", ""}, {"A", ""}, {"c", ""}},
         Cathegorized,
         {"Misc", "A", "b", "c"}},
        {"categories by name",
         {{"p", "Beta"}, {"q", "Alpha"}},
         Cathegorized,
         {"Alpha", "q", "Beta", "p"}},
        {"a category before a longer one",
         {{"z", "A B"}, {"y", "A"}, {"x", "A"}},
         Cathegorized,
         {"A", "x", "y", "A B", "z"}},
        {"alphabetic drops categories",
         {{"b", "K"}, {"a", "L"}, {"C", "K"}},
         Alphabetic,
         {"a", "b", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Clearing empties the store but leaves the mode, so consecutive cases can run in the same
        // one.
        grid->clear();
        for (const Prop& p : c.props)
            grid->Add(p.name, tbText, {}, 0, 1, {}, {}, {}, p.category);
        grid->setMode(c.mode);
        // Setting the mode it already has does not repaint, so the rows just added need this call
        // to show.
        grid->Paint();
        EXPECT_EQ(ShownNames(), c.shown);
        QStringList painted;
        for (int r = 0; r < grid->grid()->Rows(); ++r)
            painted << grid->grid()->text(r, 1);
        EXPECT_EQ(painted, c.shown) << "grid rows follow the display list";
    }
}

TEST_F(TabulonModel, CategoryRowsArePaintedBoldWithExpanderAndPropertiesMerge) {
    grid->Add("p1", tbText, {}, 0, 1, {}, {}, {}, "Cat");
    grid->Add("p2", tbText, {}, 0, 1, {}, {}, {}, "Cat");
    grid->setMode(Cathegorized);
    FlexGrid* g = grid->grid();
    EXPECT_TRUE(g->cellBold(0, 1));
    EXPECT_FALSE(g->cellPicture(0, 0).isNull());
    EXPECT_EQ(g->text(0, 0), "");
    EXPECT_FALSE(g->cellBold(1, 1));
    // Column 0 holds a single blank for a property and empty text for a category, so the two kinds
    // of row differ there.
    EXPECT_EQ(g->text(1, 0), " ");
    EXPECT_EQ(g->colWidth(0), g->rowHeight());
    EXPECT_EQ(g->rowHeight(), grid->editBox()->height() - 1);
    // The store holds p1, Cat, p2, so the category is number 2 although it is shown first.
    EXPECT_EQ(g->rowData(0), 2) << "row data is the store number";

    grid->setMode(Alphabetic);
    // Without category rows there are no expanders to show, so the column shrinks to nothing.
    EXPECT_EQ(g->colWidth(0), 0);
}

TEST_F(TabulonModel, ReadOnlyKindsArePaintedGrey) {
    grid->Add("ro", tbStaticHex, "255", 0, 255);
    grid->Add("rw", tbHex, "255", 0, 255);
    grid->Paint();
    FocusGrid();
    const QColor grey = grid->palette().color(QPalette::Disabled, QPalette::Text);
    // This is the current row, since "ro" sorts before "rw". Its name cell is therefore checked
    // only after the Down key has left it.
    const int ro = GridRowOf("ro");
    EXPECT_EQ(grid->grid()->text(ro, 2), "0xFF");
    EXPECT_EQ(grid->grid()->cellForeColor(ro, 2), grey);
    EXPECT_NE(grid->grid()->cellForeColor(GridRowOf("rw"), 2), grey);
    Key(Qt::Key_Down); // leaving the read-only row gives its name cell the grey text back
    EXPECT_EQ(grid->grid()->cellForeColor(ro, 1), grey);
}

TEST_F(TabulonModel, ClosedCategoriesSurviveClearWithTheirExactSpelling) {
    grid->Add("p", tbText, {}, 0, 1, {}, {}, {}, "Cat");
    grid->Add("q", tbText, {}, 0, 1, {}, {}, {}, "Dog");
    grid->setMode(Cathegorized);
    ClickCell(GridRowOf("Cat"), 0);
    EXPECT_EQ(ShownNames(), (QStringList{"Cat", "Dog", "q"}));
    EXPECT_TRUE(grid->Collapsed().Exist("Cat"));

    grid->clear();
    grid->Add("p", tbText, {}, 0, 1, {}, {}, {}, "Cat");
    grid->Add("q", tbText, {}, 0, 1, {}, {}, {}, "Dog");
    grid->Paint();
    EXPECT_EQ(ShownNames(), (QStringList{"Cat", "Dog", "q"}));
    // Filling the store again neither drops the remembered name nor adds it twice.
    EXPECT_EQ(grid->Collapsed().Count(), 1);

    grid->clear();
    grid->Add("p", tbText, {}, 0, 1, {}, {}, {}, "CAT");
    grid->Paint();
    // Closed names are compared exactly, so "CAT" opens although "Cat" is remembered as closed.
    EXPECT_EQ(ShownNames(), (QStringList{"CAT", "p"}));
}

TEST_F(TabulonModel, EveryCategoryClosedShowsOnlyCategoryRows) {
    grid->Add("p", tbText, {}, 0, 1, {}, {}, {}, "B");
    grid->Add("q", tbText, {}, 0, 1, {}, {}, {}, "A");
    grid->setMode(Cathegorized);
    ClickCell(0, 0);
    // Closing A hides q, which moves B up from grid row 2 to row 1. The clicks must come in this
    // order for the second one to hit B.
    ClickCell(1, 0);
    EXPECT_EQ(ShownNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(grid->grid()->Rows(), 2);
}

TEST_F(TabulonModel, ModeLetOfTheSameValueDoesNotRepaint) {
    grid->Add("a", tbText);
    grid->Paint();
    grid->Add("b", tbText);
    grid->setMode(Alphabetic);
    // Two properties are stored, but the grid still has the one row painted earlier. The real
    // change of mode below shows Misc, a and b.
    EXPECT_EQ(grid->grid()->Rows(), 1);
    grid->setMode(Cathegorized);
    EXPECT_EQ(grid->grid()->Rows(), 3);
    EXPECT_EQ(grid->tabBar()->currentIndex(), 1);
}

TEST_F(TabulonModel, EmptyStoreAndKeysAreHarmless) {
    grid->Paint();
    // With nothing to show the grid is hidden, and the keys that follow must neither fail nor
    // create a row.
    EXPECT_FALSE(grid->grid()->isVisible());
    grid->TakeKey(65, 0);
    EXPECT_FALSE(grid->Validate());
    FocusGrid();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    Type("x");
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(TabulonModel, ValuesOfTheWrongKindAreShownAndKeptAsTheyAre) {
    grid->Add("Unknown", 99, "kept");
    grid->Add("Number", tbNumber, "not a number", 0, 10);
    grid->Add("Bool", tbBoolean, "perhaps");
    grid->Add("List", tbList, "2", 0, 0, QString());
    grid->Add("Zero", 0, "z");
    grid->Paint();
    FocusGrid();
    // Five rows get six rounds, so a Down key is also sent when the last row has been reached.
    // Focus goes back to the grid after each letter so that Down moves between rows.
    for (int i = 0; i < 6; ++i) {
        Type("q");
        FocusGrid();
        Key(Qt::Key_Down);
    }
    EXPECT_EQ(grid->Value("Unknown"), "kept");
    EXPECT_EQ(grid->Value("Number"), "not a number");
    EXPECT_EQ(grid->Value("Bool"), "perhaps");
    EXPECT_EQ(grid->Value("List"), "2");
    EXPECT_EQ(grid->grid()->text(GridRowOf("Number"), 2), "not a number");
    // An unknown kind shows an empty value cell although its value is kept, while a number that
    // cannot be read is shown as it was given.
    EXPECT_EQ(grid->grid()->text(GridRowOf("Unknown"), 2), "");
}

TEST_F(TabulonModel, StoreLimitRefusesBeforeChangingAnything) {
    grid->Add("first", tbText);
    // The first property takes two places, its own and its category row's. Starting at 2 adds
    // kMaxRows - 2 more and fills the store exactly.
    for (int i = 2; i < Tabulon::kMaxRows; ++i)
        grid->Add(QStringLiteral("p%1").arg(i), tbText);
    ASSERT_EQ(grid->RowCount(), Tabulon::kMaxRows);
    try {
        grid->Add("one too many", tbText);
        FAIL() << "no overflow";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), rterr::Overflow);
    }
    // The limit must be tested before anything is written, so that a refused call leaves the count
    // and the names as they were.
    EXPECT_EQ(grid->RowCount(), Tabulon::kMaxRows);
    EXPECT_FALSE(grid->Exist("one too many"));
}

TEST_F(TabulonModel, NameColumnIsTheWidestNamePlusTenButAtMostHalf) {
    grid->Add("ab", tbText);
    grid->Paint();
    FlexGrid* g = grid->grid();
    const int w = grid->NameWidth();
    EXPECT_GT(w, 0);
    EXPECT_EQ(g->colWidth(1), w + 10);
    // The value column takes all the width that the expander and name columns leave.
    EXPECT_EQ(g->colWidth(1) + g->colWidth(2), g->width() - g->colWidth(0));

    grid->Add(QString(200, u'W'), tbText);
    grid->Paint();
    const int avail = g->width() - g->colWidth(0);
    // A name of 200 wide letters would push the values out of sight, so the name column stops at
    // half the available width, rounded down.
    EXPECT_EQ(g->colWidth(1), avail / 2);
}

} // namespace
} // namespace qel::test
