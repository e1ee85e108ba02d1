#pragma once
// The live view of the I/O memory bytes one sub-network node uses: three panes (input, output,
// general area), each a caption over a grid of byte cells. While it runs it reads the node's bytes
// once a second, run by run in requests of at most 255 bytes, and refills only the grids of areas
// in which a byte changed. Everything runs on the user-interface thread; the only re-entry comes
// from window events processed while a read waits for its answer.
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "plugin/monitors/PackedAreaModel.h"

class QFrame;
class QLabel;
class QTableWidget;
class QTimer;

namespace kiv {

class gwycfgDecl;

class DPMonitor : public QWidget {
    Q_OBJECT
public:
    using TextSource = std::function<std::string(int32_t)>;
    // Cell values: a byte as read, or one of these.
    static constexpr int16_t kUnused = -1;
    static constexpr int16_t kNotRead = -2;
    static constexpr int kReadInterval = 1000; // ms
    using Image = std::array<int16_t, PackedAreaModel::kImageSize>;

    DPMonitor(gwycfgDecl& link, TextSource texts, QWidget* parent = nullptr);
    ~DPMonitor() override;

    // Takes the documents (kept until destruction), the counters of the "GWY" element and the
    // area sizes of the whole configuration. The message scheme is not needed here.
    void Init(int32_t MessageScheme, pugi::xml_node CurrentOptions, pugi::xml_node CurrentConfig);
    // The node whose bytes are read; a key no element carries leaves no node (reads do nothing).
    void ConnectToNode(const std::string& NodeKey);

    void StartTimer();
    void StopTimer();
    void Suspend();
    void Continue();
    bool Running() const;
    // One read pass (also every tick while running).
    void ReadMemory();
    // True while a read pass runs.
    bool InHere = false;

    int32_t ColumnMode() const { return columnMode_; }
    void setColumnMode(int32_t NewMode);
    bool NonHex() const { return nonHex_; }
    void setNonHex(bool NewNonHex);
    // The captions' font (the grids keep theirs).
    QFont Font() const;
    void setCaptionFont(const QFont& font);

    const Image& image() const { return image_; }
    const PackedAreaModel& model() const { return model_; }
    QTableWidget* grid(MemoryArea area) const;
    QLabel* caption(MemoryArea area) const;

signals:
    // A grid was laid out and filled again.
    void areaPainted(int area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Chunk { Stored, Skipped, EndPass };
    void MeasureAreas();
    void markNode();
    void mark(int32_t address, int32_t count);
    Chunk readChunk(const Image& old, int index, int32_t address, int count,
                    std::array<bool, 3>& changed);
    bool passStopped() const { return abort_ || passCancelled_; }
    void PaintArea(MemoryArea area);
    void PaintAll();
    void layoutPanes();
    double property(const char* name, pugi::xml_node element) const;

    gwycfgDecl& link_;
    TextSource texts_;
    pugi::xml_node options_;
    pugi::xml_node config_;
    pugi::xml_node node_;
    PackedAreaModel model_;
    Image image_;
    int32_t columnMode_ = 8;
    bool nonHex_ = false;
    bool abort_ = false;
    // Set by every stop, cleared only when a new pass starts: a pass that a stop interrupted ends
    // even when a start has cleared the abort flag meanwhile, so it never takes the answer of the
    // request that stop made room for as memory bytes.
    bool passCancelled_ = false;
    bool wasRunning_ = false;
    QTimer* timer_ = nullptr;
    std::array<QFrame*, 3> panes_{};
    std::array<QLabel*, 3> captions_{};
    std::array<QTableWidget*, 3> grids_{};
};

} // namespace kiv
