/*
 * Runs the configuration plug-in from a library file and keeps the options and configuration
 * documents passed between its calls. start() fetches the options; startNewConfiguration() does
 * this itself and then asks for a new document, while useConfiguration() takes one from a test's
 * text. Both number the nodes, so that keyAt() can find a key for nodeAction(). PluginFolder lays
 * out a folder with the plug-in and the files it needs beside it.
 */
#include "testing/PluginDriver.h"

#include "platform/AutomationError.h"
#include "platform/ComponentLibrary.h"
#include "testing/TestFolders.h"

#include <cctype>
#include <set>
#include <stdexcept>
#include <string_view>

namespace qel::test {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFile = "KIVVRNConfig.so";

// Text of the first element named name at any depth, made when missing.
void setItem(pugi::xml_node root, const char* name, const std::string& text) {
    pugi::xml_node item = root.find_node([name](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == name;
    });
    if (!item)
        item = root.append_child(name);
    item.text().set(text.c_str());
}

// Node types whose definition (the first element of that Type) says Invisible="True".
std::set<std::string> invisibleTypes(pugi::xml_node optionsRoot) {
    std::set<std::string> seen, invisible;
    if (!optionsRoot)
        return invisible;
    for (pugi::xpath_node n : optionsRoot.select_nodes("//*[@Type]")) {
        const std::string type = n.node().attribute("Type").value();
        // insert() comes first so that a visible definition also settles its type: a later element
        // of that type with Invisible="True" changes nothing.
        if (seen.insert(type).second &&
            std::string_view(n.node().attribute("Invisible").value()) == "True")
            invisible.insert(type);
    }
    return invisible;
}

// Numbers depth first with one counter for the whole tree: A with a child B, followed by a sibling
// C, become Node-1, Node-2 and Node-3. A skipped element uses no number, and nothing below it is
// visited.
void keyChildren(pugi::xml_node parent, const std::set<std::string>& invisible, int& counter) {
    for (pugi::xml_node e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        std::string tag = e.name();
        for (char& c : tag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tag == "property" || invisible.count(e.attribute("Type").value()))
            continue;
        const std::string key = "Node-" + std::to_string(++counter);
        // An existing NodeKey is overwritten, so numbering again leaves no second attribute
        // behind.
        pugi::xml_attribute a = e.attribute("NodeKey");
        (a ? a : e.append_attribute("NodeKey")).set_value(key.c_str());
        keyChildren(e, invisible, counter);
    }
}

} // namespace

PluginFolder::PluginFolder(bool withProductFiles) {
    const fs::path bin = binDir();
    fs::copy_file(bin / kPluginFile, dir_ / kPluginFile);
    // The libraries the plug-in needs are found beside it, as in the installed folder.
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        // Only names ending in .so are linked: libgwycom.so is, but a name like libx.so.5 has the
        // extension .5 and is passed over.
        if (name.rfind("lib", 0) == 0 && entry.path().extension() == ".so")
            fs::create_symlink(entry.path(), dir_ / name);
    }
    fs::copy(bin / "lang", dir_ / "lang", fs::copy_options::recursive);
    if (!withProductFiles)
        return;
    for (const char* item : {"radova.ini", "RS232", "RS422", "RS485", "Mailbox"})
        fs::copy(bin / item, dir_ / item, fs::copy_options::recursive);
}

fs::path PluginFolder::library() const {
    return dir_.path() / kPluginFile;
}

PluginDriver::PluginDriver(const fs::path& library)
    : plugin_(createFromFile<IQELGenericXMLConfig>(library, "CQELGenericXMLConfig")) {}

PluginDriver::~PluginDriver() {
    release();
}

// The documents go before the plug-in they were exchanged with. A second call finds everything
// empty, so the destructor may follow an explicit release.
void PluginDriver::release() {
    config.reset();
    options.reset();
    plugin_.reset();
}

void PluginDriver::start() {
    std::string none;
    int32_t index = -48;
    XmlDocument noConfig, noOptions;
    plugin_->Action(index, noConfig, noOptions, none);
    std::string language = std::to_string(lcid);
    index = -25;
    plugin_->Action(index, noConfig, noOptions, language);
    std::string empty;
    options = plugin_->Options(empty);
}

void PluginDriver::startNewConfiguration() {
    start();
    std::string startOptions;
    action(-11, startOptions);
    int16_t device = DevNewDocument;
    std::string path, language;
    config = plugin_->Config(device, options, path, language);
    rekey();
}

// Runs before each action(), so a test may change lcid or warningOnUnsaved between two actions.
// Without an options document nothing is written.
void PluginDriver::pushSettings() {
    if (!options || !options->document_element())
        return;
    setItem(options->document_element(), "WarningOnUnsaved", warningOnUnsaved ? "True" : "False");
    setItem(options->document_element(), "IgnoreLocale", std::to_string(lcid));
}

std::string PluginDriver::action(int32_t index, std::string& nodeKey) {
    pushSettings();
    return plugin_->Action(index, config, options, nodeKey);
}

// The action may rewrite r.nodeKey, so Validate gets its own copy of the key the caller passed. It
// also runs before any renumbering, while that key still names the same node.
PluginDriver::Reply PluginDriver::nodeAction(int32_t index, const std::string& key) {
    Reply r;
    r.nodeKey = key;
    r.caption = action(index, r.nodeKey);
    std::string none;
    int32_t online = -42;
    XmlDocument noConfig, noOptions;
    r.online = plugin_->Action(online, noConfig, noOptions, none);
    std::string selected = key;
    r.validate = plugin_->Validate(options, config, selected);
    std::string words = r.nodeKey;
    for (char& c : words)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matched in any letter case. After the renumbering, keys read earlier may name other nodes
    // and have to be looked up again with keyAt().
    if (words.find("rebuild") != std::string::npos)
        rekey();
    return r;
}

void PluginDriver::rekey() {
    if (!config || !config->document_element())
        return;
    // Starts over at each call, so the first keyed node is Node-1; the root element itself gets no
    // key.
    int counter = 0;
    keyChildren(config->document_element(),
                invisibleTypes(options ? options->document_element() : pugi::xml_node()), counter);
}

// Empty without a configuration, without a match, and for a node that has no key, such as a
// property.
std::string PluginDriver::keyAt(const std::string& xpath) const {
    if (!config)
        return {};
    const pugi::xpath_node n = config->select_node(xpath.c_str());
    return n ? n.node().attribute("NodeKey").value() : std::string();
}

// Parsed into a new document first, so text that fails to parse throws and leaves the current
// configuration in place.
void PluginDriver::useConfiguration(const std::string& xml) {
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_string(xml.c_str()))
        throw std::runtime_error("the test's configuration is no XML");
    config = std::move(doc);
    rekey();
}

} // namespace qel::test
