#pragma once
// The property grid control: named, typed properties in rows, grouped under category rows, shown
// alphabetically or by category, edited in place, with a description pane below a splitter.
#include "CDividerCollection.h"
#include "TabulonTypes.h"

#include <QCollator>
#include <QFont>
#include <QHash>
#include <QKeySequence>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;
class QTabBar;

namespace qel {

class EditBox;
class FlexGrid;
class SplitterBar;

// One property or category row of the store.
struct PropertyRow {
    QString Category;
    QString Name;
    int Kind = 0;
    QString Value;
    double Min = 0;
    double Max = 0;
    QString Alternatives;
    QString HeadLine;
    QString Body;
    // What the row stands for, as the container named it when it added the row; empty when it
    // gave none. Rows of the same name are told apart by it.
    QString Key;
    short Prev = 0;
    short Next = 0;
    short Expanded = 0;
};

class Tabulon : public QWidget {
    Q_OBJECT
    // Readable from outside the program (the test window driver).
    Q_PROPERTY(int rowCount READ RowCount)
public:
    static constexpr int kCategoryRow = 5;
    static constexpr int kMaxRows = 32766;

    explicit Tabulon(QWidget* parent = nullptr);
    ~Tabulon() override;

    QString Caption(int index) const;
    void setCaption(int index, const QString& newCaption);
    // Throws AutomationError (overflow) when the store would pass its row limit. `key` names
    // what the row stands for: the row keeps it, the events report the row, and the row made
    // current again after a refill is the one of the same key.
    void Add(const QString& name, int iType, const QString& value = {}, double min = 0,
             double max = 1, const QString& alternatives = {}, const QString& headLine = {},
             const QString& body = {}, const QString& category = {}, const QString& key = {});
    // The value of the first row of that name: rows of the same name need row(line).Value.
    QString Value(const QString& name) const;
    void Paint();
    // Empties the store. What was being typed into the editor is forgotten: take it first with
    // typedValue() to give it back to the row after the refill.
    void clear();
    bool Exist(const QString& name) const;
    void Refresh();
    bool Validate();
    void TakeKey(short keycode, short shift);
    Modes Mode() const { return mode_; }
    void setMode(int newMode);
    bool ShowTips() const { return showTips_; }
    void setShowTips(bool newST) { showTips_ = newST; }
    QFont Font() const { return font(); }
    void SetFont(const QFont& newFont) { setFont(newFont); }

    // Read-only views of the control's state.
    int RowCount() const { return rowCount_; }
    int ShownCount() const { return shownCount_; }
    int SplitterPos() const { return splitterPos_; }
    int NameWidth() const { return nameWidth_; }
    int CategoryWidth() const { return categoryWidth_; }
    QString SelectedName() const { return selectedName_; }
    // The key of the row that Paint makes current again; empty when that row has none.
    QString SelectedKey() const { return selectedKey_; }
    bool HasFocus() const { return hasFocus_; }
    // Whether the value editor is open with the keyboard (the window's, also while another
    // window has it for a moment) or with its list open: what it holds is being typed or chosen.
    bool EditorHasKeyboard() const;
    // A value typed into the current row's editor and not yet committed: the row's key and
    // name, the text as it stands and where the cursor stood.
    struct TypedValue {
        QString key;
        QString name;
        QString text;
        int cursor = 0;
        bool keyboard = false;
    };
    std::optional<TypedValue> typedValue() const;
    // Gives the current row's editor back what was typed into it, the keyboard with it where it
    // had it, when the row is the one of that key and name and still takes typing; false
    // otherwise, and nothing changes.
    bool resumeTyping(const TypedValue& typed);
    const PropertyRow& row(int storeNumber) const {
        return rows_.at(static_cast<size_t>(storeNumber));
    }
    // Store numbers in display order, from ListHead through Next.
    std::vector<int> DisplayOrder() const;
    const CDividerCollection& Collapsed() const { return collapsed_; }
    FlexGrid* grid() const { return grid_; }
    EditBox* editBox() const { return editBox_; }
    QWidget* keyFocusBox() const { return picture4_; }
    QTabBar* tabBar() const { return tabBar_; }
    SplitterBar* splitterBar() const { return splitter_; }
    QWidget* gridPane() const { return picture1_; }
    QWidget* descriptionPane() const { return picture2_; }
    QScrollBar* gridScrollBar() const { return vscroll1_; }
    QScrollBar* descriptionScrollBar() const { return vscroll2_; }
    QLabel* headLineLabel() const { return label2_; }
    QLabel* bodyLabel() const { return label3_; }

signals:
    // `line` is the store number of the row that changed (its row(line).Key and .Value), as
    // Click reports it; also in InvalidPropertyValue.
    void Change(const QString& propertyName, int propertyType, short line);
    void KeyDown(short& keycode, short& shift);
    void KeyPress(short& keyAscii);
    void KeyUp(short& keycode, short& shift);
    void Click(short line);
    void InvalidPropertyValue(QString& invalidValue, QString& resetValue, QString& propertyName,
                              int& propertyType, bool& ignore, short line);
    // The keyboard moved from the control to another control of its window (the container
    // commits a pending edit on it); not when the window itself loses the keyboard.
    void LostFocus();
    // The value editor gave up the keyboard: its edit has been committed or cancelled.
    void EditorClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ordering and painting
    void rebuildList();
    QString sortText(const PropertyRow& r) const;
    void SortAlphabetic();
    void SortCategorized();
    void UnlinkRow(int n);
    void ToggleCategory(int n);
    void SetNameColumnWidth(int width);
    int currentStoreRow() const;
    // The row Paint makes current again: the one of that key, or without a key the first one of
    // that name.
    void noteSelected(int n);
    bool isSelected(const PropertyRow& r) const;
    void fillGridRow(int gridRow);
    void measureNames();
    int nameWidthOf(int n, const QFontMetrics& metrics, QHash<QString, int>& known);
    bool plainKey(const PropertyRow& r, std::string& key) const;
    // interaction
    void cellEntry();
    void cellLeave();
    void gridClick();
    void gridDblClick();
    void focusBoxKeyDown(short code, short shift);
    void focusBoxKeyPress(short ascii);
    void focusBoxKeyUp(short code, short shift);
    bool rowTakesShortcut(QKeySequence::StandardKey key) const;
    void editorKeyUp(short& code, short& shift);
    void editorChange();
    void editorInvalid(QString& invalidValue, QString& resetValue);
    void focusChanged(QWidget* old, QWidget* now);
    // Raises EditorClosed when the editor has just stopped being used.
    void noteEditorUse();
    void tabClicked(int index);
    void colourCurrentCell();
    // layout
    void firstPaint();
    void layoutControl();
    void layoutGridPane();
    void LayoutDescription();
    void PlaceEditor();
    void EnsureRowVisible();
    void splitterMoved(int& pos);
    bool paintDescriptionPane();
    int scrollBarWidth() const;

