#pragma once

// The loading scene's content: an event system, a root canvas that matches the
// screen's width, and the loading view on it (whose LoadingUI starts filling
// the bar at once).
// The view template the loading scene shows.
inline constexpr const char* LOADING_VIEW_PATH = "Prefabs/Scene/Loading";

void BuildLoadingScene();
