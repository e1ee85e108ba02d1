#pragma once
// Menu bars and toolbar images of the monitor windows: entries that carry their language text
// number (the relabelling puts the text in) and pictures turned into icons.
#include <QIcon>

#include <cstdint>

#include "interfaces/ContractTypes.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kiv {

QMenu* AddMenu(QMenuBar* bar, const char* name, int32_t textId);
QAction* AddMenuItem(QMenu* menu, const char* name, int32_t textId);
// An empty icon for a missing or empty picture.
QIcon IconOf(const qel::PicturePtr& picture);
// Keeps a monitor window at least 3000 twips wide and lays its menu bar over its client area.
// False when the window was widened: the resize that follows lays out.
bool FitMonitorFrame(QWidget& window, QMenuBar& menuBar, QWidget& client);

} // namespace kiv
