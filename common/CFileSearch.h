#pragma once
// Lists the files of one type in a folder and, when asked, in its subfolders: a folder's own
// files come first, in name order, then those of each subfolder, subfolders in name order.
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class CFileSearch {
public:
    int32_t Count() const { return static_cast<int32_t>(files_.size()); }
    // Path i (from 0); an empty text when i is outside the list.
    std::string File(int32_t i) const;
    // Empties the list and searches searchPath for ordinary files whose name ends in "." and
    // fileType (letter case ignored). A folder that cannot be read adds nothing.
    void DoSearch(const std::string& searchPath, const std::string& fileType, bool recursive);

private:
    void searchFolder(const std::string& folder, const std::string& suffix, bool recursive);

    std::vector<std::string> files_;
};

} // namespace qel
