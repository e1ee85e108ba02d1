/*
 * Writes the template folders and add menus of the frame-object kinds into the options document.
 * AddKindFolders first fills the kind table from the protocol file, then goes through the sections
 * a second time and writes a folder for each one found. AddFrameObjectMenus relies on the presence
 * flags left in that table, so it has to run after the table is filled. Both note in the table
 * which menu text each kind received.
 */
#include "plugin/model/FrameObjectTemplates.h"

#include "common/CXMLWriter.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameKindTable.h"

namespace kiv {

namespace {

struct KindMenu {
    int32_t id;
    int32_t text;
    int16_t action;
};

// Menus in the kind folders that insert an object before the selected one (none for checksums).
constexpr KindMenu kInsertMenus[] = {
    {kind::Data, 1150, 37},
    {kind::VariableDataObject, 1160, 46},
    {kind::Byte, 1151, 38},
    {kind::Word, 1152, 39},
    {kind::DWord, 1153, 40},
    {kind::ByteInterval, 1154, 41},
    {kind::WordInterval, 1155, 42},
    {kind::DWordInterval, 1156, 43},
    {kind::RuntimeModifyable, 1157, 44},
};

// Menus of a transaction that append an object.
constexpr KindMenu kAddMenus[] = {
    {kind::Data, 1033, 8},           {kind::VariableDataObject, 1159, 45},
    {kind::Checksum, 1032, 9},       {kind::Byte, 1034, 11},
    {kind::Word, 1035, 12},          {kind::DWord, 1036, 13},
    {kind::ByteInterval, 1135, 32},  {kind::WordInterval, 1136, 33},
    {kind::DWordInterval, 1137, 34}, {kind::RuntimeModifyable, 1138, 35},
};

constexpr int32_t kDeleteText = 1011;
constexpr int16_t kDeleteAction = -17;
constexpr int32_t kRenameText = 1211;
constexpr int16_t kRenameAction = 61;
constexpr int16_t kKindFolderIcon = 12;

void addMenu(qel::CXMLWriter& w, const TextLookup& language, int32_t text, int16_t action) {
    w.AddMenu(lookupText(language, text), action, 0, false, false);
}

} // namespace

void AddKindFolders(COptReader& reader, qel::CXMLWriter& writer, FrameKindTable& table,
                    const TextLookup& language) {
    // Presence of every kind must be known before the first folder is written, because each folder
    // offers insert menus for the other kinds too.
    table.ReadKindLimits(reader);
    for (const int32_t id : kKindSectionOrder) {
        const auto& k = *FindKind(id);
        // Finding the section again puts the reader back on its head, since the pass above moved
        // on through the other sections.
        if (reader.FindSection(k.optSection)) {
            AddKindFolder(writer, reader, k.name, id == kind::VariableDataObject, table, language);
        }
    }
}

void AddKindFolder(qel::CXMLWriter& writer, COptReader& reader, const std::string& kindName,
                   bool variableData, FrameKindTable& table, const TextLookup& language) {
    writer.AddFolder(kindName, "Type", kindName, "Renameable", "True");
    writer.AddIcon(kKindFolderIcon);
    // Each step overwrites the reader's public fields, so a property has to be written before the
    // next move.
    while (reader.MoveToNextSubSection()) {
        writer.AddProperty(reader.SectionName, reader.DisplayName, reader.sType, reader.OffSet,
                           reader.Min, reader.Max, reader.List, reader.ListData, reader.Hidden,
                           reader.Default, reader.Category, reader.Description, "");
    }
    addMenu(writer, language, kDeleteText, kDeleteAction);
    for (const auto& m : kInsertMenus) {
        // Kinds missing from the protocol file get no menu, and the folder of variable data
        // objects does not offer to insert another of its own kind.
        if (!table.KindPresent(m.id) || (m.id == kind::VariableDataObject && variableData)) {
            continue;
        }
        // Every folder that offers the kind stores the same number here, so repeating it changes
        // nothing.
        table.menu(m.id).kindMenuText = m.text;
        addMenu(writer, language, m.text, m.action);
    }
    addMenu(writer, language, kRenameText, kRenameAction);
    // Leaves the folder again, so that the next one is written beside it and not inside it.
    writer.MoveBack();
}

// Menus appear in the order of kAddMenus, not in the section order used for the folders.
void AddFrameObjectMenus(qel::CXMLWriter& writer, FrameKindTable& table,
                         const TextLookup& language) {
    for (const auto& m : kAddMenus) {
        if (table.KindPresent(m.id)) {
            table.menu(m.id).transactionMenuText = m.text;
            addMenu(writer, language, m.text, m.action);
        }
    }
}

} // namespace kiv
