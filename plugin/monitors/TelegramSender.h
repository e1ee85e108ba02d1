#pragma once
// The node monitor's send step: builds the telegram when the send is asked for, waits until the
// data monitor is out of its read and any send under way has ended, suspends the data monitor,
// sends the telegram in pieces of at most 255 bytes and, with message scheme 1, shows the node's
// answer in the response view. A piece that fails ends the send: the node never gets a truncated
// telegram.
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace kiv {

class DPMonitor;
class ResponseMonitor;
class gwycfgDecl;

class TelegramSender : public QObject {
    Q_OBJECT
public:
    // The telegram of the frame as edited now; none when a value is refused (nothing is sent).
    using Builder = std::function<std::optional<std::vector<uint8_t>>()>;

    // response may be null (schemes other than 1 show no answer).
    TelegramSender(gwycfgDecl& link, DPMonitor& monitor, ResponseMonitor* response,
                   int32_t messageScheme, Builder builder, QObject* parent = nullptr);

    // Asks for a send of the telegram the frame gives now, built at once: later edits of the
    // frame do not change it. It goes out from the event loop once the data monitor's read and
    // the sends asked for before have ended, each request once. A frame that gives no telegram
    // sends nothing, and the request ends at once (sendFinished).
    void RequestSend();
    // Forgets the sends asked for and not begun (the window closes).
    void DropRequests();
    bool Sending() const { return sending_; }
    // The send step itself: the first of the telegrams waiting.
    void SendStep();

signals:
    // A send step ended, or a request that built no telegram.
    void sendFinished();

private:
    void send(const std::vector<uint8_t>& telegram);

    gwycfgDecl& link_;
    DPMonitor& monitor_;
    ResponseMonitor* response_;
    int32_t scheme_;
    Builder builder_;
    QTimer* timer_;
    bool sending_ = false;
    std::deque<std::vector<uint8_t>> waiting_;
};

} // namespace kiv
