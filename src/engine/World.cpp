/*
 * Holds two scenes of objects, one emptied on each scene change and one kept across them, and
 * takes their components through waking, starting, updating and destruction. The shared state is
 * one WorldState, fetched through State(). Objects made inside a build stay asleep until the
 * outermost build closes. Destruction is queued, and ProcessDestruction later sends the
 * notifications and unlinks the objects. RunUpdate and RunLateUpdate call components from gathered
 * lists, so a change that affects per-frame work must mark those lists stale through TreeChanged.
 * The object model reaches all this through WorldHost.
 */
#include "engine/World.h"

#include <algorithm>
#include <deque>
#include <map>

#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace detail {

struct WorldState {
    std::map<std::string, World::SceneBuilder> builders;
    std::unique_ptr<Scene> active = std::make_unique<Scene>();
    std::unique_ptr<Scene> persistent;
    // Handles, not owners: an entry whose object has already gone, for instance together with its
    // parent, reads empty and is skipped.
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<Ref<GameObject>> built;
    int buildDepth = 0;
    bool inFrame = false;
    std::string pendingScene;
    bool hasPendingScene = false;
    // The only slot for a load under way. A further LoadSceneAsync takes it over, and the earlier
    // progress object then stops advancing.
    std::shared_ptr<SceneLoadProgress> async;
    int asyncFrames = 0;

    // The components with per-frame work, in tree order, whatever their
    // enabled and active flags; gathered again after the tree changed.
    std::vector<Component*> starters;  // not started yet
    std::vector<Component*> updaters;
    std::vector<Component*> lateUpdaters;
    int perFrameCount = 0;
    bool listsStale = true;
    // The components one pass calls, chosen as it begins; one buffer for each
    // depth of passes run from inside a pass.
    std::deque<std::vector<Component*>> passBuffers;
    // The number of passes now open, which is also the index of the next pass's buffer. Released
    // objects are parked whenever it is above 0.
    int passDepth = 0;
    // Objects freed while a pass runs are kept until it ends (their handles
    // already read empty), so that the pass can still read their flags.
    std::vector<std::shared_ptr<Object>> parked;

    WorldState() {
        active->name = "Untitled";
        persistent = std::make_unique<Scene>();
        persistent->name = "KeptAcrossScenes";
        // SwitchTo leaves this scene alone; only Reset and DropAll empty it.
        persistent->_persistent = true;
    }
    void SwitchTo(const std::string& name);
    void EnsureFrameLists();
    void Gather(GameObject* go);
    // Frees now, or at the end of the running pass.
    void Release(std::shared_ptr<Object> object);
    std::vector<Component*>& BeginPass();
    void EndPass();
    // Every object of both scenes goes quietly, as the end of the process
    // takes them: no component hears of it.
    void DropAll();
};

}  // namespace detail

