/*
 * Holds the small shared pieces behind the keyboard widgets: white note counting, the clamp from
 * press position to velocity fraction, and the registration that ties five widget names to their
 * Create functions.
 */
#include "widgets/keyboards/KeyboardBases.h"

#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/keyboards/KeyboardSelector.h"
#include "widgets/keyboards/RangeSelector.h"
#include "widgets/keyboards/SoftKeyboard.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

int CountWhiteNotes(int inFirstNote, int inCount)
{
    int count = 0;
    for (int j = 0; j < inCount; ++j)
        if (!IsBlackNote(inFirstNote + j))
            ++count;
    return count;
}

float PressFraction(float inPosition, float inHeight)
{
    // A key without height counts as a press at the bottom, 1.0, which also avoids a division by
    // zero. On a 100 pixel key, 50 gives 0.5, 0 gives 1/127 and 130 gives 1.0.
    const float fraction = inHeight > 0.0f ? inPosition / inHeight : 1.0f;
    return std::min(1.0f, std::max(1.0f / 127.0f, fraction));
}

void RegisterKeyboardWidgets()
{
    // Adapts a three-argument Create to the factory's signature by dropping the children flag.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("soft-keyboard", creator(&SoftKeyboard::Create));
    UIBuilder::RegisterWidgetCreator("eight-positions-keyboard", creator(&EightPositionsKeyboard::Create));
    UIBuilder::RegisterWidgetCreator("rangeselector", creator(&RangeSelector::Create));
    UIBuilder::RegisterWidgetCreator("keyboardselector", creator(&KeyboardSelector::Create));
    UIBuilder::RegisterWidgetCreator("keyboard", creator(&Keyboard::Create));
}

} // namespace Vorlake::JuceVorlakeLib
