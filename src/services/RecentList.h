#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The end of a list that would otherwise grow for the whole run (what the
// automation snapshot reports as played or asked for): the oldest entries go
// once more than KEEP are held, and are counted.
struct RecentList {
    static constexpr size_t KEEP = 256;

    // Appends, then lets the oldest go beyond KEEP, adding them to dropped.
    static void Push(std::vector<std::string>& list, std::string entry, long long& dropped) {
        list.push_back(std::move(entry));
        if (list.size() <= KEEP) return;
        const size_t extra = list.size() - KEEP;
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(extra));
        dropped += static_cast<long long>(extra);
    }
};
