// Attribute-table rows whose writes need more than a repaint.
#pragma once

#include "DeclarativeUI/AttributesTable.h"

#include <initializer_list>

namespace Vorlake::JuceVorlakeLib::SliderReading
{

// Makes the setters of the named rows call inAfter on the holder once the
// value is written.
template <typename Holder, typename After>
void CallAfterSet(DeclarativeUI::AttributesTable& ioTable, std::initializer_list<const char*> inNames, After inAfter)
{
    for (const char* name : inNames)
    {
        DeclarativeUI::AttributeAccessor& row = ioTable.AddAttribute(name);
        row.mSetter = [setter = row.mSetter, inAfter](DeclarativeUI::AttributesHolder& ioHolder,
                                                      const DeclarativeUI::AttributeValue& inValue) {
            setter(ioHolder, inValue);
            inAfter(dynamic_cast<Holder&>(ioHolder));
        };
    }
}

} // namespace Vorlake::JuceVorlakeLib::SliderReading
