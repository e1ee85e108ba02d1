#pragma once
// Menu bars and toolbar images of the monitor windows: entries that carry their language text
// number (the relabelling puts the text in) and pictures turned into icons.
#include <QIcon>

#include <cstdint>

#include "interfaces/ContractTypes.h"

class QAction;
class QMenu;
class QMenuBar;

namespace kiv {

QMenu* AddMenu(QMenuBar* bar, const char* name, int32_t textId);
QAction* AddMenuItem(QMenu* menu, const char* name, int32_t textId);
// An empty icon for a missing or empty picture.
QIcon IconOf(const qel::PicturePtr& picture);

} // namespace kiv
