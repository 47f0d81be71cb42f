// Process-wide singletons: one lazily created instance per class.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Base of a class T that has one process-wide instance, created by the first
// GetInstance and deleted by DestroyInstance. A class with a private constructor
// declares `friend class CSingleton<T>;`.
template <typename T>
class CSingleton
{
public:
    virtual ~CSingleton() = default;

    // The instance, created on first call. Thread-safe: two threads calling it at
    // the same time get the same instance.
    static T* GetInstance()
    {
        if (sCreated.load(std::memory_order_acquire))
            return sInstance;
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sCreated.load(std::memory_order_relaxed))
        {
            T* created = new T();
            T* previous = sInstance;
            sInstance = created;
            sCreated.store(true, std::memory_order_release);
            delete previous;
        }
        return sInstance;
    }

    // Deletes the instance; a later GetInstance creates a fresh one. Must not run
    // while other threads still use the instance. The deletion happens under the
    // class's mutex and before the flag clears, so no new instance can be made
    // while the old one is still being torn down (a call meanwhile gets null).
    static void DestroyInstance()
    {
        if (!sCreated.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sCreated.load(std::memory_order_relaxed))
            return;
        T* doomed = sInstance;
        sInstance = nullptr;
        delete doomed;
        sCreated.store(false, std::memory_order_release);
    }

    // Whether an instance exists right now (does not create one).
    static bool HasInstance() { return sCreated.load(std::memory_order_acquire); }

protected:
    CSingleton() = default;
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

    static inline T* sInstance = nullptr;
    static inline std::atomic<bool> sCreated{false};
    static inline std::mutex sMutex;
};

// Destroys the instances of the listed singletons, in list order, when it is
// itself destroyed. A static object of this type in a module's code frees them
// when the module unloads (or the program ends): the instance pointer is a
// plain pointer, so an instance still alive then would otherwise be lost each
// time a host unloads the module. Its destructor takes no lock of its own and
// calls only DestroyInstance, which locks the class's mutex. That mutex is
// constant-initialised, so it is usable before any code runs, but nothing
// orders its destruction against this object's: both are static, and the
// template's member is initialised in no set order. It is still usable then
// only because the standard library this builds with (libstdc++) gives
// std::mutex a trivial destructor. The instances' destructors run at unload
// too, when other statics of the module may already be gone.
template <typename... T>
class CDestroyedAtUnload
{
public:
    CDestroyedAtUnload() = default;
    ~CDestroyedAtUnload() { (T::DestroyInstance(), ...); }
    CDestroyedAtUnload(const CDestroyedAtUnload&) = delete;
    CDestroyedAtUnload& operator=(const CDestroyedAtUnload&) = delete;
};

// A singleton whose instance lives only while references (Ref objects) exist.
// GetInstance may still be called without a reference; the instance then stays
// until the last reference is released.
template <typename T>
class CRefCountedSingleton : public CSingleton<T>
{
public:
    // Holds one reference while it exists.
    class Ref
    {
    public:
        Ref()
        {
            std::lock_guard<std::mutex> lock(sRefMutex);
            if (sRefCount++ == 0)
                CSingleton<T>::GetInstance();
        }
        virtual ~Ref()
        {
            std::lock_guard<std::mutex> lock(sRefMutex);
            if (sRefCount-- == 1)
                CSingleton<T>::DestroyInstance();
        }
        Ref(const Ref&) : Ref() {}
        Ref& operator=(const Ref&) { return *this; }
    };

    // Number of references held right now.
    static std::int64_t GetRefCount()
    {
        std::lock_guard<std::mutex> lock(sRefMutex);
        return sRefCount;
    }

protected:
    CRefCountedSingleton() = default;

private:
    static inline std::int64_t sRefCount = 0;
    static inline std::mutex sRefMutex;
};
