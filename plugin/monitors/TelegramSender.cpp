#include "plugin/monitors/TelegramSender.h"

#include <QTimer>

#include <exception>

#include "platform/EventPump.h"
#include "platform/Prompts.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/DPMonitor.h"
#include "plugin/monitors/ResponseMonitor.h"
#include "plugin/monitors/TelegramBuilder.h"

namespace kiv {

TelegramSender::TelegramSender(gwycfgDecl& link, DPMonitor& monitor, ResponseMonitor* response,
                               int32_t messageScheme, Builder builder, QObject* parent)
    : QObject(parent), link_(link), monitor_(monitor), response_(response), scheme_(messageScheme),
      builder_(std::move(builder)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TelegramSender::SendStep);
}

void TelegramSender::RequestSend() {
    // The values as the user saw them at the click: a send kept waiting must not take what was
    // typed after it.
    std::optional<std::vector<uint8_t>> telegram = builder_ ? builder_() : std::nullopt;
    if (!telegram || telegram->empty()) {
        emit sendFinished();
        return;
    }
    waiting_.push_back(std::move(*telegram));
    timer_->start(1);
}

void TelegramSender::DropRequests() {
    waiting_.clear();
    timer_->stop();
}

void TelegramSender::SendStep() {
    if (monitor_.InHere) {
        timer_->start(1);
        return;
    }
    timer_->stop();
    if (sending_ || waiting_.empty()) {
        return; // the send under way starts the next one when it ends
    }
    const std::vector<uint8_t> telegram = std::move(waiting_.front());
    waiting_.pop_front();
    // A click that came while this step sent (its waits let window events run) sends next.
    struct NextWhenDone {
        TelegramSender& sender;
        ~NextWhenDone() {
            if (!sender.waiting_.empty()) {
                sender.timer_->start(1);
            }
        }
    } next{*this};
    {
        // Cleared on every way out of the step, and only after the data monitor has resumed: its
        // first read lets window events run, and a close then must still wait.
        struct SendingFlag {
            bool& flag;
            explicit SendingFlag(bool& f) : flag(f) { flag = true; }
            ~SendingFlag() { flag = false; }
            SendingFlag(const SendingFlag&) = delete;
            SendingFlag& operator=(const SendingFlag&) = delete;
        };
        monitor_.Suspend();
        const SendingFlag sending(sending_);
        try {
            send(telegram);
        } catch (const std::exception&) {
            // An error ends the step without a message; the data monitor resumes as after a send.
        }
        monitor_.Continue();
    }
    emit sendFinished();
}

void TelegramSender::send(const std::vector<uint8_t>& telegram) {
    const std::vector<std::vector<uint8_t>> pieces = TelegramPieces(telegram);
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        if (link_.MonTelegramSendRequest(static_cast<uint8_t>(piece.size()), piece.data()) != 0 ||
            link_.GetResponse(length, data) != 0) {
            return; // the rest of a telegram whose start failed would reach the node alone
        }
    }
    int16_t status = 0;
    {
        qel::WaitCursor hourglass;
        if (response_ != nullptr) {
            response_->ClearResponse();
        }
        const auto& last = pieces.back();
        status = link_.MonTelegramSendRequest(static_cast<uint8_t>(last.size()), last.data());
    }
    if (status != 0) {
        return;
    }
    if (scheme_ != 1) {
        link_.GetResponse(length, data);
        return;
    }
    qel::WaitCursor hourglass;
    int16_t final = 0;
    qel::waitUntil([&] { return (final = link_.GetResponse(length, data)) != 1; },
                   qel::WaitEvents::Run);
    if (final == 0 && length > 0 && data != nullptr && response_ != nullptr) {
        response_->AddResponse(std::vector<uint8_t>(data, data + length));
    }
}

} // namespace kiv
