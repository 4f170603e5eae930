#pragma once

namespace engine {
class GameObject;
}

// The UI demo screen (--demo): an event system, a scaled root canvas named
// "Canvas" and the view template "Prefabs/Demo/Demo" under it, with its toggle
// and mask buttons wired. Answers the template's root, or null (logged) when
// the template is missing.
engine::GameObject* BuildDemoScreen();
