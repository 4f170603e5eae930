#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"

namespace engine {

class GameObject;
class Transform;
class AnchoredRect;
class Scene;
class World;
class TemplateContext;
namespace detail {
struct WorldState;
}

// Declares a component kind: its name (for lookups by string and view
// templates), how it is copied when a tree is instantiated, and which of
// Start, Update and LateUpdate it overrides (only those components are called
// each frame).
#define PL_COMPONENT(Type)                                                              \
  public:                                                                               \
    static constexpr const char* KIND = #Type;                                          \
    const char* KindName() const override {                                             \
        return #Type;                                                                   \
    }                                                                                   \
    std::shared_ptr<::engine::Component> Clone() const override {                       \
        return std::make_shared<Type>(*this);                                           \
    }                                                                                   \
    unsigned PerFrameWork() const override {                                            \
        return FrameWorkOf<Type>(this, &Type::Start, &Type::Update, &Type::LateUpdate); \
    }                                                                                   \
                                                                                        \
  private:

// A piece of behaviour or data on a scene object, with the lifecycle
// notifications: Awake (once, when its object is first active), OnEnable,
// Start (before the first Update), Update and LateUpdate once per frame,
// OnDisable, OnDestroy.
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    static constexpr const char* KIND = "Component";
    virtual const char* KindName() const { return KIND; }
    virtual std::shared_ptr<Component> Clone() const = 0;

    // The per-frame notifications the kind overrides, as FRAME_* bits. A kind
    // declared with PL_COMPONENT answers exactly; any other (also one derived
    // from such a kind without a PL_COMPONENT of its own) answers all of them.
    static constexpr unsigned FRAME_START = 1;
    static constexpr unsigned FRAME_UPDATE = 2;
    static constexpr unsigned FRAME_LATE_UPDATE = 4;
    static constexpr unsigned FRAME_ALL = FRAME_START | FRAME_UPDATE | FRAME_LATE_UPDATE;
    virtual unsigned PerFrameWork() const { return FRAME_ALL; }

    GameObject* GetGameObject() const { return _gameObject; }
    Transform* GetTransform() const;
    const std::string& GetName() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Step-wise tasks run on this component; they stop when its object is
    // disabled or destroyed. The first step runs before StartTask returns.
    TaskHandle StartTask(Routine routine);
    void StopTask(const TaskHandle& coroutine);
    void StopAllTasks();

    // Fields from a view template; references to other objects of the same
    // tree are resolved through the context once the whole tree is built.
    virtual void Configure(const Json& fields, TemplateContext& context);

  protected:
    // A member named through T that is still Component's own is not overridden.
    template <class T, class S, class U, class L>
    static unsigned FrameWorkOf(const Component* self, S, U, L) {
        using Inherited = void (Component::*)();
        if (typeid(*self) != typeid(T)) return FRAME_ALL;
        return (std::is_same_v<S, Inherited> ? 0u : FRAME_START) |
               (std::is_same_v<U, Inherited> ? 0u : FRAME_UPDATE) |
               (std::is_same_v<L, Inherited> ? 0u : FRAME_LATE_UPDATE);
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;
    friend struct detail::WorldState;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;
    unsigned char _frameWork = 0;  // PerFrameWork(), read once when attached
};

// Position, rotation and scale of a scene object, and its place in the tree.
// A transform owns the child objects.
class Transform : public Component {
  public:
    static constexpr const char* KIND = "Transform";
    const char* KindName() const override { return KIND; }
    std::shared_ptr<Component> Clone() const override;
    unsigned PerFrameWork() const override { return 0; }

    Transform() = default;
    Transform(const Transform& other);

    Transform* GetParent() const { return _parent; }
    // Keeps the world position (and roughly rotation and scale) when asked.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    std::vector<Transform*> Children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

    // Direct lookup: a name or a relative path of names separated by "/",
    // each step matching direct children only (first match in sibling order);
    // the empty path answers this transform.
    Transform* Find(std::string_view path) const;

    virtual Vector3 GetLocalPosition() const { return _localPosition; }
    virtual void SetLocalPosition(Vector3 position) { _localPosition = position; }
    Vector3 GetLocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale) { _localScale = scale; }
    Vector3 GetLocalEulerAngles() const { return _localEuler; }
    void SetLocalEulerAngles(Vector3 euler) { _localEuler = euler; }

    Vector3 GetPosition() const;
    void SetPosition(Vector3 world);
    Vector3 GetWorldScale() const;
    Vector3 GetEulerAngles() const;
    Matrix4 LocalMatrix() const;
    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;

  private:
    friend class GameObject;
    friend class World;
    Transform* _parent = nullptr;
    std::vector<std::shared_ptr<GameObject>> _children;

  protected:
    Vector3 _localPosition;
    Vector3 _localScale{1, 1, 1};
    Vector3 _localEuler;
};

// The transform of UI objects: a rectangle placed by anchors relative to the
// parent's rectangle. The local position is that of the pivot.
class AnchoredRect : public Transform {
  public:
    static constexpr const char* KIND = "AnchoredRect";
    const char* KindName() const override { return KIND; }
    std::shared_ptr<Component> Clone() const override;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition;

    // The rectangle in this transform's own space (the pivot at the origin).
    Rect GetRect() const;
    Vector2 GetSize() const;
    // Sets sizeDelta so that the rectangle gets this size under the current anchors.
    void SetSize(Vector2 size);
    Vector3 GetLocalPosition() const override;
    void SetLocalPosition(Vector3 position) override;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;

