/*
 * Holds the one installed native side in a function-local static, built on first use, so Install
 * works even during static initialisation.
 */
#include "services/native/NativeBridge.h"

#include <utility>

namespace {
std::shared_ptr<NativeBridge>& Installed() {
    static std::shared_ptr<NativeBridge> installed;
    return installed;
}
}  // namespace

void NativeBridge::Install(std::shared_ptr<NativeBridge> bridge) {
    Installed() = std::move(bridge);
}

std::shared_ptr<NativeBridge> NativeBridge::GetInstance(std::string_view className) {
    (void)className;
    return Installed();
}
