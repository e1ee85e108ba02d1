/*
 * Loads the language files of one application from a folder, picks the current one by locale
 * identifier and writes its numbered texts into Qt widgets. Once path and application identifier
 * are both set, the scan fills files_ in name order, finds the fallback position and runs the
 * language selection, which sets the current position, character set and font figures. Text
 * lookups ask the current file first, then the fallback. LoadResStrings gathers a window's
 * controls, lets signal handlers veto changes, then scales fonts and replaces captions through
 * those lookups. Positions are one-based in current_ and fallback_ but zero-based in files_ and in
 * the language combo box.
 */
#include "Parlance.h"

#include "LngReader.h"
#include "platform/AutomationError.h"
#include "platform/CodePage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

namespace qel {

namespace {

constexpr const char* kSource = "Parlance";

// Maps an ANSI code page to the character set number kept in CharSet; a page without a case of its
// own, such as 1252, gives 0.
int16_t CodePageToCharSet(int codePage) {
    switch (codePage) {
    case 932:
        return 128;
    case 936:
        return 134;
    case 949:
        return 129;
    case 950:
        return 136;
    case 1250:
        return 238;
    case 1251:
        return 204;
    case 1253:
        return 161;
    case 1254:
        return 162;
    case 1255:
        return 177;
    case 1256:
        return 178;
    case 1257:
        return 186;
    default:
        return 0;
    }
}

// A value counts as a number when it converts to a 32-bit integer: an integer, a real number
// (rounded half to even) or a text holding one.
std::optional<int32_t> toInt32(const QVariant& v) {
    // No value means "not a number", which callers keep apart from 0: some rules accept 0 as a
    // text number, others do not.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    double d = 0;
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return std::nullopt;
        // The C locale is tried first, so "2.5" reads the same on every system; only when that
        // fails does the default locale get a turn, so "2,5" works under a German one.
        d = QLocale::c().toDouble(s, &ok);
        if (!ok)
            d = QLocale().toDouble(s, &ok);
        break;
    }
    default:
        return std::nullopt;
    }
    // Text such as "inf" or "nan" can convert without an error, so a finite result is checked for
    // separately.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. The range is tested after rounding because the cast is undefined for values outside 32
    // bits.
    const double r = std::nearbyint(d);
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<int32_t>(r);
}

// Reads one entry of a list property. A missing property, an index past the end of a short list
// and an entry that is not a number all give no value, so the caller leaves that tab or column
// alone.
std::optional<int32_t> listEntry(const QObject* o, const char* property, int index) {
    const QVariant v = o->property(property);
    if (!v.isValid())
        return std::nullopt;
    const QVariantList list = v.toList();
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return toInt32(list[index]);
}

// The presence of a property counts here, not its content: a widget with an unusable number is
// still a control and still gets its signal and font scaling.
bool hasTextProperties(const QObject* o) {
    return o->property(kTextIdProperty).isValid() || o->property(kTipIdProperty).isValid() ||
           o->property(kColumnTextIdsProperty).isValid() ||
           o->property(kTabTextIdsProperty).isValid() || o->property(kTabTipIdsProperty).isValid();
}

// Whether a widget lies on the form itself rather than on another window parented to it (a dialog,
// a popup). The form need not be a top-level window: a page embedded in another window is
// relabelled as a whole too.
bool onForm(const QWidget* w, const QWidget* form) {
    // The loop ends at the form before testing isWindow, so a top-level form does not exclude its
    // own children. Running out of parents leaves w null, which differs from the form and gives
    // false.
    for (; w && w != form; w = w->parentWidget()) {
        if (w->isWindow())
            return false;
    }
    return w == form;
}

// The controls of a window: named widgets on it (Qt's own inner parts excluded) and widgets that
// carry text numbers.
bool isControlOf(QWidget* w, QWidget* form) {
    if (!onForm(w, form))
        return false;
    if (hasTextProperties(w))
        return true;
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The tool tip number of a widget or action: its "tipId", else the tool tip itself.
template <typename T> std::optional<int32_t> tipNumber(const T* o) {
    const QVariant tip = o->property(kTipIdProperty);
    // A "tipId" that is present decides alone: when it holds no number the result is empty, and
    // the tool tip text is not consulted.
    if (tip.isValid())
        return toInt32(tip);
    return toInt32(QVariant(o->toolTip()));
}

} // namespace

