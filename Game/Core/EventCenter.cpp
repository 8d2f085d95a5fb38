#include "Game/Core/EventCenter.h"

#include <cxxabi.h>

#include <cstdlib>

namespace game {

namespace {
std::string Demangle(const char* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}
std::string TypeName(std::type_index type) { return Demangle(type.name()); }
} // namespace

std::string ReadableTypeName(const std::type_info& type) { return Demangle(type.name()); }

std::shared_ptr<const EventCenter::List>& EventCenter::CheckAdd(const std::string& key, const EventCallbackBase& callback)
{
    auto& slot = listeners_[key];
    if (!slot)
        slot = std::make_shared<const List>();
    if (!slot->empty() && slot->front()->Type() != callback.Type())
        throw EventListenerError("Event " + key + " holds callbacks of type " + TypeName(slot->front()->Type()) +
                                 "; a callback of type " + TypeName(callback.Type()) + " cannot be added");
    return slot;
}

void EventCenter::DropKeyIfEmpty(const std::string& key)
{
    auto found = listeners_.find(key);
    if (found != listeners_.end() && found->second->empty())
        listeners_.erase(found);
}

void EventCenter::Add(const std::string& key, std::shared_ptr<EventCallbackBase> callback)
{
    auto& slot = CheckAdd(key, *callback);
    auto next = std::make_shared<List>(*slot);
    next->push_back(std::move(callback));
    slot = std::move(next);
}

bool EventCenter::CanRemoveListener(const std::string& key, const EventCallbackBase& callback) const
{
    auto found = listeners_.find(key);
    return found != listeners_.end() && !found->second->empty() && found->second->front()->Type() == callback.Type();
}

void EventCenter::Remove(const std::string& key, const EventCallbackBase& callback)
{
    if (!CanRemoveListener(key, callback))
        return;
    auto found = listeners_.find(key);
    const List& current = *found->second;
    for (size_t i = current.size(); i-- > 0;)
    {
        if (current[i]->SameAs(callback))
        {
            auto next = std::make_shared<List>(current);
            next->erase(next->begin() + ptrdiff_t(i));
            found->second = std::move(next);
            break;
        }
    }
    DropKeyIfEmpty(key);
}

EventBroadcastError EventCenter::MakeSignatureError(const std::string& key) const
{
    return EventBroadcastError("Event " + key + " was broadcast with arguments that do not match its listeners");
}

} // namespace game
