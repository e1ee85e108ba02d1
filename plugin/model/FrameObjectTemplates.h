#pragma once
// The template folders of the options document, one per frame-object kind that the protocol
// file defines, and the menus that add frame objects to a transaction.
#include <string>

#include "plugin/model/TextLookup.h"

namespace qel {
class CXMLWriter;
}

namespace kiv {

class COptReader;
class FrameKindTable;

// Reads the kinds' presence and limits into the table, then writes one folder per kind section
// found, at the writer's current element.
void AddKindFolders(COptReader& reader, qel::CXMLWriter& writer, FrameKindTable& table,
                    const TextLookup& language);
// One folder; the reader stands on the kind's section.
void AddKindFolder(qel::CXMLWriter& writer, COptReader& reader, const std::string& kindName,
                   bool variableData, FrameKindTable& table, const TextLookup& language);
// The transaction's add menus of the kinds present.
void AddFrameObjectMenus(qel::CXMLWriter& writer, FrameKindTable& table,
                         const TextLookup& language);

} // namespace kiv
