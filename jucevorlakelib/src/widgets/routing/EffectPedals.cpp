/*
 * Builds and refreshes a row of one pedal position followed by effect slots, drawing the wiring
 * between them as image components. Attributes read from XML give the image names and slot width;
 * UpdateAfterChildrenLoading then sorts the loaded children into pedals and effects and makes
 * every cable the row could need. From then on nothing is created: UpdateViewFromModel and
 * UpdateCables only move, show or hide what exists, reading the current parameter indices. All
 * cable lists are indexed by position, 0 being the pedal and k + 1 slot k, so a cable that could
 * not be made leaves a null entry.
 */
#include "widgets/routing/EffectPedals.h"

#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <optional>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kWhere = "Vorlake::JuceVorlakeLib::EffectPedals::UpdateAfterChildrenLoading";
}

// A missing nb-slots or slot-width throws, while image attributes may be absent. An absent list
// prefix leaves its list empty, which the constructor accepts; an absent single prefix still
// yields a bare "1.png" or ".png", so the gap only shows up when MakeCable or the no-stomp loading
// fails to find it.
EffectPedalsAttributes EffectPedalsAttributes::ReadFromXml(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const auto text = [&](const char* inName) -> std::optional<std::string> {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style))
            return ioShared.ExpandConstants(std::string(XmlValue(attribute)));
        return std::nullopt;
    };
    const auto required = [&](const char* inName) {
        std::optional<std::string> value = text(inName);
        if (!value)
            KYV_THROW("Attribute (", inName, ") required not defined");
        return *value;
    };
    EffectPedalsAttributes a;
    a.mInCableImage = text("cable-in-img-path").value_or("") + "1.png";
    const int count = ParseIntLikeStoi(required("nb-slots"));
    // The width may be an expression over the shared constants; its result is cut to whole pixels,
    // so 150.7 gives 150.
    a.mSlotWidth = static_cast<int>(ArithmeticExpression::Evaluate(required("slot-width"), ioShared.mDoubleConstants));
    // Numbers the files from 1 while the vector counts from 0: the prefix "out" with inLast 3
    // gives out1.png, out2.png and out3.png at indices 0 to 2.
    const auto list = [&](const char* inName, int inLast, std::vector<std::string>& outImages) {
        if (std::optional<std::string> prefix = text(inName))
            for (int i = 1; i <= inLast; ++i)
                outImages.push_back(*prefix + std::to_string(i) + ".png");
    };
    list("cable-out-img-path", count, a.mOutCableImages);
    list("cable-direct-out-img-path", count, a.mDirectOutCableImages);
    // One image fewer than the other lists, as links are chosen by distance: among 3 positions the
    // distance is 1 or 2.
    list("cable-link-img-path", count - 1, a.mLinkCableImages);
    a.mNoStompImage = text("cable-nostomp-img-path").value_or("") + ".png";
    a.mNoStompDirectImage = text("cable-nostomp-direct-img-path").value_or("") + ".png";
    return a;
}

EffectPedals::EffectPedals(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds, const EffectPedalsAttributes& inAttributes)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this),
      mSlotFraction(static_cast<float>(inAttributes.mSlotWidth)), mSlotWidth(inAttributes.mSlotWidth),
      mPositionCount(static_cast<int>(inParamIds.size()) - 1), mImages(inAttributes),
      mNoStompOwner(std::make_unique<SmartComponent>("No Stomp Cable")),
      mNoStompDirectOwner(std::make_unique<SmartComponent>("No Stomp Direct Cable")),
      mRoutingParam(inParamIds.empty() ? -1 : inParamIds[0]), mPedalParam(inParamIds.size() < 2 ? -1 : inParamIds[1])
{
    // The routing and the pedal parameter are read by position: a shorter list
    // would read past it, so it is refused.
    if (inParamIds.size() < 2)
        KYV_THROW("Effect Pedals - ", inName, ": needs a routing and a pedal parameter, ", inParamIds.size(), " given");
    // Every position reads its own cable images: fewer images than positions
    // would read past the lists.
    const auto enough = [&](const std::vector<std::string>& inImages, int inNeeded, const char* inWhat) {
        // An empty list passes on purpose of the test: the cables are then reported one by one by
        // MakeCable and left out, whereas a list that is merely too short is refused.
        if (!inImages.empty() && static_cast<int>(inImages.size()) < inNeeded)
            KYV_THROW("Effect Pedals - ", inName, ": nb-slots gives ", inImages.size(), " ", inWhat, " images for ",
                      inNeeded, " positions");
    };
    enough(mImages.mOutCableImages, mPositionCount, "out cable");
    enough(mImages.mDirectOutCableImages, mPositionCount, "direct out cable");
    enough(mImages.mLinkCableImages, mPositionCount - 1, "link cable");
    // What follows the routing and pedal ids are the slots, in row order. Five ids thus give three
    // slots and, with the pedal, an mPositionCount of 4.
    mSlotParams.assign(inParamIds.begin() + 2, inParamIds.end());
}

