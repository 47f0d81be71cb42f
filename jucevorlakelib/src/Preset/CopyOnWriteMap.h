// A sorted map whose copies share one table until one of them changes.
//
// A preset holds a few thousand values under text keys; one restore or preset
// load used to copy that table ten times over (the current preset, the undo
// record's two sides, the save baseline, the hardware display...), each copy a
// few thousand allocations. Copies of this map cost one reference count; the
// first change to a shared table gives the changing copy a table of its own.
//
// The interface is the std::map one the presets use. Reading through a const
// map never copies; any non-const access (mutable iterators, operator[],
// insertions, erasures) first makes the table this map's own. An iterator
// handed back to a mutating call is moved to the own table by its key, so
// positions found while the table was shared stay usable.
//
// Thread safety is that of the map it wraps: one object is used by one thread
// at a time; distinct copies may be read and changed on distinct threads.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

template <typename Map>
class CopyOnWriteMap
{
public:
    using map_type = Map;
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using difference_type = typename Map::difference_type;
    using key_compare = typename Map::key_compare;
    using reference = typename Map::reference;
    using const_reference = typename Map::const_reference;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;
    using reverse_iterator = typename Map::reverse_iterator;
    using const_reverse_iterator = typename Map::const_reverse_iterator;

    CopyOnWriteMap() = default;
    CopyOnWriteMap(const Map& inMap) : mTable(std::make_shared<Map>(inMap)) {}
    CopyOnWriteMap(Map&& inMap) : mTable(std::make_shared<Map>(std::move(inMap))) {}
    CopyOnWriteMap(std::initializer_list<value_type> inValues) : mTable(std::make_shared<Map>(inValues)) {}
    CopyOnWriteMap(const CopyOnWriteMap&) = default;
    CopyOnWriteMap(CopyOnWriteMap&& ioOther) noexcept : mTable(std::move(ioOther.mTable)) {}
    CopyOnWriteMap& operator=(const CopyOnWriteMap&) = default;
    CopyOnWriteMap& operator=(CopyOnWriteMap&& ioOther) noexcept
    {
        mTable = std::move(ioOther.mTable);
        return *this;
    }
    CopyOnWriteMap& operator=(const Map& inMap)
    {
        mTable = std::make_shared<Map>(inMap);
        return *this;
    }
    CopyOnWriteMap& operator=(Map&& inMap)
    {
        mTable = std::make_shared<Map>(std::move(inMap));
        return *this;
    }
    CopyOnWriteMap& operator=(std::initializer_list<value_type> inValues)
    {
        mTable = std::make_shared<Map>(inValues);
        return *this;
    }

    // The table for reading, shared or not.
    const Map& Read() const { return mTable ? *mTable : Empty(); }
    // The table for changing: this map's own from here on.
    Map& Write()
    {
        if (!mTable)
            mTable = std::make_shared<Map>();
        else if (mTable.use_count() != 1)
            mTable = std::make_shared<Map>(*mTable);
        else
            // The last other owner may have let go on another thread: its
            // reads of the table come before these writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        return *mTable;
    }
    // Whether another map reads the same table (for tests and measurements).
    bool SharesWith(const CopyOnWriteMap& inOther) const { return mTable != nullptr && mTable == inOther.mTable; }

    operator const Map&() const { return Read(); }
    operator Map&() { return Write(); }

    // -- Reading ----------------------------------------------------------------------------------
    bool empty() const { return Read().empty(); }
    size_type size() const { return Read().size(); }
    const_iterator begin() const { return Read().begin(); }
    const_iterator end() const { return Read().end(); }
    const_iterator cbegin() const { return Read().begin(); }
    const_iterator cend() const { return Read().end(); }
    const_reverse_iterator rbegin() const { return Read().rbegin(); }
    const_reverse_iterator rend() const { return Read().rend(); }
    template <typename K>
    const_iterator find(const K& inKey) const
    {
        return Read().find(inKey);
    }
    template <typename K>
    size_type count(const K& inKey) const
    {
        return Read().count(inKey);
    }
    template <typename K>
    bool contains(const K& inKey) const
    {
        return Read().find(inKey) != Read().end();
    }
    const mapped_type& at(const key_type& inKey) const { return Read().at(inKey); }
    template <typename K>
    const_iterator lower_bound(const K& inKey) const
    {
        return Read().lower_bound(inKey);
    }
    template <typename K>
    const_iterator upper_bound(const K& inKey) const
    {
        return Read().upper_bound(inKey);
    }
    template <typename K>
    std::pair<const_iterator, const_iterator> equal_range(const K& inKey) const
    {
        return Read().equal_range(inKey);
    }

