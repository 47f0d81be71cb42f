// A full disk, as far as a writer in this process can tell: while it lives no
// file may pass a byte, and the signal such a write raises is ignored, so the
// write itself fails.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport
{

class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &mBefore);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1, mBefore.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mBefore{};
    void (*mHandler)(int) = SIG_DFL;
};

} // namespace testsupport