    // The sorted store numbers of one mode and the keys they were sorted by, one per store row:
    // plain keys while every text has one, else collation keys. Names and categories never
    // change once added, so all hold until clear().
    struct SortedOrder {
        std::vector<std::string> plainKeys;
        std::vector<QCollatorSortKey> keys;
        std::vector<int> order;
    };

    std::vector<PropertyRow> rows_;
    std::vector<int> categoryRows_;
    // The category row of each store row (its own number for a category row).
    std::vector<int> categoryOf_;
    // Category texts already looked up: the texts compare equal to their row's name.
    QHash<QString, int> categoryByText_;
    SortedOrder sorted_[2];
    // Store numbers of the grid's rows as the last paint laid them out, and the colours it used.
    std::vector<int> gridOrder_;
    QColor window_;
    QColor windowText_;
    QColor grayText_;
    // Widths of names per store row, in the font they were measured with.
    QFont measuredFont_;
    std::vector<int> rowWidths_;
    int rowCount_ = 0;
    int listHead_ = 1;
    int listTail_ = 0;
    int shownCount_ = 0;
    QString defaultCategory_;
    Modes mode_ = Alphabetic;
    bool showTips_ = true;
    QString selectedName_;
    QString selectedKey_;
    int reselectRow_ = -1;
    // The store row the editor was last prepared for: while it stays open on that row, a new
    // layout moves it and leaves what it holds alone.
    int editorRow_ = -1;
    bool cellBusy_ = false;
    bool keyToEditor_ = false;
    bool hasFocus_ = false;
    bool editorHadKeyboard_ = false;
    int nameWidth_ = 0;
    int categoryWidth_ = 0;
    int splitterPos_ = 0;
    bool firstPainted_ = false;
    int layoutHeight_ = 0;
    int fullHeight_ = 0;
    CDividerCollection collapsed_;
    QCollator collator_;
    // Whether plain keys order texts of blanks, ASCII digits and letters as collator_ does.
    bool plainKeysMatch_ = false;

    QWidget* tabStrip_;
    QTabBar* tabBar_;
    QWidget* picture1_;
    FlexGrid* grid_;
    EditBox* editBox_;
    QScrollBar* vscroll1_;
    QWidget* picture2_;
    QWidget* picture3_;
    QLabel* label2_;
    QLabel* label3_;
    QScrollBar* vscroll2_;
    QWidget* picture4_;
    SplitterBar* splitter_;
    QPixmap minus_;
    QPixmap plus_;
};

} // namespace qel
