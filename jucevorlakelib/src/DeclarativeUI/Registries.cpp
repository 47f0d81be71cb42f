// The signal and slot registries: lookups with lazy creation, registration
// warnings, the connection order, and the end of connections made to a slot
// owner that goes.
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/Log.h"

#include <algorithm>
#include <tuple>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// The table is indexed by the signature constant itself, so its order must follow the constants'
// numeric order. The range test ends at e_void_bytes: a constant added behind it reads as "unknown
// signature" until both the table and this test are extended.
const char* SignatureName(std::int32_t inIndex) noexcept
{
    static constexpr const char* kNames[] = {
        "e_void_void",           "e_void_int",    "e_void_int_int",       "e_void_int_int_int",
        "e_void_int_float",      "e_void_string", "e_void_string_string", "e_void_string_int",
        "e_void_string_int_int", "e_void_double", "e_void_double_double", "e_void_double_int",
        "e_void_string_double",  "e_void_bytes",
    };
    if (inIndex < 0 || inIndex > e_void_bytes)
        return "unknown signature";
    return kNames[inIndex];
}

// Orders by source, then signal name, then destination, then slot name. Keys with the same source
// are therefore neighbours in a sorted container, and within them those of one signal. Two keys
// count as equal when all four parts match.
bool ConnectionLess::operator()(const ConnectionKey& inA, const ConnectionKey& inB) const noexcept
{
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise; a sorted container depends on that.
    const std::less<const void*> address;
    if (inA.mSource != inB.mSource)
        return address(inA.mSource, inB.mSource);
    if (inA.mSignalName != inB.mSignalName)
        return inA.mSignalName < inB.mSignalName;
    if (inA.mDestination != inB.mDestination)
        return address(inA.mDestination, inB.mDestination);
    return inA.mSlotName < inB.mSlotName;
}

namespace
{
// The lookup shared by both registries: the table, then the owner's lazy
// creation, then the table again.
template <class CreateFn>
bool LookUp(const RegistryTable& inTable, const std::string& inName, RegistryEntry& outEntry, CreateFn&& inCreate,
            const char* inWhat, const CLogLocation& inWhere)
{
    // A hit copies the entry out, so the caller keeps no pointer into the table. On either failing
    // path outEntry stays as it was.
    if (const RegistryEntry* entry = inTable.Find(inName))
    {
        outEntry = *entry;
        return true;
    }
    // A true result from inCreate promises that the name is now in the table. The second search
    // checks that promise, and a broken one is logged as an error instead of a warning.
    if (!inCreate())
    {
        CLog::Write("internal", kLogWarning, inWhere, "this ", inWhat, " has not been created: ", inName);
        return false;
    }
    if (const RegistryEntry* entry = inTable.Find(inName))
    {
        outEntry = *entry;
        return true;
    }
    CLog::Write("internal", kLogError, inWhere, "SHOULD NEVER HAPPEN - this ", inWhat, " is not registered: ", inName);
    return false;
}
} // namespace

// -- Signals ------------------------------------------------------------------

Signals::Signals() = default;
Signals::~Signals() = default;

bool Signals::GetSignal(const std::string& inName, RegistryEntry& outEntry)
{
    // The lambda delays RegisterSignalImpl until the table has missed. An override has to insert
    // the entry into mSignals under this same name before it returns true.
    return LookUp(
        mSignals, inName, outEntry, [&] { return RegisterSignalImpl(inName); }, "signal", KYV_LOG_HERE);
}

// The default creates nothing, so a name that was not registered beforehand ends in the warning
// and false.
bool Signals::RegisterSignalImpl(const std::string&)
{
    return false;
}

void Signals::LogSecondRegistration(std::string_view inName)
{
    CLog::Write("internal", kLogWarning, "[RegisterSignal] signal is registered for the second time : ", inName);
}

// -- Slots --------------------------------------------------------------------

Slots::Slots() = default;

Slots::~Slots()
{
    DisconnectIncomingConnections();
}

bool Slots::GetSlot(const std::string& inName, RegistryEntry& outEntry)
{
    return LookUp(
        mSlots, inName, outEntry, [&] { return RegisterSlotImpl(inName); }, "slot", KYV_LOG_HERE);
}

bool Slots::RegisterSlotImpl(const std::string&)
{
    return false;
}

void Slots::LogSecondRegistration(std::string_view inName)
{
    CLog::Write("internal", kLogWarning, "[RegisterSlot] slot is registered for the second time : ", inName);
}

void Slots::DisconnectIncomingConnections() noexcept
{
    // A disconnection may run a slot's destructor, which may in turn end other
    // connections to this object; take the list first.
    std::vector<boost::signals2::connection> incoming;
    // The swap leaves mIncoming empty, so a nested or second call finds nothing to do, and a
    // connection added meanwhile goes into the fresh list without disturbing the loop below.
    incoming.swap(mIncoming);
    for (auto& connection : incoming)
        connection.disconnect();
}

void Slots::AddIncomingConnection(boost::signals2::connection inConnection)
{
    // Dead connections are swept out just when the vector is full, which keeps the usual call
    // cheap. With capacity 4 and three dead entries, one remains and the new one becomes the
    // second, without reallocation; if all four are alive, the push grows the vector.
    if (mIncoming.size() == mIncoming.capacity())
        std::erase_if(mIncoming, [](const boost::signals2::connection& c) { return !c.connected(); });
    mIncoming.push_back(std::move(inConnection));
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
