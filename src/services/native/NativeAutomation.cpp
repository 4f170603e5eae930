#include "services/native/NativeAutomation.h"

#include <string>
#include <utility>

#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Time.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeCallbacks.h"

namespace {

using engine::Json;

Json NativeMember() {
    Json requests = Json::array();
    for (const std::string& method : DesktopBridge::Requests()) requests.push_back(method);
    return requests;
}

Json NativeCommand(const Json& cmd) {
    if (!cmd.contains("call") || !cmd["call"].is_string())
        return engine::Automation::Fail("\"call\" missing");
    std::string call = cmd["call"].get<std::string>();
    if (!NativeCallbacks::IsCallback(call))
        return engine::Automation::Fail("unknown native call: " + call);
    std::string arg;
    // Only this call carries text; an "arg" given with OnJavaBack is ignored.
    if (call == NativeCallbacks::ON_JAVA_MASSAGE && cmd.contains("arg")) {
        // Text as it stands; any other JSON value is sent as its JSON text.
        const Json& value = cmd["arg"];
        arg = value.is_string() ? value.get<std::string>() : engine::WriteJson(value);
    }
    NativeCallbacks::Post(std::move(call), std::move(arg));
    // The reply confirms queueing, not delivery: its frame number is read before the main loop
    // takes the call.
    Json reply = Json::object();
    reply["ok"] = true;
    reply["frame"] = engine::Time::FrameCount();
    return reply;
}

}  // namespace

void InstallNativeAutomation() {
    AdsManager::ListenToNative();
    engine::Automation::AddStateMember("native", NativeMember);
    engine::Automation::AddStateMember("nativeDropped",
                                       [] { return Json(DesktopBridge::DroppedRequests()); });
    engine::Automation::AddCommand("native", NativeCommand);
}