// The order of the ids in the node's parameter list matters, since the constructor takes the
// routing first, the pedal second and the slots after them.
std::unique_ptr<SmartComponent> EffectPedals::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const EffectPedalsAttributes attributes = EffectPedalsAttributes::ReadFromXml(inNode, shared);
    return std::make_unique<EffectPedals>(inName, &ioBuilder, ListIds(record), attributes);
}

int EffectPedals::IndexOf(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteIndex();
}

// Gives null for an index outside the list, and may also give a null stored in it as a gap, so
// callers test the result in either case.
SmartComponent* EffectPedals::At(const std::vector<SmartComponent*>& inList, int inIndex) const
{
    return inIndex >= 0 && inIndex < static_cast<int>(inList.size()) ? inList[static_cast<std::size_t>(inIndex)]
                                                                     : nullptr;
}

// On failure the unique_ptr destroys the component. On success the caller gets a raw pointer that
// nothing here owns any more, so it has to be handed to the widget through place.
SmartComponent* EffectPedals::MakeCable(const std::string& inName, const std::string& inImage, const char* inWhat)
{
    auto cable = std::make_unique<SmartComponent>(inName);
    if (inImage.empty() || !cable->LoadNamedImage("bg-image", inImage, true))
    {
        CLog::Write("init", kLogError, "There is no background image for the ", inWhat, " ", inImage, kWhere, " ",
                    __LINE__);
        return nullptr;
    }
    return cable.release();
}

