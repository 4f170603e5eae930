#include "ui/PopUpManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"

PopUpManager::PopUpManager() {
    for (const char* type : {"Global", "League", "Ladder", "MailView"})
        actionsListMap.Put(type, {}, true);
}

void PopUpManager::RegisterAction(const std::string& viewType, Action action) {
    if (viewType.empty()) {
        engine::Log::Warning("ViewType can not be null");
        return;
    }
    // A view type without a queue of its own is refused like an unknown one.
    if (!actionsListMap.Contains(viewType)) {
        engine::Log::Warning("Unknown ViewType [" + viewType + "]");
        return;
    }
    actionsListMap.dictionary[viewType].push_back(Entry{nextId++, std::move(action)});
}

void PopUpManager::DoPopAction(const std::string& viewType) {
    if (viewType.empty() || !actionsListMap.Contains(viewType)) {
        engine::Log::Warning("Unknown ViewType [" + viewType + "]");
        return;
    }
    std::vector<Entry>* list = &actionsListMap.dictionary[viewType];
    if (list->empty()) list = &actionsListMap.dictionary["Global"];
    if (list->empty()) return;
    Entry first = list->front();
    // An action that fails stays at the head of its queue.
    try {
        if (first.action) first.action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Pop-up action failed: ") + e.what());
        return;
    }
    // The action may have changed the queues; look the list up again.
    for (auto& [type, entries] : actionsListMap.dictionary) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.id == first.id; });
        if (it != entries.end()) {
            entries.erase(it);
            break;
        }
    }
}
