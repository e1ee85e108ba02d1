#pragma once
// The network monitor's memory map: the used parts of the gateway's input, output and general
// areas drawn side by side as grids of byte cells, coloured by the ticked transactions of the
// node panels (in, out, collision, trigger and counter bytes, the fieldbus handshake bytes), with
// a legend below. Offline: it reads the configuration and options documents only.
// Use: Init once, then per refresh Clear, Fill for every panel in order, Paint.
#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/COutlookBorder.h"
#include "plugin/monitors/PackedAreaModel.h"

class QLabel;
class QStatusBar;
class QTableWidget;

namespace kiv {

class DPColorGrid : public QWidget {
    Q_OBJECT
public:
    // Mark codes of the map.
    enum MarkCode : uint8_t { Free = 0, Out = 1, In = 2, Collision = 3, TriggerOrCounter = 4 };
    static constexpr int kCellTwips = 150;
    static constexpr int kRowTwips = 165;

    explicit DPColorGrid(QWidget* parent = nullptr);

    // Takes the area sizes and counter addresses of the configuration (kept until destruction,
    // like the two documents) and the legend's texts. MessageScheme does not affect the map.
    void Init(int32_t MessageScheme, pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig,
              const std::string& InName, const std::string& OutName);
    // Marks the data objects of the elements with these keys under Node, the trigger bytes of all
    // of Node's triggered transactions, and with LastNode the two counter bytes. Never clears.
    void Fill(const std::vector<std::string>& NodeKeys, bool LastNode, pugi::xml_node Node);
    void Clear();
    void Paint();
    int32_t ColumnMode() const { return columnMode_; }
    // Repaints the three grids at once.
    void setColumnMode(int32_t NewMode);

    // The mark at a map index; Free outside the map.
    MarkCode Mark(int index) const;
    // Marks Length bytes from Address: a marked byte becomes a collision, a free one takes code
    // (the trigger code in the trigger pass). Bytes whose index falls outside the map are skipped.
    void MarkBytes(int32_t Address, int32_t Length, MarkCode code, bool triggerPass);
    // The colour of map index e in a grid whose used part ends at limit; none (the window
    // background) beyond it or outside the map.
    std::optional<QColor> IndexColour(int e, int limit) const;
    const PackedAreaModel& Model() const { return model_; }

signals:
    // A grid was painted (area 0 input, 1 output, 2 general).
    void areaPainted(int area);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double property(const char* name, pugi::xml_node element) const;
    void markElement(pugi::xml_node element, bool triggerPass);
    void PaintArea(MemoryArea area);
    void layoutBox(int i);

    std::array<uint8_t, PackedAreaModel::kImageSize> byteMap_{};
    PackedAreaModel model_;
    int32_t columnMode_ = 8;
    pugi::xml_node options_;
    pugi::xml_node config_;
    std::array<QWidget*, 3> boxes_{};
    std::array<QLabel*, 3> titles_{};
    std::array<QTableWidget*, 3> grids_{};
    std::array<qel::COutlookBorder, 3> boxFrames_;
    std::array<qel::COutlookBorder, 3> titleFrames_;
    QStatusBar* StatusBar2;
    std::array<QLabel*, 5> legendTexts_{};
};

} // namespace kiv
