#include "PresetBrowser/PopulationLock.h"

#include "basictools/Log.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Vorlake::JuceVorlakeLib
{

PopulationLock::PopulationLock(const std::string& inDatabasePath) : mPath(inDatabasePath + "-populate.lock") {}

PopulationLock::~PopulationLock()
{
    Unlock();
    const std::lock_guard lock(mMutex);
    if (mFile >= 0)
        ::close(mFile);
}

PopulationLock::State PopulationLock::TryLock()
{
    const std::lock_guard lock(mMutex);
    if (mHeld)
        return State::Held;
    if (mFile < 0)
    {
        // The file is never removed: a lock is only ever taken on the one file
        // every instance opens, never on a file replaced in between. Links are
        // not followed out of the database's folder.
        mFile = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (mFile < 0)
        {
            CLog::Write("database", kLogWarning, "[PopulationLock] ", mPath, " cannot be opened (",
                        std::strerror(errno), ")");
            return State::Unavailable;
        }
    }
    // flock locks belong to the open file: two instances of one process
    // exclude each other as two processes do.
    if (::flock(mFile, LOCK_EX | LOCK_NB) == 0)
    {
        mHeld = true;
        return State::Held;
    }
    return errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
}

bool PopulationLock::IsHeld() const
{
    const std::lock_guard lock(mMutex);
    return mHeld;
}

void PopulationLock::Unlock()
{
    const std::lock_guard lock(mMutex);
    if (!mHeld)
        return;
    ::flock(mFile, LOCK_UN);
    mHeld = false;
}

} // namespace Vorlake::JuceVorlakeLib
