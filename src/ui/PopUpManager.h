#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "ui/Map.h"

// Queues of actions per view type; closing a notice runs the next one.
class PopUpManager : public Singleton<PopUpManager> {
  public:
    using Action = std::function<void()>;
    struct Entry {
        int id = 0;
        Action action;
    };

    Map<std::string, std::vector<Entry>> actionsListMap;

    void RegisterAction(const std::string& viewType, Action action);
    void DoPopAction(const std::string& viewType);

  private:
    friend class Singleton<PopUpManager>;
    PopUpManager();
    int nextId = 1;
};
