// The lock a populating instance holds on "<database>-populate.lock" beside the
// database file, for as long as its pass runs. It is the operating system's
// own lock on an open file: it ends with the process that holds it, however
// that process ends, so another instance can tell a running population from a
// claim left in the file by an instance that was killed or crashed. Without a
// lock (the folder refuses the lock file), the claim's age alone tells
// whether its instance is gone.
#pragma once

#include "basictools/FileLock.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{

class PopulationLock : public FileLock
{
public:
    explicit PopulationLock(const std::string& inDatabasePath) : FileLock(inDatabasePath + "-populate.lock") {}
};

} // namespace Vorlake::JuceVorlakeLib