    // -- Changing ---------------------------------------------------------------------------------
    iterator begin() { return Write().begin(); }
    iterator end() { return Write().end(); }
    reverse_iterator rbegin() { return Write().rbegin(); }
    reverse_iterator rend() { return Write().rend(); }
    template <typename K>
    iterator find(const K& inKey)
    {
        return Write().find(inKey);
    }
    mapped_type& at(const key_type& inKey) { return Write().at(inKey); }
    template <typename K>
    iterator lower_bound(const K& inKey)
    {
        return Write().lower_bound(inKey);
    }
    template <typename K>
    iterator upper_bound(const K& inKey)
    {
        return Write().upper_bound(inKey);
    }
    template <typename K>
    std::pair<iterator, iterator> equal_range(const K& inKey)
    {
        return Write().equal_range(inKey);
    }
    mapped_type& operator[](const key_type& inKey) { return Write()[inKey]; }
    mapped_type& operator[](key_type&& inKey) { return Write()[std::move(inKey)]; }

    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... inArgs)
    {
        return Write().emplace(std::forward<Args>(inArgs)...);
    }
    template <typename... Args>
    iterator emplace_hint(const_iterator inHint, Args&&... inArgs)
    {
        const const_iterator hint = Own(inHint);
        return Write().emplace_hint(hint, std::forward<Args>(inArgs)...);
    }
    template <typename K, typename... Args>
    std::pair<iterator, bool> try_emplace(K&& inKey, Args&&... inArgs)
    {
        return Write().try_emplace(std::forward<K>(inKey), std::forward<Args>(inArgs)...);
    }
    template <typename K, typename V>
    std::pair<iterator, bool> insert_or_assign(K&& inKey, V&& inValue)
    {
        return Write().insert_or_assign(std::forward<K>(inKey), std::forward<V>(inValue));
    }
    std::pair<iterator, bool> insert(const value_type& inValue) { return Write().insert(inValue); }
    std::pair<iterator, bool> insert(value_type&& inValue) { return Write().insert(std::move(inValue)); }
    template <typename P>
    std::pair<iterator, bool> insert(P&& inValue)
    {
        return Write().insert(std::forward<P>(inValue));
    }
    iterator insert(const_iterator inHint, const value_type& inValue)
    {
        const const_iterator hint = Own(inHint);
        return Write().insert(hint, inValue);
    }
    template <typename InputIt>
    void insert(InputIt inFirst, InputIt inLast)
    {
        Write().insert(inFirst, inLast);
    }
    void insert(std::initializer_list<value_type> inValues) { Write().insert(inValues); }

    size_type erase(const key_type& inKey)
    {
        // Nothing to take out: the table stays shared.
        if (Read().find(inKey) == Read().end())
            return 0;
        return Write().erase(inKey);
    }
    iterator erase(const_iterator inAt)
    {
        const const_iterator at = Own(inAt);
        return Write().erase(at);
    }
    iterator erase(iterator inAt) { return erase(const_iterator(inAt)); }
    iterator erase(const_iterator inFirst, const_iterator inLast)
    {
        if (!mTable)
            return Write().end(); // an empty table: both ends are its end
        if (mTable.use_count() == 1)
            return Write().erase(inFirst, inLast);
        // Both ends move to the own table by key.
        const bool toEnd = inLast == Read().end();
        const key_type first = inFirst == Read().end() ? key_type() : inFirst->first;
        const bool firstAtEnd = inFirst == Read().end();
        const key_type last = toEnd ? key_type() : inLast->first;
        Map& own = Write();
        const const_iterator from = firstAtEnd ? own.cend() : own.find(first);
        const const_iterator to = toEnd ? own.cend() : own.find(last);
        return own.erase(from, to);
    }
    void clear()
    {
        if (mTable && mTable.use_count() == 1)
            mTable->clear();
        else
            mTable.reset();
    }
    void swap(CopyOnWriteMap& ioOther) noexcept { mTable.swap(ioOther.mTable); }

    friend bool operator==(const CopyOnWriteMap& inA, const CopyOnWriteMap& inB)
    {
        return inA.mTable == inB.mTable || inA.Read() == inB.Read();
    }
    friend bool operator==(const CopyOnWriteMap& inA, const Map& inB) { return inA.Read() == inB; }
    friend bool operator==(const Map& inA, const CopyOnWriteMap& inB) { return inA == inB.Read(); }

private:
    static const Map& Empty()
    {
        static const Map empty;
        return empty;
    }

    // The same position in the table Write() gives (found by key when the
    // table is about to be copied).
    const_iterator Own(const_iterator inAt)
    {
        if (!mTable)
            return Write().cend(); // the only position in an empty table
        if (mTable.use_count() == 1)
            return inAt;
        if (inAt == Read().end())
            return Write().cend();
        const key_type key = inAt->first;
        return Write().find(key);
    }

    std::shared_ptr<Map> mTable;
};

} // namespace Vorlake::JuceVorlakeLib
