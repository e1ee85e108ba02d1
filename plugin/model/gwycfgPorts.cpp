// The serial port list of the link wrappers: the machine's ports, sorted, each tried for whether
// it can be opened now, and the port listing window of the service mode.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/AutomationError.h"
#include "platform/EventPump.h"
#include "platform/PortLock.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {

constexpr int32_t kTextPortsTitle = 1079;
constexpr int32_t kSearching = 1084;

// The cast gives null both without an application object and with a plain QCoreApplication;
// widgets may be created only when this returns true.
bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The bits are tested one by one, so several words can follow each other. Type 3, which
// systemPorts gives its ports, becomes "write read " with a blank at the end.
std::string typeWords(uint32_t type) {
    std::string words;
    if (type & 1) {
        words += "write ";
    }
    if (type & 2) {
        words += "read ";
    }
    if (type & 4) {
        words += "redirected ";
    }
    if (type & 8) {
        words += "network";
    }
    return words;
}

} // namespace

std::vector<SerialPortEntry> gwycfgDecl::systemPorts() {
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString(),
                         info.manufacturer().toStdString(), 3});
    }
    // Virtual ports such as a simulator's pseudo-terminal, colon-separated.
    if (const char* extra = std::getenv("QELCONFIG_EXTRA_PORTS")) {
        std::string list(extra);
        size_t from = 0;
        // The test is <= so that from may stand at the end for one last, empty name; a missing
        // colon is clamped to the end. For "a::b" from runs 0, 2, 3, 5 and the empty middle name
        // is skipped.
        while (from <= list.size()) {
            const size_t to = std::min(list.find(':', from), list.size());
            const std::string name = list.substr(from, to - from);
            const bool known =
                std::any_of(ports.begin(), ports.end(),
                            [&](const SerialPortEntry& p) { return p.name == name; });
            if (!name.empty() && !known) {
                ports.push_back({name, "QELCONFIG_EXTRA_PORTS", "", 3});
            }
            from = to + 1;
        }
    }
    return ports;
}

QPlainTextEdit* gwycfgDecl::portListing() const {
    return listing_.data();
}

// Builds the window when there is none and fills it, but leaves showing it to EnumComPorts.
// Closing the window deletes it, so the next call builds a new one.
void gwycfgDecl::showListing(const std::vector<SerialPortEntry>& ports) {
    if (!haveWidgets()) {
        return;
    }
    if (listingForm_.isNull()) {
        auto* form = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        form->setObjectName("Form2");
        form->setWindowTitle("Available Ports");
        form->setAttribute(Qt::WA_DeleteOnClose);
        auto* box = new QPlainTextEdit(form);
        box->setObjectName("Text1");
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        form->setFixedSize(520, 240);
        listingForm_ = form; // deleted when the user closes it, or with this object
        listing_ = box;
    }
    listing_->clear();
    for (const SerialPortEntry& p : ports) {
        listing_->appendPlainText(QString::fromStdString(p.name + "\t" + p.description + "\t" +
                                                         std::to_string(p.type) + "-" +
                                                         typeWords(p.type) + "\t" + p.monitor));
    }
}

// A portSource_, when set, replaces the machine's own enumeration. The result is sorted and free
// of duplicates, while the listing window gets the ports as they were found.
std::vector<std::string> gwycfgDecl::EnumComPorts(bool ShowDebug) {
    const std::vector<SerialPortEntry> ports = portSource_ ? portSource_() : systemPorts();
    if (ShowDebug) {
        showListing(ports);
    }
    std::vector<std::string> names;
    for (const SerialPortEntry& p : ports) {
        names.push_back(p.name);
    }
    // Leaving here keeps a newly built window hidden when there are no ports; one already visible
    // has been emptied above.
    if (names.empty()) {
        return names;
    }
    // Ordinal, case-sensitive order of the characters.
    std::sort(names.begin(), names.end());
    // unique drops only equal neighbours, so it needs the sort before it. The order goes by
    // character: /dev/ttyS10 comes before /dev/ttyS2.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (ShowDebug && !listingForm_.isNull() && !listingForm_->isVisible()) {
        listingForm_->show();
    }
    return names;
}

// True means the port could be opened and locked just now; a missing, forbidden or busy port gives
// false. O_NOCTTY keeps it from becoming the controlling terminal. The descriptor is closed again,
// so nothing stays reserved for the caller.
bool gwycfgDecl::PortExists(const std::string& Name) {
    // Non-blocking, so a modem line without carrier cannot hang the open.
    const int fd = ::open(Name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The link library holds its port with an exclusive lock: a port in use fails here.
    const bool free = qel::lockSerialPort(fd);
    ::close(fd);
    return free;
}

// Keeps the order of the candidates, so a sorted list stays sorted. The callback, when given, runs
// before a port is tried, even if that port is then dropped.
std::vector<std::string>
gwycfgDecl::acceptPorts(const std::vector<std::string>& candidates, bool keepOpen,
                        const std::function<void(const std::string&)>& each) {
    std::vector<std::string> accepted;
    for (const std::string& name : candidates) {
        if (each) {
            each(name);
        }
        if (keepOpen && !offlineFlag_ && name == currentPort_) {
            // The plug-in's own open port cannot be locked a second time but stays listed.
            accepted.push_back(name);
        } else if (PortExists(name)) {
            qel::pumpEvents();
            accepted.push_back(name);
        }
    }
    return accepted;
}

void gwycfgDecl::FindPorts(bool ShowDebug) {
    const std::vector<std::string> candidates = EnumComPorts(ShowDebug);
    std::vector<std::string> accepted;
    if (haveWidgets()) {
        const std::string searching = text(kSearching);
        PleaseWait box(text(kTextPortsTitle), searching, "FindFieldbus");
        accepted = acceptPorts(candidates, false,
                               [&](const std::string& name) { box.Update(searching + name); });
    } else {
        accepted = acceptPorts(candidates, false, {});
    }
    // With no port accepted the former list stays in place.
    if (!accepted.empty()) {
        portList_ = std::move(accepted);
    }
}

// Unlike FindPorts this shows no progress box and passes keepOpen as true, so the port in use is
// listed without being tried.
void gwycfgDecl::RefreshPorts(bool ShowDebug) {
    std::vector<std::string> accepted = acceptPorts(EnumComPorts(ShowDebug), true, {});
    if (!accepted.empty()) {
        portList_ = std::move(accepted);
    }
}

// Index counts from 1: 1 gives portList_[0] and PortCount() the last name. Zero, negative and
// larger values throw before the subtraction.
std::string gwycfgDecl::PortName(int16_t Index) const {
    if (Index < 1 || Index > PortCount()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, "gwycfgDecl",
                                   "Subscript out of range");
    }
    return portList_[static_cast<size_t>(Index - 1)];
}

} // namespace kiv
