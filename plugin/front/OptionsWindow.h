#pragma once
// The plug-in's page in the host's options dialog: the size of the gateway's log buffer and four
// service commands (firmware to the fieldbus module, factory restore, blocking the
// configuration, the fatal-event log). The page does none of the work: each command goes back to
// its owning plug-in object as an ordinary action, and an error it raises is shown in the
// plug-in's error box; the page goes on.
#include <QWidget>

#include <cstdint>

#include "interfaces/IQELGenericXMLConfig.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {
class Parlance;
}

namespace kiv {

class gwycfgDecl;

class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    // language and link must outlive the page.
    OptionsWindow(qel::Parlance& language, const gwycfgDecl& link, QWidget* parent = nullptr);

    // Keeps the two documents and the owner (which must outlive the page or call Killme first),
    // shows logLength, labels the controls, disables the firmware and block buttons when the
    // link is offline (not followed later) and returns the page's own window handle.
    WId hWnd(qel::XmlDocument& options, qel::XmlDocument& config, qel::IQELGenericXMLConfig* owner,
             int32_t logLength);
    // logLength := the page's log length (as Apply last set it); drops documents and owner.
    void Killme(int32_t& logLength);

    // The number Text1 holds: a text that is no 32-bit number counts 0.
    int32_t EnteredLength() const;

private:
    void validate();
    void runAction(int32_t index);
    void showActionError(const std::string& description);
    void enableOwnerWindow(bool enable);
    void onFactoryRestore();
    void onFirmwareDownload();

    qel::Parlance& language_;
    const gwycfgDecl& link_;
    qel::XmlDocument options_;
    qel::XmlDocument config_;
    qel::IQELGenericXMLConfig* owner_ = nullptr;
    int32_t logLength_ = 0;

    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* Command6 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Command5 = nullptr;
};

} // namespace kiv
