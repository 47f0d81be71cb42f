// libFuzzer target of the factory bank stamp reader: any input either fails
// with the stamp's own error or gives a stamp whose version and digest are
// well formed, whose every path is safe to resolve below the presets root and
// found again by Find, and which holds no path of a folder it was told to skip.
#include "Preset/FactoryBankStamp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
// A ".." component, checked apart from the reader's own rule ("..x" is a name).
bool HasParentStep(std::string_view inPath)
{
    const std::string padded = "/" + std::string(inPath) + "/";
    return padded.find("/../") != std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    for (const int part : {0, 1, 2})
    {
        const bool headerOnly = part == 1;
        try
        {
            const FactoryBankStamp stamp = ParseFactoryBankStamp(text, headerOnly, part == 2 ? "KYV V/Factory" : "");
            if (stamp.mVersion.empty() || stamp.mDigest.size() != 32 || (headerOnly && !stamp.mFiles.empty()))
                std::abort();
            if (CompareFactoryBankVersions(stamp.mVersion, stamp.mVersion) != 0)
                std::abort();
            for (const FactoryBankFile& file : stamp.mFiles)
                if (!IsSafeFactoryBankPath(file.mPath) || HasParentStep(file.mPath) || file.mMD5.size() != 32 ||
                    (part == 2 && file.mPath.rfind("KYV V/Factory/", 0) == 0) || stamp.Find(file.mPath) != &file)
                    std::abort();
        }
        catch (const FactoryBankStampError&)
        {
        }
    }
    return 0;
}
