#pragma once
// The dialog that lists the problems found while a configuration is read: parameters missing
// from the file or outside their range. The reader makes the form, adds one line per problem and
// calls ShowMe once at the end; the dialog shows only when a line was added. Modal and sizable;
// OK, Enter or Escape close it, wherever the focus is. Lines show as plain text.
#include <QDialog>
#include <QIcon>

#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kiv {

class frmErrorList : public QDialog {
    Q_OBJECT
public:
    explicit frmErrorList(QWidget* parent = nullptr);
    ~frmErrorList() override;

    // Adds a line with Text and the error picture. The picture of the first call serves every
    // line; later pictures are passed over.
    void AddItem(const std::string& Text, const QIcon& ErrorPic);
    // With lines added: clears the selection, beeps and shows the dialog modally with the default
    // mouse pointer, restoring the pointer afterwards. Without lines: returns at once.
    void ShowMe();

    QTreeWidget& list() { return *ListView1; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void fitToRows();
    int widestRow() const;

    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;
    QIcon picErr_; // the image list's one entry, "PicErr"
    bool linesAdded_ = false;
};

} // namespace kiv
