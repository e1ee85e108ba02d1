#pragma once
// Rows for the error list that readers of a configuration fill while they work and that is shown
// once at the end. The readers stay free of widgets: they add rows to a sink, and the plug-in
// binds the sink to its error-list dialog. A recorder keeps the rows in order, for a reader that
// must not touch anything before it has finished, and for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

// The icon the plug-in shows beside every error-list row.
constexpr int16_t kErrorRowIcon = 23;

struct ErrorRow {
    std::string Text;       // the row as the user reads it
    int32_t TextNumber = 0; // language text the row starts from; 0 when it has none
    int16_t Icon = kErrorRowIcon;

    bool operator==(const ErrorRow&) const = default;
};

// Language text 1170 filled in: "XXXX" replaced by the value, "YYYY" by the name of what holds
// it (every occurrence of each).
ErrorRow OutOfRangeRow(const std::string& text1170, const std::string& value,
                       const std::string& name);

// A value read that the program does not take as it stands: language text 1350 with "XXXX" the
// value read, "YYYY" the name of what holds it and "ZZZZ" the value used instead.
ErrorRow ReplacedValueRow(const std::string& text1350, const std::string& value,
                          const std::string& name, const std::string& used);

class ErrorRowSink {
public:
    virtual ~ErrorRowSink() = default;
    // Never fails: a row that cannot be shown is dropped by the sink.
    virtual void AddRow(const ErrorRow& row) = 0;
};

class ErrorRowRecorder : public ErrorRowSink {
public:
    void AddRow(const ErrorRow& row) override { rows_.push_back(row); }
    const std::vector<ErrorRow>& Rows() const { return rows_; }
    // Hands every row to another sink, in the order they came, and forgets them.
    void Forward(ErrorRowSink& sink);
    void Clear() { rows_.clear(); }

private:
    std::vector<ErrorRow> rows_;
};

} // namespace kiv
