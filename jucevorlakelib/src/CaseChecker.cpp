#include "CaseChecker.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
void CaseChecker::CheckPathCase(const std::string& inPath)
{
    if (!mEnabled || mCheckedPaths.count(inPath) != 0)
        return;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(inPath), error);
    fs::path reached = absolute.root_path();
    for (const auto& element : absolute.relative_path())
    {
        if (element.empty() || element == ".")
            continue;
        if (element == "..")
        {
            reached = reached.parent_path();
            continue;
        }
        const juce::String wanted(juce::CharPointer_UTF8(element.string().c_str()));
        std::string actual;
        bool found = false;
        for (fs::directory_iterator it(reached.empty() ? fs::path(".") : reached, error), end; !error && it != end;
             it.increment(error))
        {
            const std::string name = it->path().filename().string();
            const juce::String candidate(juce::CharPointer_UTF8(name.c_str()));
            if (candidate.equalsIgnoreCase(wanted))
            {
                actual = name;
                found = true;
                if (candidate == wanted)
                    break;
            }
        }
        reached /= element;
        if (!found)
            KYV_THROW("Internal error: path doesn't exist: ", reached.string());
        if (actual != element.string())
        {
            const std::string message = "Path " + reached.string() + " doesn't have the right case: expected " + actual;
            CLog::Write("gui", kLogError, message);
            KYV_THROW(message);
        }
    }
    mCheckedPaths.insert(inPath);
}
} // namespace Vorlake::JuceVorlakeLib
