#pragma once
// The plug-in's about box: product name and version, the plug-in file's version and revision,
// what the gateway reports about its sub-network and fieldbus sides, and the vendor's web link.
// Made and shown without ShowMe (from the controls' "About") it shows only the language texts and
// the plug-in's version; the gateway values stay "unknown".
#include <QDialog>

#include <pugixml.hpp>

class QLabel;
class QPushButton;

namespace kiv {

class HyperLabel;
class gwycfgDecl;

// The plug-in file's own version numbers.
struct PluginFileVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
    // The numbers this build carries.
    static PluginFileVersion build();
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr,
                      PluginFileVersion version = PluginFileVersion::build());
    ~frmAbout() override;

    // The vendor's web address: shown, and opened on a click when it is an http or https address.
    // An empty one leaves the invitation line and the link out.
    void setVendorURL(const std::string& url);
    // Fills the window from the gateway and shows it modally.
    void ShowMe(gwycfgDecl& link, const QString& TotalVersion, const QString& ProductName,
                pugi::xml_node CurrentOptions);
    // The filling steps of ShowMe, without showing the window.
    void Fill(gwycfgDecl& link, const QString& TotalVersion, const QString& ProductName,
              pugi::xml_node CurrentOptions);

    // The labels by objectName (tests and screenshots).
    QLabel& label(const char* name) const;
    HyperLabel& link() const { return *HyperLabel2; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* addLabel(const char* name, int left, int top, int width, int32_t textId,
                     const QString& design = {});
    void ShowModuleIdentity(gwycfgDecl& link);

    pugi::xml_node options_;
    HyperLabel* HyperLabel2;
    QPushButton* cmdClose;
};

} // namespace kiv
