#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// A scene load in the background; activation waits for allowSceneActivation.
class SceneLoadProgress {
  public:
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
    const std::string& SceneName() const { return _sceneName; }

  private:
    friend class World;
    std::string _sceneName;
};

// The scenes and the object tree: creation, lifecycle, per-frame steps,
// scene changes and end-of-frame destruction.
class World {
  public:
    using SceneBuilder = std::function<void()>;

    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    // Replaces the active scene at the end of the current frame (at once when
    // no frame is running). Every object not marked to survive goes.
    static void LoadScene(const std::string& name);
    // Loads in the background over a few frames; progress stops at 0.9 until
    // allowSceneActivation, then the switch happens at the end of a frame.
    static std::shared_ptr<SceneLoadProgress> LoadSceneAsync(const std::string& name);
    static Scene* ActiveScene();
    static Scene* PersistentScene();

    // Every object of the loaded scenes (active scene first), parents before children.
    static void ForEachObject(bool includeInactive, const std::function<void(GameObject*)>& visit);

    // Frame steps, called by the loop. They visit only the components whose
    // kind overrides Start, Update or LateUpdate (Component::PerFrameWork),
    // in tree order: active scene first, parents before children, an
    // object's components in the order added.
    static void RunUpdate();
    static void RunLateUpdate();
    // The components of the loaded scenes that have an Update or a
    // LateUpdate, enabled or not, active or not.
    static int PerFrameCount();
    static void ProcessSceneChange();
    static void ProcessDestruction();
    static bool InFrame();
    static void SetInFrame(bool inFrame);

    // Destroys every object at once and forgets the scenes' contents (tests, shutdown).
    // Registered scene builders are kept.
    static void Reset();

    // While a build scope is open, new objects get no lifecycle calls; when the
    // outermost scope closes, the objects built in it are woken, parents first.
    class BuildScope {
      public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };
    static bool Building();

    // Internal: keeps the lifecycle state of a subtree in line with its flags.
    static void SyncLifecycle(GameObject* object);
    static void UpdateActive(GameObject* object);
    static void QueueDestroy(GameObject* object);
    static void QueueDestroy(Component* component);
    static void NoteBuilt(GameObject* root);
    // The per-frame lists are gathered again before they are next used.
    // Called when the tree changed around a component with per-frame work.
    static void TreeChanged();
    // A number of components with per-frame work came to (delta > 0) or left
    // (delta < 0) the subtree of object: counted on it and its ancestors.
    static void CountPerFrame(GameObject* object, int delta);
    static void AddRoot(Scene* scene, std::shared_ptr<GameObject> object, int index = -1);
    static std::shared_ptr<GameObject> TakeRoot(GameObject* object);
};

}  // namespace engine
