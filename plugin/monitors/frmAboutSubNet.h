#pragma once
// The sub-network status window: the gateway's eight sub-network status items beside their names,
// read again on "Update". Relabelled by the language control when it is made.
#include <QDialog>

#include <array>

#include <pugixml.hpp>

class QLabel;
class QPushButton;

namespace kiv {

class gwycfgDecl;

class frmAboutSubNet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kItems = 8;

    explicit frmAboutSubNet(gwycfgDecl& link, QWidget* parent = nullptr);
    ~frmAboutSubNet() override;

    // Fills the window (with the wait box while it reads) and shows it modally.
    void ShowMe(pugi::xml_node CurrentOptions);
    // The filling steps of ShowMe, without showing the window.
    void Fill(pugi::xml_node CurrentOptions);

    QLabel& nameLabel(int i) const { return *lblName[static_cast<size_t>(i)]; }
    QLabel& valueLabel(int i) const { return *lblValue[static_cast<size_t>(i)]; }
    QPushButton& updateButton() const { return *cmdUpdate; }

public slots:
    void ReadSubNetStatus();

protected:
    void done(int result) override;

private:
    void showUnknown();

    gwycfgDecl& link_;
    std::array<QLabel*, kItems> lblName{};
    std::array<QLabel*, kItems> lblValue{};
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    bool closed_ = false;
};

} // namespace kiv