namespace {
using detail::WorldState;

WorldState& State() {
    return EngineContext::Get<WorldState>(EngineContext::Part::WORLD);
}

// An inactive object cuts off its whole subtree, which loses nothing, since no child can be active
// in the hierarchy below an inactive parent. The object is visited before its children, so
// children added by the visitor are walked too.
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

namespace detail {
EngineContext::PartState WorldPart() {
    // The cleanup reaches its data through State(), so it has to run while the context still holds
    // this part.
    return EngineContext::Make<WorldState>([] { State().DropAll(); });
}
}  // namespace detail

void detail::WorldState::DropAll() {
    // The frame lists hold raw pointers, so they are emptied before the objects they point to are
    // freed.
    starters.clear();
    updaters.clear();
    lateUpdaters.clear();
    listsStale = true;
    pendingDestroy.clear();
    built.clear();
    async.reset();
    std::vector<std::shared_ptr<GameObject>> roots;
    for (Scene* scene : {active.get(), persistent.get()}) {
        // Ownership moves to a local list first, so both scenes are already empty when the first
        // object is freed.
        for (auto& root : scene->_roots) roots.push_back(std::move(root));
        scene->_roots.clear();
    }
    roots.clear();
    parked.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> result;
    // The pointers own nothing: they stay good only as long as something else, normally the scene,
    // holds the objects.
    for (auto& r : _roots) result.push_back(r.get());
    return result;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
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
        // A copy of the roots, so a visitor may add one without upsetting the loop. A root added
        // to the scene being walked is not visited, but one added to the persistent scene during
        // the first round is, because that list is copied only when its turn comes.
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
    // Only the roots need queueing; ProcessDestruction takes each one's subtree along.
    for (GameObject* root : roots) World::QueueDestroy(root);
    World::ProcessDestruction();
    // An OnDestroy may have created new roots meanwhile. They are dropped here without
    // notifications, so that the new scene starts empty.
    s.active->_roots.clear();
    s.active->name = name;
    World::TreeChanged();
    // Holds back Awake and OnEnable until the builder has returned, so components wake in a
    // complete scene. If another build is already open, they wait for that one to close as well.
    World::BuildScope scope;
    it->second();
}

void World::LoadScene(const std::string& name) {
    WorldState& s = State();
    if (!s.builders.count(name)) {
        Log::Error("Scene is not registered: " + name);
        return;
    }
    // Inside a frame the switch would destroy objects whose code may be running, so the name is
    // only noted and ProcessSceneChange switches later. The last call wins: loading A and then B
    // in one frame builds only B.
    if (!s.inFrame) {
        s.SwitchTo(name);
        return;
    }
    s.pendingScene = name;
    s.hasPendingScene = true;
}

std::shared_ptr<SceneLoadProgress> World::LoadSceneAsync(const std::string& name) {
    WorldState& s = State();
    auto op = std::make_shared<SceneLoadProgress>();
    op->_sceneName = name;
    if (!s.builders.count(name)) {
        Log::Error("Scene is not registered: " + name);
        // An unknown name answers a finished operation, so a caller waiting for isDone does not
        // wait forever.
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
            // Successive calls give 0.3, 0.6 and 0.9. The min makes the third value exactly 0.9f,
            // so the test above fails from then on and the switch comes on the fourth call at the
            // earliest.
            op->progress = std::min(0.9f, 0.3f * static_cast<float>(s.asyncFrames));
        } else if (op->allowSceneActivation) {
            // The slot is emptied before the switch, so a load begun by the new scene's own code
            // is kept; the local op keeps this operation alive. Its isDone turns true only once
            // the scene has been built.
            s.async.reset();
            s.SwitchTo(op->_sceneName);
            op->progress = 1;
            op->isDone = true;
        }
    }
    // When both kinds of load are due, this one runs second, so its scene is the one that remains.
    if (s.hasPendingScene) {
        // Cleared before the switch, so that a LoadScene made during it stays noted for the next
        // call.
        s.hasPendingScene = false;
        s.SwitchTo(s.pendingScene);
    }
}

// --------------------------------------------------------------- building

namespace {
void OpenBuild() {
    ++State().buildDepth;
}

void CloseBuild() {
    WorldState& s = State();
    // Inner builds only count down; the objects they noted wait in the list for the outermost one.
    if (--s.buildDepth > 0) return;
    // Taken out of the shared state, because an Awake below may open a build of its own and note
    // new objects.
    auto built = std::move(s.built);
    s.built.clear();
    for (auto& ref : built) {
        GameObject* go = ref.Get();
        if (!go) continue;
        // Only the tops of built trees; their children are woken with them.
        Transform* parent = go->GetTransform()->GetParent();
        // If A and its child B were both noted, B is found below A and passed over, and
        // SyncLifecycle reaches it from A. Without this B would be handled separately, possibly
        // before its parent.
        bool nested = false;
        for (auto& other : built)
            if (other.Get() && other.Get() != go && parent &&
                go->GetTransform()->IsChildOf(other.Get()->GetTransform()))
                nested = true;
        if (nested) continue;
        // The active flags must be settled first, since SyncLifecycle decides between waking and
        // disabling by them.
        World::UpdateActive(go);
        World::SyncLifecycle(go);
    }
}
}  // namespace

