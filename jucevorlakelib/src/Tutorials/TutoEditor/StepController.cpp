/*
 * Converts one "screen" element into editable lists, signals, texts and zones, and converts them
 * back into attributes and children of that same element. Read runs from the constructor and folds
 * the older attribute forms into the same members, so the rest of the code sees one shape.
 * WriteComponentsAndListeners does not patch the children: it drops the signal, body and zone
 * children and builds them again from the members. Strings put into the tree are first copied into
 * the document, because the nodes and attributes store only pointers. Zones exist in file units
 * and in scaled units, and GetScale links the two.
 */
#include "Tutorials/TutoEditor/StepController.h"

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialFile.h"

#include "basictools/Log.h"

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
namespace
{
// A missing attribute and an empty one both read as an empty string, so a caller that has to tell
// them apart tests the pointer first.
std::string Value(const XmlAttribute* inAttribute)
{
    return inAttribute != nullptr ? std::string(XmlValue(inAttribute)) : std::string();
}

// A zone written with a negative width or height covers the area on the
// other side of its corner: it is kept as that area, so that it saves back
// as it reads (the scaled copy the picker draws is that area too).
juce::Rectangle<int> NormalisedArea(int inX, int inY, int inWidth, int inHeight)
{
    // The corner moves by the negative size and the size turns positive: x 100 with width -30
    // becomes x 70 with width 30, the same span from 70 to 100.
    if (inWidth < 0)
    {
        inX += inWidth;
        inWidth = -inWidth;
    }
    if (inHeight < 0)
    {
        inY += inHeight;
        inHeight = -inHeight;
    }
    return {inX, inY, inWidth, inHeight};
}

// A base-10 integer read from its leading digits, as the tutorial runtime
// reads it ("12a" is 12): text without digits throws std::invalid_argument.
int ParseInteger(const std::string& inText)
{
    const int value = std::stoi(inText, nullptr, 10);
    // Throws the type std::stoi itself uses for a number too large for an int, so callers see one
    // kind of range error. Both limits themselves are accepted.
    if (value > kMaxTutoCoordinate || value < -kMaxTutoCoordinate)
        throw std::out_of_range("stoi");
    return value;
}

// Empty items are left out, so the text never holds two separators in a row: "A", "" and "B" give
// "A;B". A list with nothing but empty items gives an empty string.
std::string Join(const std::vector<std::string>& inItems)
{
    std::string joined;
    for (const std::string& item : inItems)
    {
        if (item.empty())
            continue;
        if (!joined.empty())
            joined += ';';
        joined += item;
    }
    return joined;
}

// Each pass asks for the first match again, since the removed node no longer has a next sibling to
// follow. Removal only unlinks the node: its memory stays in the document's pool until the
// document goes.
void RemoveChildren(XmlNode& ioElement, const char* inName)
{
    while (XmlNode* child = ioElement.first_node(inName))
        ioElement.remove_node(child);
}

XmlAttribute* NewAttribute(XmlRapidDocument& ioDocument, const char* inName, const std::string& inValue)
{
    // The name size 0 makes rapidxml measure the name up to its terminator. An empty value passes
    // 0 too and is measured the same way, which is why the terminator is copied along with the
    // text.
    return ioDocument.allocate_attribute(ioDocument.allocate_string(inName),
                                         ioDocument.allocate_string(inValue.c_str(), inValue.size() + 1), 0,
                                         inValue.size());
}

void SetValue(XmlRapidDocument& ioDocument, XmlAttribute& ioAttribute, const std::string& inValue)
{
    // The attribute keeps a pointer, not a copy, so pointing it at the caller's string would leave
    // it dangling once that string is gone.
    ioAttribute.value(ioDocument.allocate_string(inValue.c_str(), inValue.size() + 1), inValue.size());
}

// Sets the attribute, or inserts it before the element's "text" attribute
// (last when there is none) when it is missing and the value is not empty.
void SetListAttribute(XmlRapidDocument& ioDocument, XmlNode& ioElement, const char* inName, const std::string& inValue)
{
    if (XmlAttribute* existing = ioElement.first_attribute(inName))
    {
        // An empty value is written here as well, so that clearing a list overwrites the names it
        // had: "A;B" becomes "" instead of staying in the file.
        SetValue(ioDocument, *existing, inValue);
        return;
    }
    if (inValue.empty())
        return;
    XmlAttribute* attribute = NewAttribute(ioDocument, inName, inValue);
    if (XmlAttribute* text = ioElement.first_attribute("text"))
        ioElement.insert_attribute(text, attribute);
    else
        ioElement.append_attribute(attribute);
}

// Appending keeps children in the order they are made, which on a save is signals, then bodies,
// then zones, after any other children the element has.
XmlNode* NewChild(XmlRapidDocument& ioDocument, XmlNode& ioParent, const char* inName)
{
    XmlNode* node = ioDocument.allocate_node(rapidxml::node_element, ioDocument.allocate_string(inName));
    ioParent.append_node(node);
    return node;
}
} // namespace

