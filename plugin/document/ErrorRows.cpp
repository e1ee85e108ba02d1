#include "plugin/document/ErrorRows.h"

#include "plugin/model/TextUtil.h"

namespace kiv {

ErrorRow OutOfRangeRow(const std::string& text1170, const std::string& value,
                       const std::string& name) {
    // One pass: a property name or value that holds "YYYY" goes in as it stands.
    return ErrorRow{filledText(text1170, {{"XXXX", value}, {"YYYY", name}}), 1170, kErrorRowIcon};
}

ErrorRow ReplacedValueRow(const std::string& text1350, const std::string& value,
                          const std::string& name, const std::string& used) {
    return ErrorRow{filledText(text1350, {{"XXXX", value}, {"YYYY", name}, {"ZZZZ", used}}), 1350,
                    kErrorRowIcon};
}

void ErrorRowRecorder::Forward(ErrorRowSink& sink) {
    for (const ErrorRow& row : rows_)
        sink.AddRow(row);
    rows_.clear();
}

} // namespace kiv
