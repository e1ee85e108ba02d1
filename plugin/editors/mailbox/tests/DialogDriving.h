#pragma once
// What the mailbox editors' tests share: finding a control of a window by its objectName, typing
// into a text box as the user does, the shipped texts for the messages, and a screenshot in the
// artefacts folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <map>
#include <string>

#include "plugin/controls/FormRelabel.h"
#include "testing/TestFolders.h"

namespace kiv::test {

template <class T> T& control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no control " << name << " in " << window->objectName().toStdString();
        throw std::runtime_error(name);
    }
    return *found;
}

// Replaces a box's text by typing, as the user does (select all, then the keys).
inline void typeInto(QLineEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}
inline void typeInto(QPlainTextEdit& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

// The forms' texts by number from the shipped English language file, for the life of the object.
class ShippedTexts {
public:
    ShippedTexts() {
        std::ifstream file(qel::test::binDir() / "lang" / "KIVVRNConfig_English.lng");
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t equals = line.find('=');
            if (equals != std::string::npos && equals > 0 &&
                line.find_first_not_of("0123456789") == equals)
                texts_[std::stoi(line.substr(0, equals))] = line.substr(equals + 1);
        }
        EXPECT_FALSE(texts_.empty()) << "no shipped language file";
        kiv::setFormLanguage(this, {}, [this](int32_t n) {
            const auto found = texts_.find(n);
            return found == texts_.end() ? std::string() : found->second;
        });
    }
    ~ShippedTexts() { kiv::releaseFormLanguage(this); }
    ShippedTexts(const ShippedTexts&) = delete;
    ShippedTexts& operator=(const ShippedTexts&) = delete;

private:
    std::map<int32_t, std::string> texts_;
};

inline void screenshot(QWidget* window, const std::string& name) {
    const auto path = qel::test::artifactDir() / (name + ".png");
    EXPECT_TRUE(window->grab().save(QString::fromStdString(path.string()))) << path;
}

} // namespace kiv::test
