#pragma once
// The sub-network log window: one row per log record under an RX/TX heading band, max(buffer
// length, record count) rows, and "Create text file", which writes the log through the one save
// helper (a failed write keeps the old file and is reported; Cancel stays silent). The window
// keeps its own copy of the log.
#include <QDateTime>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace kiv {

class LogTableModel;

class frmLogMonitor : public QDialog {
    Q_OBJECT
public:
    explicit frmLogMonitor(QWidget* parent = nullptr);
    ~frmLogMonitor() override;

    // Keeps the log, fills the grids and shows the window modally; returns once it is hidden.
    void ShowMe(const std::vector<uint8_t>& data, int32_t bufferSize, const std::string& vendor);
    // Keeps the log and fills the grids without showing the window.
    void Load(const std::vector<uint8_t>& data, int32_t bufferSize, const std::string& vendor);
    // The clock of the text file's time line (the system's by default).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // "Create text file": asks for the file and writes it; only a file written moves the folder
    // where the next file dialog opens.
    void CreateTextFile();
    // The text file's content now.
    std::string LogText() const;

private:
    void FillLogGrids();

    QWidget* Picture1_ = nullptr;
    QTableWidget* MSFlexGrid2_ = nullptr;
    QTableWidget* MSFlexGrid3_ = nullptr;
    QTableView* MSFlexGrid1_ = nullptr;
    LogTableModel* model_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
    std::vector<uint8_t> data_;
    int32_t bufferSize_ = 0;
    std::string vendor_;
    std::function<QDateTime()> clock_;
};

} // namespace kiv
