// Base of loading jobs that read one file each: a file is read at most once per
// process, however many threads and job objects ask for it, and every later
// request gets the stored result.
#pragma once

#include <string>

namespace Vorlake
{

class MultiThreadLoader
{
public:
    // Results of reading a file.
    enum State : int
    {
        kNotRead = 0,
        kReadOk = 1,
        kReadFailed = 2,
    };

    virtual ~MultiThreadLoader() = default;

    // The job itself: reads mFile. Returns 1 on success, 2 on failure; 0 leaves
    // the file unread (the next Run reads it again).
    virtual int ReadContent(const std::string& inArgument) = 0;

    // Reads the path through ReadContent unless it was read already, and returns
    // the stored state. Requests for one path wait for its first reading; other
    // paths are read in parallel. An exception leaving ReadContent is logged
    // ("[XML] Error on parse file " + path + " : " + message) and stores 2.
    int Run(const std::string& inPath, const std::string& inArgument);

    // The stored state of a path; 0 when it was never requested.
    static int GetState(const std::string& inPath);

    // Forgets every stored state and frees the registry, for a module being
    // unloaded. No reading may run or start on another thread meanwhile.
    static void ReleaseRegistry();

protected:
    // The path being read, set by Run before ReadContent is called.
    std::string mFile;
};

} // namespace Vorlake
