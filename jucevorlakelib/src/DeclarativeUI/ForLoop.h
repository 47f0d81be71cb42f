// The <for> element: loop variables that are string constants (and double
// constants when numeric) while the loop's content is built.
#pragma once

#include "basictools/XmlTools.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class BasicShared;

class ForLoopSource
{
public:
    // Moves to the next value and keeps the variable's constants in step; false
    // (the constants removed) once the variable is exhausted.
    bool Advance(BasicShared& ioShared, bool inUpdateDoubles);
    // Removes the variable's constants (also when the loop stops because
    // another variable ended first).
    void Finish(BasicShared& ioShared, bool inUpdateDoubles);

    std::string mName;
    std::string mFirst;
    std::string mLast;
    std::string mCurrent;
    bool mDescending = false;
    bool mInclusive = true;
    std::int32_t mStep = 1;
    bool mNumeric = false;
    std::vector<std::string> mValues;
    std::size_t mPosition = 0;
    bool mFinished = false;

private:
    bool IsList() const { return !mValues.empty(); }
    void SetConstants(BasicShared& ioShared, bool inUpdateDoubles);
};

namespace XMLUtils
{
// The most values one <for> range may give (each builds its elements).
inline constexpr std::size_t kMaxForLoopValues = 65536;
// The loop variables of a <for> node (src, src2, ... in order, then the index
// variable). Refuses what would loop forever or never start: a step below 1, a
// range whose distance is no multiple of the step, a list without values.
std::vector<ForLoopSource> ExpandForNode(const XmlNode* inForNode, BasicShared& ioShared);

// Runs a loop: per iteration every source advances (all of them, also after
// one has ended); the body runs while none has ended. Afterwards no loop
// constant is left. A body that returns false stops the loop early.
void RunForLoop(std::vector<ForLoopSource>& ioSources, BasicShared& ioShared, bool inUpdateDoubles,
                const std::function<bool()>& inBody);
} // namespace XMLUtils

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
