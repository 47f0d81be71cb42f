// One named signal or slot as a registry stores it and hands it out, and the
// name table that both registries keep their entries in.
#pragma once

#include "DeclarativeUI/SignalSignatures.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// A registered signal or slot. In a Signals entry the value is a pointer to the
// SignalOf<Sig> of the entry's signature (not owned); in a Slots entry it is the
// SlotFunction<Sig> itself (owned). The registration templates set the index
// and the value together, so the value always has the type that the index
// names. Copying clones the value: the same signal pointer, or a copy of the
// slot's function object.
struct RegistryEntry
{
    std::string mName;
    std::int32_t mSignature = e_void_void;
    boost::any mValue;
};

// 64-bit FNV-1a over the name's bytes.
struct RegistryNameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view inName) const noexcept
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : inName)
        {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
    std::size_t operator()(const RegistryEntry& inEntry) const noexcept { return (*this)(inEntry.mName); }
};

struct RegistryNameEqual
{
    using is_transparent = void;
    static std::string_view Key(std::string_view inName) noexcept { return inName; }
    static std::string_view Key(const RegistryEntry& inEntry) noexcept { return inEntry.mName; }
    template <class A, class B>
    bool operator()(const A& inA, const B& inB) const noexcept
    {
        return Key(inA) == Key(inB);
    }
};

// Entries by exact name (case-sensitive). The entry's own name is the key, so a
// lookup by a borrowed name allocates nothing. Entries are never removed.
class RegistryTable
{
public:
    // The entry of that name, or null.
    const RegistryEntry* Find(std::string_view inName) const
    {
        const auto it = mEntries.find(inName);
        return it == mEntries.end() ? nullptr : &*it;
    }
    // Inserts the entry unless its name is taken; false (and the table
    // unchanged) when it is.
    bool Insert(RegistryEntry&& inEntry) { return mEntries.insert(std::move(inEntry)).second; }
    std::size_t Size() const noexcept { return mEntries.size(); }

private:
    std::unordered_set<RegistryEntry, RegistryNameHash, RegistryNameEqual> mEntries;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
