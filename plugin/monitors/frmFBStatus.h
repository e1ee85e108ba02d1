#pragma once
// The service window "Status": the gateway's 16 status bytes with their names, and the writing of
// one byte of fieldbus data at a chosen address. Texts are fixed (not relabelled).
#include <QDialog>

#include <pugixml.hpp>

class QPushButton;
class QTableWidget;

namespace kiv {

class FrameObject;
class gwycfgDecl;

class frmFBStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmFBStatus(gwycfgDecl& link, QWidget* parent = nullptr);
    ~frmFBStatus() override;

    // Fills the window and shows it modally; it closes through its close box only.
    void ShowMe(pugi::xml_node CurrentOptions);
    // The filling steps of ShowMe, without showing the window.
    void Fill(pugi::xml_node CurrentOptions);

    QTableWidget& grid() const { return *MSFlexGrid1; }
    FrameObject& addressEditor() const { return *FrameObject1; }
    FrameObject& valueEditor() const { return *FrameObject2; }

public slots:
    void ReadStatusGrid();
    void Write();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void setValueRow(int row, const QString& name, FrameObject* editor);
    void placeButtons();

    gwycfgDecl& link_;
    QTableWidget* MSFlexGrid1;
    FrameObject* FrameObject1;
    FrameObject* FrameObject2;
    QPushButton* cmdWrite;
    QPushButton* cmdUpdate;
    bool closed_ = false;
};

} // namespace kiv
