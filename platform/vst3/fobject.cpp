/*
 * Counts references atomically and passes change messages to a mutex-guarded list of dependents.
 */
#include "platform/vst3/fobject.h"

#include <algorithm>

namespace Steinberg
{

FObject::~FObject() = default;

tresult PLUGIN_API FObject::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(_iid, FUnknown::iid))
    {
        // The caller receives its own reference and must release it.
        addRef();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API FObject::addRef()
{
    return uint32(++refCount);
}

uint32 PLUGIN_API FObject::release()
{
    // The new count is kept in a local because no member may be read once the object is deleted.
    const int32 remaining = --refCount;
    if (remaining == 0)
    {
        delete this;
        return 0;
    }
    return uint32(remaining < 0 ? 0 : remaining);
}

void FObject::addDependent(FObject* dependent)
{
    if (!dependent)
        return;
    std::lock_guard<std::mutex> lock(dependentsMutex);
    // Adding the same dependent twice keeps one entry, so it gets one update per change.
    if (std::find(dependents.begin(), dependents.end(), dependent) == dependents.end())
        dependents.push_back(dependent);
}

void FObject::removeDependent(FObject* dependent)
{
    std::lock_guard<std::mutex> lock(dependentsMutex);
    dependents.erase(std::remove(dependents.begin(), dependents.end(), dependent), dependents.end());
}

void FObject::changed(int32 message)
{
    // Updates run on a copy, outside the lock: a dependent that removes itself inside update would
    // otherwise lock the non-recursive mutex twice.
    std::vector<FObject*> copy;
    {
        std::lock_guard<std::mutex> lock(dependentsMutex);
        if (dependents.empty())
            return;
        copy = dependents;
    }
    for (FObject* dependent : copy)
        dependent->update(this, message);
}

void FObject::update(FUnknown*, int32) {}

} // namespace Steinberg
