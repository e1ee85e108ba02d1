#pragma once
// The transaction dialog: one frame editor ("FrameEdit1") filling the window, under a menu with
// OK and Cancel (Ctrl+Q). The caller fills the frame editor through the first three members and
// calls ShowMe, which shows the dialog modally and hands back the edited values.
#include "plugin/editors/frame/FrameEdit.h"

#include <QDialog>

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class frmTransaction : public QDialog {
    Q_OBJECT
public:
    explicit frmTransaction(QWidget* parent = nullptr);

    void ClearFrames();
    void AddSection(const QString& Name);
    void AddFrameObject(const QString& Name, const QString& OptName, int16_t iType,
                        const QString& Value, double Min, double Max, const QString& List,
                        const QString& ListData, int32_t FrameObjectID);
    // Shows the dialog modally. After OK: element 0 empty, then the values of the cells in the
    // order they were added (the cell being edited is committed and checked first). After
    // Cancel, Ctrl+Q or the close box: the one empty element. Only an OK given during this call
    // counts.
    std::vector<std::string> ShowMe(int32_t InstanceType, pugi::xml_node Options,
                                    pugi::xml_node Config);

    FrameEdit* frameEdit() const { return FrameEdit1; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    FrameEdit* FrameEdit1;
    bool ok_ = false;
};

} // namespace kiv