const char* GetSwitchSlotName(int inSlot)
{
    switch (inSlot)
    {
        case kSwitchOn:
            return "SwitchOn";
        case kSwitchOff:
            return "SwitchOff";
        default:
            return "";
    }
}

int GetSwitchSlotNumber(std::string_view inName)
{
    if (inName == "SwitchOn")
        return kSwitchOn;
    if (inName == "SwitchOff")
        return kSwitchOff;
    return 0;
}

// An exception from Read leaves the constructor, so no step comes into being. The element itself
// is still owned by the document and stays where it was in the tree.
StepController::StepController(int inId, XmlNode* inElement, const TutoZoneSelection* inPicker)
    : mId(inId), mElement(inElement), mPicker(inPicker)
{
    if (mElement == nullptr)
        throw std::invalid_argument("StepController: no screen element");
    Read();
}

StepController StepController::MakeBlank(int inId, XmlRapidDocument& ioDocument, const TutoZoneSelection* inPicker)
{
    StepController step;
    step.mId = inId;
    step.mPicker = inPicker;
    step.mTitle = "No Title";
    step.mElement = ioDocument.allocate_node(rapidxml::node_element, ioDocument.allocate_string("screen"));
    step.mElement->append_attribute(NewAttribute(ioDocument, "cond", "next"));
    // The attribute exists from the start, though empty, so a save fills it in place. "title"
    // below has to exist too, because SetTitle changes that attribute but does not create it.
    step.mElement->append_attribute(NewAttribute(ioDocument, "components", ""));
    step.mElement->append_attribute(NewAttribute(ioDocument, "title", "No Title"));
    return step;
}

