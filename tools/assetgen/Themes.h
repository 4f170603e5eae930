#pragma once

// The picture themes: which emoji make up each picture set, by the set's
// picture-name stem (the imgName of a gallery).

#include <string>
#include <vector>

namespace assetgen {

struct Theme {
    std::string imgName;
    std::vector<char32_t> pictures;  // picture 1 is pictures[0]
};

const std::vector<Theme>& Themes();
// Nullptr when no theme has this stem.
const Theme* FindTheme(const std::string& imgName);

}  // namespace assetgen
