// Basic types, result codes, 16-byte ids and the reference-counted base interface
// of the VST 3 binary interface, declared for 64-bit Linux (no COM byte swapping,
// default calling convention).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#define PLUGIN_API

namespace Steinberg
{

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using CStringA = const char8*;
using CStringW = const char16*;
using FIDString = const char8*;
using TPtrInt = std::uintptr_t;

constexpr int32 kMaxInt32 = 0x7FFFFFFF;
constexpr uint32 kMaxInt32u = 0xFFFFFFFFu;

// Result codes as 64-bit Linux hosts expect them.
enum : int32
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

using TUID = char8[16];

// A 16-byte class or interface id. FUID (l1, l2, l3, l4) lays the four numbers out
// most significant byte first, which is the byte order hosts on Linux use.
class FUID
{
public:
    constexpr FUID() : data{} {}
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : data{}
    {
        const uint32 longs[4] = {l1, l2, l3, l4};
        for (int i = 0; i < 4; ++i)
        {
            for (int b = 0; b < 4; ++b)
                data[i * 4 + b] = static_cast<char8>((longs[i] >> (24 - 8 * b)) & 0xFF);
        }
    }
    explicit FUID(const TUID uid) { std::memcpy(data, uid, 16); }

    static FUID fromTUID(const TUID uid) { return FUID(uid); }
    // A new random id.
    bool generate();
    constexpr bool isValid() const
    {
        for (char8 c : data)
            if (c != 0)
                return true;
        return false;
    }

    void toTUID(TUID result) const { std::memcpy(result, data, 16); }
    const TUID& toTUID() const { return data; }
    operator const char8*() const { return data; }
    const char8* getBytes() const { return data; }

    // The four numbers in the byte order of the constructor.
    uint32 getLong1() const { return readBE(0); }
    uint32 getLong2() const { return readBE(4); }
    uint32 getLong3() const { return readBE(8); }
    uint32 getLong4() const { return readBE(12); }

    // 32 upper-case hexadecimal digits: the first 4 bytes as one 32-bit number and
    // the next two pairs as 16-bit numbers, read in the machine's byte order, then
    // the last 8 bytes one by one. `string` needs room for 33 characters.
    void toString(char8* string) const;
    std::string toString() const;
    // The same digits split as {8-4-4-4-12}, for display.
    std::string toRegistryString() const;
    // Reads the 32-digit form written by toString; false (and unchanged) when malformed.
    bool fromString(const char8* string);

    friend bool operator==(const FUID& a, const FUID& b) { return std::memcmp(a.data, b.data, 16) == 0; }
    friend bool operator!=(const FUID& a, const FUID& b) { return !(a == b); }
    friend bool operator<(const FUID& a, const FUID& b) { return std::memcmp(a.data, b.data, 16) < 0; }

private:
    uint32 readBE(int offset) const
    {
        return (uint32(uint8(data[offset])) << 24) | (uint32(uint8(data[offset + 1])) << 16) |
               (uint32(uint8(data[offset + 2])) << 8) | uint32(uint8(data[offset + 3]));
    }
    TUID data;
};

namespace FUnknownPrivate
{
inline bool iidEqual(const void* a, const void* b)
{
    return std::memcmp(a, b, 16) == 0;
}
} // namespace FUnknownPrivate

// The base of every interface. Interfaces have no virtual destructor: their
// virtual tables must hold exactly the methods hosts call, in this order.
class FUnknown
{
public:
    virtual tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;
    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

// Owning smart pointer for reference-counted interfaces.
template <class I>
class IPtr
{
public:
    IPtr() = default;
    IPtr(I* p, bool addRef = true) : ptr(p)
    {
        if (ptr && addRef)
            ptr->addRef();
    }
    IPtr(const IPtr& other) : ptr(other.ptr)
    {
        if (ptr)
            ptr->addRef();
    }
    template <class T>
    IPtr(const IPtr<T>& other) : ptr(other.get())
    {
        if (ptr)
            ptr->addRef();
    }
    IPtr(IPtr&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    ~IPtr()
    {
        if (ptr)
            ptr->release();
    }
    IPtr& operator=(const IPtr& other)
    {
        if (this != &other)
            reset(other.ptr);
        return *this;
    }
    IPtr& operator=(IPtr&& other) noexcept
    {
        if (this != &other)
        {
            if (ptr)
                ptr->release();
            ptr = std::exchange(other.ptr, nullptr);
        }
        return *this;
    }
    IPtr& operator=(I* p)
    {
        reset(p);
        return *this;
    }
    void reset(I* p = nullptr)
    {
        if (p)
            p->addRef();
        if (ptr)
            ptr->release();
        ptr = p;
    }
    // Hands the reference over to the caller.
    I* take() { return std::exchange(ptr, nullptr); }
    I* get() const { return ptr; }
    I* operator->() const { return ptr; }
    I& operator*() const { return *ptr; }
    operator I*() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

protected:
    I* ptr = nullptr;
};

// Adopts a pointer that already carries one reference (for example a new object).
template <class I>
IPtr<I> owned(I* p)
{
    return IPtr<I>(p, false);
}
// Adds a reference to a pointer held elsewhere.
template <class I>
IPtr<I> shared(I* p)
{
    return IPtr<I>(p, true);
}

// Queries an interface from any FUnknown and owns the result.
template <class I>
class FUnknownPtr : public IPtr<I>
{
public:
    FUnknownPtr() = default;
    FUnknownPtr(FUnknown* unknown) { query(unknown); }
    FUnknownPtr& operator=(FUnknown* unknown)
    {
        this->reset();
        query(unknown);
        return *this;
    }

private:
    void query(FUnknown* unknown)
    {
        void* obj = nullptr;
        if (unknown && unknown->queryInterface(I::iid, &obj) == kResultOk && obj)
            this->ptr = static_cast<I*>(obj);
    }
};

} // namespace Steinberg

// Helpers for implementing queryInterface, addRef and release in classes that
// derive from FObject and one or more interfaces.
#define QUERY_INTERFACE(iidArg, obj, InterfaceIID, InterfaceName)                                                      \
    if (::Steinberg::FUnknownPrivate::iidEqual(iidArg, InterfaceIID))                                                  \
    {                                                                                                                  \
        addRef();                                                                                                      \
        *(obj) = static_cast<InterfaceName*>(this);                                                                    \
        return ::Steinberg::kResultOk;                                                                                 \
    }

#define DEFINE_INTERFACES                                                                                              \
    ::Steinberg::tresult PLUGIN_API queryInterface(const ::Steinberg::TUID iid, void** obj) override                   \
    {
#define DEF_INTERFACE(InterfaceName) QUERY_INTERFACE(iid, obj, InterfaceName::iid, InterfaceName)
#define END_DEFINE_INTERFACES(BaseClass)                                                                               \
    return BaseClass::queryInterface(iid, obj);                                                                        \
    }

#define REFCOUNT_METHODS(BaseClass)                                                                                    \
    ::Steinberg::uint32 PLUGIN_API addRef() override                                                                   \
    {                                                                                                                  \
        return BaseClass::addRef();                                                                                    \
    }                                                                                                                  \
    ::Steinberg::uint32 PLUGIN_API release() override                                                                  \
    {                                                                                                                  \
        return BaseClass::release();                                                                                   \
    }
