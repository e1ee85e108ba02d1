#pragma once
// The node file: one configuration element with everything below it saved as an XML document of
// its own, and a Node read back from such a file into a configuration of the same physical
// interface and protocol.
//
// File layout: root "NodeFile" (attribute Name "NodeFile") holding, in order, "Type" with the
// text "NodeFile", "Interface" and "Protocol" with the names of the interface and protocol in
// use, and a deep copy of the saved element.
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// Asks for a file name (the element's Name and ".xml" proposed; a name typed without extension
// gets ".xml") and saves the element. Cancel ends silently; No to the overwrite question asks for
// a name again. A file that cannot be written raises error 0x80040201 with text 1058 and the
// path; the old file then stays as it was. Only a file written moves the folder where the next
// file dialog opens.
void SaveNodeToFile(PluginState& state, pugi::xml_node config, const std::string& nodeKey);

// A node file read and its node inserted: the file, and the message about the name the node got
// instead of its own, if any, which is told only once the node stays in the configuration.
struct NodeFileLoad {
    std::string path;
    std::optional<std::string> nameMessage;
};

// Asks for a node file and inserts its Node before the element (reply "Rebuild") or as its last
// child (reply "Expanded" "Rebuild"); sets Changed. Cancel ends silently, with nothing. A
// configuration at its node limit gets the limit's box (NodeLimit.h) before any file is asked
// for, and nothing changes. The file is checked whole before anything is inserted: one that is
// no complete XML document, one of another kind, interface or protocol, one without a Node, a
// Node that holds Mailbox elements, one whose shape reading a configuration back would not bring
// back as it stands (NodeShape.h), one with a value that does not fit its definition in
// `options`, or a Node without a slave address of its own whose transactions carry another than
// the default it would take raises error 0x80040200 (source "LoadNodeFromDisk") whose text names
// the file and what is wrong, and changes nothing. A name of the user's that the image cannot
// keep as it stands, or one that shows nothing, is changed before the node goes in
// (NodeNameLimit.h); the message saying so comes back, untold, with the file: the caller's checks
// of the whole configuration may still take the node out again.
std::optional<NodeFileLoad> LoadNodeFromFile(PluginState& state, std::string& nodeKey,
                                             pugi::xml_node config, pugi::xml_node options,
                                             bool before);

// For a node file whose node stays inserted after every check: tells the message about its name,
// and makes the file's folder the one the next file dialog opens in.
void NodeFileInserted(const PluginState& state, const NodeFileLoad& load);

} // namespace kiv
