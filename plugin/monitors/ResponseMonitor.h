#pragma once
// The answer side of one sub-network command: a caption, one column per object of the expected
// response frame, and below them the bytes of the last answer, one column per byte in
// hexadecimal. The two rows are independent: bytes are not mapped onto the objects.
#include <QFrame>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;

namespace kiv {

class ResponseMonitor : public QFrame {
    Q_OBJECT
public:
    explicit ResponseMonitor(QWidget* parent = nullptr);

    void AddFrameSection(const std::string& Name);
    void ClearFrame();
    void ClearResponse();
    // Replaces the bytes shown.
    void AddResponse(const std::vector<uint8_t>& Bytes);
    std::string Caption() const;
    // Takes effect on the caption row at the next layout.
    void setCaption(const std::string& caption);
    // The section grid's font; setting it also sets the caption's. The byte grid keeps its own.
    QFont Font() const;
    void setSectionFont(const QFont& font);

    QLabel* captionLabel() const { return label_; }
    QTableWidget* sectionGrid() const { return sections_; }
    QTableWidget* byteGrid() const { return bytes_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutInside();

    QWidget* inside_ = nullptr;
    QLabel* label_ = nullptr;
    QTableWidget* sections_ = nullptr;
    QTableWidget* bytes_ = nullptr;
};

} // namespace kiv