World::BuildScope::BuildScope() {
    OpenBuild();
}

World::BuildScope::~BuildScope() {
    CloseBuild();
}

bool World::Building() {
    return State().buildDepth > 0;
}

void World::NoteBuilt(GameObject* root) {
    // Outside a build nothing is noted, as no closing build would come to wake the object.
    if (State().buildDepth > 0) State().built.emplace_back(root);
}

void World::TreeChanged() {
    State().listsStale = true;
}

void World::CountPerFrame(GameObject* object, int delta) {
    if (delta == 0) return;
    for (GameObject* go = object; go;) {
        // Each object counts the per-frame components in itself and everything below it. One such
        // component on a grandchild of a root adds 1 to three objects: the grandchild, its parent
        // and the root. Gather relies on these sums to skip subtrees that hold 0.
        go->_perFrameBelow += delta;
        Transform* parent = go->GetTransform()->GetParent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    TreeChanged();
}

void World::AddRoot(Scene* scene, std::shared_ptr<GameObject> object, int index) {
    // Read before the object is moved away below. A tree without per-frame work leaves the
    // gathered lists valid.
    if (object->_perFrameBelow) TreeChanged();
    if (!scene) scene = ActiveScene();
    object->_scene = scene;
    // An index out of range appends: with 3 roots, both -1 and 7 put the object last.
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
    if (object->_perFrameBelow) TreeChanged();
    // Holds the object across the erase, which may drop its last other owner. The caller takes
    // over this ownership, and the object is freed if the result is ignored.
    auto keep = *it;
    roots.erase(it);
    object->_scene = nullptr;
    return keep;
}

// --------------------------------------------------------------- lifecycle

void World::UpdateActive(GameObject* object) {
    Transform* parent = object->GetTransform()->GetParent();
    bool parentActive = parent ? parent->GetGameObject()->ActiveInHierarchy() : true;
    // Worked out from the parent's stored state, so the walk must go from the top down, and the
    // parent's flag must be right before this is called.
    object->_activeInHierarchy = object->_activeSelf && parentActive;
    for (Transform* child : object->GetTransform()->Children())
        UpdateActive(child->GetGameObject());
}

void World::SyncLifecycle(GameObject* object) {
    // During a build nothing is woken; CloseBuild calls this again for the noted objects.
    if (Building() || object->IsDestroyed()) return;
    Ref<GameObject> self(object);
    if (object->ActiveInHierarchy()) {
        // A copy, because the callbacks may add or remove components. One added meanwhile is not
        // reached by this loop.
        auto components = object->_components;
        for (auto& c : components) {
            // Any callback may have destroyed or deactivated the object, so this is asked again
            // before each step.
            if (!self || !object->ActiveInHierarchy()) break;
            if (c->_destroyed || c->_gameObject != object) continue;
            if (!c->_awoken) {
                // Set before the call, so that a nested SyncLifecycle from inside Awake does not
                // wake the component twice.
                c->_awoken = true;
                c->Awake();
            }
            if (!self || !object->ActiveInHierarchy()) break;
            // Each component gets Awake and then OnEnable before the next one is woken. A disabled
            // component is woken but gets no OnEnable.
            if (c->_enabled && !c->_onEnableCalled && !c->_destroyed) {
                c->_onEnableCalled = true;
                c->OnEnable();
            }
        }
    } else {
        auto components = object->_components;
        for (auto& c : components) {
            // OnDisable goes only to components that had OnEnable, which keeps the two paired.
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
    // The mark makes repeated requests harmless. The object stays in the tree and usable until
    // ProcessDestruction runs.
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
        // The batch is moved out, so requests made by the callbacks land in an empty list and form
        // the next round.
        auto pending = std::move(s.pendingDestroy);
        s.pendingDestroy.clear();
        for (auto& ref : pending) {
            Object* obj = ref.Get();
            if (!obj) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                std::vector<GameObject*> subtree;
                CollectSubtree(go, subtree);
                // Three rounds over the subtree: every OnDisable comes before the first OnDestroy,
                // and the destroyed flags are set last, so a component can still reach the rest of
                // the subtree in its OnDestroy.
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
                    // Takes the whole subtree's count off all ancestors, before the link to the
                    // parent is cut.
                    CountPerFrame(parent->GetGameObject(), -go->_perFrameBelow);
                    auto& list = parent->_children;
                    auto it = std::find_if(list.begin(), list.end(),
                                           [&](const auto& c) { return c.get() == go; });
                    if (it != list.end()) {
                        // Keeps the object alive past the erase, as its transform is still written
                        // to below.
                        keep = *it;
                        list.erase(it);
                    }
                    go->GetTransform()->_parent = nullptr;
                } else {
                    keep = TakeRoot(go);
                }
                s.Release(std::move(keep));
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
                        // One per component, however many kinds of per-frame work it has.
                        if (c->_frameWork) CountPerFrame(owner, -1);
                        auto keep = *it;
                        list.erase(it);
                        keep->_gameObject = nullptr;
                        s.Release(std::move(keep));
                    }
                }
            }
        }
    }
}