Parlance::Parlance(QObject* parent) : QObject(parent) {}

// Defined here because the header only forward-declares LngReader, and destroying the unique_ptr
// members of files_ needs the complete type.
Parlance::~Parlance() = default;

void Parlance::setPath(const std::string& path) {
    path_ = path;
    // Path and application identifier may come in either order; the first call only stores its
    // value and the second one scans. Once both are set, each further call scans again.
    if (appIdSet_)
        ScanLanguageFolder();
    pathSet_ = true;
}

void Parlance::setAppID(const std::string& appId) {
    appId_ = appId;
    if (pathSet_)
        ScanLanguageFolder();
    appIdSet_ = true;
}

// Rebuilds files_ from the folder, then repeats the selection with the stored identifier, since
// positions from an earlier list mean nothing in the new one.
void Parlance::ScanLanguageFolder() {
    files_.clear();
    if (!path_.empty() && (path_.back() == '\\' || path_.back() == '/'))
        path_.pop_back();

    // Directory order differs between file systems; sorting by name keeps the choice between
    // files that list the same locale reproducible.
    const std::filesystem::path folder(path_.empty() ? std::string("/") : path_);
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads end the loop instead of throwing, so a folder that does not exist
    // gives an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && QString::fromStdString(name.substr(name.size() - 4))
                                        .compare(".lng", Qt::CaseInsensitive) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c =
            QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
        // Names that differ only in case compare equal above; the plain comparison then fixes
        // their order, which makes the sort independent of the directory order.
        return c != 0 ? c < 0 : a < b;
    });

    const QString app = QString::fromStdString(appId_);
    fallback_ = 1;
    for (const std::string& name : names) {
        auto reader = std::make_unique<LngReader>();
        reader->Path = (folder / name).string();
        try {
            reader->Parse(app);
        } catch (const std::exception& e) {
            // One unreadable file must not take the texts of every other language with it.
            qWarning("Language file %s skipped: %s", reader->Path.c_str(), e.what());
            continue;
        }
        // The folder may hold files of several applications. The comparison is case-sensitive, and
        // a file that does not match is dropped together with its reader.
        if (reader->FileAppID != app)
            continue;
        files_.push_back(File{name, std::move(reader)});
    }
    // The fallback is the last file whose first identifier is 0, or position 1 if there is none.
    // With an empty list position 1 lies outside, and fileText answers with an empty text.
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].reader->LCID(1) == 0)
            fallback_ = static_cast<int>(i) + 1;
    }
    if (current_ > fileCount())
        current_ = 0;
    // Set before the selection, which can throw for an unknown stored identifier: the list is
    // complete by then and counts as scanned either way.
    scanned_ = true;
    setLCID(lcid_);
}

int32_t Parlance::IdentifyLanguage() const {
    return static_cast<int32_t>(lcidForQLocale(QLocale()));
}

// Works in two steps: the code page of the effective locale gives the character set, then the file
// search compares the identifier as passed in, not the effective one. A selection of 0 therefore
// looks for files that list 0.
void Parlance::setLCID(int32_t lcid) {
    const int32_t threadLocale = IdentifyLanguage();
    lcid_ = lcid;

    // 0 and the two "default" identifiers stand for the user interface locale.
    const int32_t effective = (lcid == 0 || lcid == 0x400 || lcid == 0x800) ? threadLocale : lcid;
    std::optional<int> codePage;
    // Negative identifiers are kept away from the unsigned cast and treated as having no code
    // page.
    if (effective >= 0)
        codePage = codePageForLcid(static_cast<uint32_t>(effective));
    if (!codePage) {
        // The two differ only when a default identifier was replaced by the user interface locale.
        // The default language must stay selectable on any system, so an unknown locale falls back
        // to the default code page there instead of throwing.
        if (effective != lcid)
            codePage = kDefaultCodePage;
        else
            throw AutomationError(rterr::InvalidCall, kSource,
                                  "Invalid procedure call or argument: unknown locale " +
                                      std::to_string(lcid));
    }
    CharSet = CodePageToCharSet(*codePage);

    // An exact match ends the search at once; a file listing 0 is only remembered while the search
    // goes on. With file 1 listing 1031 and file 2 listing 0 and 1033, a selection of 1036 ends at
    // file 2 through its 0, while 1031 stops at file 1.
    for (size_t i = 0; i < files_.size(); ++i) {
        const LngReader& r = *files_[i].reader;
        bool exact = false;
        for (int32_t k = 1; k <= r.LCIDCount; ++k) {
            const int32_t entry = r.LCID(k);
            if (entry == lcid_) {
                current_ = static_cast<int>(i) + 1;
                exact = true;
                break;
            }
            if (entry == 0)
                current_ = static_cast<int>(i) + 1;
        }
        if (exact)
            break;
    }

    FontFactor = CurrentFontFactor();
    fontScale_ = 1.0f;
    // The larger scale needs both a user interface locale of 1041 and a selection of 0 or 1041;
    // selecting 1033 on the same system gives 1.0.
    if (threadLocale == 1041 && (lcid_ == 0 || lcid_ == 1041))
        fontScale_ = 1.2f;
}

