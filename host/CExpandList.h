#pragma once
// The expansion states of a tree's nodes by their full paths, kept across one rebuild. Pairs stay
// in the order they were added; a path added twice is kept twice and the first pair answers.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

class CExpandList {
public:
    void Add(const std::string& Path, bool Expanded);
    // The flag of the first pair with exactly this path (case-sensitive); false when none.
    bool Expanded(const std::string& Path) const;
    size_t Count() const { return pairs_.size(); }

private:
    std::vector<std::pair<std::string, bool>> pairs_;
    // Position of the first pair of each path, so a lookup does not walk the list.
    std::unordered_map<std::string, size_t> first_;
};

} // namespace host
