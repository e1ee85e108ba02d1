/*
 * Holds unique names in the order they were added; adding a known name or removing an absent one
 * changes nothing.
 */
#include "CDividerCollection.h"

namespace qel {

void CDividerCollection::Add(const QString& dividerName) {
    // 32767 is the largest short, so Count() and Item() can reach each name; beyond it a new name
    // is dropped.
    if (!Exist(dividerName) && names_.size() < 32767)
        names_.append(dividerName);
}

void CDividerCollection::Remove(const QString& dividerName) {
    const qsizetype i = names_.indexOf(dividerName);
    if (i >= 0)
        names_.removeAt(i);
}

bool CDividerCollection::Exist(const QString& dividerName) const {
    return names_.contains(dividerName);
}

QString CDividerCollection::Item(short index) const {
    if (index < 1 || index > names_.size())
        return {};
    return names_.at(index - 1);
}

} // namespace qel
