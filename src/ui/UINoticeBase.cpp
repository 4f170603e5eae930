/*
 * Closes a notice and then, unless needPopNext is off, starts the next queued action.
 */
#include "ui/UINoticeBase.h"

#include "ui/PopUpManager.h"

void UINoticeBase::Destroy() {
    UIBase::Destroy();
    if (needPopNext) PopUpManager::Instance()->DoPopAction(uiPopType);
}
