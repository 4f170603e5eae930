// The forms manager: the input block and the waiting panel.
#include <algorithm>

#include "ui/UIManager.h"
#include "ui/WaitingPanel.h"

// Calls nest through a count: after two ShowBlock calls, one HideBlock leaves the block active and
// the second lifts it.
void UIManager::ShowBlock() {
    ++blockCount;
    SetBlockActive();
}

void UIManager::HideBlock() {
    --blockCount;
    SetBlockActive();
}

void UIManager::SetBlockActive() {
    if (engine::Transform* block = _CanTransformBlock.Get())
        block->GetGameObject()->SetActive(blockCount > 0);
}

WaitingPanel* UIManager::ShowWaitingPanel(const std::string& content, bool showLogoBg,
                                          bool needDelayShow) {
    WaitingPanel* panel = _waitingPanel.Get();
    if (panel) panel->Show(content, showLogoBg, needDelayShow);
    return panel;
}

// Only changes the count; the panel's own Update deactivates it at zero. From three requests, a
// plain hide leaves two, while trueHide drops them all.
void UIManager::HideWaitingPanel(bool trueHide) {
    WaitingPanel* panel = _waitingPanel.Get();
    if (!panel) return;
    if (trueHide)
        panel->reference = 0;
    else
        panel->reference = std::max(panel->reference - 1, 0);
}
