// The tutorial editor's model of one step: one "screen" element of a
// tutorial file. It reads the current form and the two older ones (a "focus"
// list, a "text" attribute on the step), is edited in memory, and writes the
// current form back into the same element before the file is saved.
#pragma once

#include "Tutorials/TutorialFile.h"

#include "basictools/XmlTools.h"

#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
class TutoZoneSelection;

namespace TutoEditor
{

struct SubStep
{
    std::string mText;
    int mStyle = 0;
};

// The switch slots a step can send: 1 "SwitchOn", 2 "SwitchOff".
inline constexpr int kSwitchOn = 1;
inline constexpr int kSwitchOff = 2;
// The slot name of a number, empty when it is none.
const char* GetSwitchSlotName(int inSlot);
// The number of a slot name, 0 when it is none.
int GetSwitchSlotNumber(std::string_view inName);

class StepController
{
public:
    // Reads the element (the picker gives the render scale of the zones; none
    // counts as 1). A zone coordinate or offset that is not a number, or out
    // of range, throws std::invalid_argument or std::out_of_range.
    StepController(int inId, XmlNode* inElement, const TutoZoneSelection* inPicker);
    // A blank step with a new "screen" element of the document, not linked
    // into it yet.
    static StepController MakeBlank(int inId, XmlRapidDocument& ioDocument, const TutoZoneSelection* inPicker);

    // Writes the lists, signals, texts and zones into the element; strings
    // are allocated in the document.
    void WriteComponentsAndListeners(XmlRapidDocument& ioDocument);
    // The preset, and the element's "preset" attribute (added when missing
    // and the name is not empty).
    void SetPreset(const std::string& inName, XmlRapidDocument& ioDocument);
    // The title, and the element's "title" attribute when it has one (none
    // is added).
    void SetTitle(const std::string& inTitle, XmlRapidDocument& ioDocument);
    void AddSubstep(SubStep inSubStep) { mSubSteps.push_back(std::move(inSubStep)); }

    int GetId() const { return mId; }
    XmlNode* GetElement() const { return mElement; }
    float GetScale() const;

    std::vector<std::string> mComponents;
    std::vector<std::string> mListeners;
    std::map<std::string, int> mSignals;
    std::vector<SubStep> mSubSteps;
    std::vector<TutoZone> mZones;
    std::string mTitle;
    std::string mPreset;

private:
    StepController() = default;
    void Read();

    int mId = 0;
    XmlNode* mElement = nullptr;
    const TutoZoneSelection* mPicker = nullptr;
};

} // namespace TutoEditor
} // namespace Vorlake::JuceVorlakeLib::Tutorials