    void Configure(const Json& fields, TemplateContext& context) override;

  private:
    friend class Transform;
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;
    // The size under a parent rectangle of parentSize (none: 0 x 0), the
    // rectangle of a size, and the anchor reference inside a parent's rectangle.
    Vector2 SizeUnder(Vector2 parentSize) const;
    Rect RectOf(Vector2 size) const;
    Vector2 ReferenceIn(Rect parent) const;
};

// An object of the scene tree: name, tag, layer, active flag, one transform
// and its components in the order added.
class GameObject : public Object {
  public:
    // Creates an active object at the root of the active scene.
    static GameObject* Create(const std::string& name = "GameObject", bool anchoredRect = false);
    // The first active object of the loaded scenes with this tag, or null.
    static GameObject* FindWithTag(const std::string& tag);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Hidden from scene listings; such objects also survive scene changes.
    bool hidden = false;

    Transform* GetTransform() const { return _transform; }
    AnchoredRect* GetAnchoredRect() const;

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Scene* GetScene() const;

    template <class T>
    T* AddComponent() {
        auto component = std::make_shared<T>();
        T* raw = component.get();
        Attach(component);
        return raw;
    }
    Component* AddComponent(std::shared_ptr<Component> component);
    Component* AddComponentByName(std::string_view kind);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (auto& c : _components)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) result.push_back(t);
        return result;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> result;
        CollectInChildren(includeInactive, [&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) result.push_back(t);
        });
        return result;
    }
    // The first component whose kind (or a base kind) is registered under the name.
    Component* GetComponentByName(std::string_view kind) const;
    std::vector<Component*> GetComponentsInChildrenByName(std::string_view kind,
                                                          bool includeInactive) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

    ~GameObject() override;

  private:
    friend class Transform;
    friend class World;
    friend class Component;
    friend struct detail::WorldState;
    GameObject() = default;
    void Attach(std::shared_ptr<Component> component);
    void CollectInChildren(bool includeInactive,
                           const std::function<void(Component*)>& visit) const;

    Transform* _transform = nullptr;
    std::vector<std::shared_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    Scene* _scene = nullptr;  // set on root objects only
    // The components with per-frame work on this object and below it.
    int _perFrameBelow = 0;
};

// Destruction takes effect at the end of the frame.
// A scene: its root objects in order.
class Scene {
  public:
    std::string name;
    bool IsPersistent() const { return _persistent; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const { return static_cast<int>(_roots.size()); }

  private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    friend struct detail::WorldState;
    std::vector<std::shared_ptr<GameObject>> _roots;
    bool _persistent = false;
};

// What the object model needs from the scenes it lives in. The world is the
// host; every engine start installs it (EngineContext::Start), and the object
// model stays below it. While none is installed, objects are kept outside
// every scene and the first use is logged as an error.
class SceneHost {
  public:
    virtual ~SceneHost() = default;
    virtual Scene* ActiveScene() = 0;
    virtual Scene* PersistentScene() = 0;
    virtual void ForEachObject(bool includeInactive,
                               const std::function<void(GameObject*)>& visit) = 0;
    virtual bool Building() = 0;
    virtual void BeginBuild() = 0;
    virtual void EndBuild() = 0;
    virtual void SyncLifecycle(GameObject* object) = 0;
    virtual void UpdateActive(GameObject* object) = 0;
    virtual void QueueDestroy(GameObject* object) = 0;
    virtual void QueueDestroy(Component* component) = 0;
    virtual void NoteBuilt(GameObject* root) = 0;
    virtual void TreeChanged() = 0;
    virtual void CountPerFrame(GameObject* object, int delta) = 0;
    virtual void AddRoot(Scene* scene, std::shared_ptr<GameObject> object, int index) = 0;
    virtual std::shared_ptr<GameObject> TakeRoot(GameObject* object) = 0;
};
void SetSceneHost(SceneHost* host);

// Every object of the loaded scenes (active scene first), parents before children.
void ForEachObjectInScenes(bool includeInactive, const std::function<void(GameObject*)>& visit);

void Destroy(GameObject* object);
void Destroy(Component* component);
// Copies the tree of an object with its components; the copy is placed under
// parent (or at the root of the active scene).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
// Marks the object's root to survive scene changes.
void KeepAcrossScenes(GameObject* object);

template <class T>
T* FindFirstOfKind(bool includeInactive = false);

// Component kinds by name.
class ComponentRegistry {
  public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    using Test = std::function<bool(const Component*)>;
    template <class T>
    static void Register() {
        Add(
            T::KIND, [] { return std::make_shared<T>(); },
            [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    }
    template <class T>
    static void RegisterAbstract() {
        Add(T::KIND, nullptr,
            [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    }
    static void Add(const std::string& kind, Factory factory, Test test);
    static bool Knows(std::string_view kind);
    static std::shared_ptr<Component> Create(std::string_view kind);
    static bool IsKind(const Component* component, std::string_view kind);
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

template <class T>
T* FindFirstOfKind(bool includeInactive) {
    T* found = nullptr;
    ForEachObjectInScenes(includeInactive, [&](GameObject* go) {
        if (found) return;
        found = go->GetComponent<T>();
    });
    return found;
}

}  // namespace engine
