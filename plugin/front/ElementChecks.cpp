/*
 * Checks the configuration's addresses against the options, keeps the address defaults in step
 * with the handshake setting, and runs the frame dialog and the command list. EditTransaction is
 * the longest path: it plans one cell for each property definition of each frame object, hands the
 * cells to the window, and writes the answers back by position. What is shared between calls lives
 * in PluginState, such as the handshake offset last applied, the command list and the Changed
 * flag.
 */
#include "plugin/front/ElementChecks.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/PropertyNames.h"
#include "plugin/front/CommandNamesKept.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

#include <vector>

namespace kiv {
namespace {

constexpr int32_t kTextHandshake = 1172;
constexpr int32_t kTextChecksWarningTitle = 1111;
constexpr char kChecksListSeparator = '\x01';

int32_t instanceTypeOfParent(pugi::xml_node element, pugi::xml_node options) {
    return qel::ToInt32(qel::GetPropertyValue("[InstanceType]", element.parent(), options));
}

// Replaces the definition's "Default" by its "LowLimit" plus offset.
void rewriteDefault(pugi::xml_node definition, int32_t offset) {
    // Callers pass the result of a lookup straight in, so a definition that was not found is
    // simply passed over.
    if (!definition) {
        return;
    }
    // Computed from LowLimit and not from the old Default, so repeated calls do not add up:
    // LowLimit 0 with offset 2 gives 2 each time, and offset 0 brings it back to 0.
    const int32_t value = qel::ToInt32(qel::ChildNumber("LowLimit", definition)) + offset;
    if (pugi::xml_node old = definition.child("Default")) {
        definition.remove_child(old);
    }
    definition.append_child("Default").text().set(std::to_string(value).c_str());
}

pugi::xml_node firstNamed(pugi::xml_node options, const char* name) {
    return qel::FindByAttribute("Name", name, OptionsRoot(options));
}

bool isStatic(pugi::xml_node property) {
    if (!property) {
        return false;
    }
    // The appended "0" makes a missing or empty attribute readable as zero without changing
    // whether a number is zero: "" becomes "0" and gives false, "1" becomes "10" and gives true.
    // Text that is no number gives false.
    const auto v = qel::TryParseDecimal(std::string(property.attribute("Static").value()) + "0");
    return v && *v != 0;
}

// For each frame object of the transaction, in order: whether its "[Value]" follows a property
// (the slave address above all) through the command the transaction stands for. Every pass over
// the configuration writes that property's value into it again, so an edit of it would be lost
// without a word: the frame dialog shows it fixed. An unmatched transaction's linked objects are
// marked static by the pass already.
std::vector<bool> linkedObjects(PluginState& state, pugi::xml_node transaction, size_t count,
                                pugi::xml_node options) {
    std::vector<bool> linked(count, false);
    if (!state.Commands) {
        return linked;
    }
    const pugi::xml_node parent = transaction.parent();
    // The command is looked up through the element that carries its name: the folder for a
    // transaction inside one, otherwise the transaction itself.
    const pugi::xml_node named = HasType(parent, doctype::Transactions) ? parent : transaction;
    const int32_t command = CommandOfNamedElement(state.Commands.get(), named, options);
    if (command < 1) {
        return linked;
    }
    const int32_t direction =
        qel::ToInt32(qel::GetPropertyValue("[InstanceType]", transaction, options));
    std::shared_ptr<CModbusTransaction> half;
    if (direction == kDirectionQuery) {
        half = state.Commands->Query(command);
    } else if (direction == kDirectionResponse) {
        half = state.Commands->Response(command);
    }
    // Still null when the direction is neither query nor response, or when the list gave no such
    // half; no object counts as linked then.
    if (!half) {
        return linked;
    }
    // Links are counted from 1 and the flags from 0, so object 0 asks for Link(1). The loop stops
    // at the shorter of the two; frame objects beyond the command's own stay unlinked.
    for (size_t i = 0; i < count && i < static_cast<size_t>(half->Count()); ++i) {
        linked[i] = !half->Link(static_cast<int16_t>(i + 1)).empty();
    }
    return linked;
}

// The editor of a cell by the definition's type: numbers, hex and lists by their kind, a Boolean
// as a list of "True" and "False", anything else as free text.
struct CellKind {
    int16_t editor;
    bool booleanList;
};
// Each type has one editor number for an editable cell and another for a fixed one. List and
// Boolean share 2 and 11, so only booleanList tells them apart. Free text, 6 or 8, is also what an
// unknown type gets, and EditTransaction tests for these two numbers.
CellKind cellKind(const std::string& type, bool fixed) {
    if (type == "Numeric") {
        return {static_cast<int16_t>(fixed ? 9 : 1), false};
    }
    if (type == "Hex") {
        return {static_cast<int16_t>(fixed ? 10 : 7), false};
    }
    if (type == "List") {
        return {static_cast<int16_t>(fixed ? 11 : 2), false};
    }
    if (type == "Boolean") {
        return {static_cast<int16_t>(fixed ? 11 : 2), true};
    }
    return {static_cast<int16_t>(fixed ? 8 : 6), false};
}

// One cell per property definition of each frame object's kind, in the dialog's order.
struct PlannedCell {
    pugi::xml_node property; // the frame object's Property element
    // The dialog's answer for a fixed cell is ignored.
    bool fixed;
    // The text the dialog was given, kept to tell whether the user changed it.
    std::string value;
};

std::vector<pugi::xml_node> definitionsOf(pugi::xml_node object, pugi::xml_node options) {
    std::vector<pugi::xml_node> defs;
    // The definitions come from the options folder whose Type equals the object's, in the order of
    // its children, and that order becomes the order of the cells. A null folder has no children,
    // so the result is empty and the object's section has no cells.
    const pugi::xml_node folder =
        qel::SelectNode(OptionsRoot(options), qel::ChildXPath("Type", std::string(TypeOf(object))));
    for (pugi::xml_node def = folder.first_child(); def; def = def.next_sibling()) {
        if (std::string_view(def.attribute("Type").value()) == doctype::Property) {
            defs.push_back(def);
        }
    }
    return defs;
}

} // namespace

// Gives false when there is no collision. On a collision raiseError picks how it is told: by an
// exception, or by a message box followed by true, so a caller that passes raiseError never sees
// true.
bool CheckHandshakeAreas(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                         bool raiseError) {
    if (!(IsHandshakeNot3(options, config) && HandshakeCollision(options, config))) {
        return false;
    }
    if (raiseError) {
        throw qel::AutomationError(qel::kErrAbort, "Action", state.Text(kTextHandshake));
    }
    qel::msgBox(state.Text(kTextHandshake), qel::mb::Exclamation,
                state.Text(kTextChecksWarningTitle));
    return true;
}

void SetAddressDefaults(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                        bool force) {
    const int16_t offset = IsHandshakeNot3(options, config) ? 2 : 0;
    // The state remembers only the number, not which options document it was written to. A
    // document that has not had the offset written yet therefore needs force, or a matching number
    // would end the call here.
    if (!force && offset == state.HandshakeOffsetApplied) {
        return;
    }
    state.HandshakeOffsetApplied = offset;
    for (const char* kind : {"Data", "VariableDataObject"}) {
        rewriteDefault(PropertyDefinition(FindOptionFolder(kind, options), "[Address]"), offset);
    }
    rewriteDefault(firstNamed(options, "[TransmitCounterLocation]"), offset);
    rewriteDefault(firstNamed(options, "[ReceiveCounterLocation]"), offset);
}

// True means that the object does not fit: its bytes overflow the area for its direction, or its
// byte swap does not suit its length.
bool CheckDataObjectPlacement(pugi::xml_node frameObject, pugi::xml_node options) {
    const int32_t direction = instanceTypeOfParent(frameObject, options);
    const int16_t length = qel::ToInt16(qel::GetPropertyValue("[Length]", frameObject, options));
    const int16_t address = qel::ToInt16(qel::GetPropertyValue("[Address]", frameObject, options));
    const int32_t swap = qel::ToInt32(qel::GetPropertyValue("[ByteSwap]", frameObject, options));
    return AreaOverflow(direction, address, length, options, RootElement(frameObject)) ||
           !ByteSwapFits(swap, length);
}

// True means that the address is out of its area. Only one byte is tested, so an address that
// passes here can still fail CheckDataObjectPlacement once the object's full length counts.
bool CheckAddressValue(pugi::xml_node addressProperty, pugi::xml_node options) {
    const int32_t direction = instanceTypeOfParent(addressProperty, options);
    const int16_t address =
        qel::ToInt16(qel::ParseDecimal(addressProperty.attribute("Value").value()));
    return AreaOverflow(direction, address, 1, options, RootElement(addressProperty));
}

void EditTransaction(FrontContext& front, const std::string& nodeKey, pugi::xml_node config,
                     pugi::xml_node options) {
    const pugi::xml_node transaction = FindByNodeKey(config, nodeKey);
    if (!transaction) {
        return;
    }
    const int32_t instanceType =
        qel::ToInt32(qel::GetPropertyValue("[InstanceType]", transaction, options));
    // One flat list over all sections, in the order the cells reach the window, so answer n
    // belongs to planned[n]. With three cells in the first object and two in the second,
    // planned[3] is the second object's first cell. Everything is gathered before the window is
    // touched, so a missing property raises with no frames cleared and nothing written.
    std::vector<PlannedCell> planned;
    std::vector<std::pair<std::string, std::vector<FrameCell>>> sections;
    const std::vector<pugi::xml_node> objects = FrameObjects(transaction);
    const std::vector<bool> linked =
        linkedObjects(front.state, transaction, objects.size(), options);
    for (size_t position = 0; position < objects.size(); ++position) {
        const pugi::xml_node object = objects[position];
        sections.emplace_back(object.attribute("Name").value(), std::vector<FrameCell>{});
        for (pugi::xml_node def : definitionsOf(object, options)) {
            const std::string name = def.attribute("Name").value();
            const pugi::xml_node property = OwnProperty(object, name);
            // The property must be the object's own element, since that is where the answer is
            // written later.
            if (!property) {
                throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                           "The frame object \"" + DescribeElement(object) +
                                               "\" has no property " + name);
            }
            // A link fixes only the "[Value]" cell; the object's other properties stay editable
            // unless they are static themselves.
            const bool fixed = isStatic(property) || (linked[position] && name == kValue);
            const CellKind kind = cellKind(qel::ChildText("Type", def), fixed);
            FrameCell cell;
            cell.Name = qel::ChildText("DisplayName", def);
            cell.OptName = name;
            cell.iType = kind.editor;
            cell.Min = qel::ChildNumber("Min", def);
            cell.Max = qel::ChildNumber("Max", def);
            cell.FrameObjectID = KindID(std::string(TypeOf(object)));
            if (kind.booleanList) {
                cell.List = cell.ListData = std::string("True") + kChecksListSeparator + "False";
                cell.Value = qel::GetPropertyText(name, object, options);
            } else if (kind.editor == 6 || kind.editor == 8) {
                cell.Value = qel::GetPropertyText(name, object, options);
            } else {
                cell.List = qel::ChildText("List", def);
                cell.ListData = qel::ChildText("ListData", def);
                // Numbers, hex and lists are shown in FormatDouble's form, which may differ from
                // the attribute's raw text. The later comparison uses this shown form.
                cell.Value = qel::FormatDouble(qel::GetPropertyValue(name, object, options));
            }
            // The value is copied here before the next line moves the cell away; swapped, the copy
            // would come from a moved-from cell.
            planned.push_back({property, fixed, cell.Value});
            sections.back().second.push_back(std::move(cell));
        }
    }
    front.windows->ClearFrames();
    for (const auto& [name, cells] : sections) {
        front.windows->AddSection(name);
        for (const FrameCell& cell : cells) {
            front.windows->AddFrameObject(cell);
        }
    }
    const auto values =
        front.windows->ShowMe(front.windowIcon(), instanceType, options, RootElement(config));
    // Without answers nothing is written and Changed keeps its state.
    if (!values) {
        return;
    }
    // The cells were planned on the transaction found above; nothing has touched the document
    // while the dialog was open, so the Property elements are still those.
    for (size_t n = 0; n < planned.size() && n < values->size(); ++n) {
        const PlannedCell& cell = planned[n];
        // A fixed cell still takes up a place among the answers, so it is skipped here and not
        // left out of planned.
        if (cell.fixed) {
            continue;
        }
        const std::string& value = (*values)[n];
        // The comparison decides only about the flag, which is set here but never cleared; the
        // write below happens either way.
        if (value != cell.value) {
            front.state.Changed = true;
        }
        // A copy of the handle, because planned cells are const here and append_attribute is not a
        // const method. It refers to the same element, so the write reaches the document.
        pugi::xml_node property = cell.property;
        pugi::xml_attribute attribute = property.attribute("Value");
        (attribute ? attribute : property.append_attribute("Value")).set_value(value.c_str());
    }
}

int32_t ChooseCommand(FrontContext& front, bool editOnDblClick, int32_t typeOfCommand,
                      pugi::xml_node config, pugi::xml_node options, bool withErrorTypes) {
    PluginState& s = front.state;
    // Checked before the lambda below dereferences the list. Across itself accepts a missing list
    // and would still call visit.
    if (!s.Commands) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                   "The command list of the protocol has not been loaded");
    }
    // Passed for both error type lists when withErrorTypes is false. The lambda captures it by
    // reference, and it outlives the call to Across.
    const std::string none;
    return CommandNamesKept::Across(s, config, options, [&] {
        return front.windows->SelectCommand(front.windowIcon(), *s.Commands, s.InLinks, s.OutLinks,
                                            s.MessageScheme, editOnDblClick, typeOfCommand,
                                            withErrorTypes ? s.ErrorTypeList : none,
                                            withErrorTypes ? s.ErrorTypeListData : none, options);
    });
}

} // namespace kiv
