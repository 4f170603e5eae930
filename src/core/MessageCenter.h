#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ref.h"  // engine::Object

// Channels.
struct MyMessageType {
    static constexpr int GAME_UI = 100001;
    static constexpr int HINT_UI = 100002;
};

// Message names. CLOSE and REFRESH_STAR share a value; they travel on
// different channels.
struct MyMessage {
    static constexpr int TIME_OUT = 10001;
    static constexpr int REFRESH_RES = 10002;
    static constexpr int CLOSE = 10003;
    static constexpr int REFRESH_STAR = 10003;
};

// A message: its name and an optional payload (nothing or one int in this game).
class KeyValuesUpdate {
  public:
    KeyValuesUpdate(int key, std::any Values = {}) : _Key(key), _Values(std::move(Values)) {}

    int Key() const { return _Key; }
    const std::any& Values() const { return _Values; }
    // The payload as an int, when it is one.
    std::optional<int> IntValue() const {
        if (const int* value = std::any_cast<int>(&_Values)) return *value;
        return std::nullopt;
    }

    int _Key;
    std::any _Values;
};

// Synchronous messages between parts that hold no reference to each other.
class MessageCenter {
  public:
    // A handler. It knows what it was made from (an object and a method, or a
    // function), so one made again later from the same pair compares equal and
    // removes the earlier one. Handlers on scene objects or components are not
    // called once their object has been destroyed.
    class DelMessageDelivery {
      public:
        using Fn = std::function<void(const KeyValuesUpdate&)>;

        DelMessageDelivery() = default;

        // A method of an object: obj->method(kv).
        template <class T, class Method>
        requires std::is_member_function_pointer_v<Method> DelMessageDelivery(T* target,
                                                                              Method method)
            : _identity(std::make_shared<MethodIdentity<T, Method>>(target, method)) {
            std::weak_ptr<const engine::Object> tracked;
            if constexpr (std::is_base_of_v<engine::Object, T>) tracked = target->weak_from_this();
            if (!tracked.expired()) {
                _call = [tracked, target, method](const KeyValuesUpdate& kv) {
                    auto alive = tracked.lock();
                    if (alive && !alive->IsDestroyed()) (target->*method)(kv);
                };
            } else {
                _call = [target, method](const KeyValuesUpdate& kv) { (target->*method)(kv); };
            }
        }

        // A free function.
        DelMessageDelivery(void (*function)(const KeyValuesUpdate&))
            : _call(function),
              _identity(
                  std::make_shared<ValueIdentity<void (*)(const KeyValuesUpdate&)>>(function)) {}

        // Any callable, named by its owner and a key of the caller's choosing:
        // handlers made with the same owner and key compare equal.
        DelMessageDelivery(const void* owner, std::string key, Fn fn)
            : _call(std::move(fn)),
              _identity(std::make_shared<ValueIdentity<std::pair<const void*, std::string>>>(
                  std::make_pair(owner, std::move(key)))) {}

        // Any callable without a name: equal only to its own copies.
        static DelMessageDelivery Anonymous(Fn fn) {
            DelMessageDelivery handler;
            handler._call = std::move(fn);
            handler._identity = std::make_shared<AnonymousIdentity>();
            return handler;
        }

        void operator()(const KeyValuesUpdate& kv) const {
            if (_call) _call(kv);
        }
        explicit operator bool() const { return static_cast<bool>(_call); }

        bool operator==(const DelMessageDelivery& other) const {
            if (_identity == other._identity) return true;
            return _identity && other._identity && _identity->Equals(*other._identity);
        }

      private:
        struct Identity {
            virtual ~Identity() = default;
            virtual bool Equals(const Identity& other) const = 0;
        };
        template <class T, class Method>
        struct MethodIdentity : Identity {
            MethodIdentity(T* t, Method m) : target(t), method(m) {}
            bool Equals(const Identity& other) const override {
                auto* o = dynamic_cast<const MethodIdentity*>(&other);
                return o && o->target == target && o->method == method;
            }
            T* target;
            Method method;
        };
        template <class V>
        struct ValueIdentity : Identity {
            explicit ValueIdentity(V v) : value(std::move(v)) {}
            bool Equals(const Identity& other) const override {
                auto* o = dynamic_cast<const ValueIdentity*>(&other);
                return o && o->value == value;
            }
            V value;
        };
        struct AnonymousIdentity : Identity {
            bool Equals(const Identity& other) const override { return &other == this; }
        };

        Fn _call;
        std::shared_ptr<const Identity> _identity;
    };

    // Channel -> handlers in the order added.
    static inline std::map<int, std::vector<DelMessageDelivery>> dicMessages;

    static void AddMsgListener(int messageType, DelMessageDelivery handler);
    // Removes the last registration equal to the handler.
    static void RemoveMsgListener(int messageType, const DelMessageDelivery& handler);
    // Drops the channel with all its handlers.
    static void RemoveMsgListener(int messageType);
    static void RemoveAllMsgListener();

    // Calls the handlers registered when sending began, in order. Handlers may
    // add, remove and send while it runs.
    static void SendMessage(int messageType, const KeyValuesUpdate& kv);
    static void SendMessage(int messageType, int msgName, std::any msgContent = {});
};

using DelMessageDelivery = MessageCenter::DelMessageDelivery;
