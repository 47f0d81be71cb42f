/*
 * Builds a joystick from an XML node, binds it to two parameters and turns mouse drags into writes
 * on both. The parameters hold the state: the widget keeps the number of the picture shown, the
 * values at the last press and a flag for an open edit gesture. A press must come before a drag,
 * because it stores the start values that the drag adds its offset to, and the release closes the
 * gesture. UpdateViewFromModel reads both values back and picks the picture, which PaintContent
 * then draws.
 */
#include "widgets/Joystick.h"
#include "widgets/Slider.h"

#include "widgets/sliders/SliderReading.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

JoystickAttributes JoystickAttributes::ReadFromXml(const XmlNode& inNode, SShared& ioShared)
{
    // Attributes missing from the node can come from its style. Without an image the picture count
    // stays 0, even when image-nb is given, and the joystick then paints nothing.
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    JoystickAttributes a;
    if (XMLUtils::GetAttribute("image", &inNode, style) != nullptr)
    {
        a.mImage = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("image", &inNode, style, ""));
        std::string stem = a.mImage;
        const auto dot = stem.rfind('.');
        // A dot followed by a slash belongs to a folder, not to an extension, so
        // "skins.v2/stick_64" is left whole.
        if (dot != std::string::npos && stem.find('/', dot) == std::string::npos)
            stem.resize(dot);
        const auto underscore = stem.rfind('_');
        // The picture count is the number after the last underscore: "stick_64.png" becomes
        // "stick_64", then "64", then 64. Without an underscore the whole stem is tried.
        const std::string tail = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
        try
        {
            a.mImageNb = std::stoi(tail);
        }
        catch (const std::exception&)
        {
            // stoi throws both when the tail does not start with a number and when the number is
            // too large. Only then is image-nb read, so a count in the file name wins over the
            // attribute.
            if (XMLUtils::GetAttribute("image-nb", &inNode, style) == nullptr)
                KYV_THROW("Attribute (", "image-nb", ") required not defined");
            a.mImageNb = std::atoi(XMLUtils::GetStringAttribute("image-nb", &inNode, style, "0").c_str());
        }
    }
    if (ReadNodeMapping(inNode, style, a.mMapping))
    {
        a.mSecondMapping = a.mMapping;
        a.mMappingSet = true;
    }
    if (XMLUtils::GetAttribute("mapping-precision", &inNode, style) != nullptr)
        a.mPrecision = std::atoi(XMLUtils::GetStringAttribute("mapping-precision", &inNode, style, "-1").c_str());
    a.mRotate = XMLUtils::GetBoolAttribute("rotate", &inNode, style, false);
    return a;
}

Joystick::Joystick(const std::string& inName, const JoystickAttributes& inAttributes,
                   IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mImageNb(inAttributes.mImageNb),
      mRotate(inAttributes.mRotate), mParamIds(inParamIds)
{
    // Reading the Y id of a list with one entry would read past it.
    if (mParamIds.size() < 2)
        KYV_THROW("joystick ", inName, ": needs two parameters (X and Y), ", mParamIds.size(), " given.");
    SetClickOnMouseDown(true);
    RegisterNamedSlots(*this);
    // The value texts follow the parameters' own mappings unless the node
    // gives one of its own.
    for (int axis = 0; axis < 2; ++axis)
        if (IBoundParameterController* controller = ControllerOf(axis);
            controller != nullptr && controller->GetMapping() != nullptr)
            (axis == 0 ? mMapperX : mMapperY) = *controller->GetMapping();
    // These start values are taken again at every press.
    mGuiOldValueNormalizedX = ValueOf(0);
    mGuiOldValueNormalizedY = ValueOf(1);
    // The argument is ignored: both axes are read whatever id is passed.
    UpdateViewFromModel(-1);
    // The node's mapping replaces the ones copied from the controllers above, so it has to come
    // after them.
    if (inAttributes.mMappingSet)
    {
        mMapperX = inAttributes.mMapping;
        mMapperY = inAttributes.mSecondMapping;
    }
    // Applied last, so this precision also overrides the one carried by either mapping. -1 means
    // the node gave none.
    if (inAttributes.mPrecision != -1)
    {
        mMapperX.mPrecision = inAttributes.mPrecision;
        mMapperY.mPrecision = inAttributes.mPrecision;
    }
}

std::unique_ptr<SmartComponent> Joystick::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const JoystickAttributes attributes = JoystickAttributes::ReadFromXml(inNode, shared);
    auto joystick = std::make_unique<Joystick>(inName, attributes, &ioBuilder, BoundIds(record));
    if (!attributes.mImage.empty() && !joystick->LoadNamedImageStrip("image", attributes.mImage))
        KYV_THROW("Can't find image ", attributes.mImage, " for joystick ", inName);
    // Without w and h the joystick takes the size of a frame of its strip.
    // The frame is already one picture of the grid: dividing its height by
    // the picture count once more would give a joystick a fraction of its
    // picture's height.
    int w = 0;
    int h = 0;
    // Each side is decided alone: with a width of 40, no height and a frame of 64 by 64, the
    // joystick becomes 40 by 64.
    if (joystick->GetNamedImageFrameSize("image", 0, w, h))
        joystick->setSize(joystick->getWidth() > 0 ? joystick->getWidth() : w,
                          joystick->getHeight() > 0 ? joystick->getHeight() : h);
    FinishParameterWidget(inNode, inName, shared, record, *joystick, *joystick, false);
    return joystick;
}

