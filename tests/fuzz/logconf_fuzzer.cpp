// libFuzzer target of the log configuration reader: any log.conf is read and
// applied as at a plug-in's start, with the log file it asks for replaced by
// one in the scratch folder (a configuration names any path it likes: the
// fuzzer must not truncate files of the machine). Reading never fails; a
// configuration that opens a file then takes a line. InitLog reads the file
// itself: the input is read once, as at a start.
#include "FuzzSupport.h"
#include "basictools/Log.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const std::filesystem::path conf = kyvfuzz::ScratchFolder() / "conf" / "log.conf";
    static const std::filesystem::path out = kyvfuzz::ScratchFolder() / "out";
    static const bool made = [] {
        std::filesystem::create_directories(conf.parent_path());
        std::filesystem::create_directories(out);
        return true;
    }();
    (void)made;
    kyvfuzz::WriteBytes(conf, inData, inSize);
    {
        CLog* log = CLog::GetInstance();
        {
            std::lock_guard<std::mutex> lock(log->GetMutex());
            log->InitLog(conf.string(), (out / "fuzz.log").string(), true);
        }
        CLog::Write("fuzz", kLogError, "a line after the configuration");
    }
    CLog::DestroyInstance();
    // Rotation names a new file per index: the folder is emptied now and then.
    static int runs = 0;
    if (++runs % 64 == 0)
        kyvfuzz::EmptyFolder(out);
    return 0;
}