// Meant to run once, after the named children exist: it appends to the lists without clearing
// them, and it gives away the no-stomp components, whose owners are null afterwards.
void EffectPedals::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNumNamedChildren(); ++i)
    {
        SmartComponent* child = GetNamedChildAt(i);
        if (child == nullptr)
            continue;
        const std::string name = child->getName().toStdString();
        // The order of the children becomes the order of the parameter's items: index n shows the
        // n-th entry of the list. "Pedal" is tested first, so a name holding both words counts as
        // a pedal.
        if (name.find("Pedal") != std::string::npos)
            mPedals.push_back(child);
        else if (name.find("Effect") != std::string::npos)
            mEffects.push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    // A widget without width yet would divide by zero and place every cable
    // at an undefined int(NaN) position; its slots then start at 0.
    mSlotFraction = getWidth() > 0 ? static_cast<float>(mSlotWidth) / static_cast<float>(getWidth()) : 0.0f;
    // Sized before the early return below, so UpdateCables finds a consistent list. The last
    // position has nothing after it to link to, hence one row fewer than positions.
    mLinkCables.assign(static_cast<std::size_t>(std::max(0, mPositionCount - 1)), {});
    if (mPedals.empty())
    {
        CLog::Write("init", kLogError, "The list of pedals is empty ", kWhere, " ", __LINE__);
        return;
    }
    const int sw = static_cast<int>(static_cast<float>(getWidth()) * mSlotFraction);
    // The first pedal anchors the whole drawing, which is why an empty pedal list had to stop the
    // method above.
    const int x0 = mPedals.front()->getRight();
    const int y0 = mPedals.front()->getY();
    // Sizes the cable from its own image plus the extra margin and attaches it. The call to toBack
    // comes after the attaching because it reorders the component among its parent's children.
    // Cables are left visible here; ShowFromModel sorts out which ones stay so.
    const auto place = [this](SmartComponent* ioCable, int inX, int inY, int inExtraW, int inExtraH, bool inBack) {
        int w = 0;
        int h = 0;
        ioCable->GetNamedImageSize("bg-image", w, h);
        ioCable->setBounds(inX, inY, w + inExtraW, h + inExtraH);
        AddSmartChild(ioCable);
        ioCable->setVisible(true);
        if (inBack)
        {
            addChildComponent(ioCable);
            ioCable->toBack();
        }
        else
            addChildComponent(ioCable);
    };
    const auto imageHeight = [](SmartComponent* inCable) {
        int w = 0;
        int h = 0;
        inCable->GetNamedImageSize("bg-image", w, h);
        return h;
    };
    const auto width = static_cast<float>(getWidth());
    for (int i = 0; i < mPositionCount; ++i)
    {
        const std::string index = std::to_string(i);
        SmartComponent* in = MakeCable("In Cable " + index, mImages.mInCableImage, "IN cable");
        mInCables.push_back(in);
        if (in == nullptr)
        {
            // Kept by position like the direct out cables (see below).
            mOutCables.push_back(nullptr);
            mDirectOutCables.push_back(nullptr);
            continue;
        }
        // Aligned by the image's lower edge, so images of different heights end at the same line.
        // With sw 200, y0 100 and an image 50 high, y is 100 + 33 - 50 = 83.
        place(in, static_cast<int>(width * mSlotFraction * static_cast<float>(i)), y0 + sw / 6 - imageHeight(in), 0, 0,
              false);
        // Makes a link from position i to every later one, because inactive slots between two
        // active ones are bridged by one longer cable. The entry for j lands at j - i - 1, which
        // is also its image index: from 0 to 2 is entry 1. UpdateCables relies on this layout.
        for (int j = i + 1; j < mPositionCount; ++j)
        {
            const std::string image = j - i - 1 < static_cast<int>(mImages.mLinkCableImages.size())
                                          ? mImages.mLinkCableImages[static_cast<std::size_t>(j - i - 1)]
                                          : std::string();
            SmartComponent* link = MakeCable("Link Cable " + index + " to " + std::to_string(j), image, "link cable");
            mLinkCables[static_cast<std::size_t>(i)].push_back(link);
            if (link != nullptr)
                place(link,
                      static_cast<int>(width * mSlotFraction * static_cast<float>(i) + static_cast<float>(x0 - sw / 2)),
                      y0 - sw / 4, 0, 0, false);
        }
        const auto imageAt = [i](const std::vector<std::string>& inImages) {
            return i < static_cast<int>(inImages.size()) ? inImages[static_cast<std::size_t>(i)] : std::string();
        };
        SmartComponent* out = MakeCable("Out Cable " + index, imageAt(mImages.mOutCableImages), "out cable");
        mOutCables.push_back(out);
        if (out == nullptr)
        {
            // The direct out cables are looked up by position: a gap keeps the
            // later positions' cables at their own index, so that a missing
            // image hides this position's cable instead of showing another's.
            mDirectOutCables.push_back(nullptr);
            continue;
        }
        // The x does not depend on i: every out cable starts at the same place and the position's
        // own image makes the difference.
        place(out, x0 - sw / 2, y0 - sw / 3 - 12, 20, 10, false);
        // Carries the same component name as the routed out cable of this position, so
        // GetShownCables reports both alike.
        SmartComponent* direct =
            MakeCable("Out Cable " + index, imageAt(mImages.mDirectOutCableImages), "direct out cable");
        mDirectOutCables.push_back(direct);
        if (direct != nullptr)
            place(direct, x0 - sw / 2, y0 - sw / 3 - 12, 20, 10, true);
    }
    const int row = (2 * sw) / 5 + 8;
    // A failed load leaves mNoStomp null and also ends the method before the direct variant is
    // tried. The component then stays with its owner instead of being released to the widget.
    if (!mNoStompOwner->LoadNamedImage("bg-image", mImages.mNoStompImage, true))
    {
        CLog::Write("init", kLogError, "There is no background image for the no stomp cable ", mImages.mNoStompImage,
                    kWhere, " ", __LINE__);
        return ShowFromModel();
    }
    mNoStomp = mNoStompOwner.release();
    place(mNoStomp, static_cast<int>(2.0f * mSlotFraction * width + static_cast<float>(sw / 3)) + 128, row, 20, 10,
          true);
    if (!mNoStompDirectOwner->LoadNamedImage("bg-image", mImages.mNoStompDirectImage, true))
    {
        CLog::Write("init", kLogError, "There is no background image for the no stomp direct cable ",
                    mImages.mNoStompDirectImage, kWhere, " ", __LINE__);
        return ShowFromModel();
    }
    mNoStompDirect = mNoStompDirectOwner.release();
    // The product in single precision, the offset added in double.
    place(mNoStompDirect, static_cast<int>(static_cast<double>(2.0f * mSlotFraction * width) + 30.0) + 128, row, 20, 10,
          true);
    ShowFromModel();
}

// Passes -1 in place of a changed parameter: with no slot parameter of that id, the refresh writes
// nothing back to the model.
void EffectPedals::ShowFromModel()
{
    // The refresh a layout gives, so that the view does not wait for one:
    // loading hides every pedal and effect and shows every cable it made, so
    // until the first layout or parameter change the view would be plainly
    // wrong: no pedal drawn although one is chosen, no effect in its slot,
    // and the cables of every position drawn at once.
    if (!mEffects.empty() && !mPedals.empty())
        UpdateViewFromModel(-1);
}

