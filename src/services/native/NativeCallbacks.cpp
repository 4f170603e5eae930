/*
 * Keeps calls from the native side in one process-wide list behind a mutex, so that host threads
 * can add while the main loop drains. Every access to the list takes the lock.
 */
#include "services/native/NativeCallbacks.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

using Call = NativeCallbacks::Call;

struct Queue {
    std::mutex lock;
    std::vector<Call> calls;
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

std::vector<Call> NativeCallbacks::Take() {
    std::vector<Call> calls;
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // Swapping hands over the whole batch in constant time, so posting threads wait only briefly
    // and the caller works through it unlocked.
    calls.swap(q.calls);
    return calls;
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
