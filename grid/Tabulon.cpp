#include "Tabulon.h"

#include "EditBox.h"
#include "common/FlexGrid.h"
#include "common/SplitterBar.h"
#include "common/SysColors.h"

#include "platform/AutomationError.h"

#include <QApplication>
#include <QCollatorSortKey>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <list>
#include <utility>

namespace qel {

namespace {

QPixmap ExpanderPicture(bool plus) {
    QPixmap pm(9, 9);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, 8, 8);
    p.setPen(Qt::black);
    p.drawLine(2, 4, 6, 4);
    if (plus)
        p.drawLine(4, 2, 4, 6);
    return pm;
}

bool IsStatic(int kind) {
    return kind >= tbStaticText && kind <= tbStaticBoolean;
}

// Measured name widths kept across fills; past this many texts of a font they start afresh.
constexpr qsizetype kWidthMemo = 4 * Tabulon::kMaxRows;
// Fonts whose name widths are kept.
constexpr size_t kWidthFonts = 8;

// Name widths per font and text, shared by every control of the process: a control made again
// mostly shows names shown before. Only the GUI thread measures, so no lock is needed. The font
// is known by its description rather than kept, so that no font outlives the application.
QHash<QString, int>& SharedWidths(const QFont& font) {
    static std::list<std::pair<QString, QHash<QString, int>>> byFont;
    const QString key = font.key() + u'/' + QString::number(font.kerning()) + u'/' +
                        QString::number(font.hintingPreference());
    const auto it = std::find_if(byFont.begin(), byFont.end(),
                                 [&key](const auto& entry) { return entry.first == key; });
    // The font used last stays at the back, safe from the next font's arrival.
    if (it != byFont.end()) {
        byFont.splice(byFont.end(), byFont, it);
    } else {
        if (byFont.size() >= kWidthFonts)
            byFont.pop_front();
        byFont.emplace_back(key, QHash<QString, int>{});
    }
    return byFont.back().second;
}

// Blanks between a row's category and its name in its categorized sort text.
constexpr qsizetype kCategoryGap = 20;
constexpr char kPlainBlank = 1;

// The weight of each character that has a plain key: the collator orders blank, then the digits,
// then the letters without regard to case; 0 for the rest.
constexpr std::array<char, 128> kPlainWeights = [] {
    std::array<char, 128> w{};
    char next = kPlainBlank;
    w[' '] = next++;
    for (char c = '0'; c <= '9'; ++c)
        w[static_cast<size_t>(c)] = next++;
    for (char c = 'a'; c <= 'z'; ++c) {
        w[static_cast<size_t>(c)] = next;
        w[static_cast<size_t>(c - 'a' + 'A')] = next++;
    }
    return w;
}();

// Appends the plain key of a text; false when a character has none.
bool AppendPlainKey(QStringView text, std::string& key) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char w = u < kPlainWeights.size() ? kPlainWeights[u] : 0;
        if (w == 0)
            return false;
        key.push_back(w);
    }
    return true;
}

// Whether plain keys compare as the collator does. Languages other than English have collation
// rules for plain letters (contractions such as "ch" or "aa", letters sorted as others) and are
// left to the collator; the probes catch a collator that skips blanks, weighs case or orders
// digits and letters otherwise.
bool ProbePlainKeys(const QCollator& collator) {
    const QLocale::Language language = collator.locale().language();
    if (language != QLocale::English && language != QLocale::C)
        return false;
    const QString order = QStringLiteral(" 0123456789abcdefghijklmnopqrstuvwxyz");
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        if (collator.compare(order.mid(i, 1), order.mid(i + 1, 1)) >= 0)
            return false;
    for (const QChar c : order)
        if (c.isLetter() && collator.compare(QString(c), QString(c.toUpper())) != 0)
            return false;
    static constexpr std::pair<const char*, const char*> kLess[] = {
        {"a c", "ab"}, {"ab", "abc"}, {"ab", "b"}, {"a9", "aa"}, {"a", "a "}, {"Ab", "aC"}};
    for (const auto& [a, b] : kLess)
        if (collator.compare(QLatin1String(a), QLatin1String(b)) >= 0)
            return false;
    return true;
}

