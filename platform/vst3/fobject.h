// Reference-counted base class of the layer's implementation objects, with a small
// change-notification mechanism (dependents are told when an object changes).
#pragma once

#include <mutex>
#include <vector>

#include "platform/vst3/funknown.h"

namespace Steinberg
{

class FObject : public FUnknown
{
public:
    enum ChangeMessage
    {
        kWillChange = 0,
        kChanged,
        kDestroyed,
        kWillDestroy
    };

    FObject() = default;
    // A copy starts with its own single reference and no dependents.
    FObject(const FObject&) : FUnknown() {}
    FObject& operator=(const FObject&) { return *this; }
    virtual ~FObject();

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    int32 getRefCount() const { return refCount.load(); }
    FUnknown* unknownCast() { return this; }

    // Dependents are not owned; they must remove themselves before they go.
    void addDependent(FObject* dependent);
    void removeDependent(FObject* dependent);
    // Tells every dependent through update (this, message).
    virtual void changed(int32 message = kChanged);
    // Called on a dependent when an object it observes changed.
    virtual void update(FUnknown* changedUnknown, int32 message);

private:
    std::atomic<int32> refCount{1};
    std::mutex dependentsMutex;
    std::vector<FObject*> dependents;
};

} // namespace Steinberg

// addRef, release and a queryInterface that falls back to the given base class.
#define OBJ_METHODS(ClassName, BaseClass) REFCOUNT_METHODS(BaseClass)
