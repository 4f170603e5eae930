#pragma once

#include <string>

#include "pairlink/host.h"
#include "services/native/NativeBridge.h"

// The native side of a mobile host that runs the game as a library: every
// request goes to the host's C callbacks.
class HostBridge : public NativeBridge {
  public:
    // The answer buffer's first size; a longer answer is asked for again.
    static constexpr size_t FIRST_ANSWER_SIZE = 256;

    explicit HostBridge(const pairlink_host_callbacks& callbacks) : _callbacks(callbacks) {}

    void Call(const std::string& method) override;
    void Call(const std::string& method, int value) override;
    void Call(const std::string& method, const std::string& value) override;
    std::string CallString(const std::string& method) override;
    bool IsMobile() const override { return true; }

  private:
    pairlink_host_callbacks _callbacks;
};
