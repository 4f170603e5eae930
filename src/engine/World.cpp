#include "engine/World.h"

#include <algorithm>
#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace detail {

struct WorldState {
    std::map<std::string, World::SceneBuilder> builders;
    std::unique_ptr<Scene> active = std::make_unique<Scene>();
    std::unique_ptr<Scene> persistent;
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<Ref<GameObject>> built;
    int buildDepth = 0;
    bool inFrame = false;
    std::string pendingScene;
    bool hasPendingScene = false;
    std::shared_ptr<AsyncOperation> async;
    int asyncFrames = 0;

    WorldState() {
        active->name = "Untitled";
        persistent = std::make_unique<Scene>();
        persistent->name = "DontDestroyOnLoad";
        persistent->_persistent = true;
    }
    void SwitchTo(const std::string& name);
};

}  // namespace detail

namespace {
using detail::WorldState;

WorldState& State() {
    static WorldState state;
    return state;
}

void Visit(GameObject* go, bool includeInactive, const std::function<void(GameObject*)>& visit) {
    if (!includeInactive && !go->ActiveInHierarchy()) return;
    visit(go);
    // By index: walking the children needs no copy of the list.
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        Visit(t->GetChild(i)->GetGameObject(), includeInactive, visit);
}

void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->GetTransform()->Children())
        CollectSubtree(child->GetGameObject(), out);
}

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> result;
    for (auto& r : _roots) result.push_back(r.get());
    return result;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    State().builders[name] = std::move(builder);
}

bool World::HasScene(const std::string& name) {
    return State().builders.count(name) > 0;
}

Scene* World::ActiveScene() {
    return State().active.get();
}
Scene* World::PersistentScene() {
    return State().persistent.get();
}

void World::ForEachObject(bool includeInactive, const std::function<void(GameObject*)>& visit) {
    WorldState& s = State();
    for (Scene* scene : {s.active.get(), s.persistent.get()}) {
        auto roots = scene->GetRootGameObjects();
        for (GameObject* root : roots) Visit(root, includeInactive, visit);
    }
}

bool World::InFrame() {
    return State().inFrame;
}
void World::SetInFrame(bool inFrame) {
    State().inFrame = inFrame;
}

// ------------------------------------------------------------ scene changes

void detail::WorldState::SwitchTo(const std::string& name) {
    WorldState& s = *this;
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Log::Error("Scene is not registered: " + name);
        return;
    }
    // Every object of the old scene goes now, with its notifications.
    auto roots = s.active->GetRootGameObjects();
    for (GameObject* root : roots) World::QueueDestroy(root);
    World::ProcessDestruction();
    s.active->_roots.clear();
    s.active->name = name;
    World::BuildScope scope;
    it->second();
}

