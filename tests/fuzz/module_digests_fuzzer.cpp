// libFuzzer target of the module digest list a bundle carries beside its
// resources (read before the engine module is loaded): any text gives a
// digest of 32 lower-case hex digits or none, and a name it lists on a line
// of its own form is found with that line's digest.
#include "basictools/ModuleDigests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Vorlake::FindListedDigest;

namespace
{
void CheckForm(const std::string& inDigest)
{
    if (inDigest.empty())
        return;
    if (inDigest.size() != 32)
        std::abort();
    for (const char c : inDigest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    for (const char* name : {"kyvProcessor.so", "KYV V.so", ""})
        CheckForm(FindListedDigest(text, name));
    // The input's first line taken as a file name, listed last: found, with
    // the listed digest, whatever came before it.
    const std::string name(text.substr(0, std::min(text.find_first_of("\r\n"), text.size())));
    if (!name.empty())
    {
        const std::string digest = "0123456789abcdef0123456789ABCDEF";
        const std::string list = std::string(text) + "\n" + digest + "  " + name + "\n";
        if (FindListedDigest(list, name) != "0123456789abcdef0123456789abcdef")
            std::abort();
        // md5sum's binary-mode line names the same file.
        const std::string binary = std::string(text) + "\n" + digest + " *" + name + "\n";
        if (FindListedDigest(binary, name) != "0123456789abcdef0123456789abcdef")
            std::abort();
    }
    return 0;
}
