#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "services/native/JavaMassage.h"
#include "services/native/NativeBridge.h"

// The game's one way to the native side (advertisements, rating, vibration,
// channel, consent, permissions): every request is one named call on the
// native bridge object. The native side answers a watched rewarded video by
// calling OnJavaBack on this object, on the main loop. The lobby scene holds
// it; it does not outlive its scene.
class AdsManager : public engine::Component {
    PL_COMPONENT(AdsManager)

  public:
    // The native class that hands out the bridge object.
    static constexpr const char* AndroidBridge = "com.pairlink.game.AndroidBridge";

    // The live bridge object; empty when there is none.
    static inline engine::Ref<AdsManager> instance;
    // The native bridge object, fetched on the first request and kept for the
    // rest of the run.
    static inline std::shared_ptr<NativeBridge> _androidBridge;

    // The reward of the last rewarded video asked for.
    std::function<void()> _onVideoShown;
    // The last message from OnJavaMassage.
    JavaMassage javaMassage;
    // Takes the next OnJavaMassage once, then is cleared.
    std::function<void(JavaMassage)> onJavaMassageAction;

    void ShowBanner();
    void CloseBanner();
    void ShowNative();
    void CloseNative();
    void ShowInsertVideo();
    void LoadVideo();
    // Returns at once; the reward runs when the native side reports the video
    // as watched, which may be never.
    void ShowVideo(std::function<void()> onVideoShown);
    // Sends nothing when not running on a phone.
    void Vibrate(int Vibrate);
    void Appraise();
    void More(std::string packName);
    std::string GetChannel();
    void SendUserAgree();
    void requestPermission();
    // The native side is a phone's: only there do rating, vibration and the
    // like reach anybody (the desktop stand-in answers none of them).
    bool IsMobile();

    // From the native side: the rewarded video was watched. Runs the stored
    // reward, which stays stored for a repeated call.
    void OnJavaBack();
    // From the native side: msg is the JSON text of a JavaMassage. Text that
    // is not a JSON object gives a message with IsOn false and calls nobody.
    void OnJavaMassage(std::string msg);

    // Main loop: hands the native side's calls to the live bridge object at
    // the start of every frame (done once per engine, later calls do nothing).
    static void ListenToNative();
    // Main loop: runs every call posted before it began, oldest first; calls
    // posted meanwhile wait for the next frame. A call that no bridge object
    // is there to take is logged and dropped.
    static void DeliverNativeCalls();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static NativeBridge& Bridge();
};