void World::LoadScene(const std::string& name) {
    WorldState& s = State();
    if (!s.builders.count(name)) {
        Log::Error("Scene is not registered: " + name);
        return;
    }
    if (!s.inFrame) {
        s.SwitchTo(name);
        return;
    }
    s.pendingScene = name;
    s.hasPendingScene = true;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
    WorldState& s = State();
    auto op = std::make_shared<AsyncOperation>();
    op->_sceneName = name;
    if (!s.builders.count(name)) {
        Log::Error("Scene is not registered: " + name);
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    s.async = op;
    s.asyncFrames = 0;
    return op;
}

void World::ProcessSceneChange() {
    WorldState& s = State();
    if (s.async) {
        auto op = s.async;
        // Pretend to load in three frames, then hold at 0.9 until allowed.
        if (op->progress < 0.9f) {
            ++s.asyncFrames;
            op->progress = std::min(0.9f, 0.3f * static_cast<float>(s.asyncFrames));
        } else if (op->allowSceneActivation) {
            s.async.reset();
            s.SwitchTo(op->_sceneName);
            op->progress = 1;
            op->isDone = true;
        }
    }
    if (s.hasPendingScene) {
        s.hasPendingScene = false;
        s.SwitchTo(s.pendingScene);
    }
}

// --------------------------------------------------------------- building

World::BuildScope::BuildScope() {
    ++State().buildDepth;
}

World::BuildScope::~BuildScope() {
    WorldState& s = State();
    if (--s.buildDepth > 0) return;
    auto built = std::move(s.built);
    s.built.clear();
    for (auto& ref : built) {
        GameObject* go = ref.Get();
        if (!go) continue;
        // Only the tops of built trees; their children are woken with them.
        Transform* parent = go->GetTransform()->GetParent();
        bool nested = false;
        for (auto& other : built)
            if (other.Get() && other.Get() != go && parent &&
                go->GetTransform()->IsChildOf(other.Get()->GetTransform()))
                nested = true;
        if (nested) continue;
        World::UpdateActive(go);
        World::SyncLifecycle(go);
    }
}

bool World::Building() {
    return State().buildDepth > 0;
}

void World::NoteBuilt(GameObject* root) {
    if (State().buildDepth > 0) State().built.emplace_back(root);
}

void World::AddRoot(Scene* scene, std::shared_ptr<GameObject> object, int index) {
    if (!scene) scene = ActiveScene();
    object->_scene = scene;
    if (index < 0 || index > scene->RootCount())
        scene->_roots.push_back(std::move(object));
    else
        scene->_roots.insert(scene->_roots.begin() + index, std::move(object));
}

std::shared_ptr<GameObject> World::TakeRoot(GameObject* object) {
    Scene* scene = object->_scene;
    if (!scene) return nullptr;
    auto& roots = scene->_roots;
    auto it =
        std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == object; });
    if (it == roots.end()) return nullptr;
    auto keep = *it;
    roots.erase(it);
    object->_scene = nullptr;
    return keep;
}

// --------------------------------------------------------------- lifecycle

void World::UpdateActive(GameObject* object) {
    Transform* parent = object->GetTransform()->GetParent();
    bool parentActive = parent ? parent->GetGameObject()->ActiveInHierarchy() : true;
    object->_activeInHierarchy = object->_activeSelf && parentActive;
    for (Transform* child : object->GetTransform()->Children())
        UpdateActive(child->GetGameObject());
}

void World::SyncLifecycle(GameObject* object) {
    if (Building() || object->IsDestroyed()) return;
    Ref<GameObject> self(object);
    if (object->ActiveInHierarchy()) {
        auto components = object->_components;
        for (auto& c : components) {
            if (!self || !object->ActiveInHierarchy()) break;
            if (c->_destroyed || c->_gameObject != object) continue;
            if (!c->_awoken) {
                c->_awoken = true;
                c->Awake();
            }
            if (!self || !object->ActiveInHierarchy()) break;
            if (c->_enabled && !c->_onEnableCalled && !c->_destroyed) {
                c->_onEnableCalled = true;
                c->OnEnable();
            }
        }
    } else {
        auto components = object->_components;
        for (auto& c : components) {
            if (c->_onEnableCalled) {
                c->_onEnableCalled = false;
                c->OnDisable();
            }
            Scheduler::StopAllOf(c.get());
        }
    }
    if (!self) return;
    for (Transform* child : object->GetTransform()->Children()) {
        Ref<GameObject> childRef(child->GetGameObject());
        if (childRef) SyncLifecycle(childRef.Get());
    }
}

void World::QueueDestroy(GameObject* object) {
    if (object->_pendingDestroy || object->_destroyed) return;
    object->_pendingDestroy = true;
    State().pendingDestroy.emplace_back(object);
}

void World::QueueDestroy(Component* component) {
    if (component->_pendingDestroy || component->_destroyed) return;
    component->_pendingDestroy = true;
    State().pendingDestroy.emplace_back(component);
}