int32_t Parlance::CurrentFontFactor() const {
    // Without a current file the factor is 100, which scaleFont treats as no change.
    if (current_ < 1 || current_ > fileCount())
        return 100;
    return files_[static_cast<size_t>(current_ - 1)].reader->FontFactor;
}

QString Parlance::fileText(int position, int32_t ID) const {
    if (position < 1 || position > fileCount())
        return {};
    // ResStr can throw for a file that was never read. Turning that into an empty text is what
    // lets GetString and GetQString promise not to throw for it.
    try {
        return files_[static_cast<size_t>(position - 1)].reader->ResStr(ID);
    } catch (const std::exception&) {
        return {};
    }
}

QString Parlance::GetQString(int32_t ID) const {
    const QString text = fileText(current_, ID);
    // A key with an empty value is treated like a missing key, so the fallback text appears
    // instead of a blank caption.
    if (!text.isEmpty())
        return text;
    return fileText(fallback_, ID);
}

std::string Parlance::GetString(int32_t ID) const {
    return GetQString(ID).toStdString();
}

std::string Parlance::LanguageCaption() const {
    if (!scanned_)
        throw AutomationError(rterr::SubscriptOutOfRange, kSource, "Subscript out of range");
    if (current_ < 1 || current_ > fileCount())
        throw AutomationError(rterr::ObjectNotSet, kSource,
                              "Object variable or With block variable not set");
    return files_[static_cast<size_t>(current_ - 1)].reader->Caption.toStdString();
}

void Parlance::FillLangCombo(QComboBox* Combo1, int32_t SelectedLCID) {
    if (!Combo1)
        throw AutomationError(rterr::ObjectNotSet, kSource,
                              "Object variable or With block variable not set");
    const int32_t wanted = SelectedLCID == -1 ? lcid_ : SelectedLCID;
    // Filling and selecting is no user's choice: the combo box raises no change signal.
    const QSignalBlocker blocker(Combo1);
    Combo1->clear();
    // Items are added in files_ order without gaps, because ReadLangCombo uses the item index
    // directly as an index into files_.
    for (const File& f : files_)
        Combo1->addItem(f.reader->Caption);
    for (size_t i = 0; i < files_.size(); ++i) {
        const LngReader& r = *files_[i].reader;
        for (int32_t k = 1; k <= r.LCIDCount; ++k) {
            // A file is found by any identifier it lists, and the first such file wins.
            if (r.LCID(k) == wanted) {
                Combo1->setCurrentIndex(static_cast<int>(i));
                return;
            }
        }
    }
    // An empty list needs -1, the index Qt uses for no selection.
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
}

int32_t Parlance::ReadLangCombo(QComboBox* Combo1) const {
    if (!Combo1)
        throw AutomationError(rterr::ObjectNotSet, kSource,
                              "Object variable or With block variable not set");
    if (!scanned_)
        throw AutomationError(rterr::SubscriptOutOfRange, kSource, "Subscript out of range");
    const int index = Combo1->currentIndex();
    if (index < 0)
        throw AutomationError(rterr::ObjectNotSet, kSource,
                              "Object variable or With block variable not set");
    if (index >= fileCount())
        throw AutomationError(rterr::SubscriptOutOfRange, kSource, "Subscript out of range");
    // Returns the file's first identifier, not the one it was selected by: a file listing 1031 and
    // 2055 that was preselected through 2055 reads back as 1031.
    return files_[static_cast<size_t>(index)].reader->LCID(1);
}

// ---- Relabelling ---------------------------------------------------------------------------

