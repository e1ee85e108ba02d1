// Shown order of the property grid on keys that collation treats unlike a plain comparison, and
// the same order whatever way the rows, paints and mode switches came.
#include "GridFixture.h"

#include <random>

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

// Texts of blanks, digits and letters only, with case-only differences, prefixes and blanks
// before letters: the same order as when a row with other characters is among them, whether that
// row comes first or after a paint.
TEST_F(TabulonOrderFill, PlainTextsOrderAsAmongOtherTexts) {
    std::mt19937 random(7);
    const QString chars = QStringLiteral(" 019aAbBzZ");
    const auto text = [&](int minLength, int maxLength, bool blanks) {
        const int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
        QString out;
        while (out.size() < length) {
            const QChar c = chars[std::uniform_int_distribution<qsizetype>(
                blanks ? 0 : 1, chars.size() - 1)(random)];
            out += c;
        }
        return out;
    };
    std::vector<std::pair<QString, QString>> rows;
    std::vector<QString> categories;
    for (int i = 0; i < 12; ++i)
        categories.push_back(text(1, 3, false) + (i % 3 == 0 ? " " + text(1, 2, false) : ""));
    for (int i = 0; i < 400; ++i)
        rows.emplace_back(text(1, 4, true),
                          categories[std::uniform_int_distribution<size_t>(0, 11)(random)]);
    const auto fill = [&rows](Tabulon& t) {
        for (const auto& [name, category] : rows)
            t.Add(name, tbText, {}, 0, 1, {}, {}, {}, category);
    };
    const auto addOther = [](Tabulon& t) {
        t.Add(QStringLiteral("é"), tbText, {}, 0, 1, {}, {}, {}, QStringLiteral("Ω"));
    };
    // The order without the other row and its category row, from store number `from` on.
    const auto without = [](const std::vector<int>& order, int from, int offset) {
        std::vector<int> out;
        for (int n : order)
            if (n < from || n > from + 1)
                out.push_back(n - offset);
        return out;
    };
    for (Modes mode : {Alphabetic, Cathegorized}) {
        SCOPED_TRACE(mode == Alphabetic ? "alphabetic" : "by category");
        Tabulon plain;
        Tabulon otherFirst;
        Tabulon otherLater;
        for (Tabulon* t : {&plain, &otherFirst, &otherLater}) {
            t->resize(360, 400);
            t->show();
            t->setMode(mode);
        }
        fill(plain);
        plain.Paint();
        addOther(otherFirst);
        fill(otherFirst);
        otherFirst.Paint();
        fill(otherLater);
        otherLater.Paint();
        addOther(otherLater);
        otherLater.Paint();

        const std::vector<int> expected = plain.DisplayOrder();
        ASSERT_EQ(otherFirst.RowCount(), plain.RowCount() + 2);
        EXPECT_EQ(without(otherFirst.DisplayOrder(), 1, 2), expected);
        EXPECT_EQ(without(otherLater.DisplayOrder(), plain.RowCount() + 1, 0), expected);
    }
}

// Languages whose collation gives plain letters rules of their own keep them.
TEST_F(TabulonOrder, LanguagesWithRulesForPlainLettersKeepThem) {
    const struct {
        QLocale::Language language;
        const char* shown;
    } cases[] = {{QLocale::English, "c|ch|h|i"}, {QLocale::Czech, "c|h|ch|i"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        QLocale::setDefault(QLocale(c.language));
        Tabulon t;
        t.resize(360, 400);
        t.show();
        for (const char* name : {"i", "ch", "h", "c"})
            t.Add(QString::fromLatin1(name), tbText);
        t.Paint();
        QStringList shown;
        for (int n : t.DisplayOrder())
            shown << t.row(n).Name;
        EXPECT_EQ(shown, Names(c.shown));
    }
    PinLocale();
}

} // namespace
} // namespace qel::test
