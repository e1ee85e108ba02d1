// Shown order of the property grid on keys that collation treats unlike a plain comparison, and
// the same order whatever way the rows, paints and mode switches came.
#include "GridFixture.h"

namespace qel::test {
namespace {

using TabulonOrder = GridTest;

struct Prop {
    const char* name;
    const char* category;
};

// Letter case, accents, digits, punctuation and blanks, equal names in several categories, and
// categories that are equal for the collator, differ only by an accent or start alike.
const std::vector<Prop> kTricky = {
    {"b", "Cafe"},    {"B", "café"},    {"a", "Café"},      {"Á", "cafe"},     {"à", "Cafe 10"},
    {"A", "Cafe 9"},  {"é", ""},        {"e", "misc"},      {"E", "Misc"},     {"p10", "Cafe"},
    {"p9", "Café"},   {"p1", "CAFE B"}, {"P2", "Cafe B"},   {"Z", "Cafe"},     {"ä", "Café"},
    {"_x", "Cafe"},   {"x y", "Cafe"},  {"x", "Café"},      {"x-y", "Cafe 9"}, {" x", "Cafe"},
    {"Same", "Cafe"}, {"same", "Café"}, {"Same", "Cafe 9"}, {"SAME", "Misc"},  {"p1", "Cafe"},
    {"p01", "Cafe"},  {"Cafe", "Cafe"}, {"cafe", "Café"},
};

// Names in shown order, parted by "|".
QStringList Names(const char* names) {
    return QString::fromUtf8(names).split(u'|');
}

void Fill(Tabulon& t, const std::vector<Prop>& props, size_t from = 0, size_t to = SIZE_MAX) {
    for (size_t i = from; i < std::min(to, props.size()); ++i)
        t.Add(QString::fromUtf8(props[i].name), tbText, {}, 0, 1, {}, {}, {},
              QString::fromUtf8(props[i].category));
}

class TabulonOrderFill : public TabulonOrder {
protected:
    // The grid's rows name and number the same rows as the display list.
    void ExpectGridFollowsTheList() {
        const std::vector<int> order = grid->DisplayOrder();
        FlexGrid* g = grid->grid();
        ASSERT_EQ(g->Rows(), static_cast<int>(order.size()));
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(g->rowData(static_cast<int>(i)), order[i]) << "grid row " << i;
            EXPECT_EQ(g->text(static_cast<int>(i), 1), grid->row(order[i]).Name)
                << "grid row " << i;
        }
    }
};

TEST_F(TabulonOrderFill, TrickyKeysInBothModes) {
    Fill(*grid, kTricky);
    grid->setMode(Alphabetic);
    grid->Paint();
    EXPECT_EQ(ShownNames(), Names(" x|_x|a|A|Á|à|ä|b|B|Cafe|cafe|e|E|é|p01|p1|p1|p10|P2|p9|Same|"
                                  "same|Same|SAME|x|x y|x-y|Z"));
    ExpectGridFollowsTheList();

    grid->setMode(Cathegorized);
    EXPECT_EQ(ShownNames(), Names("Cafe|café| x|_x|Á|a|ä|b|B|Cafe|cafe|p01|p1|p10|p9|Same|same|x|x "
                                  "y|Z|Cafe 10|à|Cafe 9|A|Same|x-y|CAFE B|p1|P2|Misc|e|E|é|SAME"));
    ExpectGridFollowsTheList();
}

// A control filled, painted and switched in steps shows what a fresh one filled at once shows.
TEST_F(TabulonOrderFill, StepsEndInTheOrderOfAFreshFill) {
    struct Step {
        const char* title;
        std::function<void(Tabulon&)> run;
    };
    const size_t half = kTricky.size() / 2;
    const Step steps[] = {
        {"add, paint, add more, paint",
         [half](Tabulon& t) {
             Fill(t, kTricky, 0, half);
             t.Paint();
             Fill(t, kTricky, half);
             t.Paint();
         }},
        {"mode switched back and forth between adds",
         [half](Tabulon& t) {
             t.setMode(Cathegorized);
             Fill(t, kTricky, 0, half);
             t.setMode(Alphabetic);
             t.setMode(Cathegorized);
             Fill(t, kTricky, half);
             t.setMode(Alphabetic);
         }},
        {"cleared and filled again",
         [](Tabulon& t) {
             Fill(t, {{"zz", "Other"}, {"yy", "Cafe"}, {"a", "Misc"}});
             t.setMode(Cathegorized);
             t.clear();
             Fill(t, kTricky);
         }},
    };
    for (Modes mode : {Alphabetic, Cathegorized}) {
        Tabulon fresh;
        fresh.resize(360, 400);
        fresh.show();
        Fill(fresh, kTricky);
        fresh.setMode(mode);
        fresh.Paint();
        const std::vector<int> expected = fresh.DisplayOrder();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.title) +
                         (mode == Alphabetic ? ", alphabetic" : ", by category"));
            grid = std::make_unique<Tabulon>();
            grid->resize(360, 400);
            grid->show();
            s.run(*grid);
            grid->setMode(mode);
            grid->Paint();
            EXPECT_EQ(grid->DisplayOrder(), expected);
            ExpectGridFollowsTheList();
        }
    }
}

// A closed category hides its rows that follow it in the sorted list; a category differing only by
// an accent sorts among them, and the rows after it stay shown while only the first is closed.
TEST_F(TabulonOrderFill, ClosedCategoriesAmongAccentVariants) {
    Fill(*grid, kTricky);
    grid->setMode(Cathegorized);
    ClickCell(GridRowOf("Cafe"), 0);
    EXPECT_TRUE(grid->Collapsed().Exist("Cafe"));
    EXPECT_EQ(ShownNames(), Names("Cafe|café|a|ä|B|cafe|p9|same|x|Cafe 10|à|Cafe 9|A|Same|x-y|CAFE "
                                  "B|p1|P2|Misc|e|E|é|SAME"));
    ExpectGridFollowsTheList();
    ClickCell(GridRowOf("café"), 0);
    EXPECT_EQ(ShownNames(), Names("Cafe|café| x|_x|Á|b|Cafe|p01|p1|p10|Same|x y|Z|Cafe 10|à|Cafe "
                                  "9|A|Same|x-y|CAFE B|p1|P2|Misc|e|E|é|SAME"));
    ExpectGridFollowsTheList();
}

} // namespace
} // namespace qel::test
