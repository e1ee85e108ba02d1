#pragma once
// The node file: one configuration element with everything below it saved as an XML document of
// its own, and a Node read back from such a file into a configuration of the same physical
// interface and protocol.
//
// File layout: root "NodeFile" (attribute Name "NodeFile") holding, in order, "Type" with the
// text "NodeFile", "Interface" and "Protocol" with the names of the interface and protocol in
// use, and a deep copy of the saved element.
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// Asks for a file name (the element's Name and ".xml" proposed; a name typed without extension
// gets ".xml") and saves the element. Cancel ends silently; No to the overwrite question asks for
// a name again. A file that cannot be written raises error 0x80040201 with text 1058 and the
// path; the old file then stays as it was.
void SaveNodeToFile(PluginState& state, pugi::xml_node config, const std::string& nodeKey);

// Asks for a node file and inserts its Node before the element (reply "Rebuild") or as its last
// child (reply "Expanded" "Rebuild"); sets Changed. Cancel ends silently. A configuration at its
// node limit gets the limit's box (NodeLimit.h) before any file is asked for, and nothing changes.
// The file is checked whole before anything is inserted: one that is no complete XML document,
// one of another kind, interface or protocol, one without a Node, a Node that holds Mailbox
// elements, one whose shape reading a configuration back would not bring back as it stands
// (NodeShape.h), one with a value that does not fit its definition in `options`, or a Node
// without a slave address of its own whose transactions carry another than the default it would
// take raises error 0x80040200 (source "LoadNodeFromDisk") whose text names the file and what is
// wrong, and changes nothing. A name of the user's that the image cannot keep as it stands is
// changed, with a message, before the node goes in (NodeNameLimit.h).
void LoadNodeFromFile(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                      pugi::xml_node options, bool before);

} // namespace kiv
