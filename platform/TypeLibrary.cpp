/*
 * Reads a component library's description from its plug-in metadata into plain structs.
 * readTypeLibrary checks the file, then the plug-in identifier, then the library's own name and
 * identifier, and gives up at the first that fails. Only then does it copy the interfaces and
 * classes, which the find methods search by name.
 */
#include "platform/TypeLibrary.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>

namespace qel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::optional<Guid> guidOf(const QJsonObject& o) {
    return Guid::fromString(o.value(QLatin1String("Id")).toString().toStdString());
}

} // namespace

// With duplicate names the first match wins. The pointer leads into the classes vector, so it is
// valid only while this object lives and that vector is not changed.
const TypeLibClass* TypeLibrary::findClass(std::string_view className) const {
    for (const TypeLibClass& c : classes)
        if (sameName(c.name, className))
            return &c;
    return nullptr;
}

const TypeLibInterface* TypeLibrary::findInterface(std::string_view interfaceName) const {
    for (const TypeLibInterface& i : interfaces)
        if (sameName(i.name, interfaceName))
            return &i;
    return nullptr;
}

std::optional<TypeLibrary> readTypeLibrary(const std::filesystem::path& file) {
    std::error_code ec;
    // The overload with an error code returns false for a missing or unreadable path instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    // The plug-in loader reads the metadata section from the file; it does not map or run it
    // (nothing is loaded until load() or instance() is called).
    QPluginLoader loader(QString::fromStdString(file.string()));
    const QJsonObject meta = loader.metaData();
    if (meta.value(QLatin1String("IID")).toString() != QLatin1String(kComponentPluginIid))
        return std::nullopt;
    // A missing or wrongly typed member yields an empty object, so the chain needs no checks of
    // its own; an absent record is caught by the name test below.
    const QJsonObject tl = meta.value(QLatin1String("MetaData"))
                               .toObject()
                               .value(QLatin1String(kTypeLibraryKey))
                               .toObject();
    const auto id = guidOf(tl);
    const std::string name = tl.value(QLatin1String("Name")).toString().toStdString();
    if (!id || name.empty())
        return std::nullopt;
    TypeLibrary lib;
    lib.name = name;
    lib.id = *id;
    lib.version = tl.value(QLatin1String("Version")).toString().toStdString();
    for (const QJsonValue& v : tl.value(QLatin1String("Interfaces")).toArray()) {
        const QJsonObject o = v.toObject();
        // The braces fill TypeLibInterface in field order. Name and version are both texts, so
        // swapping those fields in the struct would still compile and mix them up.
        if (auto iid = guidOf(o))
            lib.interfaces.push_back({o.value(QLatin1String("Name")).toString().toStdString(),
                                      o.value(QLatin1String("Version")).toString().toStdString(),
                                      *iid});
    }
    for (const QJsonValue& v : tl.value(QLatin1String("Classes")).toArray()) {
        const QJsonObject o = v.toObject();
        auto clsid = guidOf(o);
        // One entry without a usable identifier is left out and the rest of the library is kept. A
        // missing name does not exclude an entry; it stays with an empty name.
        if (!clsid)
            continue;
        TypeLibClass c;
        c.name = o.value(QLatin1String("Name")).toString().toStdString();
        c.id = *clsid;
        c.defaultInterface = o.value(QLatin1String("DefaultInterface")).toString().toStdString();
        // These are interface names, kept as written and not checked against lib.interfaces, so
        // findInterface may return nullptr for one of them.
        for (const QJsonValue& i : o.value(QLatin1String("Interfaces")).toArray())
            c.interfaces.push_back(i.toString().toStdString());
        lib.classes.push_back(std::move(c));
    }
    return lib;
}

} // namespace qel
