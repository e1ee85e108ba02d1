#pragma once
// The tree as the user sees it, one line per node, indented by level: for comparing trees.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>

namespace hosttest {

inline std::string treeText(QTreeWidget* tree) {
    std::string out;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent())
            out += "  ";
        out += (*it)->text(0).toStdString() + "\n";
    }
    return out;
}

} // namespace hosttest
