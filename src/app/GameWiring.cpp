#include "app/GameWiring.h"

#include "app/GameComponents.h"
#include "app/GameHooks.h"
#include "board/GameAutomation.h"
#include "progress/SaveAutomation.h"
#include "services/AudioAutomation.h"
#include "services/Toast.h"
#include "services/native/NativeAutomation.h"
#include "ui/UIAutomation.h"

void WireGame() {
    RegisterGameComponents();
    // Snapshot members in the order the snapshot lists them.
    InstallUIAutomation();
    InstallSaveAutomation();
    InstallAudioAutomation();
    InstallGameAutomation();
    InstallNativeAutomation();
    InstallToastAutomation();
    // The calls the lower layers make up to the forms.
    InstallHooks();
}