void Parlance::scaleFont(QWidget* w) {
    const QVariant base = w->property(kBaseFontSizeProperty);
    // A missing property converts to 0. That is the case for widgets whose font is set in pixels,
    // as their point size is not positive and LoadResStrings records no base; such fonts stay as
    // they are.
    const double baseSize = base.toDouble();
    if (baseSize <= 0)
        return;
    // Always computed from the remembered base, not from the present size, so repeated calls do
    // not add up. A base of 10 points with scale 1.2 and factor 90 gives 10.8.
    double size = baseSize * static_cast<double>(fontScale_);
    if (FontFactor != 100)
        size = size * FontFactor / 100.0;
    // Before the first language selection scale and factor are 0: no font of size 0.
    if (size <= 0)
        return;
    // Setting a font makes its size the widget's own and passes it on to children, so a size that
    // already fits is left untouched.
    if (std::abs(w->font().pointSizeF() - size) < 1e-6)
        return;
    QFont f = w->font();
    f.setPointSizeF(size);
    w->setFont(f);
}

void Parlance::relabelAction(QAction* action, bool inToolbar) {
    QVariant tag = action->property(kTextIdProperty);
    // The menu's own "textId" is read only when its action has none; if both carry one, the
    // action's number wins.
    if (!tag.isValid() && action->menu())
        tag = action->menu()->property(kTextIdProperty);
    if (const auto n = toInt32(tag); n && *n > 0)
        action->setText(GetQString(*n));
    // Reads the caption after the step above, so it acts on whatever text stands there now. A
    // caption that was a number is replaced by its text, so only "textId" lets an item follow a
    // later change of language.
    if (const auto n = toInt32(QVariant(action->text())); n && *n > 0)
        action->setText(GetQString(*n));
    if (inToolbar) {
        // Runs after the caption is set because QAction derives its tool tip from its text when
        // none was given; with a caption of "1162" still in place, that number would be taken for
        // the tip too.
        if (const auto n = tipNumber(action))
            action->setToolTip(GetQString(*n));
    }
}

// The first matching kind decides and returns, so the order of the tests matters: a check box is
// also a QAbstractButton and has to be caught before the general button rule at the end.
void Parlance::relabelWidget(QWidget* w, bool isForm) {
    const auto tag = toInt32(w->property(kTextIdProperty));
    if (isForm) {
        if (tag)
            w->setWindowTitle(GetQString(*tag));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (tag)
            label->setText(GetQString(*tag));
        return;
    }
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
        if (tag && *tag > 0)
            check->setText(GetQString(*tag));
        if (const auto n = toInt32(QVariant(check->text())); n && *n > 0)
            check->setText(GetQString(*n));
        return;
    }
    QTabBar* bar = qobject_cast<QTabBar*>(w);
    auto* tabs = qobject_cast<QTabWidget*>(w);
    // The captions live in the inner tab bar, but the number lists are read from w, so for a
    // QTabWidget they belong on the tab widget itself.
    if (tabs)
        bar = tabs->tabBar();
    if (bar) {
        for (int i = 0; i < bar->count(); ++i) {
            if (const auto n = listEntry(w, kTabTextIdsProperty, i); n && *n > 0)
                bar->setTabText(i, GetQString(*n));
            if (const auto n = toInt32(QVariant(bar->tabText(i))); n && *n > 0)
                bar->setTabText(i, GetQString(*n));
            std::optional<int32_t> tip = listEntry(w, kTabTipIdsProperty, i);
            // The tool tip text is tried only when the whole list property is absent. With a list
            // present, an entry without a number leaves that tab's tip unchanged.
            if (!tip && !w->property(kTabTipIdsProperty).isValid())
                tip = toInt32(QVariant(bar->tabToolTip(i)));
            if (tip)
                bar->setTabToolTip(i, GetQString(*tip));
        }
        return;
    }
    if (auto* toolbar = qobject_cast<QToolBar*>(w)) {
        for (QAction* a : toolbar->actions()) {
            // Separators have no caption, and an embedded widget is a child of the toolbar that is
            // handled as a control of its own if it qualifies.
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
                continue;
            bool cancel = false;
            emit SetControlCaption(a, cancel);
            if (!cancel)
                relabelAction(a, true);
        }
        return;
    }
    // Only tree and table views have headers to fill; other item views, such as lists, go on to
    // the general tool tip rule below.
    if (auto* view = qobject_cast<QAbstractItemView*>(w);
        view && (qobject_cast<QTreeView*>(w) || qobject_cast<QTableView*>(w))) {
        if (QAbstractItemModel* model = view->model()) {
            const int columns = model->columnCount();
            for (int c = 0; c < columns; ++c) {
                if (const auto n = listEntry(w, kColumnTextIdsProperty, c))
                    model->setHeaderData(c, Qt::Horizontal, GetQString(*n));
            }
        }
        return;
    }
    // A widget of none of these three kinds ignores "textId" but can still receive a tool tip.
    if (tag && *tag > 0) {
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(GetQString(*tag));
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(GetQString(*tag));
        else if (auto* dock = qobject_cast<QDockWidget*>(w))
            dock->setWindowTitle(GetQString(*tag));
    }
    if (const auto n = tipNumber(w); n && *n > 0)
        w->setToolTip(GetQString(*n));
}

