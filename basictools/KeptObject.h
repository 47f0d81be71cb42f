// Process-wide objects that outlive the module's static destructors and that
// the module frees when it is unloaded.
#pragma once

// A process-wide object of T that is not a static: it outlives the module's
// static destructors, for hosts that still reach the module from their own at
// process exit. The module frees it with ReleaseKeptObject when it is
// unloaded; a later KeptObject makes a fresh one. Creation is thread-safe; a
// release must not overlap any other use.
template <typename T>
T*& KeptObjectPointer()
{
    static T* sObject = new T;
    return sObject;
}

template <typename T>
T& KeptObject()
{
    T*& object = KeptObjectPointer<T>();
    if (object == nullptr)
        object = new T;
    return *object;
}

template <typename T>
void ReleaseKeptObject()
{
    T*& object = KeptObjectPointer<T>();
    delete object;
    object = nullptr;
}