void Joystick::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    // The fixed characters take 6 of the 29 usable ones, leaving 23 for the two numbers. snprintf
    // cuts longer text and still terminates it.
    char text[30];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(mMapperX.ToValue(ValueOf(0))),
                  static_cast<double>(mMapperY.ToValue(ValueOf(1))));
    // One entry describes both axes, under the id of X. The name stays unset when X has no
    // controller.
    ParamTooltipInfo info;
    info.mParamId = mParamIds[0];
    if (const IBoundParameterController* controller = ControllerOf(0))
        info.mName = controller->GetName();
    info.mValueText = text;
    ioList.push_back(std::move(info));
}

// Finds the first entry that has the axis's parameter id and a controller, and returns null when
// there is none. The entry keeps ownership, so the pointer must not be deleted or outlive it.
// inAxis must be 0 or 1, as it indexes mParamIds unchecked.
IBoundParameterController* Joystick::ControllerOf(int inAxis)
{
    const int id = mParamIds[static_cast<std::size_t>(inAxis)];
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mParamId == id && entry.mController)
            return entry.mController.get();
    return nullptr;
}

// An axis without a controller reads as 0, and the clamp keeps the result in the range the picture
// choice expects.
float Joystick::ValueOf(int inAxis)
{
    const IBoundParameterController* controller = ControllerOf(inAxis);
    return controller != nullptr ? std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f) : 0.0f;
}

bool Joystick::IsOverlayActive()
{
    const MidiAssignable* assignable = GetMidiAssignable();
    return assignable != nullptr && assignable->IsOverlayActive();
}

const AttributesTable& Joystick::GetAttributes() const
{
    // Built on the first call and shared by all joysticks. The base table is fetched with a
    // qualified call, since a plain virtual call would come back here.
    static const AttributesTable table = [&base = SmartComponent::GetAttributes()] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(base, "joystick");
        KYV_SLIDER_ROW(Joystick, t, "image-nb", K::Int, int, 0, mImageNb);
        KYV_SLIDER_ROW(Joystick, t, "rotate", K::Bool, bool, false, mRotate);
        return t;
    }();
    return table;
}

// Returns a picture number starting at 1, counted row by row. The grid side is the whole part of
// the square root of the count, so 64 and 70 pictures both give 8. Column 2 and row 3, counted
// from 0, give 2 + 1 + 8 * 3 = 27. A count of 0 or less gives 1.
int Joystick::ComputeFrameIndex(float inX, float inY) const
{
    const int n = mImageNb > 0 ? static_cast<int>(std::sqrt(static_cast<double>(mImageNb))) : 0;
    if (n < 1)
        return 1;
    const auto cell = [n](float inValue) { return ItemOfNormalised(n, inValue); };
    int column;
    int row;
    if (!mRotate)
    {
        column = cell(inX);
        // Rows count from the top of the grid while Y grows upwards, hence the inversion.
        row = cell(1.0f - inY);
    }
    else
    {
        // Turns the point by an eighth of a circle around the centre and shrinks it so the corners
        // stay within 0 to 1. This amounts to column (x + y) / 2 and row (1 + y - x) / 2: x = 1, y
        // = 0 lands in the middle of the top row.
        const float a = -0.785379f;
        const float s = std::sin(a);
        const float c = std::cos(a);
        const float k = 0.70710677f;
        column = cell(0.5f + k * (c * (inX - 0.5f) - s * (inY - 0.5f)));
        row = cell(0.5f + k * (s * (inX - 0.5f) + c * (inY - 0.5f)));
    }
    return column + 1 + n * row;
}

