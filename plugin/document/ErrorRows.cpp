#include "plugin/document/ErrorRows.h"

namespace kiv {

namespace {

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

ErrorRow OutOfRangeRow(const std::string& text1170, const std::string& value,
                       const std::string& name, const std::string& replacement) {
    std::string text = text1170;
    replaceAll(text, "XXXX", value);
    replaceAll(text, "YYYY", name);
    replaceAll(text, "ZZZZ", replacement);
    return ErrorRow{std::move(text), 1170, kErrorRowIcon};
}

void ErrorRowRecorder::Forward(ErrorRowSink& sink) {
    for (const ErrorRow& row : rows_)
        sink.AddRow(row);
    rows_.clear();
}

} // namespace kiv
