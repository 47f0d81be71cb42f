#include "CaseChecker.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
// Where a case error says it comes from: the checker, not a build's file path.
constexpr const char* kCheckerPlace = "jucevorlakelib/src/CaseChecker";
} // namespace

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
        // A folder listing holds no "." or "..": a path through the shared
        // folder (resources + "../Shared") would otherwise be reported as
        // missing although it exists.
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
            throw CException("Internal error: path doesn't exist: " + reached.string(), kCheckerPlace, __LINE__);
        if (actual != element.string())
        {
            const std::string message = "Path " + reached.string() + " doesn't have the right case: expected " + actual;
            CLog::Write("gui", kLogError, message);
            throw CException(message, kCheckerPlace, __LINE__);
        }
    }
    mCheckedPaths.insert(inPath);
}
} // namespace Vorlake::JuceVorlakeLib
