#pragma once
// For tests and benchmarks only: drives the plug-in library as the host does, without the host.
// PluginFolder makes a temporary plug-in folder (the plug-in library, the libraries beside it and
// the product files of the build) that a test may change. PluginDriver creates the plug-in
// object from a library file through the platform's component creation, holds the two documents
// and keeps the host's books: "Node-n" keys on the configuration's elements (document order,
// parent before children, no Property elements, nothing below a type the options mark
// Invisible), the host's settings in the options document, the online query (-42) and Validate
// after every node action, re-keying when the reply asks for a rebuild, and whatever documents
// the plug-in hands back.
#include <cstdint>
#include <filesystem>
#include <string>

#include "interfaces/IQELGenericXMLConfig.h"
#include "testing/TestEnvironment.h"

namespace qel::test {

class PluginFolder {
public:
    // withProductFiles false leaves out "radova.ini" and the protocol files.
    explicit PluginFolder(bool withProductFiles = true);
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
    // The plug-in library in the folder.
    std::filesystem::path library() const;

private:
    TempDir dir_;
};

class PluginDriver {
public:
    // Raises what the object's creation raises; a file without the class gives no object.
    explicit PluginDriver(const std::filesystem::path& library);
    // Drives an object made some other way (in the test program itself).
    explicit PluginDriver(ComPtr<IQELGenericXMLConfig> plugin) : plugin_(std::move(plugin)) {}
    ~PluginDriver();
    PluginDriver(const PluginDriver&) = delete;
    PluginDriver& operator=(const PluginDriver&) = delete;

    IQELGenericXMLConfig* operator->() const { return plugin_.get(); }
    explicit operator bool() const { return static_cast<bool>(plugin_); }
    // Releases the object (and the driver's documents).
    void release();

    // The host's settings it writes into the options document before each action.
    bool warningOnUnsaved = false;
    int32_t lcid = 0x409;

    XmlDocument config;
    XmlDocument options;

    // The start as the host makes it: application name (-48), language (-25), options document.
    void start();
    // start(), then -11 (which also opens the plug-in's link library) and a new default
    // configuration, keyed.
    void startNewConfiguration();

    // One raw call; the documents may be replaced.
    std::string action(int32_t index, std::string& nodeKey);

    // A node command as the host sends it, with its books. Errors pass through after the books
    // of the failed call are kept as the host keeps them (none).
    struct Reply {
        std::string caption;
        std::string nodeKey; // the reply words
        std::string validate;
        std::string online;
    };
    Reply nodeAction(int32_t index, const std::string& key);

    // Gives every shown element its "Node-n" key, as the host's tree rebuild does.
    void rekey();
    // The key of the first element an XPath expression selects in the configuration; empty when
    // none.
    std::string keyAt(const std::string& xpath) const;
    // Replaces the configuration by one parsed from text and keys it.
    void useConfiguration(const std::string& xml);

private:
    void pushSettings();

    ComPtr<IQELGenericXMLConfig> plugin_;
};

} // namespace qel::test
