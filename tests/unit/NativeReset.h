#pragma once

#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeBridge.h"
#include "services/native/NativeCallbacks.h"

// No native side fetched or installed, nothing queued for the main loop, and
// the desktop stand-in in manual mode with nothing recorded.
inline void ForgetNativeSide() {
    NativeCallbacks::Clear();
    NativeBridge::Install(nullptr);
    AdsManager::_androidBridge.reset();
    DesktopBridge::SetMode(DesktopBridge::Mode::MANUAL);
    DesktopBridge::ClearRequests();
}
