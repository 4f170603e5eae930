/*
 * Buffers calls from other threads in one mutex-guarded queue and replays them on the main loop.
 * Post appends to it; Install registers Deliver as an INPUT system, which takes the waiting batch
 * and dispatches it by method name to AdsManager. Without Install or a direct Deliver, posted
 * calls just accumulate.
 */
#include "services/NativeCallbacks.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "services/AdsManager.h"

namespace {

struct Call {
    std::string method;
    std::string arg;
};

struct Queue {
    std::mutex lock;
    std::vector<Call> calls;
    int systemId = 0;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

bool NativeCallbacks::IsCallback(std::string_view method) {
    return method == ON_JAVA_BACK || method == ON_JAVA_MASSAGE;
}

void NativeCallbacks::Post(std::string method, std::string arg) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.calls.push_back({std::move(method), std::move(arg)});
}

void NativeCallbacks::Install() {
    Queue& q = TheQueue();
    // A nonzero id means delivery is already hooked in. It is read without the lock, so Install
    // must stay on the main loop.
    if (q.systemId) return;
    q.systemId = engine::Loop::AddSystem(engine::FrameSlot::INPUT, [] { Deliver(); });
}

void NativeCallbacks::Deliver() {
    std::vector<Call> calls;
    {
        Queue& q = TheQueue();
        std::lock_guard<std::mutex> guard(q.lock);
        // Takes the batch and leaves the shared queue empty. The handlers then run with the lock
        // released, so one that calls Post does not deadlock.
        calls.swap(q.calls);
    }
    for (Call& call : calls) {
        AdsManager* ads = AdsManager::instance.Get();
        if (!ads) {
            engine::Log::Warning("No AdsManager for the native call: " + call.method);
            continue;
        }
        if (call.method == ON_JAVA_BACK)
            ads->OnJavaBack();
        else if (call.method == ON_JAVA_MASSAGE)
            ads->OnJavaMassage(std::move(call.arg));
        else
            engine::Log::Warning("AdsManager has no native callback: " + call.method);
    }
}

std::size_t NativeCallbacks::Pending() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.calls.size();
}

void NativeCallbacks::Clear() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.calls.clear();
}
