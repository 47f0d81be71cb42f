// The lock a populating instance holds on "<database>-populate.lock" beside the
// database file, for as long as its pass runs. It is the operating system's
// own lock on an open file: it ends with the process that holds it, however
// that process ends, so another instance can tell a running population from a
// claim left in the file by an instance that was killed or crashed.
#pragma once

#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class PopulationLock
{
public:
    enum class State
    {
        // This object holds the lock.
        Held,
        // Another instance (of this or another process) holds it.
        HeldElsewhere,
        // No lock can be had here (the folder refuses the lock file): the
        // claim's age alone tells whether its instance is gone.
        Unavailable
    };

    explicit PopulationLock(const std::string& inDatabasePath);
    ~PopulationLock();
    PopulationLock(const PopulationLock&) = delete;
    PopulationLock& operator=(const PopulationLock&) = delete;

    // Takes the lock without waiting (kept when already held here).
    State TryLock();
    void Unlock();
    bool IsHeld() const;
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
    // The UI thread takes the lock, the population's thread lets it go.
    mutable std::mutex mMutex;
    int mFile = -1;
    bool mHeld = false;
};

} // namespace Vorlake::JuceVorlakeLib
