#pragma once
// The service window "KIV Status": the fieldbus module's 32 information bytes with their field
// names, read again on "Update". Texts are fixed (not relabelled).
#include <QDialog>

#include <pugixml.hpp>

class QPushButton;
class QTableWidget;

namespace kiv {

class gwycfgDecl;

class frmKIVStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmKIVStatus(gwycfgDecl& link, QWidget* parent = nullptr);
    ~frmKIVStatus() override;

    // Fills the window and shows it modally; it closes through its close box only.
    void ShowMe(pugi::xml_node CurrentOptions);
    // The filling steps of ShowMe, without showing the window.
    void Fill();

    QTableWidget& grid() const { return *MSFlexGrid1; }
    QPushButton& updateButton() const { return *cmdUpdate; }

public slots:
    void ReadInformationGrid();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    gwycfgDecl& link_;
    QTableWidget* MSFlexGrid1;
    QPushButton* cmdUpdate;
    bool closed_ = false;
};

} // namespace kiv
