#pragma once
// The gateway information window: the product data over the vendor picture, and what the
// gateway's status record says of its firmware version, sub-network type and protocol. Online it
// reads the status record behind a please-wait box; offline, or when the read gives no more than
// one byte, it shows "Unknown" (text 1125) for the version and the list names of code 0.
#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

class QLabel;

namespace kiv {

class PluginState;

class frmModule : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 9;

    // state: the link the status record is read through, the texts and the language control.
    explicit frmModule(PluginState& state, QWidget* parent = nullptr);
    ~frmModule() override;

    // Fills the window and shows it modally until the user closes it.
    void ShowInfo(const std::string& VendorName, const std::string& VendorNumber,
                  const std::string& ProductName, const std::string& ProductVersion,
                  const std::string& ProductRevision, const std::string& ProductNumber,
                  const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions);

    // The value shown in a row (0-based, top to bottom).
    QString value(int row) const;

private:
    void fill(const std::array<std::string, kRows>& values, const qel::PicturePtr& picture);

    PluginState& state_;
    QLabel* Image1 = nullptr;
    std::array<QLabel*, kRows> captions_{};
    std::array<QLabel*, kRows> values_{};
};

// What the window shows of a status record: the firmware version "major.minor" (empty when the
// record holds no more than one byte) and the two codes as unsigned 16-bit numbers.
struct ModuleStatus {
    std::string FirmwareVersion;
    uint16_t SubNetworkType = 0;
    uint16_t Protocol = 0;
    static ModuleStatus fromBytes(const std::vector<uint8_t>& answer);
};

} // namespace kiv