// Converts a screen offset in pixels, in place, into offsets for X and Y.
void Joystick::MapMouseDelta(float& ioDx, float& ioDy) const
{
    if (!mRotate)
    {
        // Screen y grows downwards, so an upward drag must raise Y: -50 becomes 51.
        ioDy = 1.0f - ioDy;
        return;
    }
    // Undoes the turn and the shrinking of ComputeFrameIndex, so the picture follows the mouse. It
    // amounts to X = 0.5 + dx - dy and Y = dx + dy - 0.5: 100 pixels to the right give 100.5 and
    // 99.5. The two angles and scales must be changed together.
    const float a = 0.785379f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    const float k = 1.4142135f;
    // Copies are needed because ioDx is overwritten before the second formula uses it.
    const float dx = ioDx;
    const float dy = ioDy;
    ioDx = 0.5f + k * (c * (dx - 0.5f) - s * (dy - 0.5f));
    ioDy = 0.5f + k * (s * (dx - 0.5f) + c * (dy - 0.5f));
}

std::string Joystick::GetValueText(int inAxis)
{
    // The argument names the axis. Reading a parameter by that number as an
    // id would report (or throw on) a parameter the joystick does not own.
    // A binding asks with its own parameter's id: that id names its axis.
    if (inAxis != 0 && inAxis != 1)
        for (int axis = 0; axis < 2; ++axis)
            if (static_cast<std::size_t>(axis) < mParamIds.size() &&
                mParamIds[static_cast<std::size_t>(axis)] == inAxis)
            {
                // With parameter ids 7 and 9, an argument of 9 becomes axis 1. Arguments 0 and 1
                // never reach this search and always mean an axis.
                inAxis = axis;
                break;
            }
    if (inAxis == 0 || inAxis == 1)
    {
        const MappingTools::ParamMapping& mapper = GetMapper(inAxis);
        return MappingTools::FormatParamValue(mapper.ToValue(ValueOf(inAxis)), mapper.mPrecision);
    }
    return MappingTools::FormatParamValue(0.0f, mMapperX.mPrecision);
}

void Joystick::UpdateViewFromModel(int /*inParamId*/)
{
    const int frame = ComputeFrameIndex(ValueOf(0), ValueOf(1));
    // Moves within one grid cell keep the same picture and cost no repaint.
    if (frame != mFrame && frame > 0)
    {
        mFrame = frame;
        repaint();
    }
}

void Joystick::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    // Both axes are edited from the press to the release: one gesture each.
    if (!mGestureOpen)
    {
        // The flag stops a second button pressed during a drag from opening the gesture twice. The
        // gesture also opens while the overlay is shown, and mouseUp closes it.
        BeginEditOfActiveParams(true);
        mGestureOpen = true;
    }
    // The press picks X as the MIDI learn target, Y with Shift; while learning
    // it edits nothing.
    OfferPressToController(inEvent.mods.isRightButtonDown(), inEvent.mods.isShiftDown() ? 1 : 0);
    if (IsOverlayActive())
        return;
    mGuiOldValueNormalizedX = ValueOf(0);
    mGuiOldValueNormalizedY = ValueOf(1);
    SmartComponent::mouseDown(inEvent);
}

