/*
 * Keeps the screen size and safe area in one ScreenState, which the methods reach through the
 * engine context. SafeArea answers the custom rectangle if one is set and otherwise builds the
 * whole screen from the current size.
 */
#include "engine/Screen.h"

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct ScreenState {
    int width = Screen::DEFAULT_WIDTH;
    int height = Screen::DEFAULT_HEIGHT;
    bool customSafeArea = false;
    Rect safeArea;
};
ScreenState& State() {
    return EngineContext::Get<ScreenState>(EngineContext::Part::SCREEN);
}
}  // namespace

namespace detail {
EngineContext::PartState ScreenPart() {
    return EngineContext::Make<ScreenState>();
}
}  // namespace detail

int Screen::Width() {
    return State().width;
}
int Screen::Height() {
    return State().height;
}

void Screen::SetSize(int width, int height) {
    // A window is never smaller than one pixel; this keeps divisions safe.
    State().width = width > 0 ? width : 1;
    State().height = height > 0 ? height : 1;
}

// The default area is computed at each call and so follows SetSize; a custom one keeps its pixels
// through a resize.
Rect Screen::SafeArea() {
    const ScreenState& s = State();
    if (s.customSafeArea) return s.safeArea;
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::SetSafeArea(Rect area) {
    State().customSafeArea = true;
    State().safeArea = area;
}

void Screen::ClearSafeArea() {
    State().customSafeArea = false;
}

void Screen::Reset() {
    State() = ScreenState{};
}

}  // namespace engine
