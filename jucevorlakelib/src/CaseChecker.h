// Verifies that resolved resource paths have exactly the letter case of the
// entries on disk, so a GUI written on a case-insensitive file system also
// loads on a case-sensitive one.
#pragma once

#include <string>
#include <unordered_set>

namespace Vorlake::JuceVorlakeLib
{
class CaseChecker
{
public:
    virtual ~CaseChecker() = default;
    virtual void Clear() { mCheckedPaths.clear(); }

    void SetEnabled(bool inEnabled) { mEnabled = inEnabled; }
    bool IsEnabled() const { return mEnabled; }

    // Throws a CException for a missing element or one whose case differs from
    // the disk; a path that passed once is not walked again.
    void CheckPathCase(const std::string& inPath);

protected:
    bool mEnabled = false;
    std::unordered_set<std::string> mCheckedPaths;
};
} // namespace Vorlake::JuceVorlakeLib
