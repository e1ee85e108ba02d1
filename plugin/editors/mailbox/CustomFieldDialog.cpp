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

namespace kiv {
namespace {

// The fields' texts go to the mailbox file whole; a line box's default limit would cut them.
constexpr int kNoLengthLimit = INT_MAX;

} // namespace

CustomFieldDialog::CustomFieldDialog(const char* objectName, const QString& caption,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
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
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        ok_ = true;
        accept();
    });
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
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
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFixedHeight(60);
    return box;
}

QComboBox* CustomFieldDialog::makeByteCountList() {
    auto* list = new QComboBox(this);
    list->setObjectName("cboNumOfBytes");
    list->addItems({"1", "2", "4"});
    list->setCurrentIndex(-1);
    return list;
}

void CustomFieldDialog::addLabelled(const QString& label, QWidget* control) {
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(control);
    fields_->addWidget(caption);
    fields_->addWidget(control);
}

void CustomFieldDialog::addControl(QWidget* control) {
    fields_->addWidget(control);
}

void CustomFieldDialog::selectByteCount(QComboBox& list, int32_t bytes) {
    list.setCurrentIndex(list.findText(QString::number(bytes)));
}

int32_t CustomFieldDialog::selectedByteCount(const QComboBox& list) {
    return list.currentIndex() < 0 ? 0 : list.currentText().toInt();
}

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

void CustomFieldDialog::setBoxText(QPlainTextEdit& box, const std::string& text) {
    box.setPlainText(QString::fromStdString(text));
    shownTexts_[&box] = {text, box.toPlainText()};
}

std::string CustomFieldDialog::boxText(const QPlainTextEdit& box) const {
    const QString shown = box.toPlainText();
    const auto given = shownTexts_.find(&box);
    return given != shownTexts_.end() && given->second.second == shown ? given->second.first
                                                                       : shown.toStdString();
}

bool CustomFieldDialog::run() {
    ok_ = false;
    txtName->setFocus();
    exec();
    return ok_;
}

} // namespace kiv
