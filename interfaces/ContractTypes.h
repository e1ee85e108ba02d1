#pragma once
// Values that cross the component contracts besides texts (UTF-8 std::string) and numbers.
#include <QImage>

#include <pugixml.hpp>

#include <memory>

namespace qel {

// A live XML document. Passed by reference: the callee may put another document into the
// reference and the caller then uses that one. An empty pointer is "no object".
using XmlDocument = std::shared_ptr<pugi::xml_document>;

// A picture (icon, vendor picture). An empty pointer is "no object". QImage rather than QPixmap,
// so a plug-in object works in a process without a GUI application; widgets convert with
// QPixmap::fromImage.
using PicturePtr = std::shared_ptr<QImage>;

} // namespace qel
