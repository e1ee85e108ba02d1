/*
 * Keeps registry-style values in one INI file per hive. A read or write takes the shared mutex,
 * opens its own QSettings on the hive's file, turns the key into a group path and the value name
 * into an escaped form, and works on those. Changes are synced before the call returns, so its
 * result covers the write too. No store object lives on between calls, so a changed environment
 * variable takes effect at the next one.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <QStringList>

#include <cstdlib>
#include <mutex>

namespace qel {
namespace fs = std::filesystem;

namespace {

// Serialises reads and writes of the store within this process. It is not recursive: a method that
// holds it must not call another one that locks it.
std::mutex settingsMutex;

fs::path envDir(const char* name, const fs::path& fallback) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0')
        return fs::path(v);
    return fallback;
}

fs::path homeDir() {
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home != '\0' ? home : "/tmp");
}

fs::path userConfigDir() {
    return envDir("XDG_CONFIG_HOME", homeDir() / ".config") / "qelconfig";
}

fs::path machineConfigDir() {
    std::string dirs;
    if (const char* v = std::getenv("XDG_CONFIG_DIRS"); v != nullptr)
        dirs = v;
    // The first listed folder is the one of highest preference.
    size_t start = 0;
    // Empty entries are skipped: for ":/a:/b" the first pass finds start and end both 0, the
    // second returns /a/qelconfig. At the last entry end is the size, so start becomes size + 1
    // and the loop stops; an unset list leaves it after one pass.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        if (end > start)
            return fs::path(dirs.substr(start, end - start)) / "qelconfig";
        start = end + 1;
    }
    return fs::path("/etc/xdg/qelconfig");
}

// Registry keys use "\" between elements; the INI store uses "/" for groups.
QString groupOf(const std::string& key) {
    QStringList parts;
    for (const QString& p :
         QString::fromStdString(key).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('/'));
}

// A value name may hold "/" (which the INI store would read as a group) and may be empty (the key's
// default value).
QString valueKeyOf(const std::string& name) {
    if (name.empty())
        return QStringLiteral("@default");
    QString n = QString::fromStdString(name);
    // The percent sign goes first, or the signs added by the later steps would be escaped again
    // and "a/b" would end as "a%252Fb" instead of "a%2Fb". Escaping @ keeps a value really named
    // "@default" (stored as "%40default") apart from the key's default value.
    n.replace(QLatin1Char('%'), QLatin1String("%25"));
    n.replace(QLatin1Char('/'), QLatin1String("%2F"));
    n.replace(QLatin1Char('@'), QLatin1String("%40"));
    return n;
}

std::string nameOfValueKey(const QString& key) {
    if (key == QLatin1String("@default"))
        return {};
    // The percent sign comes back last: the name "%2F" is stored as "%252F", and undoing %25 first
    // would give "%2F" and then wrongly "/".
    QString n = key;
    n.replace(QLatin1String("%2F"), QLatin1String("/"));
    n.replace(QLatin1String("%40"), QLatin1String("@"));
    n.replace(QLatin1String("%25"), QLatin1String("%"));
    return n.toStdString();
}

// Moves s into the group of a registry key; an empty key is the root.
void enterKey(QSettings& s, const std::string& key) {
    if (const QString group = groupOf(key); !group.isEmpty())
        s.beginGroup(group);
}

QString fileOf(Hive hive) {
    return QString::fromStdString(Settings::filePath(hive).string());
}

// setValue and remove change only what QSettings holds in memory; sync writes it out and updates
// the status, so a failed write shows only afterwards.
bool flushOk(QSettings& s) {
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

// Takes no lock, because the other methods reach it through fileOf while they hold the mutex.
fs::path Settings::filePath(Hive hive) {
    switch (hive) {
    case Hive::CurrentUser:
        return userConfigDir() / "currentuser.ini";
    case Hive::LocalMachine:
        return machineConfigDir() / "localmachine.ini";
    case Hive::ClassesRoot:
        return userConfigDir() / "classes.ini";
    }
    return userConfigDir() / "currentuser.ini";
}

std::optional<std::string> Settings::get(Hive hive, const std::string& key,
                                         const std::string& name) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    enterKey(s, key);
    QVariant v = s.value(valueKeyOf(name));
    // An invalid variant means there is no such value; a stored empty text is valid and is
    // returned as "".
    if (!v.isValid())
        return std::nullopt;
    // A hand-edited file may hold an unquoted list; it is still one text to the caller.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", ")).toStdString();
    return v.toString().toStdString();
}

std::string Settings::get(Hive hive, const std::string& key, const std::string& name,
                          const std::string& fallback) {
    return get(hive, key, name).value_or(fallback);
}

bool Settings::set(Hive hive, const std::string& key, const std::string& name,
                   const std::string& value) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    // A file that could not be read or parsed is refused before the change, so it is not written
    // over.
    if (!s.isWritable() || s.status() != QSettings::NoError)
        return false;
    enterKey(s, key);
    s.setValue(valueKeyOf(name), QString::fromStdString(value));
    return flushOk(s);
}

bool Settings::removeValue(Hive hive, const std::string& key, const std::string& name) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    enterKey(s, key);
    const QString k = valueKeyOf(name);
    // QSettings::remove reports nothing, so a missing value is detected beforehand; it gives
    // false, just as a failed write does.
    if (!s.childKeys().contains(k))
        return false;
    if (!s.isWritable())
        return false;
    s.remove(k);
    return flushOk(s);
}

bool Settings::removeKey(Hive hive, const std::string& key) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    QString group = groupOf(key);
    if (!s.isWritable())
        return false;
    // A key of nothing but backslashes or blanks also yields an empty group, and then the whole
    // hive is emptied. Otherwise the group goes together with its sub-keys; one that did not exist
    // still gives true when the sync succeeds.
    if (group.isEmpty())
        s.clear();
    else
        s.remove(group);
    return flushOk(s);
}

std::vector<std::string> Settings::subKeys(Hive hive, const std::string& key) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    enterKey(s, key);
    std::vector<std::string> out;
    for (const QString& g : s.childGroups())
        out.push_back(g.toStdString());
    return out;
}

std::vector<std::string> Settings::valueNames(Hive hive, const std::string& key) {
    std::lock_guard lock(settingsMutex);
    QSettings s(fileOf(hive), QSettings::IniFormat);
    enterKey(s, key);
    std::vector<std::string> out;
    // Names are unescaped so that they can be passed back to get; the key's default value is
    // listed as "".
    for (const QString& k : s.childKeys())
        out.push_back(nameOfValueKey(k));
    return out;
}

} // namespace qel
