/*
 * Keeps one process-wide map from handle numbers to sinks, guarded by a mutex. HandleRegistration
 * adds and removes entries, and IsWindow and PostMessage look numbers up. Delivery runs while the
 * lock is held, which is why the destructor waits for a delivery in progress.
 */
#include "WindowHandle.h"

#include <mutex>
#include <unordered_map>

#include "MessageSink.h"

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, MessageSink*> sinks;
    // Counting starts above zero and only goes up, so no registered handle is null and no number
    // is handed out twice.
    std::uintptr_t next = 0x10000;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: threads may post during exit
    return *registry;
}

}  // namespace

HandleRegistration::HandleRegistration(MessageSink& sink) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    m_handle = WindowHandle(registry.next++);
    registry.sinks.emplace(m_handle.m_value, &sink);
}

HandleRegistration::~HandleRegistration() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.sinks.erase(m_handle.m_value);
}

bool IsWindow(WindowHandle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.sinks.contains(handle.ToParam());
}

bool PostMessage(WindowHandle handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto it = registry.sinks.find(handle.ToParam());
    if (it == registry.sinks.end()) return false;
    // Deliver runs under the registry lock, and the mutex is not recursive, so Deliver must not
    // register, unregister or post through this registry itself.
    it->second->Deliver(Message{message, wParam, lParam});
    return true;
}
