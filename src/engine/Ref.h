#pragma once

#include <memory>

namespace engine {

// Base of everything the scene tree owns (scene objects and components).
// Objects are always owned through shared_ptr by the tree; everybody else
// keeps a Ref, which reads empty once the object has been destroyed.
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Destroy was asked for; the object goes at the end of the frame.
    bool IsPendingDestroy() const { return _pendingDestroy; }
    // The object has been taken out of the tree; Refs to it read empty.
    bool IsDestroyed() const { return _destroyed; }

  protected:
    friend class GameObject;
    friend class Component;
    friend class World;
    bool _pendingDestroy = false;
    bool _destroyed = false;
};

// A weak handle to a tree-owned object.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) ptr = std::static_pointer_cast<T>(object->shared_from_this());
    }
    Ref(const std::shared_ptr<T>& object) : ptr(object) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr(other.Weak()) {}

    T* Get() const {
        auto p = ptr.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { ptr.reset(); }
    const std::weak_ptr<T>& Weak() const { return ptr; }

    // Identity comparison: two handles to the same object are equal, also
    // after it was destroyed.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return !ptr.owner_before(other.Weak()) && !other.Weak().owner_before(ptr);
    }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    std::weak_ptr<T> ptr;
};

}  // namespace engine
