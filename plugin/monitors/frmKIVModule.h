#pragma once
// The fieldbus module's identity: its fieldbus type by name, serial number, software version and
// boot loader version, beside the plug-in's picture. Relabelled by the language control.
#include <QDialog>

#include <array>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

class QLabel;

namespace kiv {

class gwycfgDecl;

class frmKIVModule : public QDialog {
    Q_OBJECT
public:
    // Rows of the value labels.
    enum Row { FieldbusType, SerialNumber, SoftwareVersion, BootLoaderVersion, RowCount };

    explicit frmKIVModule(gwycfgDecl& link, QWidget* parent = nullptr);
    ~frmKIVModule() override;

    // Fills the window and shows it modally; it closes through its close box only.
    void ShowInfo(const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions);
    // The filling steps of ShowInfo, without showing the window.
    void Fill(const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions);

    QLabel& valueLabel(Row row) const { return *lblValue[row]; }
    QLabel& image() const { return *Image1; }

private:
    gwycfgDecl& link_;
    std::array<QLabel*, RowCount> lblValue{};
    QLabel* Image1;
};

} // namespace kiv
