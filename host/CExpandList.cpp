/*
 * Answers lookups through a map from path to list position instead of searching the pairs.
 */
#include "host/CExpandList.h"

namespace host {

void CExpandList::Add(const std::string& Path, bool Expanded) {
    pairs_.emplace_back(Path, Expanded);
    // emplace leaves an existing entry alone, so a repeated path keeps its first position.
    first_.emplace(Path, pairs_.size() - 1);
}

bool CExpandList::Expanded(const std::string& Path) const {
    const auto it = first_.find(Path);
    return it != first_.end() && pairs_[it->second].second;
}

} // namespace host
