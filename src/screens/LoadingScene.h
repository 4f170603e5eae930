#pragma once

// The loading scene's content: an event system, a root canvas that matches the
// screen's width, and the loading view on it (whose LoadingUI starts filling
// the bar at once).
void BuildLoadingScene();
