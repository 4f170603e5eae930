/*
 * Sends the game's requests to a native bridge and brings the native side's reports back to the
 * live component. Requests go out at once through Bridge. Reports take the other way: they wait in
 * NativeCallbacks until DeliverNativeCalls, run by the engine loop in the input slot, takes them
 * and dispatches them by method name to OnJavaBack or OnJavaMassage. That same step records the
 * reports or swaps in recorded ones, so a replay sees them at the same point of the frame.
 */
#include "services/native/AdsManager.h"

#include <utility>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Replay.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeCallbacks.h"

void AdsManager::Awake() {
    ListenToNative();
    AdsManager* live = instance.Get();
    // The first live component wins: a second one destroys its own object and never becomes the
    // instance.
    if (live && live != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    instance = engine::Ref<AdsManager>(this);
}

void AdsManager::OnDestroy() {
    // A duplicate destroyed by Awake must leave the live component's registration alone.
    if (instance.Get() == this || !instance) instance.Reset();
}

NativeBridge& AdsManager::Bridge() {
    if (!_androidBridge) _androidBridge = NativeBridge::GetInstance(AndroidBridge);
    // The desktop bridge steps in when no native object is found, so there is a bridge to return
    // either way; the choice is then kept for later requests.
    if (!_androidBridge) _androidBridge = DesktopBridge::Instance();
    return *_androidBridge;
}

void AdsManager::ShowBanner() {
    engine::Log::Info("Banner");
    Bridge().Call("ShowBanner");
}

void AdsManager::CloseBanner() {
    Bridge().Call("CloseBanner");
}

void AdsManager::ShowNative() {
    engine::Log::Info("原生！");
    Bridge().Call("ShowNative");
}

void AdsManager::CloseNative() {
    Bridge().Call("CloseNative");
}

void AdsManager::ShowInsertVideo() {
    engine::Log::Info("InsertVideo");
    Bridge().Call("OnInsertScreen");
}

void AdsManager::LoadVideo() {
    Bridge().Call("OnLoadVideo");
}

void AdsManager::ShowVideo(std::function<void()> onVideoShown) {
    engine::Log::Info("Video");
    // Stored before the request goes out, so the reward is in place whenever the answer comes. It
    // replaces the reward of an earlier video that was not yet reported.
    _onVideoShown = std::move(onVideoShown);
    Bridge().Call("showRewardedVideo");
}

void AdsManager::Vibrate(int Vibrate) {
    NativeBridge& bridge = Bridge();
    // Returns before the call, so on the desktop bridge a vibration does not even appear in the
    // list of requests.
    if (!bridge.IsMobile()) return;
    bridge.Call("Vibrate", Vibrate);
}

bool AdsManager::IsMobile() {
    return Bridge().IsMobile();
}

void AdsManager::Appraise() {
    Bridge().Call("Appraise");
}

void AdsManager::More(std::string packName) {
    Bridge().Call("More", packName);
}

std::string AdsManager::GetChannel() {
    return Bridge().CallString("getChannel");
}

void AdsManager::SendUserAgree() {
    Bridge().Call("sendAgreed");
}

void AdsManager::requestPermission() {
    Bridge().Call("requestPermission");
}

void AdsManager::OnJavaBack() {
    // A copy: the reward may ask for the next video, which replaces the stored one.
    if (std::function<void()> reward = _onVideoShown) reward();
}

void AdsManager::OnJavaMassage(std::string msg) {
    engine::Json parsed;
    if (!engine::ParseJson(msg, parsed) || !parsed.is_object()) {
        // Unreadable text resets the last message but leaves a waiting action in place for the
        // next readable one.
        javaMassage = JavaMassage{};
        return;
    }
    javaMassage = engine::FromJson<JavaMassage>(parsed);
    if (!onJavaMassageAction) return;
    // Cleared before the call, so that a receiver set by the action stays for
    // the next message.
    std::function<void(JavaMassage)> action = std::move(onJavaMassageAction);
    // A moved-from std::function is not guaranteed to be empty, so it is emptied explicitly.
    onJavaMassageAction = nullptr;
    action(javaMassage);
}

void AdsManager::ListenToNative() {
    // Once per engine: a later engine in the same process (a host's next run)
    // has a loop of its own and listens again.
    static int listeningEngine = 0;
    // Zero means no engine has been served yet. Otherwise the stored start count must match the
    // current one and the engine must be running, or the system is added again.
    if (listeningEngine && listeningEngine == engine::EngineContext::Starts() &&
        engine::EngineContext::Running())
        return;
    engine::Loop::AddSystem(engine::FrameSlot::INPUT, [] { DeliverNativeCalls(); });
    listeningEngine = engine::EngineContext::Starts();
}

void AdsManager::DeliverNativeCalls() {
    // Taken even during a replay, so that live reports are drained and discarded instead of piling
    // up.
    std::vector<NativeCallbacks::Call> calls = NativeCallbacks::Take();
    // A replay delivers the recorded reports instead of what came in.
    if (engine::Replay::Playing()) {
        calls.clear();
        for (engine::ReplayEntry& entry : engine::Replay::TakeCalls())
            calls.push_back({std::move(entry.name), std::move(entry.arg)});
    } else if (engine::Replay::Recording()) {
        // Noted before the dispatch below, which moves the arguments out; calls that find no
        // component are therefore recorded too.
        for (const NativeCallbacks::Call& call : calls) {
            engine::ReplayEntry entry;
            entry.kind = engine::ReplayEntry::Kind::CALL;
            entry.name = call.method;
            entry.arg = call.arg;
            engine::Replay::Note(std::move(entry));
        }
    }
    for (NativeCallbacks::Call& call : calls) {
        // Looked up afresh for each call, because the callback before it may have destroyed or
        // replaced the component.
        AdsManager* ads = instance.Get();
        if (!ads) {
            engine::Log::Warning("No AdsManager for the native call: " + call.method);
            continue;
        }
        if (call.method == NativeCallbacks::ON_JAVA_BACK)
            ads->OnJavaBack();
        else if (call.method == NativeCallbacks::ON_JAVA_MASSAGE)
            ads->OnJavaMassage(std::move(call.arg));
        else
            engine::Log::Warning("AdsManager has no native callback: " + call.method);
    }
}