// Gathers controls and menus first, records fonts, and only then changes anything. An exception
// ends the pass with a logged warning; what was relabelled before it stays so.
void Parlance::LoadResStrings(QWidget* frm) {
    if (!frm)
        return;
    try {
        // Controls in collection order: the window's widgets depth first, in creation order.
        QList<QWidget*> controls;
        for (QWidget* w : frm->findChildren<QWidget*>()) {
            if (qobject_cast<QMenu*>(w))
                continue;
            // Menu bars are taken even without a name, because their items have to be reached;
            // whether the bar itself counts as a control is tested again in the loop below.
            if (isControlOf(w, frm) || qobject_cast<QMenuBar*>(w))
                controls.append(w);
        }
        // Context menus owned by the window (not reached through a menu bar).
        QList<QMenu*> menus;
        for (QMenu* m : frm->findChildren<QMenu*>()) {
            QWidget* owner = m->parentWidget();
            // A submenu's parent is usually another menu, so the climb goes on to the first widget
            // that is not a menu, and that one must lie on the form.
            while (qobject_cast<QMenu*>(owner))
                owner = owner->parentWidget();
            if (owner && onForm(owner, frm))
                menus.append(m);
        }

        // Every font is scaled from the size it had at the first relabelling, and all sizes are
        // remembered before any font changes: a parent's new font reaches children that have no
        // font of their own.
        QHash<QWidget*, QFont> before;
        for (QWidget* w : QList<QWidget*>{frm} + controls) {
            if (!w->property(kBaseFontSizeProperty).isValid() && w->font().pointSizeF() > 0)
                w->setProperty(kBaseFontSizeProperty, w->font().pointSizeF());
            before.insert(w, w->font());
        }

        bool cancel = false;
        emit SetFormCaption(frm, cancel);
        // A cancelled form keeps its title and font, but its controls are still processed.
        if (!cancel) {
            relabelWidget(frm, true);
            scaleFont(frm);
        }

        QSet<QAction*> doneMenuItems;
        std::function<void(QAction*)> menuItem = [&](QAction* a) {
            // A menu can be reached both from a menu bar and from the list of owned menus.
            // Remembering each action keeps its signal from being raised twice and its caption
            // from being replaced twice.
            if (a->isSeparator() || doneMenuItems.contains(a))
                return;
            doneMenuItems.insert(a);
            bool skip = false;
            emit SetControlCaption(a, skip);
            if (!skip)
                relabelAction(a, false);
            // A submenu is entered even when a handler cancelled its own entry, so a cancel covers
            // one item and not those below it.
            if (QMenu* sub = a->menu()) {
                for (QAction* child : sub->actions())
                    menuItem(child);
            }
        };

        for (QWidget* w : controls) {
            if (auto* bar = qobject_cast<QMenuBar*>(w)) {
                for (QAction* a : bar->actions())
                    menuItem(a);
                if (!isControlOf(w, frm))
                    continue;
            }
            bool skip = false;
            emit SetControlCaption(w, skip);
            if (skip) {
                // The form's or a parent's new font may already have reached this control by
                // inheritance, so leaving it unchanged means putting the recorded font back.
                if (w->font() != before.value(w))
                    w->setFont(before.value(w));
                continue;
            }
            scaleFont(w);
            relabelWidget(w, false);
        }
        for (QMenu* m : menus)
            menuItem(m->menuAction());
    } catch (const std::exception& e) {
        qWarning("Relabelling %s stopped: %s", qPrintable(frm->objectName()), e.what());
    }
}

} // namespace qel
