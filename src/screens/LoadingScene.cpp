#include "screens/LoadingScene.h"

#include "engine/World.h"
#include "services/TaskRunner.h"

// Not built yet: the loading scene hands over to the lobby at the end of its
// first frame.
void BuildLoadingScene() {
    TaskRunner::Instance()->WaitForEndOfFrame([] { engine::World::LoadScene("Hall"); });
}