void World::ProcessDestruction() {
    WorldState& s = State();
    // Destroy notifications may ask for more destruction; go until none is left.
    while (!s.pendingDestroy.empty()) {
        auto pending = std::move(s.pendingDestroy);
        s.pendingDestroy.clear();
        for (auto& ref : pending) {
            Object* obj = ref.Get();
            if (!obj) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                std::vector<GameObject*> subtree;
                CollectSubtree(go, subtree);
                for (GameObject* g : subtree)
                    for (auto& c : std::vector<std::shared_ptr<Component>>(g->_components)) {
                        if (c->_onEnableCalled) {
                            c->_onEnableCalled = false;
                            c->OnDisable();
                        }
                        Scheduler::StopAllOf(c.get());
                    }
                for (GameObject* g : subtree)
                    for (auto& c : std::vector<std::shared_ptr<Component>>(g->_components))
                        if (c->_awoken) {
                            c->_awoken = false;
                            c->OnDestroy();
                        }
                for (GameObject* g : subtree) {
                    g->_destroyed = true;
                    for (auto& c : g->_components) c->_destroyed = true;
                }
                // Unlink: the parent's list or the scene's roots held the last owner.
                std::shared_ptr<GameObject> keep;
                if (Transform* parent = go->GetTransform()->GetParent()) {
                    auto& list = parent->_children;
                    auto it = std::find_if(list.begin(), list.end(),
                                           [&](const auto& c) { return c.get() == go; });
                    if (it != list.end()) {
                        keep = *it;
                        list.erase(it);
                    }
                    go->GetTransform()->_parent = nullptr;
                } else {
                    keep = TakeRoot(go);
                }
                keep.reset();
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                Scheduler::StopAllOf(c);
                if (c->_onEnableCalled) {
                    c->_onEnableCalled = false;
                    c->OnDisable();
                }
                if (c->_awoken) {
                    c->_awoken = false;
                    c->OnDestroy();
                }
                c->_destroyed = true;
                GameObject* owner = c->_gameObject;
                if (owner) {
                    auto& list = owner->_components;
                    auto it = std::find_if(list.begin(), list.end(),
                                           [&](const auto& x) { return x.get() == c; });
                    if (it != list.end()) {
                        auto keep = *it;
                        list.erase(it);
                        keep->_gameObject = nullptr;
                    }
                }
            }
        }
    }
}

// --------------------------------------------------------------- frame steps

namespace {
// The enabled components of active objects, into a buffer kept between frames.
std::vector<Ref<Component>>& CollectRunnable(std::vector<Ref<Component>>& result) {
    result.clear();
    World::ForEachObject(false, [&](GameObject* go) {
        for (auto& c : go->Components())
            if (c->IsEnabled() && !c->IsDestroyed()) result.emplace_back(c);
    });
    return result;
}
}  // namespace

void World::RunUpdate() {
    static std::vector<Ref<Component>> buffer;
    auto& runnable = CollectRunnable(buffer);
    for (auto& ref : runnable) {
        Component* c = ref.Get();
        if (!c || !c->_awoken || c->_started || !c->IsActiveAndEnabled()) continue;
        c->_started = true;
        c->Start();
    }
    for (auto& ref : runnable) {
        Component* c = ref.Get();
        if (!c || !c->_awoken || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->Update();
    }
    runnable.clear();
}

void World::RunLateUpdate() {
    static std::vector<Ref<Component>> buffer;
    auto& runnable = CollectRunnable(buffer);
    for (auto& ref : runnable) {
        Component* c = ref.Get();
        if (!c || !c->_awoken || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->LateUpdate();
    }
    runnable.clear();
}

void World::Reset() {
    WorldState& s = State();
    s.hasPendingScene = false;
    s.async.reset();
    for (Scene* scene : {s.active.get(), s.persistent.get()})
        for (GameObject* root : scene->GetRootGameObjects()) QueueDestroy(root);
    ProcessDestruction();
    s.active->_roots.clear();
    s.persistent->_roots.clear();
    s.active->name = "Untitled";
    s.built.clear();
    s.buildDepth = 0;
    Scheduler::StopAll();
}

}  // namespace engine
