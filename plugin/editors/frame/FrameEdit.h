#pragma once
// The frame editor: the values of the frame objects of one frame side by side in a three-row
// grid ("MSFlexGrid1"): row 0 names the frame object (its section, merged across the section's
// columns), row 1 the value, row 2 holds the value. One value editor ("FrameObject1") moves from
// column to column: entering a column sets it up for that value, leaving it takes the value back.
//
// After an edit of a Data or VariableDataObject section the whole section is checked against the
// gateway's memory areas and its byte-swap mode, and after an edit of an interval section its
// limits against each other; a failing edit is undone and its message shown (texts 1067 and
// 1171, title 1111). The control changes no document: its owner reads Values and writes them.
//
// A filling cycle is ClearFrames, then AddSection and AddFrameObject in column order, then Paint.
// Cell numbers run from 1 to the number of cells; callers keep to that range.
#include "common/COutlookBorder.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

class QLabel;
class QTableWidget;

namespace kiv {

class FrameObject;

class FrameEdit : public QWidget {
    Q_OBJECT
public:
    explicit FrameEdit(QWidget* parent = nullptr);
    ~FrameEdit() override;

    // Removes every cell; the grid keeps what it shows until the next Paint.
    void ClearFrames();
    // The following cells belong to a new section of this name.
    void AddSection(const QString& Name);
    void AddFrameObject(const QString& Name, const QString& OptName, int16_t iType,
                        const QString& Value, double Min, double Max, const QString& List,
                        const QString& ListData, int32_t FrameObjectID);
    // Keeps the frame's direction and the two documents for the checks and fills the grid.
    void Paint(int32_t InstanceType, pugi::xml_node Config, pugi::xml_node Options);
    // Leaves the current cell (its check, its value, its event), then gives element 0 empty
    // and element i the value of cell i. Errors of the check (a document it cannot read) pass to
    // the caller.
    std::vector<std::string> Values();
    QString Section(int16_t Index) const;
    QString ObjName(int16_t Index) const;
    int32_t ObjID(int16_t Index) const;
    // Sets the value and the shown text of the first cell with this section and display name
    // (without regard to case); nothing when there is none.
    void Change(const QString& Section, const QString& Name, const QString& Text,
                const QString& Value);
    QString Caption() const;
    void NewCaption(const QString& caption);
    QColor BackColor() const;
    void NewColor(const QColor& colour);
    QFont Font() const;
    void NewFont(const QFont& font);
    // The screen position of the value editor's lower-left corner and its width, in twips.
    void GetDropdownPoint(int32_t& X, int32_t& Y, int32_t& Width) const;

    FrameObject* editor() const { return FrameObject1; }
    QTableWidget* grid() const { return MSFlexGrid1; }

signals:
    // After every commit of the value editor (also one the check undid), with the current
    // cell's property name; and on leaving a numeric, text or hex cell, with the cell number as
    // text in its place.
    void ValueChanged(const QString& OptName, int16_t SectionIndex, const QString& Text,
                      const QString& Value);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Cell {
        QString Section;
        int16_t SectionIndex = 0;
        QString Name;
        int16_t iType = 0;
        QString Value;
        double Min = 0;
        double Max = 0;
        QString List;
        QString ListData;
        int32_t FrameObjectID = 0;
        QString OptName;
    };

    void initEditor(const Cell& cell);
    void enterCell();
    void leaveCell();
    void focusEditor();
    void goToColumn(int col);
    void CheckEditedObject();
    void undo(int32_t text);
    double SectionValue(const QString& optName);
    void editorChanged();
    void editorKey(short& KeyCode, short& Shift);
    void placeEditor();
    void keepCurrentInView();
    void colourNameCell();
    void focusMoved(QWidget* old, QWidget* now);
    bool holds(const QWidget* w) const;
    void layoutParts();
    int current() const { return col_ + 1; }

    QWidget* Picture1;
    QLabel* Label1;
    QTableWidget* MSFlexGrid1;
    FrameObject* FrameObject1;
    qel::COutlookBorder outer_;
    qel::COutlookBorder captionFrame_;

    std::vector<Cell> cells_{1}; // index 0 is never used
    QString sectionName_;
    int16_t sectionCount_ = 0;
    int32_t instanceType_ = 0;
    pugi::xml_node config_;
    pugi::xml_node options_;
    int col_ = 0;
    bool busy_ = false;
    // The editor holds the current cell's value: set on entering, cleared on leaving.
    bool entered_ = false;
    bool hidden_ = false;
    // The editor lost its room while it held the keys, and the grid holds them meanwhile.
    bool parked_ = false;
    bool focus_ = false;
    int captionHeight_ = 0;
};

} // namespace kiv