void Joystick::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive() || IsOverlayActive())
        return;
    // Pixels for the full range: 50 pixels move a value by 0.2, or by 0.0125 with the right button
    // or Ctrl. The choice is made at each event and applies to the whole offset since the press.
    const float sensitivity = inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown() ? 4000.0f : 250.0f;
    const juce::Point<int> offset = inEvent.getOffsetFromDragStart();
    float dx = static_cast<float>(offset.x);
    float dy = static_cast<float>(offset.y);
    MapMouseDelta(dx, dy);
    // The offset is added to the value at the press, not to the current one, so rounding does not
    // build up. From 0.9, X stays at 1 for as long as the offset is 25 pixels or more.
    const float x = std::clamp(mGuiOldValueNormalizedX + dx / sensitivity, 0.0f, 1.0f);
    const float y = std::clamp(mGuiOldValueNormalizedY + dy / sensitivity, 0.0f, 1.0f);
    SetParamNormalizedValue(mParamIds[0], x, true);
    SetParamNormalizedValue(mParamIds[1], y, true);
    if (CLog::GetInstance()->IsEnabled("gui_event", kLogNotice))
    {
        // Read back after the writes, so the log shows what the controllers now hold.
        LogDrag("X", mGuiOldValueNormalizedX, ValueOf(0), sensitivity, dx);
        LogDrag("Y", mGuiOldValueNormalizedY, ValueOf(1), sensitivity, dy);
    }
    SmartComponent::mouseDrag(inEvent);
}

void Joystick::LogDrag(const char* inAxis, float inOld, float inNew, float inSensitivity, float inOffset) const
{
    LogValueDrag("Joystick", inAxis, inOld, inNew, inSensitivity, inOffset / inSensitivity, inOffset);
}

void Joystick::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (mGestureOpen)
    {
        EndEditOfActiveParams();
        mGestureOpen = false;
    }
    SmartComponent::mouseUp(inEvent);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (IsOverlayActive())
        return;
    // A missing controller does not block the reset; only one that refuses does.
    IBoundParameterController* x = ControllerOf(0);
    IBoundParameterController* y = ControllerOf(1);
    // A parameter that refuses resets keeps its value, and the other axis
    // with it: the double click moves both or neither.
    if ((x != nullptr && !x->AcceptsReset()) || (y != nullptr && !y->AcceptsReset()))
        return;
    if (inEvent.mods.isCtrlDown())
    {
        SetParamNormalizedValue(mParamIds[0], ValueOf(0), false);
        SetParamNormalizedValue(mParamIds[1], ValueOf(1), false);
        return;
    }
    // The reset is one edit for the host: a write outside a begin/end gesture
    // is not recorded by hosts in touch or latch automation.
    ScopedEditGesture gesture(*this, true);
    // Both axes go to the middle of their normalised range, whatever default the parameters have.
    SetParamNormalizedValue(mParamIds[0], 0.5f, true);
    SetParamNormalizedValue(mParamIds[1], 0.5f, true);
}

void Joystick::PaintContent(juce::Graphics& ioGraphics)
{
    // The picture alone: the component's background would fill the whole
    // rectangle with the hover colour where the tint keeps to the stick.
    if (mImageNb <= 0)
        return;
    // mFrame starts at 1, the frames of the strip at 0.
    const juce::Image picture = GetNamedImageFrame("image", mFrame - 1);
    if (!picture.isValid())
        return;
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    ioGraphics.drawImage(picture, area);
    // The learn tint and the hover tint take the picture's shape: its alpha
    // channel filled with the colour.
    const auto tint = [&] { ioGraphics.drawImage(picture, area, juce::RectanglePlacement::stretchToFit, true); };
    // The tint uses the context's current colour, and none is set here, so the colour left by
    // PaintAssignOverlay is the one used.
    if (const MidiAssignable* assignable = GetMidiAssignable();
        assignable != nullptr && assignable->PaintAssignOverlay(ioGraphics))
        tint();
    const juce::Component* parent = getParentComponent();
    if (!isEnabled() || (parent != nullptr && !parent->isEnabled()) || !isMouseOver(false))
        return;
    const FilledDrawable& hover = GetLook(kHoverLook).GetBackground();
    // A hover look without its own colour, or with a fully transparent one, leaves the picture as
    // it is.
    if (hover.HasOwnColour() && hover.GetColour().getAlpha() != 0)
    {
        ioGraphics.setColour(hover.GetColour());
        tint();
    }
}

void RegisterJoystickWidget()
{
    // Must run before a layout with a "joystick" node is built, as this ties the tag to Create.
    UIBuilder::RegisterWidgetCreator("joystick",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return Joystick::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
