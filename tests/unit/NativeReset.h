#pragma once

#include "services/AdsManager.h"
#include "services/DesktopNative.h"
#include "services/NativeBridge.h"
#include "services/NativeCallbacks.h"

// No native side fetched or installed, nothing queued for the main loop, and
// the desktop stand-in in manual mode with nothing recorded.
inline void ForgetNativeSide() {
    NativeCallbacks::Clear();
    NativeBridge::Install(nullptr);
    AdsManager::_androidBridge.reset();
    DesktopNative::SetMode(DesktopNative::Mode::MANUAL);
    DesktopNative::ClearRequests();
}
