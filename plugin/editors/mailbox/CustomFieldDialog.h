#pragma once
// What the three dialogs that enter one custom mailbox field share: the name, category and
// description boxes, the "Visible" box, OK (the default button) and Cancel, and the result flag.
// Each dialog adds its own controls between the description and "Visible" and fills them in its
// Edit entry, which runs the dialog through run(). Every text is shown and taken back as plain
// text, whatever it holds. The captions are fixed English texts: these dialogs belong to the
// service mode and are never relabelled.
#include <QDialog>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kiv {

class CustomFieldDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit& nameBox() { return *txtName; }
    QLineEdit& categoryBox() { return *txtCategory; }
    QPlainTextEdit& descriptionBox() { return *txtDescription; }
    QCheckBox& visibleBox() { return *chkVisible; }

protected:
    CustomFieldDialog(const char* objectName, const QString& caption, QWidget* parent);

    // A control under a label, placed after those added before it.
    void addLabelled(const QString& label, QWidget* control);
    // A control without a label (a check box), placed after those added before it.
    void addControl(QWidget* control);
    // A text box and a multi-line text box that take texts of any length and content.
    QLineEdit* makeLineBox(const char* name);
    QPlainTextEdit* makeTextBox(const char* name);
    // The "Number of Bytes" list: "1", "2", "4".
    QComboBox* makeByteCountList();
    // Selects 1, 2 or 4; any other count leaves the list without a selection.
    static void selectByteCount(QComboBox& list, int32_t bytes);
    // The selected count, 0 when nothing is selected.
    static int32_t selectedByteCount(const QComboBox& list);
    // The largest number the selected count holds: 255, 65535, else (4 or nothing selected)
    // 4294967295.
    static double largestNumber(const QComboBox& list);

    // A multi-line box folds line breaks and some characters into its own forms; a text the
    // user leaves alone goes back exactly as it came.
    void setBoxText(QPlainTextEdit& box, const std::string& text);
    std::string boxText(const QPlainTextEdit& box) const;

    void fillCommon(const std::string& name, const std::string& description,
                    const std::string& category, bool visible);
    void takeCommon(std::string& name, std::string& description, std::string& category,
                    bool& visible) const;
    // Clears the result flag, shows the dialog modally and answers whether OK closed it.
    bool run();
    // Asked when OK is pressed: a dialog whose content cannot be a field says why and answers
    // false, and stays open.
    virtual bool acceptable() { return true; }
    // Shows a refusal of an entry (texts by number, "XXXX", "YYYY" and "ZZZZ" replaced in order)
    // and puts the focus on the box to mend.
    void refuse(QWidget* box, int32_t textNumber, const std::vector<std::string>& values);

private:
    QVBoxLayout* fields_ = nullptr;
    // The controls added between the description and "Visible", in the order of the form.
    std::vector<QWidget*> added_;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtCategory = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QCheckBox* chkVisible = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // Per multi-line box: the text given and the text the box made of it.
    std::map<const QPlainTextEdit*, std::pair<std::string, QString>> shownTexts_;
    bool ok_ = false;
};

} // namespace kiv