// --------------------------------------------------------------- frame steps

void detail::WorldState::Gather(GameObject* go) {
    for (const auto& c : go->Components()) {
        const unsigned work = c->_frameWork;
        if (!work || c->_destroyed) continue;
        // Components whose only frame work is Start are listed here as well, but do not enter the
        // per-frame count.
        if (!c->_started) starters.push_back(c.get());
        if (work & Component::FRAME_UPDATE) updaters.push_back(c.get());
        if (work & Component::FRAME_LATE_UPDATE) lateUpdaters.push_back(c.get());
        // A component with both Update and LateUpdate stands in both lists but counts once.
        if (work & (Component::FRAME_UPDATE | Component::FRAME_LATE_UPDATE)) ++perFrameCount;
    }
    // Subtrees without per-frame work are passed by.
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* child = t->GetChild(i)->GetGameObject();
        if (child->_perFrameBelow) Gather(child);
    }
}

void detail::WorldState::EnsureFrameLists() {
    if (!listsStale) return;
    starters.clear();
    updaters.clear();
    lateUpdaters.clear();
    perFrameCount = 0;
    for (Scene* scene : {active.get(), persistent.get()})
        for (const auto& root : scene->_roots)
            if (root->_perFrameBelow) Gather(root.get());
    listsStale = false;
}

void detail::WorldState::Release(std::shared_ptr<Object> object) {
    // Outside a pass the parameter is simply dropped on return, which frees the object if this was
    // its last owner.
    if (object && passDepth > 0) parked.push_back(std::move(object));
}

std::vector<Component*>& detail::WorldState::BeginPass() {
    // Growing a deque at its end leaves references to its elements valid, so an outer pass can go
    // on reading its buffer while a nested one adds another.
    if (static_cast<int>(passBuffers.size()) <= passDepth) passBuffers.emplace_back();
    auto& buffer = passBuffers[static_cast<std::size_t>(passDepth)];
    buffer.clear();
    ++passDepth;
    return buffer;
}

void detail::WorldState::EndPass() {
    passBuffers[static_cast<std::size_t>(--passDepth)].clear();
    // Only the outermost pass may free the parked objects, since the buffers of outer passes can
    // still point to them.
    if (passDepth == 0) parked.clear();
}

namespace {
// The enabled components of active objects among list, as the pass begins.
void ChooseRunnable(const std::vector<Component*>& list, std::vector<Component*>& out) {
    for (Component* c : list)
        if (!c->IsDestroyed() && c->IsActiveAndEnabled()) out.push_back(c);
}
}  // namespace