// The result is above zero in every case, which lets the save divide by it. No picker, a zero
// scale and a negative one all count as 1.
float StepController::GetScale() const
{
    const float scale = mPicker != nullptr ? mPicker->GetRenderScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

// The order matters: "focus" comes after the two current lists because it replaces one of them,
// the old text comes before the bodies so that it is the first text, and the attribute is removed
// last, after everything that can throw.
void StepController::Read()
{
    XmlNode& element = *mElement;
    if (const XmlAttribute* listeners = element.first_attribute("listeners"))
        mListeners = SplitDroppingEmpty(Value(listeners), ';');
    if (const XmlAttribute* components = element.first_attribute("components"))
        mComponents = SplitDroppingEmpty(Value(components), ';');
    if (const XmlAttribute* focus = element.first_attribute("focus"))
    {
        // "cond" decides what the older list means. Without it the names are components, with a
        // non-empty value they are listeners, and with an empty value the list is ignored. So
        // focus "A;B" with cond "next" sets the listeners to A and B, replacing any read above.
        const XmlAttribute* cond = element.first_attribute("cond");
        if (cond == nullptr)
            mComponents = SplitDroppingEmpty(Value(focus), ';');
        else if (cond->value_size() > 0)
            mListeners = SplitDroppingEmpty(Value(focus), ';');
    }
    if (const XmlAttribute* text = element.first_attribute("text"))
        mSubSteps.push_back({Value(text), 2});
    mTitle = Value(element.first_attribute("title"));
    mPreset = Value(element.first_attribute("preset"));

    for (const XmlNode* body = element.first_node("body"); body != nullptr; body = body->next_sibling("body"))
    {
        const XmlAttribute* style = body->first_attribute("style");
        if (style == nullptr)
            continue;
        const int index = GetStyleIndex(XmlValue(style));
        if (index < 0)
        {
            CLog::Write("gui", kLogWarning, "[StepController::StepController] Style not found : ", XmlValue(style));
            continue;
        }
        // The style has to be known first, as it decides which attribute holds the content: an
        // image keeps its file in "path", the other styles keep theirs in "text". The save makes
        // the same choice.
        const XmlAttribute* value = body->first_attribute(index == kStyleImage ? "path" : "text");
        if (value == nullptr)
            continue;
        mSubSteps.push_back({Value(value), index});
    }

    const float scale = GetScale();
    for (const XmlNode* node = element.first_node("zone"); node != nullptr; node = node->next_sibling("zone"))
    {
        const XmlAttribute* x = node->first_attribute("x");
        const XmlAttribute* y = node->first_attribute("y");
        const XmlAttribute* w = node->first_attribute("w");
        const XmlAttribute* h = node->first_attribute("h");
        // A zone short of one of the four is skipped quietly, while one whose number cannot be
        // read throws and ends the reading of the whole step.
        if (x == nullptr || y == nullptr || w == nullptr || h == nullptr)
            continue;
        TutoZone zone;
        zone.mArea = NormalisedArea(ParseInteger(Value(x)), ParseInteger(Value(y)), ParseInteger(Value(w)),
                                    ParseInteger(Value(h)));
        zone.mId = Value(node->first_attribute("id"));
        // The offset is measured from the parent, so it is read only when a parent is named.
        if (const XmlAttribute* parent = node->first_attribute("parent"))
        {
            zone.mParentName = Value(parent);
            if (const XmlAttribute* offset = node->first_attribute("offset-y"))
                zone.mOffsetY = ParseInteger(Value(offset));
        }
        // The container rounds outwards so that no part of the zone is cut off: at scale 1.5, x 11
        // and width 11 span 16.5 to 33, which becomes x 16 and width 17.
        zone.mScaledArea =
            zone.mArea.toFloat().transformedBy(juce::AffineTransform::scale(scale)).getSmallestIntegerContainer();
        mZones.push_back(std::move(zone));
    }

    mSignals.clear();
    for (const XmlNode* node = element.first_node("signal"); node != nullptr; node = node->next_sibling("signal"))
    {
        const XmlAttribute* dest = node->first_attribute("dest");
        const XmlAttribute* slot = node->first_attribute("slot");
        if (dest == nullptr || slot == nullptr)
            continue;
        const int number = GetSwitchSlotNumber(XmlValue(slot));
        if (number == 0)
        {
            CLog::Write("gui", kLogWarning, "[StepController::StepController] slot not found : ", XmlValue(slot));
            continue;
        }
        // Signals are keyed by destination, so of two with the same "dest" the later one wins. The
        // map also sorts them by name, and that is the order they are saved in.
        mSignals[Value(dest)] = number;
    }

    // The older "text" attribute goes only once the whole step has read: a
    // zone that throws above leaves the element as it was, and the save
    // writes the skipped step with its text instead of losing it. The old
    // form holds one text: a file naming it twice keeps the first, and no
    // copy survives into the saved form.
    while (XmlAttribute* text = element.first_attribute("text"))
        element.remove_attribute(text);
}

void StepController::WriteComponentsAndListeners(XmlRapidDocument& ioDocument)
{
    XmlNode& element = *mElement;
    const std::string components = Join(mComponents);
    const std::string listeners = Join(mListeners);
    // The names were moved into the lists by Read. If the attribute stayed, the next load would
    // let it replace a list saved below.
    while (XmlAttribute* focus = element.first_attribute("focus"))
        element.remove_attribute(focus);
    SetListAttribute(ioDocument, element, "components", components);
    SetListAttribute(ioDocument, element, "listeners", listeners);

    RemoveChildren(element, "signal");
    for (const auto& [name, number] : mSignals)
    {
        // A number without a slot name is dropped with a warning, since Read would refuse the
        // signal anyway. The entry stays in mSignals.
        const std::string slot = GetSwitchSlotName(number);
        if (slot.empty())
        {
            CLog::Write("gui", kLogWarning, "[StepController::WriteComponentsAndListeners] Slot not found : ", number);
            continue;
        }
        XmlNode* signal = NewChild(ioDocument, element, "signal");
        signal->append_attribute(NewAttribute(ioDocument, "dest", name));
        signal->append_attribute(NewAttribute(ioDocument, "slot", slot));
        signal->append_attribute(NewAttribute(ioDocument, "value", "1"));
    }

    RemoveChildren(element, "body");
    for (const SubStep& subStep : mSubSteps)
    {
        const std::string style = GetStyleName(subStep.mStyle);
        if (style.empty())
        {
            CLog::Write("gui", kLogWarning,
                        "[StepController::WriteComponentsAndListeners] Style not found : ", subStep.mStyle);
            continue;
        }
        XmlNode* body = NewChild(ioDocument, element, "body");
        body->append_attribute(
            NewAttribute(ioDocument, subStep.mStyle == kStyleImage ? "path" : "text", subStep.mText));
        body->append_attribute(NewAttribute(ioDocument, "style", style));
    }

    RemoveChildren(element, "zone");
    const float inverse = 1.0f / GetScale();
    // Turns scaled units back into file units and cuts the fraction off: at scale 2, 31 is saved
    // as 15. The input is mScaledArea, so a change made to mArea alone does not reach the file.
    const auto unscaled = [inverse](int inValue) {
        return std::to_string(static_cast<int>(static_cast<float>(inValue) * inverse));
    };
    for (const TutoZone& zone : mZones)
    {
        XmlNode* node = NewChild(ioDocument, element, "zone");
        node->append_attribute(NewAttribute(ioDocument, "x", unscaled(zone.mScaledArea.getX())));
        node->append_attribute(NewAttribute(ioDocument, "y", unscaled(zone.mScaledArea.getY())));
        node->append_attribute(NewAttribute(ioDocument, "w", unscaled(zone.mScaledArea.getWidth())));
        node->append_attribute(NewAttribute(ioDocument, "h", unscaled(zone.mScaledArea.getHeight())));
        node->append_attribute(NewAttribute(ioDocument, "id", zone.mId));
        // A resolved parent is written by its name even when that is empty,
        // with the offset measured from it.
        const bool hasParent = zone.mParent != nullptr || !zone.mParentName.empty();
        if (hasParent)
        {
            // A resolved component's name wins over the name read from the file. A zone whose
            // parent was not found keeps the name it came with, so the link is not lost by saving.
            const std::string parent =
                zone.mParent != nullptr ? zone.mParent->getName().toStdString() : zone.mParentName;
            node->append_attribute(NewAttribute(ioDocument, "parent", parent));
            node->append_attribute(NewAttribute(ioDocument, "offset-y", std::to_string(zone.mOffsetY)));
        }
    }
}

// An existing attribute is overwritten even by an empty name, and a missing one is added only for
// a real name. The element must not be null, which both ways of making a step ensure.
void StepController::SetPreset(const std::string& inName, XmlRapidDocument& ioDocument)
{
    mPreset = inName;
    XmlAttribute* attribute = mElement->first_attribute("preset");
    if (attribute == nullptr && !inName.empty())
    {
        mElement->append_attribute(NewAttribute(ioDocument, "preset", inName));
        return;
    }
    if (attribute != nullptr)
        SetValue(ioDocument, *attribute, inName);
}

// On an element without the attribute the new title is held in mTitle alone.
void StepController::SetTitle(const std::string& inTitle, XmlRapidDocument& ioDocument)
{
    mTitle = inTitle;
    if (XmlAttribute* attribute = mElement != nullptr ? mElement->first_attribute("title") : nullptr)
        SetValue(ioDocument, *attribute, inTitle);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