// The base layout goes first, since the refresh then moves the chosen effects to their slots using
// the current width.
void EffectPedals::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    ShowFromModel();
}

void EffectPedals::UpdateViewFromModel(int inParamId)
{
    // When a slot takes an effect that another slot holds, the other is reset to its lowest value
    // and the latest choice wins: with slots at 3 and 5, setting the second to 3 empties the
    // first. This precedes the drawing below, which reads the indices again.
    if (std::find(mSlotParams.begin(), mSlotParams.end(), inParamId) != mSlotParams.end())
    {
        const int a = IndexOf(inParamId);
        for (const int other : mSlotParams)
            if (other != inParamId && IndexOf(other) == a)
                SetParamNormalizedValue(other, 0.0f, false);
    }
    for (SmartComponent* pedal : mPedals)
        pedal->setVisible(false);
    if (SmartComponent* pedal = At(mPedals, IndexOf(mPedalParam)))
        pedal->setVisible(true);
    for (SmartComponent* effect : mEffects)
        effect->setVisible(false);
    const auto width = static_cast<float>(getWidth());
    // Slot k stands at position k + 1, right of the pedal. In a widget 800 wide with a fraction of
    // 0.25, slot 0 goes to x 200 + 10 = 210; height, width and y are kept.
    for (std::size_t k = 0; k < mSlotParams.size(); ++k)
        if (SmartComponent* effect = At(mEffects, IndexOf(mSlotParams[k])))
        {
            effect->setBounds(static_cast<int>(width * mSlotFraction * static_cast<float>(k + 1)) + 10, effect->getY(),
                              effect->getWidth(), effect->getHeight());
            effect->setVisible(true);
        }
    UpdateCables();
    repaint();
}

// Joins the active positions in row order. With the pedal at 2 and slots at 0, 4, 0, 1, the active
// positions are 0, 2 and 4: shown are in cable 0, the links 0 to 2 and 2 to 4, and the out cable
// of 4.
void EffectPedals::UpdateCables()
{
    mActivePositions.clear();
    if (IndexOf(mPedalParam) != 0)
        mActivePositions.push_back(0);
    for (std::size_t k = 0; k < mSlotParams.size(); ++k)
        if (IndexOf(mSlotParams[k]) != 0)
            mActivePositions.push_back(static_cast<int>(k) + 1);
    const auto hide = [](const std::vector<SmartComponent*>& inCables) {
        for (SmartComponent* cable : inCables)
            if (cable != nullptr)
                cable->setVisible(false);
    };
    hide(mInCables);
    hide(mOutCables);
    hide(mDirectOutCables);
    for (const auto& links : mLinkCables)
        hide(links);
    hide({mNoStomp, mNoStompDirect});
    const bool routed = IndexOf(mRoutingParam) != 0;
    // With nothing active, a single cable stands for the whole chain, and no in, link or out cable
    // is shown.
    if (mActivePositions.empty())
    {
        if (SmartComponent* cable = routed ? mNoStomp : mNoStompDirect)
        {
            cable->setVisible(true);
            cable->toBack();
        }
        return;
    }
    // A cable whose image was missing (or a position beyond the lists) is
    // simply not shown.
    const auto show = [](SmartComponent* ioCable) {
        if (ioCable != nullptr)
            ioCable->setVisible(true);
    };
    show(At(mInCables, mActivePositions.front()));
    for (std::size_t i = 0; i + 1 < mActivePositions.size(); ++i)
    {
        const int a = mActivePositions[i];
        const int b = mActivePositions[i + 1];
        // Positions were added in rising order without repeats, so b - a - 1 is at least 0 and
        // counts the inactive positions skipped: from 2 to 4 it is 1.
        if (a < static_cast<int>(mLinkCables.size()))
            show(At(mLinkCables[static_cast<std::size_t>(a)], b - a - 1));
    }
    const int last = mActivePositions.back();
    show(At(routed ? mOutCables : mDirectOutCables, last));
}

// Recognises cables by "Cable" in the child's name and tests the child's own visible flag, not
// whether the widget itself is on screen. Child order runs from back to front, so a cable sent to
// the back comes first.
std::vector<std::string> EffectPedals::GetShownCables() const
{
    std::vector<std::string> names;
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        const juce::Component* child = getChildComponent(i);
        const std::string name = child->getName().toStdString();
        if (child->isVisible() && name.find("Cable") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

} // namespace Vorlake::JuceVorlakeLib
