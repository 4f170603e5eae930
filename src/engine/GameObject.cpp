/*
 * Implements the scene tree: a GameObject owns its components, a Transform owns its child objects,
 * and root objects belong to a scene or to the installed host. Whatever concerns scenes, active
 * state, per-frame counts or deferred destruction goes through Host(), which starts the engine on
 * first need. Attach, SetEnabled, SetActive and SetParent change the tree first and deal with
 * lifecycle calls afterwards, and an open build scope holds those calls back while Instantiate
 * copies a tree. Positions are kept relative to the parent, and rectangles derive theirs from
 * anchors and the parent's size. A table of kinds by name serves creation and lookup by string.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <map>

#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/TemplateFields.h"

namespace engine {

// ---------------------------------------------------------------- SceneHost

namespace {
// Not owned: whoever installs a host must keep it alive until another one, or null, is set.
SceneHost* sceneHost = nullptr;
bool warnedNoHost = false;

// Stands in while no host is installed: the objects made meanwhile are kept
// alive outside every scene (no lifecycle, no destruction) so that nothing
// points at freed memory.
class NoSceneHost final : public SceneHost {
  public:
    Scene* ActiveScene() override { return nullptr; }
    Scene* PersistentScene() override { return nullptr; }
    void ForEachObject(bool, const std::function<void(GameObject*)>&) override {}
    bool Building() override { return false; }
    void BeginBuild() override {}
    void EndBuild() override {}
    void SyncLifecycle(GameObject*) override {}
    void UpdateActive(GameObject*) override {}
    void QueueDestroy(GameObject*) override {}
    void QueueDestroy(Component*) override {}
    void NoteBuilt(GameObject*) override {}
    void TreeChanged() override {}
    void CountPerFrame(GameObject*, int) override {}
    void AddRoot(Scene*, std::shared_ptr<GameObject> object, int) override {
        if (object) kept.push_back(std::move(object));
    }
    // Hands ownership to the caller, who must store the pointer or the object dies with it.
    // Objects that aren't kept here give null.
    std::shared_ptr<GameObject> TakeRoot(GameObject* object) override {
        auto it = std::find_if(kept.begin(), kept.end(),
                               [&](const auto& k) { return k.get() == object; });
        if (it == kept.end()) return nullptr;
        // Moved out before the erase, which destroys the slot the iterator points to.
        std::shared_ptr<GameObject> taken = std::move(*it);
        kept.erase(it);
        return taken;
    }

  private:
    std::vector<std::shared_ptr<GameObject>> kept;
};

// The installed host. A starting engine installs the world; when none is
// installed even then, the stand-in answers and the first use is logged.
SceneHost& Host() {
    if (sceneHost) return *sceneHost;
    EngineContext::Start();
    // Start may have called SetSceneHost in the meantime, so the pointer is read again before
    // falling back.
    if (sceneHost) return *sceneHost;
    if (!warnedNoHost) {
        warnedNoHost = true;
        Log::Error("Objects live in no scene: no scene host is installed");
    }
    // Never freed: what it keeps stays until the process ends.
    static NoSceneHost* standIn = new NoSceneHost();
    return *standIn;
}

// Opens a build scope of the host for as long as it lives.
struct HostBuildScope {
    // Begin and end are paired by lifetime, so every way out of the block closes the scope.
    // Copying is forbidden because a copy would close it a second time.
    HostBuildScope() { Host().BeginBuild(); }
    ~HostBuildScope() { Host().EndBuild(); }
    HostBuildScope(const HostBuildScope&) = delete;
    HostBuildScope& operator=(const HostBuildScope&) = delete;
};
}  // namespace

void SetSceneHost(SceneHost* host) {
    sceneHost = host;
    // Lets the missing host be logged once more if null is installed later.
    warnedNoHost = false;
}

void ForEachObjectInScenes(bool includeInactive, const std::function<void(GameObject*)>& visit) {
    Host().ForEachObject(includeInactive, visit);
}

// ---------------------------------------------------------------- Component

Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() = default;

Transform* Component::GetTransform() const {
    return _gameObject ? _gameObject->GetTransform() : nullptr;
}

const std::string& Component::GetName() const {
    // Static because the function returns a reference, which must outlive the call when the
    // component has no object.
    static const std::string empty;
    return _gameObject ? _gameObject->name : empty;
}

// The flag is stored in every case, but without an object or during a build no notification is
// sent from here. OnEnable and OnDisable alternate through _onEnableCalled, so a component that
// never got OnEnable gets no OnDisable either.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!_gameObject || Host().Building()) return;
    if (enabled) {
        if (_gameObject->ActiveInHierarchy() && _awoken && !_onEnableCalled) {
            // Set before the call, so that OnEnable may itself call SetEnabled without being
            // entered twice.
            _onEnableCalled = true;
            OnEnable();
        }
    } else if (_onEnableCalled) {
        _onEnableCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->ActiveInHierarchy();
}

// The object must be active in the hierarchy; otherwise the routine is dropped and the caller gets
// an empty handle. The component's own enabled flag isn't looked at.
TaskHandle Component::StartTask(Routine routine) {
    if (!_gameObject || !_gameObject->ActiveInHierarchy()) {
        Log::Warning("A task couldn't be started because the game object is inactive: " +
                     GetName());
        return {};
    }
    return Scheduler::Start(this, std::move(routine));
}

void Component::StopTask(const TaskHandle& coroutine) {
    Scheduler::Stop(coroutine);
}

void Component::StopAllTasks() {
    Scheduler::StopAllOf(this);
}

// Writes the flag directly, without OnEnable or OnDisable. Values that aren't booleans are
// ignored.
void Component::Configure(const Json& fields, TemplateContext& context) {
    (void)context;
    if (fields.contains("enabled") && fields["enabled"].is_boolean())
        _enabled = fields["enabled"].get<bool>();
}

// ---------------------------------------------------------------- Transform

Transform::Transform(const Transform& other)
    : Component(other),
      _localPosition(other._localPosition),
      _localScale(other._localScale),
      _localEuler(other._localEuler) {}

// The copy constructor takes over position, scale and rotation but neither parent nor children, so
// the clone doesn't share ownership of the original's subtree.
std::shared_ptr<Component> Transform::Clone() const {
    return std::make_shared<Transform>(*this);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<size_t>(index)]->GetTransform();
}

// A snapshot, so a caller can reparent or reorder children while going through it. The pointers
// don't keep the children alive.
std::vector<Transform*> Transform::Children() const {
    std::vector<Transform*> result;
    result.reserve(_children.size());
    for (auto& c : _children) result.push_back(c->GetTransform());
    return result;
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        for (size_t i = 0; i < _parent->_children.size(); ++i)
            if (_parent->_children[i].get() == GetGameObject()) return static_cast<int>(i);
        return 0;
    }
    // Only root objects carry _scene, and their order is the scene's root list. An object in no
    // scene answers 0.
    Scene* scene = GetGameObject()->_scene;
    if (!scene) return 0;
    for (size_t i = 0; i < scene->_roots.size(); ++i)
        if (scene->_roots[i].get() == GetGameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (_parent)
        list = &_parent->_children;
    else if (GetGameObject()->_scene)
        list = &GetGameObject()->_scene->_roots;
    if (!list) return;
    int current = GetSiblingIndex();
    // A copy of the shared pointer, not a reference: it keeps the object alive between the erase
    // and the insert.
    auto self = (*list)[static_cast<size_t>(current)];
    list->erase(list->begin() + current);
    // Clamped after the erase, when the size equals the last valid place. With 4 siblings the list
    // is down to 3, so any index from 3 up puts the object at the end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, self);
    // Order matters to the host only where something below has per-frame work; other moves need no
    // notice.
    if (self->_perFrameBelow) Host().TreeChanged();
}

void Transform::SetAsLastSibling() {
    // Larger than any real list, so the clamp in SetSiblingIndex turns it into the end.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// A transform counts as a child of itself, which is how SetParent also refuses to make an object
// its own parent. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    if (path.empty()) return const_cast<Transform*>(this);
    size_t start = 0;
    // For "a/b" the first pass looks for "a" among the direct children and the second for "b"
    // below it. A step without a match makes node null, which ends the loop and is the answer. A
    // trailing slash adds an empty last step, which matches only a child with an empty name.
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view step = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& child : node->_children)
            if (child->name == step) {
                next = child->GetTransform();
                break;
            }
        node = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(node);
}

// GetLocalPosition is virtual, so a rectangle contributes its anchored position here rather than
// the stored x and y.
Matrix4 Transform::LocalMatrix() const {
    return Matrix4::TRS(GetLocalPosition(), _localEuler, _localScale);
}

Matrix4 Transform::LocalToWorldMatrix() const {
    // The chain up to the root, its rectangles' sizes worked out once each
    // from the top down (each asking its parent's would climb the chain again).
    constexpr int MAX_DEPTH = 48;
    const Transform* chain[MAX_DEPTH];
    int depth = 0;
    for (const Transform* t = this; t; t = t->_parent) {
        // Reached only with more than 48 levels. The product is then built from each LocalMatrix,
        // which gives the same placement but has every rectangle climb to its parents again.
        if (depth == MAX_DEPTH) {
            Matrix4 m = LocalMatrix();
            for (const Transform* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
            return m;
        }
        // chain[0] is this transform and chain[depth - 1] the root, so the loop below runs
        // backwards to go from the top down.
        chain[depth++] = t;
    }
    Vector3 local[MAX_DEPTH];
    Vector2 size;
    Rect parentRect;
    bool inRect = false;  // the node above is a rectangle
    for (int i = depth - 1; i >= 0; --i) {
        const auto* rect = dynamic_cast<const AnchoredRect*>(chain[i]);
        if (!rect) {
            local[i] = chain[i]->GetLocalPosition();
            // A plain transform interrupts the rectangles: one below it is placed as if its parent
            // measured 0 x 0, just as ParentSize and AnchorReference do by asking the direct
            // parent only.
            inRect = false;
            continue;
        }
        // Must agree with AnchoredRect::GetLocalPosition. Here parentRect and size still belong to
        // the node above; the lines after this overwrite them with this node's own, so the
        // reference has to be taken first.
        const Vector2 ref = inRect ? rect->ReferenceIn(parentRect) : Vector2{0, 0};
        local[i] = {ref.x + rect->anchoredPosition.x, ref.y + rect->anchoredPosition.y,
                    chain[i]->_localPosition.z};
        size = rect->SizeUnder(inRect ? size : Vector2{0, 0});
        parentRect = rect->RectOf(size);
        inRect = true;
    }
    Matrix4 m = Matrix4::TRS(local[0], _localEuler, _localScale);
    // Each ancestor is multiplied on from the left, so a point passes through this transform first
    // and the root last.
    for (int i = 1; i < depth; ++i)
        m = Matrix4::TRS(local[i], chain[i]->_localEuler, chain[i]->_localScale) * m;
    return m;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    return LocalToWorldMatrix().Inverse();
}

// Only the parent's matrix is applied, since an object's own rotation and scale don't move its
// origin.
Vector3 Transform::GetPosition() const {
    if (!_parent) return GetLocalPosition();
    return _parent->LocalToWorldMatrix().MultiplyPoint(GetLocalPosition());
}

void Transform::SetPosition(Vector3 world) {
    if (!_parent) {
        SetLocalPosition(world);
        return;
    }
    SetLocalPosition(_parent->WorldToLocalMatrix().MultiplyPoint(world));
}

// Multiplies the scales axis by axis up the chain and leaves rotations out: 2 under a parent of
// 0.5 gives 1.
Vector3 Transform::GetWorldScale() const {
    Vector3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent)
        s = {s.x * p->_localScale.x, s.y * p->_localScale.y, s.z * p->_localScale.z};
    return s;
}

// Adds up the angles of the chain instead of composing rotations. SetParent subtracts the same
// kind of sum, so the two must stay in step.
Vector3 Transform::GetEulerAngles() const {
    Vector3 e = _localEuler;
    for (const Transform* p = _parent; p; p = p->_parent) e = e + p->_localEuler;
    return e;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = GetGameObject();
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make an object a child of its own descendant: " + self->name);
        return;
    }
    Vector3 worldPos, worldScale, worldEuler;
    // Has to be read before the move, while the old ancestors are still linked.
    if (worldPositionStays) {
        worldPos = GetPosition();
        worldScale = GetWorldScale();
        worldEuler = GetEulerAngles();
    }
    // Take the object out of its current place; keep it alive meanwhile.
    std::shared_ptr<GameObject> keep;
    Scene* oldScene = self->GetScene();
    // The whole subtree's count moves along: it is taken off the old parent and added to the new
    // one, so the ancestors' totals stay right.
    const int perFrame = self->_perFrameBelow;
    if (_parent) {
        Host().CountPerFrame(_parent->GetGameObject(), -perFrame);
        auto& list = _parent->_children;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == self; });
        // The list may hold the last owner, so without this copy the erase would destroy the
        // object being moved.
        keep = *it;
        list.erase(it);
    } else {
        keep = Host().TakeRoot(self);
    }
    _parent = parent;
    if (parent) {
        parent->_children.push_back(keep);
        Host().CountPerFrame(parent->GetGameObject(), perFrame);
    } else {
        // An object that becomes a root stays in the scene it came from; the active scene is used
        // only if it had none.
        Host().AddRoot(oldScene ? oldScene : Host().ActiveScene(), keep, -1);
    }
    if (worldPositionStays) {
        Vector3 ps = parent ? parent->GetWorldScale() : Vector3::One();
        // A parent scale of 0 can't be divided out, so the world value is kept. Otherwise a world
        // scale of 3 under a parent of 2 becomes 1.5.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        _localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        _localEuler = worldEuler - (parent ? parent->GetEulerAngles() : Vector3());
        // Converts through the new parent, which is already set. For a rectangle this changes
        // anchoredPosition and leaves the anchors alone.
        SetPosition(worldPos);
    }
    // The new parent may be active where the old one wasn't, or the reverse, so active state is
    // refreshed before the lifecycle, in the same order as in SetActive.
    Host().UpdateActive(self);
    Host().SyncLifecycle(self);
}

// ------------------------------------------------------------ AnchoredRect

std::shared_ptr<Component> AnchoredRect::Clone() const {
    return std::make_shared<AnchoredRect>(*this);
}

// Only a direct parent that is a rectangle counts. Under anything else the size is 0 x 0, the
// anchors add nothing, and sizeDelta alone is the size.
Vector2 AnchoredRect::ParentSize() const {
    auto* parent = dynamic_cast<const AnchoredRect*>(GetParent());
    return parent ? parent->GetSize() : Vector2{0, 0};
}

// The anchors claim a share of the parent and sizeDelta is added to it: in a parent 800 wide,
// anchors at 0.25 and 0.75 with a sizeDelta of 20 give 400 + 20 = 420.
Vector2 AnchoredRect::SizeUnder(Vector2 ps) const {
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Vector2 AnchoredRect::GetSize() const {
    return SizeUnder(ParentSize());
}

// The reverse of SizeUnder: to be 300 wide where the anchors span 400, sizeDelta.x becomes -100.
// The result holds for the parent's present size; if that changes, a stretched rectangle changes
// with it.
void AnchoredRect::SetSize(Vector2 size) {
    Vector2 ps = ParentSize();
    sizeDelta = {size.x - ps.x * (anchorMax.x - anchorMin.x),
                 size.y - ps.y * (anchorMax.y - anchorMin.y)};
}

// Puts the pivot at the origin: with a pivot of 0.25 and a width of 200, x runs from -50 to 150.
Rect AnchoredRect::RectOf(Vector2 size) const {
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect AnchoredRect::GetRect() const {
    return RectOf(GetSize());
}

// The point, in the parent's space, that the anchored position is measured from.
Vector2 AnchoredRect::AnchorReference() const {
    auto* parent = dynamic_cast<const AnchoredRect*>(GetParent());
    if (!parent) return {0, 0};
    return ReferenceIn(parent->GetRect());
}

// The pivot picks the point between the two anchors. For a parent from -400 to 400 with anchors at
// 0.25 and 0.75 these lie at -200 and 200; a pivot of 0.5 gives 0, a pivot of 1 gives 200.
Vector2 AnchoredRect::ReferenceIn(Rect pr) const {
    Vector2 minPos{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    Vector2 maxPos{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    return {minPos.x + (maxPos.x - minPos.x) * pivot.x, minPos.y + (maxPos.y - minPos.y) * pivot.y};
}

Vector3 AnchoredRect::GetLocalPosition() const {
    Vector2 ref = AnchorReference();
    // Only z comes from _localPosition. Its x and y aren't used for rectangles, so code that needs
    // the position must go through this getter.
    return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, _localPosition.z};
}

void AnchoredRect::SetLocalPosition(Vector3 position) {
    Vector2 ref = AnchorReference();
    anchoredPosition = {position.x - ref.x, position.y - ref.y};
    _localPosition.z = position.z;
}

void AnchoredRect::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = GetRect();
    Matrix4 m = LocalToWorldMatrix();
    corners[0] = m.MultiplyPoint({r.XMin(), r.YMin(), 0});
    corners[1] = m.MultiplyPoint({r.XMin(), r.YMax(), 0});
    corners[2] = m.MultiplyPoint({r.XMax(), r.YMax(), 0});
    corners[3] = m.MultiplyPoint({r.XMax(), r.YMin(), 0});
}

void AnchoredRect::Configure(const Json& fields, TemplateContext& context) {
    (void)context;
    ReadVector2(fields, "anchorMin", anchorMin);
    ReadVector2(fields, "anchorMax", anchorMax);
    // Read after the separate pair and so wins over it. Both anchors become one point, which makes
    // the size equal to sizeDelta whatever the parent measures.
    if (fields.contains("anchor")) {
        ReadVector2(fields, "anchor", anchorMin);
        anchorMax = anchorMin;
    }
    ReadVector2(fields, "pivot", pivot);
    ReadVector2(fields, "size", sizeDelta);
    ReadVector2(fields, "pos", anchoredPosition);
    float z = _localPosition.z;
    ReadFloat(fields, "z", z);
    _localPosition.z = z;
    ReadVector3(fields, "scale", _localScale);
    ReadVector3(fields, "rotation", _localEuler);
}

// --------------------------------------------------------------- GameObject

GameObject* GameObject::Create(const std::string& name, bool anchoredRect) {
    std::shared_ptr<GameObject> go(new GameObject());
    go->name = name;
    std::shared_ptr<Transform> t;
    if (anchoredRect)
        t = std::make_shared<AnchoredRect>();
    else
        t = std::make_shared<Transform>();
    // Wired by hand, since Attach refuses transforms. It goes in first, so the transform heads the
    // component list.
    t->_gameObject = go.get();
    go->_transform = t.get();
    go->_components.push_back(t);
    GameObject* raw = go.get();
    // From here the host holds the object; the returned pointer owns nothing.
    Host().AddRoot(Host().ActiveScene(), go, -1);
    Host().NoteBuilt(raw);
    return raw;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    Host().ForEachObject(false, [&](GameObject* go) {
        // The walk can't be stopped early, so later matches are passed over to keep the first.
        if (!found && go->tag == tag && !go->IsPendingDestroy()) found = go;
    });
    return found;
}

GameObject::~GameObject() {
    // Children go with their parent; mark them so that handles read empty.
    _destroyed = true;
    // A component may outlive its object if someone else shares it. With the back pointer cleared,
    // GetTransform answers null and GetName an empty string instead of reading freed memory.
    for (auto& c : _components) {
        c->_destroyed = true;
        c->_gameObject = nullptr;
    }
}

AnchoredRect* GameObject::GetAnchoredRect() const {
    return dynamic_cast<AnchoredRect*>(_transform);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Host().UpdateActive(this);
    Host().SyncLifecycle(this);
}

Scene* GameObject::GetScene() const {
    // Climbs to the root, because _scene is null on every object below one.
    const GameObject* go = this;
    while (go->_transform->GetParent()) go = go->_transform->GetParent()->GetGameObject();
    return go->_scene;
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("An object has exactly one transform: " + name);
        return;
    }
    component->_gameObject = this;
    // Asked only now that the component is fully constructed, since the answer depends on its
    // actual type. The stored value is what the ancestors' counts are based on.
    component->_frameWork = static_cast<unsigned char>(component->PerFrameWork());
    if (component->_frameWork) Host().CountPerFrame(this, 1);
    Component* raw = component.get();
    // Added before Awake runs, so Awake can already find the component through its object. The raw
    // pointer was taken first because the move empties the shared one.
    _components.push_back(std::move(component));
    if (Host().Building() || !_activeInHierarchy) return;
    raw->_awoken = true;
    raw->Awake();
    // Everything is checked again because Awake may have disabled or destroyed the component or
    // deactivated the object. It may also have switched the component off and on, in which case
    // SetEnabled has already called OnEnable.
    if (raw->_enabled && _activeInHierarchy && !raw->_onEnableCalled && !raw->_destroyed) {
        raw->_onEnableCalled = true;
        raw->OnEnable();
    }
}

Component* GameObject::AddComponent(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw && raw->_gameObject == this ? raw : nullptr;
}

Component* GameObject::AddComponentByName(std::string_view kind) {
    auto component = ComponentRegistry::Create(kind);
    // Also taken for kinds registered without a factory, which can be looked up but not created.
    if (!component) {
        Log::Error("Unknown component kind: " + std::string(kind));
        return nullptr;
    }
    return AddComponent(component);
}

Component* GameObject::GetComponentByName(std::string_view kind) const {
    for (auto& c : _components)
        if (!c->IsPendingDestroy() && ComponentRegistry::IsKind(c.get(), kind)) return c.get();
    return nullptr;
}

std::vector<Component*> GameObject::GetComponentsInChildrenByName(std::string_view kind,
                                                                  bool includeInactive) const {
    std::vector<Component*> result;
    // Saves walking the whole subtree for a name that can't match.
    if (!ComponentRegistry::Knows(kind)) return result;
    CollectInChildren(includeInactive, [&](Component* c) {
        if (ComponentRegistry::IsKind(c, kind)) result.push_back(c);
    });
    return result;
}

// Goes depth first, an object's own components before its children's. The visitor must not add
// components or children to what is being walked, as that can invalidate the loops.
void GameObject::CollectInChildren(bool includeInactive,
                                   const std::function<void(Component*)>& visit) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (auto& c : _components)
        if (!c->IsPendingDestroy()) visit(c.get());
    for (auto& child : _transform->_children) child->CollectInChildren(includeInactive, visit);
}

// ---------------------------------------------------------------- free functions

void Destroy(GameObject* object) {
    if (object) Host().QueueDestroy(object);
}

void Destroy(Component* component) {
    if (!component) return;
    // Refused because the object's methods use _transform without checking it for null.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("A transform cannot be destroyed on its own: " + component->GetName());
        return;
    }
    Host().QueueDestroy(component);
}

namespace {
// Expects the caller to hold a build scope, so that AddComponent doesn't wake components of a
// half-copied tree.
GameObject* CloneTree(const GameObject* original, Transform* parent) {
    GameObject* copy =
        GameObject::Create(original->name, dynamic_cast<AnchoredRect*>(original->GetTransform()));
    copy->tag = original->tag;
    copy->layer = original->layer;
    copy->SetActive(original->ActiveSelf());
    // Copy the transform's own values.
    if (auto* r = original->GetAnchoredRect()) {
        auto* cr = copy->GetAnchoredRect();
        cr->anchorMin = r->anchorMin;
        cr->anchorMax = r->anchorMax;
        cr->pivot = r->pivot;
        cr->sizeDelta = r->sizeDelta;
        cr->anchoredPosition = r->anchoredPosition;
    }
    // Joined to the parent before the local values are set, and without keeping the world
    // position, so the values copied below apply relative to that parent.
    if (parent) copy->GetTransform()->SetParent(parent, false);
    Transform* ot = original->GetTransform();
    Transform* ct = copy->GetTransform();
    if (!dynamic_cast<AnchoredRect*>(ct)) {
        ct->SetLocalPosition(ot->GetLocalPosition());
    } else {
        // x and y already follow from the copied anchors and anchoredPosition, and the original's
        // may be measured in a different parent. Writing back the copy's own x and y leaves
        // anchoredPosition as it is and changes only z.
        Vector3 p = ct->GetLocalPosition();
        ct->SetLocalPosition({p.x, p.y, ot->GetLocalPosition().z});
    }
    ct->SetLocalScale(ot->GetLocalScale());
    ct->SetLocalEulerAngles(ot->GetLocalEulerAngles());
    for (auto& c : original->Components()) {
        // Create has already given the copy its transform, and Attach would reject a second one.
        if (c.get() == ot || c->IsPendingDestroy()) continue;
        copy->AddComponent(c->Clone());
    }
    for (Transform* child : ot->Children()) CloneTree(child->GetGameObject(), ct);
    return copy;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    GameObject* copy = nullptr;
    {
        HostBuildScope scope;
        // The tree is copied completely before it is placed, so a parent inside the original
        // doesn't cause the copy to be copied again.
        copy = CloneTree(original, nullptr);
        if (parent) copy->GetTransform()->SetParent(parent, worldPositionStays);
    }
    return copy;
}

void KeepAcrossScenes(GameObject* object) {
    if (!object) return;
    // Roots are what scenes hold, so the whole tree around the object moves, not just the object.
    GameObject* root = object->GetTransform()->Root()->GetGameObject();
    Scene* persistent = Host().PersistentScene();
    if (root->GetScene() == persistent) return;
    auto keep = Host().TakeRoot(root);
    if (keep) Host().AddRoot(persistent, keep, -1);
}

// --------------------------------------------------------- ComponentRegistry

namespace {
struct KindEntry {
    ComponentRegistry::Factory factory;
    ComponentRegistry::Test test;
};
// Built on first use, so kinds can be registered during static initialisation in any order. The
// transparent comparison lets a string_view be looked up without making a string.
std::map<std::string, KindEntry, std::less<>>& Kinds() {
    static std::map<std::string, KindEntry, std::less<>> kinds;
    return kinds;
}
}  // namespace

void ComponentRegistry::Add(const std::string& kind, Factory factory, Test test) {
    // Registering a name again replaces its earlier entry.
    Kinds()[kind] = KindEntry{std::move(factory), std::move(test)};
}

bool ComponentRegistry::Knows(std::string_view kind) {
    return Kinds().find(kind) != Kinds().end();
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view kind) {
    auto it = Kinds().find(kind);
    if (it == Kinds().end() || !it->second.factory) return nullptr;
    return it->second.factory();
}

bool ComponentRegistry::IsKind(const Component* component, std::string_view kind) {
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) return false;
    // For kinds added through Register or RegisterAbstract the test is a dynamic_cast, so asking
    // for a base kind also accepts the kinds derived from it.
    return it->second.test(component);
}

}  // namespace engine