bool PlainKeysMatch(const QCollator& collator) {
    static QHash<QString, bool> byLocale;
    const QString locale = collator.locale().name();
    const auto it = byLocale.constFind(locale);
    if (it != byLocale.cend())
        return *it;
    const bool match = ProbePlainKeys(collator);
    byLocale.insert(locale, match);
    return match;
}

} // namespace

Tabulon::Tabulon(QWidget* parent)
    : QWidget(parent), tabStrip_(new QWidget(this)), tabBar_(new QTabBar(tabStrip_)),
      picture1_(new QWidget(this)), grid_(new FlexGrid(picture1_)),
      editBox_(new EditBox(picture1_)), vscroll1_(new QScrollBar(Qt::Vertical, picture1_)),
      picture2_(new QWidget(this)), picture3_(new QWidget(picture2_)),
      label2_(new QLabel(picture3_)), label3_(new QLabel(picture3_)),
      vscroll2_(new QScrollBar(Qt::Vertical, picture3_)), picture4_(new QWidget(this)),
      splitter_(new SplitterBar(true, this)), minus_(ExpanderPicture(false)),
      plus_(ExpanderPicture(true)) {
    setObjectName(QStringLiteral("Tabulon"));
    rows_.resize(1);
    defaultCategory_ = QStringLiteral("Misc");
    collator_ = QCollator(QLocale());
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setIgnorePunctuation(false);
    collator_.setNumericMode(false);
    plainKeysMatch_ = PlainKeysMatch(collator_);

    tabStrip_->setObjectName(QStringLiteral("TabStrip1"));
    tabStrip_->setAutoFillBackground(true);
    tabBar_->setObjectName(QStringLiteral("TabStrip1Tabs"));
    tabBar_->addTab(QStringLiteral("Alphabetic"));
    tabBar_->addTab(QStringLiteral("Categorized"));
    tabBar_->setFocusPolicy(Qt::NoFocus);
    tabBar_->setDrawBase(true);
    tabBar_->setExpanding(false);

    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setAutoFillBackground(true);
    QPalette pal1 = picture1_->palette();
    pal1.setColor(QPalette::Window, sys::Window(this));
    picture1_->setPalette(pal1);
    vscroll1_->setObjectName(QStringLiteral("VScroll1"));
    vscroll1_->setFocusPolicy(Qt::NoFocus);
    vscroll1_->hide();
    editBox_->hide();
    editBox_->raise();
    vscroll1_->raise();

    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture3_->setObjectName(QStringLiteral("Picture3"));
    picture2_->installEventFilter(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_->setObjectName(QStringLiteral("Label3"));
    label2_->setFixedSize(273, 17);
    label3_->setWordWrap(true);
    label3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    vscroll2_->setObjectName(QStringLiteral("VScroll2"));
    vscroll2_->setFocusPolicy(Qt::NoFocus);
    vscroll2_->hide();

    picture4_->setObjectName(QStringLiteral("Picture4"));
    picture4_->setFocusPolicy(Qt::StrongFocus);
    picture4_->setGeometry(64, 0, 25, 17);
    picture4_->installEventFilter(this);
    // The open list of a list row is a window of its own: its closing ends the choice.
    editBox_->listWindow()->installEventFilter(this);
    QFont boxFont = picture4_->font();
    boxFont.setBold(true);
    picture4_->setFont(boxFont);
    picture4_->lower();

    splitter_->setObjectName(QStringLiteral("SplitterBar1"));
    splitter_->raise();

    // The key-focus box lies under the tab strip; everything else stacks above it.
    tabStrip_->stackUnder(picture1_);
    picture4_->stackUnder(tabStrip_);

    connect(splitter_, &SplitterBar::moved, this, &Tabulon::splitterMoved);
    connect(grid_, &FlexGrid::enterCell, this, &Tabulon::cellEntry);
    connect(grid_, &FlexGrid::leaveCell, this, &Tabulon::cellLeave);
    connect(grid_, &FlexGrid::clicked, this, &Tabulon::gridClick);
    connect(grid_, &FlexGrid::doubleClicked, this, &Tabulon::gridDblClick);
    connect(grid_, &FlexGrid::gotFocus, this,
            [this] { picture4_->setFocus(Qt::OtherFocusReason); });
    connect(vscroll1_, &QScrollBar::valueChanged, this, [this](int v) {
        grid_->move(grid_->x(), -(grid_->rowHeight() * v));
        PlaceEditor();
    });
    connect(vscroll2_, &QScrollBar::valueChanged, this, [this](int v) {
        label2_->move(3, 3 - v);
        label3_->move(3, label2_->height() - v);
    });
    connect(editBox_, &EditBox::KeyDown, this, &Tabulon::KeyDown);
    connect(editBox_, &EditBox::KeyPress, this, &Tabulon::KeyPress);
    connect(editBox_, &EditBox::KeyUp, this, &Tabulon::editorKeyUp);
    connect(editBox_, &EditBox::Click, this,
            [this] { emit Click(static_cast<short>(currentStoreRow())); });
    connect(editBox_, &EditBox::Change, this, &Tabulon::editorChange);
    connect(editBox_, &EditBox::Escape, this,
            [this] { picture4_->setFocus(Qt::OtherFocusReason); });
    connect(editBox_, &EditBox::Invalid, this, &Tabulon::editorInvalid);
    connect(tabBar_, &QTabBar::tabBarClicked, this, &Tabulon::tabClicked);
    connect(qApp, &QApplication::focusChanged, this, &Tabulon::focusChanged);

    grid_->setRowFiller([this](int gridRow) { fillGridRow(gridRow); });
    clear();
    selectedName_.clear();
    selectedKey_.clear();
    grid_->setRowHeight(editBox_->height() - 1);
    grid_->setColWidth(0, 0);
}

Tabulon::~Tabulon() {
    // The children go after this object has stopped being a Tabulon: nothing they report while
    // they are torn down may reach it.
    disconnect(qApp, nullptr, this, nullptr);
    grid_->setRowFiller({});
    editBox_->blockSignals(true);
    grid_->blockSignals(true);
    splitter_->blockSignals(true);
    vscroll1_->blockSignals(true);
    vscroll2_->blockSignals(true);
    tabBar_->blockSignals(true);
    picture4_->removeEventFilter(this);
    picture2_->removeEventFilter(this);
}

QString Tabulon::Caption(int index) const {
    switch (index) {
    case CAlphabetic:
        return tabBar_->tabText(0);
    case CCategorized:
        return tabBar_->tabText(1);
    case Misc:
        return defaultCategory_;
    default:
        return {};
    }
}

void Tabulon::setCaption(int index, const QString& newCaption) {
    switch (index) {
    case CAlphabetic:
        tabBar_->setTabText(0, newCaption);
        break;
    case CCategorized:
        tabBar_->setTabText(1, newCaption);
        break;
    case Misc:
        defaultCategory_ = newCaption;
        break;
    default:
        break;
    }
}

void Tabulon::Add(const QString& name, int iType, const QString& value, double min, double max,
                  const QString& alternatives, const QString& headLine, const QString& body,
                  const QString& category, const QString& key) {
    const QString cat = category.isEmpty() ? defaultCategory_ : category;
    // A text seen before needs no collation: equal texts have the same first equal category.
    const auto known = categoryByText_.constFind(cat);
    int hit = known != categoryByText_.cend() ? *known : 0;
    if (known == categoryByText_.cend()) {
        for (int c : categoryRows_) {
            if (collator_.compare(rows_[static_cast<size_t>(c)].Name, cat) == 0) {
                hit = c;
                break;
            }
        }
    }
    // Refused before anything changes: the store's links are 16-bit.
    if (rowCount_ + (hit ? 1 : 2) > kMaxRows)
        throw AutomationError(rterr::Overflow, "Tabulon", "Overflow");

    auto append = [this](PropertyRow r, int categoryRow) {
        ++rowCount_;
        r.Prev = static_cast<short>(rowCount_ - 1);
        r.Next = static_cast<short>(rowCount_ + 1);
        rows_.push_back(std::move(r));
        categoryOf_.push_back(categoryRow);
    };
    PropertyRow r;
    r.Category = cat;
    r.Name = name;
    r.Kind = iType;
    r.Value = value;
    r.Min = min;
    r.Max = max;
    r.Alternatives = alternatives;
    r.HeadLine = headLine;
    r.Body = body;
    r.Key = key;
    append(std::move(r), hit ? hit : rowCount_ + 2);

    if (!hit) {
        PropertyRow c;
        c.Category = cat;
        c.Name = cat;
        c.Kind = kCategoryRow;
        c.Expanded = -1;
        append(std::move(c), rowCount_ + 1);
        categoryRows_.push_back(rowCount_);
        hit = rowCount_;
        if (collapsed_.Exist(cat))
            ToggleCategory(rowCount_);
    }
    if (known == categoryByText_.cend())
        categoryByText_.insert(cat, hit);
    listHead_ = 1;
    listTail_ = rowCount_;
}

QString Tabulon::Value(const QString& name) const {
    for (int i = 1; i <= rowCount_; ++i)
        if (rows_[static_cast<size_t>(i)].Name == name)
            return rows_[static_cast<size_t>(i)].Value;
    return {};
}

bool Tabulon::Exist(const QString& name) const {
    for (int i = 1; i <= rowCount_; ++i)
        if (rows_[static_cast<size_t>(i)].Name == name)
            return true;
    return false;
}

void Tabulon::clear() {
    // Nothing typed for the rows of before may reach the rows that come: forgotten before the
    // editor goes, which must not commit it either. The keyboard stays with the control.
    editBox_->DropTyping();
    if (EditorHasKeyboard() && picture4_->isVisible())
        picture4_->setFocus(Qt::OtherFocusReason);
    editorRow_ = -1;
    grid_->hide();
    editBox_->hide();
    QFont hf = label2_->font();
    hf.setBold(true);
    label2_->setFont(hf);
    label2_->clear();
    label2_->setToolTip({});
    label3_->clear();
    listHead_ = 1;
    listTail_ = 0;
    rowCount_ = 0;
    rows_.resize(1);
    categoryRows_.clear();
    categoryOf_.assign(1, 0);
    categoryByText_.clear();
    sorted_[0] = {};
    sorted_[1] = {};
    gridOrder_.clear();
    rowWidths_.assign(1, -1);
    grid_->clearCells();
    nameWidth_ = 0;
    categoryWidth_ = 0;
}

void Tabulon::Refresh() {
    update();
}

bool Tabulon::EditorHasKeyboard() const {
    if (!editBox_->isVisible())
        return false;
    const QWidget* keyboard = window()->focusWidget();
    return (keyboard != nullptr && editBox_->isAncestorOf(keyboard)) || editBox_->ListOpen();
}

std::optional<Tabulon::TypedValue> Tabulon::typedValue() const {
    const int n = currentStoreRow();
    if (rowCount_ == 0 || n < 1 || n > rowCount_ || editBox_->isHidden() || !editBox_->Typing())
        return std::nullopt;
    const PropertyRow& r = rows_[static_cast<size_t>(n)];
    return TypedValue{r.Key, r.Name, editBox_->myText()->Text(), editBox_->myText()->selstart(),
                      EditorHasKeyboard()};
}

bool Tabulon::resumeTyping(const TypedValue& typed) {
    const int n = currentStoreRow();
    if (rowCount_ == 0 || n < 1 || n > rowCount_ || editBox_->isHidden())
        return false;
    const PropertyRow& r = rows_[static_cast<size_t>(n)];
    if (r.Key != typed.key || r.Name != typed.name ||
        !editBox_->ResumeTyping(typed.text, typed.cursor))
        return false;
    if (typed.keyboard && isVisible())
        editBox_->myText()->textBox()->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Tabulon::Validate() {
    return editBox_->Validate();
}

void Tabulon::TakeKey(short keycode, short shift) {
    if (rowCount_ > 0)
        editBox_->TakeKey(keycode, shift);
}

void Tabulon::setMode(int newMode) {
    if (newMode == mode_)
        return;
    mode_ = static_cast<Modes>(newMode);
    tabBar_->setCurrentIndex(newMode == Alphabetic ? 0 : 1);
    Paint();
}

std::vector<int> Tabulon::DisplayOrder() const {
    std::vector<int> out;
    int n = listHead_;
    for (int guard = 0; n >= 1 && n <= rowCount_ && guard < shownCount_; ++guard) {
        out.push_back(n);
        n = rows_[static_cast<size_t>(n)].Next;
    }
    return out;
}

int Tabulon::currentStoreRow() const {
    return grid_->rowData(grid_->row());
}

void Tabulon::noteSelected(int n) {
    selectedName_ = rows_[static_cast<size_t>(n)].Name;
    selectedKey_ = rows_[static_cast<size_t>(n)].Key;
}

bool Tabulon::isSelected(const PropertyRow& r) const {
    // A key tells the row apart from others of its name, also when its name has changed since.
    if (!selectedKey_.isEmpty())
        return r.Key == selectedKey_;
    return r.Key.isEmpty() && r.Name == selectedName_;
}

// ---- ordering ----

QString Tabulon::sortText(const PropertyRow& r) const {
    if (mode_ == Alphabetic)
        return r.Name;
    if (r.Kind == kCategoryRow)
        return r.Category;
    static const QString blanks(kCategoryGap, u' ');
    return r.Category + blanks + r.Name;
}

// The plain key of sortText(r); false when it has none.
bool Tabulon::plainKey(const PropertyRow& r, std::string& key) const {
    key.clear();
    if (mode_ == Alphabetic)
        return AppendPlainKey(r.Name, key);
    if (r.Kind == kCategoryRow)
        return AppendPlainKey(r.Category, key);
    if (!AppendPlainKey(r.Category, key))
        return false;
    key.append(static_cast<size_t>(kCategoryGap), kPlainBlank);
    return AppendPlainKey(r.Name, key);
}

void Tabulon::rebuildList() {
    // Equal keys keep the store order. Rows added since the last sort are sorted on their own and
    // merged behind their equals, which is where a stable sort of all rows puts them; a mode
    // switch on unchanged rows sorts nothing.
    SortedOrder& sorted = sorted_[mode_ == Alphabetic ? 0 : 1];
    const int n = rowCount_;
    const auto done = static_cast<std::ptrdiff_t>(sorted.order.size());
    if (done < n) {
        // Plain keys are far cheaper to make than collation keys and order the same; the first
        // text without one turns every row over to collation keys.
        bool plain = plainKeysMatch_ && sorted.plainKeys.size() == static_cast<size_t>(done);
        if (plain) {
            sorted.plainKeys.reserve(static_cast<size_t>(n));
            std::string key;
            for (int i = static_cast<int>(done) + 1; i <= n && plain; ++i) {
                plain = plainKey(rows_[static_cast<size_t>(i)], key);
                if (plain)
                    sorted.plainKeys.push_back(std::move(key));
            }
            if (!plain)
                sorted.plainKeys = {};
        }
        if (!plain) {
            sorted.keys.reserve(static_cast<size_t>(n));
            for (int i = static_cast<int>(sorted.keys.size()) + 1; i <= n; ++i)
                sorted.keys.push_back(collator_.sortKey(sortText(rows_[static_cast<size_t>(i)])));
        }
        sorted.order.reserve(static_cast<size_t>(n));
        for (int i = static_cast<int>(done) + 1; i <= n; ++i)
            sorted.order.push_back(i);
        const auto sortNew = [&order = sorted.order, done](const auto& less) {
            std::stable_sort(order.begin() + done, order.end(), less);
            std::inplace_merge(order.begin(), order.begin() + done, order.end(), less);
        };
        if (plain)
            sortNew([&keys = sorted.plainKeys](int a, int b) {
                return keys[static_cast<size_t>(a - 1)] < keys[static_cast<size_t>(b - 1)];
            });
        else
            sortNew([&keys = sorted.keys](int a, int b) {
                return keys[static_cast<size_t>(a - 1)].compare(keys[static_cast<size_t>(b - 1)]) <
                       0;
            });
    }
    const std::vector<int>& order = sorted.order;
    for (int i = 0; i < n; ++i) {
        PropertyRow& r = rows_[static_cast<size_t>(order[static_cast<size_t>(i)])];
        r.Prev = static_cast<short>(i == 0 ? 0 : order[static_cast<size_t>(i - 1)]);
        r.Next = static_cast<short>(i == n - 1 ? n + 1 : order[static_cast<size_t>(i + 1)]);
    }
    listHead_ = n > 0 ? order.front() : 1;
    listTail_ = n > 0 ? order.back() : 0;
    shownCount_ = n;
}

void Tabulon::SortAlphabetic() {
    rebuildList();
    int p = listHead_;
    for (int i = 0; i < rowCount_ && p >= 1 && p <= rowCount_; ++i) {
        const int next = rows_[static_cast<size_t>(p)].Next;
        if (rows_[static_cast<size_t>(p)].Kind == kCategoryRow)
            UnlinkRow(p);
        p = next;
    }
}

void Tabulon::SortCategorized() {
    rebuildList();
    // A row's category text compares equal to the name of its own category row and to no other
    // (no two category rows compare equal), so its category row stands for the comparison.
    int hidden = 0;
    int p = listHead_;
    for (int i = 0; i < rowCount_ && p >= 1 && p <= rowCount_; ++i) {
        const PropertyRow& r = rows_[static_cast<size_t>(p)];
        const int next = r.Next;
        if (r.Kind == kCategoryRow) {
            if (r.Expanded == 0)
                hidden = r.Name.isEmpty() ? 0 : p;
        } else if (hidden != 0 && categoryOf_[static_cast<size_t>(p)] == hidden) {
            UnlinkRow(p);
        }
        p = next;
    }
}

void Tabulon::UnlinkRow(int n) {
    PropertyRow& r = rows_[static_cast<size_t>(n)];
    if (n == listHead_)
        listHead_ = r.Next;
    else
        rows_[static_cast<size_t>(r.Prev)].Next = r.Next;
    if (n == listTail_)
        listTail_ = r.Prev;
    else
        rows_[static_cast<size_t>(r.Next)].Prev = r.Prev;
    --shownCount_;
}

void Tabulon::ToggleCategory(int n) {
    PropertyRow& r = rows_[static_cast<size_t>(n)];
    r.Expanded = r.Expanded ? 0 : -1;
    if (r.Expanded == 0)
        collapsed_.Add(r.Category);
    else
        collapsed_.Remove(r.Category);
}

void Tabulon::SetNameColumnWidth(int width) {
    int w = nameWidth_;
    if (mode_ == Cathegorized)
        w = std::max(nameWidth_, categoryWidth_);
    const int avail = std::max(0, width - grid_->colPos(1));
    int d = avail / 2;
    if (w + 10 < d)
        d = w + 10;
    d = std::max(0, d);
    grid_->setColWidth(1, d);
    grid_->setColWidth(2, avail - d);
}

void Tabulon::fillGridRow(int gridRow) {
    if (gridRow < 0 || static_cast<size_t>(gridRow) >= gridOrder_.size())
        return;
    const int g = gridRow;
    const int n = gridOrder_[static_cast<size_t>(g)];
    const PropertyRow& r = rows_[static_cast<size_t>(n)];
    grid_->setText(
        g, 2, EditBox::GetText(static_cast<short>(r.Kind), r.Value, r.Min, r.Max, r.Alternatives));
    grid_->setRowData(g, n);
    grid_->setText(g, 1, r.Name);
    const QColor& fore = IsStatic(r.Kind) ? grayText_ : windowText_;
    grid_->setCellBackColor(g, 1, window_);
    grid_->setCellForeColor(g, 1, fore);
    grid_->setCellForeColor(g, 2, fore);
    if (r.Kind == kCategoryRow) {
        grid_->setCellBold(g, 1, true);
        grid_->setCellPicture(g, 0, r.Expanded ? minus_ : plus_);
        grid_->setText(g, 0, QString());
    } else {
        grid_->setCellBold(g, 1, false);
        grid_->setCellPicture(g, 0, QPixmap());
        grid_->setText(g, 0, QStringLiteral(" "));
    }
}

int Tabulon::nameWidthOf(int n, const QFontMetrics& metrics, QHash<QString, int>& known) {
    int& width = rowWidths_[static_cast<size_t>(n)];
    if (width >= 0)
        return width;
    const QString& name = rows_[static_cast<size_t>(n)].Name;
    const auto it = known.constFind(name);
    if (it != known.cend()) {
        width = *it;
    } else {
        width = metrics.horizontalAdvance(name);
        if (known.size() >= kWidthMemo)
            known.clear();
        known.insert(name, width);
    }
    return width;
}

void Tabulon::measureNames() {
    const QFont normalFont = font();
    if (normalFont != measuredFont_) {
        measuredFont_ = normalFont;
        std::fill(rowWidths_.begin(), rowWidths_.end(), -1);
    }
    rowWidths_.resize(static_cast<size_t>(rowCount_) + 1, -1);
    QFont boldFont = normalFont;
    boldFont.setBold(true);
    const QFontMetrics normalMetrics(normalFont);
    const QFontMetrics boldMetrics(boldFont);
    QHash<QString, int>& nameWidths = SharedWidths(normalFont);
    QHash<QString, int>& categoryWidths = SharedWidths(boldFont);
    for (int n : gridOrder_) {
        if (rows_[static_cast<size_t>(n)].Kind == kCategoryRow)
            categoryWidth_ = std::max(categoryWidth_, nameWidthOf(n, boldMetrics, categoryWidths));
        else
            nameWidth_ = std::max(nameWidth_, nameWidthOf(n, normalMetrics, nameWidths));
    }
}

void Tabulon::Paint() {
    const bool savedBusy = cellBusy_;
    reselectRow_ = -1;
    if (rowCount_ == 0)
        return;
    // Hiding the pane would take the keyboard from the editor while it is being typed into.
    if (!EditorHasKeyboard())
        picture1_->hide();
    if (mode_ != Alphabetic) {
        SortCategorized();
        grid_->setColWidth(0, grid_->rowHeight());
    } else {
        SortAlphabetic();
        grid_->setColWidth(0, 0);
    }
    grid_->setRows(std::max(1, shownCount_));
    // The grid's rows get their cells when first shown or used, from the order and colours of
    // now: a paint costs the rows in view, not all rows.
    gridOrder_ = DisplayOrder();
    window_ = sys::Window(this);
    windowText_ = sys::WindowText(this);
    grayText_ = sys::GrayText(this);
    grid_->refill();

    const std::vector<int>& order = gridOrder_;
    int target = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const PropertyRow& r = rows_[static_cast<size_t>(order[i])];
        if (r.Kind != kCategoryRow && isSelected(r)) {
            target = static_cast<int>(i);
            break;
        }
    }
    if (target < 0) {
        target = 0;
        if (!order.empty())
            noteSelected(order.front());
    }

    fullHeight_ = shownCount_ * grid_->rowHeight();
    cellBusy_ = true;
    layoutGridPane();

    grid_->setRowHeight(editBox_->height() - 1);
    measureNames();
    grid_->setCurrent(target, 1);
    layoutGridPane();
    cellBusy_ = savedBusy;
    grid_->show();
    picture1_->show();
    grid_->update();
    cellEntry();
}

} // namespace qel
