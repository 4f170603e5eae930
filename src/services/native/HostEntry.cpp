// The C entry points through which a mobile host is the game's native side.
// Nothing may leave them as an exception: the caller is C.
#include <memory>
#include <string>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "pairlink/host.h"
#include "services/native/AdsManager.h"
#include "services/native/HostBridge.h"
#include "services/native/NativeBridge.h"
#include "services/native/NativeCallbacks.h"

extern "C" {

void pairlink_host_set_callbacks(const pairlink_host_callbacks* callbacks) {
    try {
        if (callbacks)
            NativeBridge::Install(std::make_shared<HostBridge>(*callbacks));
        else
            NativeBridge::Install(nullptr);
        // The next request fetches the new native side's bridge object.
        AdsManager::_androidBridge.reset();
        // Between runs there is no engine to listen with (and none is started
        // for it): the bridge object listens when its scene comes.
        if (engine::EngineContext::Running()) AdsManager::ListenToNative();
    } catch (...) {
        engine::Log::Error("Host callbacks could not be installed");
    }
}

// These two run on the host's threads, where the log may not be written: a
// report that cannot even be stored is lost, like a video that was not watched.
void pairlink_host_on_java_back(void) {
    try {
        NativeCallbacks::Post(NativeCallbacks::ON_JAVA_BACK);
    } catch (...) {
    }
}

void pairlink_host_on_java_massage(const char* text) {
    try {
        NativeCallbacks::Post(NativeCallbacks::ON_JAVA_MASSAGE, text ? std::string(text) : "");
    } catch (...) {
    }
}

}  // extern "C"
