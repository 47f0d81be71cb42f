// libFuzzer target of the tutorial editor's step reader: any text that
// parses gives steps or refusals, never a crash; a step written back and read
// again holds the same lists, signals, texts and zones.
#include "Tutorials/TutoEditor/StepController.h"

#include "basictools/XmlTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;

namespace
{
bool SameZones(const StepController& inA, const StepController& inB)
{
    if (inA.mZones.size() != inB.mZones.size())
        return false;
    for (std::size_t i = 0; i < inA.mZones.size(); ++i)
        if (inA.mZones[i].mArea != inB.mZones[i].mArea || inA.mZones[i].mId != inB.mZones[i].mId ||
            inA.mZones[i].mParentName != inB.mZones[i].mParentName)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    std::unique_ptr<XmlDocument> document;
    try
    {
        document = ParseXmlString(std::string(reinterpret_cast<const char*>(inData), inSize), false, "fuzz.xml");
    }
    catch (const std::exception&)
    {
        return 0;
    }
    XmlNode* root = document->GetRoot();
    if (root == nullptr)
        return 0;
    int id = 0;
    for (XmlNode* screen = root->first_node("screen"); screen != nullptr; screen = screen->next_sibling("screen"))
    {
        try
        {
            StepController step(id++, screen, nullptr);
            step.WriteComponentsAndListeners(*document);
            if (screen->first_attribute("focus") != nullptr || screen->first_attribute("text") != nullptr)
                std::abort();
            // The written form reads back as the same step (a text that is
            // not UTF-8 is refused by the printer, and so never saved).
            std::string printed;
            try
            {
                printed = PrintXmlNodeToString(screen);
            }
            catch (const std::exception&)
            {
                continue;
            }
            auto again = ParseXmlString("<rootnode>" + printed + "</rootnode>", false);
            StepController reread(0, again->GetRoot()->first_node("screen"), nullptr);
            if (reread.mComponents != step.mComponents || reread.mListeners != step.mListeners ||
                reread.mSignals != step.mSignals || reread.mSubSteps.size() != step.mSubSteps.size() ||
                !SameZones(reread, step))
                std::abort();
        }
        catch (const std::invalid_argument&)
        {
        }
        catch (const std::out_of_range&)
        {
        }
    }
    return 0;
}