void World::RunUpdate() {
    WorldState& s = State();
    s.EnsureFrameLists();
    // Both choices are made before any Start runs: what a Start enables or
    // adds waits for the next frame.
    auto& starting = s.BeginPass();
    ChooseRunnable(s.starters, starting);
    auto& updating = s.BeginPass();
    ChooseRunnable(s.updaters, updating);
    for (Component* c : starting) {
        // Asked again for each component, because an earlier Start may have destroyed or disabled
        // it since the choice was made.
        if (c->_destroyed || !c->_awoken || c->_started || !c->IsActiveAndEnabled()) continue;
        c->_started = true;
        c->Start();
    }
    for (Component* c : updating) {
        // A component started in the loop above gets its first Update in the same frame. One that
        // was off when its Start was due and has been switched on again since is still not
        // started, and waits.
        if (c->_destroyed || !c->_awoken || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->Update();
    }
    // The started leave the list; a list gathered again has left them out already.
    if (!s.listsStale) std::erase_if(s.starters, [](const Component* c) { return c->_started; });
    // Two passes were opened, one for each buffer, so two are closed.
    s.EndPass();
    s.EndPass();
}

void World::RunLateUpdate() {
    WorldState& s = State();
    s.EnsureFrameLists();
    auto& late = s.BeginPass();
    ChooseRunnable(s.lateUpdaters, late);
    for (Component* c : late) {
        // A component first enabled during this frame's updates may be chosen here, but it has had
        // no Start yet and so waits for the next frame.
        if (c->_destroyed || !c->_awoken || !c->_started || !c->IsActiveAndEnabled()) continue;
        c->LateUpdate();
    }
    s.EndPass();
}

int World::PerFrameCount() {
    WorldState& s = State();
    s.EnsureFrameLists();
    return s.perFrameCount;
}

void World::Reset() {
    WorldState& s = State();
    s.hasPendingScene = false;
    s.async.reset();
    for (Scene* scene : {s.active.get(), s.persistent.get()})
        for (GameObject* root : scene->GetRootGameObjects()) QueueDestroy(root);
    // Unlike DropAll, this sends OnDisable and OnDestroy. The registered scene builders stay.
    ProcessDestruction();
    s.active->_roots.clear();
    s.persistent->_roots.clear();
    s.active->name = "Untitled";
    s.built.clear();
    s.buildDepth = 0;
    TreeChanged();
    // Comes last, so that whatever the destroy callbacks scheduled is stopped as well.
    Scheduler::StopAll();
}

// ------------------------------------------------------------- scene host

namespace {
// The world as the object model's host: objects enter, move in and leave the
// scenes through it.
class WorldHost final : public SceneHost {
  public:
    Scene* ActiveScene() override { return World::ActiveScene(); }
    Scene* PersistentScene() override { return World::PersistentScene(); }
    void ForEachObject(bool includeInactive,
                       const std::function<void(GameObject*)>& visit) override {
        World::ForEachObject(includeInactive, visit);
    }
    bool Building() override { return World::Building(); }
    // Shares its depth count with BuildScope, so the two may nest; each BeginBuild needs its
    // EndBuild, or nothing made afterwards wakes.
    void BeginBuild() override { OpenBuild(); }
    void EndBuild() override { CloseBuild(); }
    void SyncLifecycle(GameObject* object) override { World::SyncLifecycle(object); }
    void UpdateActive(GameObject* object) override { World::UpdateActive(object); }
    void QueueDestroy(GameObject* object) override { World::QueueDestroy(object); }
    void QueueDestroy(Component* component) override { World::QueueDestroy(component); }
    void NoteBuilt(GameObject* root) override { World::NoteBuilt(root); }
    void TreeChanged() override { World::TreeChanged(); }
    void CountPerFrame(GameObject* object, int delta) override {
        World::CountPerFrame(object, delta);
    }
    void AddRoot(Scene* scene, std::shared_ptr<GameObject> object, int index) override {
        World::AddRoot(scene, std::move(object), index);
    }
    std::shared_ptr<GameObject> TakeRoot(GameObject* object) override {
        return World::TakeRoot(object);
    }
};

}  // namespace

namespace detail {
// Called by every engine start.
void InstallSceneHost() {
    // One host serves every engine start: it has no data of its own and looks up the current state
    // on each call. Being static, it outlives the pointer handed over below.
    static WorldHost worldHost;
    SetSceneHost(&worldHost);
}
}  // namespace detail

}  // namespace engine
