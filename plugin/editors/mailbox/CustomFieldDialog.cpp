/*
 * Runs a modal form for one custom field: the common boxes are built here, the special controls
 * come from derived dialogs. A derived dialog appends its controls with addLabelled or addControl,
 * and fillCommon puts the current values in. run then sets the Tab order and blocks until the form
 * closes, and OK closes it only if acceptable agrees. When run answers true, takeCommon reads the
 * edited values back.
 */
#include "plugin/editors/mailbox/CustomFieldDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <iterator>

#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/model/ByteRange.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

// The fields' texts go to the mailbox file whole; a line box's default limit would cut them.
constexpr int kNoLengthLimit = INT_MAX;
constexpr int32_t kTextFieldWarning = 1111;

} // namespace

CustomFieldDialog::CustomFieldDialog(const char* objectName, const QString& caption,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    // This inner layout holds the place above "Visible" and the buttons, so controls that a
    // derived dialog adds after this constructor still land there.
    fields_ = new QVBoxLayout;
    fields_->setSpacing(2);
    outer->addLayout(fields_);

    txtName = makeLineBox("txtName");
    addLabelled("Name", txtName);
    txtCategory = makeLineBox("txtCategory");
    addLabelled("Category", txtCategory);
    txtDescription = makeTextBox("txtDescription");
    addLabelled("Description", txtDescription);

    chkVisible = new QCheckBox("Visible", this);
    chkVisible->setObjectName("chkVisible");

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // acceptable is called at the click, when the object is complete, so a derived dialog's
    // override is reached. Cancel and the window's close button never set ok_.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!acceptable()) {
            return;
        }
        ok_ = true;
        accept();
    });
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Keeps OK the default button even while Cancel has the focus.
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addWidget(chkVisible);
    outer->addLayout(buttons);
    setMinimumWidth(320);
}

QLineEdit* CustomFieldDialog::makeLineBox(const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaxLength(kNoLengthLimit);
    return box;
}

QPlainTextEdit* CustomFieldDialog::makeTextBox(const char* name) {
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(name);
    // Without this, Tab would type a tab character into the text instead of moving to the next
    // control.
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFixedHeight(60);
    return box;
}

QComboBox* CustomFieldDialog::makeByteCountList() {
    auto* list = new QComboBox(this);
    list->setObjectName("cboNumOfBytes");
    list->addItems({"1", "2", "4"});
    // A combo box selects its first item when items are added to an empty list; this undoes it, so
    // that "nothing selected" stays distinct from "1".
    list->setCurrentIndex(-1);
    return list;
}

void CustomFieldDialog::addLabelled(const QString& label, QWidget* control) {
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(control);
    fields_->addWidget(caption);
    fields_->addWidget(control);
    added_.push_back(control);
}

void CustomFieldDialog::addControl(QWidget* control) {
    fields_->addWidget(control);
    added_.push_back(control);
}

// findText answers -1 for a text not in the list, and index -1 clears the selection: 2 selects the
// second item, 3 selects nothing.
void CustomFieldDialog::selectByteCount(QComboBox& list, int32_t bytes) {
    list.setCurrentIndex(list.findText(QString::number(bytes)));
}

int32_t CustomFieldDialog::selectedByteCount(const QComboBox& list) {
    return list.currentIndex() < 0 ? 0 : list.currentText().toInt();
}

double CustomFieldDialog::largestNumber(const QComboBox& list) {
    return LargestValueOfBytes(selectedByteCount(list));
}

// The description goes through setBoxText, not straight into the box, so that takeCommon can
// return it unchanged.
void CustomFieldDialog::fillCommon(const std::string& name, const std::string& description,
                                   const std::string& category, bool visible) {
    txtName->setText(QString::fromStdString(name));
    setBoxText(*txtDescription, description);
    txtCategory->setText(QString::fromStdString(category));
    chkVisible->setChecked(visible);
}

void CustomFieldDialog::takeCommon(std::string& name, std::string& description,
                                   std::string& category, bool& visible) const {
    name = txtName->text().toStdString();
    description = boxText(*txtDescription);
    category = txtCategory->text().toStdString();
    visible = chkVisible->isChecked();
}

// The box is read back after it is filled, because its own form of the text is what boxText
// compares with later. "a\r\nb" is stored beside "a\nb".
void CustomFieldDialog::setBoxText(QPlainTextEdit& box, const std::string& text) {
    box.setPlainText(QString::fromStdString(text));
    shownTexts_[&box] = {text, box.toPlainText()};
}

// Compares contents, not edits: a text changed and then typed back to what was shown also returns
// the original. Once the text differs, the box's form is returned as a whole, so even untouched
// line breaks come back as "\n".
std::string CustomFieldDialog::boxText(const QPlainTextEdit& box) const {
    const QString shown = box.toPlainText();
    const auto given = shownTexts_.find(&box);
    return given != shownTexts_.end() && given->second.second == shown ? given->second.first
                                                                       : shown.toStdString();
}

// With the values "0" and "255", "XXXX" becomes 0 and "YYYY" becomes 255. Values after the third
// are ignored, and a mark without a value stays in the text. The focus moves after the message; a
// box that is neither of the two text kinds gets the focus but no selection.
void CustomFieldDialog::refuse(QWidget* box, int32_t textNumber,
                               const std::vector<std::string>& values) {
    const char* marks[] = {"XXXX", "YYYY", "ZZZZ"};
    std::vector<TextFill> fills;
    for (size_t i = 0; i < values.size() && i < std::size(marks); ++i) {
        fills.emplace_back(marks[i], values[i]);
    }
    const std::string text = filledText(formText(textNumber), fills);
    qel::msgBox(text, qel::mb::OKOnly | qel::mb::Exclamation, formText(kTextFieldWarning));
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(box)) {
        lines->selectAll();
    }
}

bool CustomFieldDialog::run() {
    // A dialog run again after an OK would otherwise answer true even when cancelled.
    ok_ = false;
    // The boxes and the buttons of the base are made before the dialog's own controls; Tab
    // follows the form from top to bottom. Set here, when the value editors have their inner
    // boxes.
    std::vector<QWidget*> order{txtName, txtCategory, txtDescription};
    order.insert(order.end(), added_.begin(), added_.end());
    order.insert(order.end(), {chkVisible, cmdOK, cmdCancel});
    // Taken by reference, so the inner box replaces the editor in the list itself. The loop below
    // links neighbours in that list, and the inner loop follows proxies that lead to further
    // proxies.
    for (QWidget*& w : order) {
        // A value editor takes the focus in its inner box: that box is what Tab must reach.
        while (w->focusProxy() != nullptr) {
            w = w->focusProxy();
        }
    }
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    txtName->setFocus();
    exec();
    return ok_;
}

} // namespace kiv
