/*
 * Implements a component of the GUI tree that is at the same time a toolkit component and its own
 * normal look, with separate drawables for the hover and disabled looks. It owns its children
 * through layout records, which hold a child's place both as fractions of the parent and in
 * unscaled units; LayoutChildren turns these back into bounds, so code that resizes a child
 * updates the record too or the next layout undoes the change. Software painting runs through
 * paint, PaintContent and paintOverChildren with effect layers in between, while OpenGL content
 * goes down the tree through RenderOpenGL and RenderChildOpenGL. A cached snapshot can stand in
 * for both routes, and a component learns from its smart parent whether an ancestor is drawn that
 * way. The render context, passed from parent to child, supplies the scale factors and the OpenGL
 * state.
 */
#include "DeclarativeUI/SmartComponent.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/OpenGLCompositing.h"

#include "ALookAndFeel.h"
#include "VorlakeImageManager.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"
#include "graphics/RenderContext.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
int Near(double inValue)
{
    return static_cast<int>(inValue + 0.5);
}

// The rectangle of fractions of a size, in pixels (fractions truncated).
juce::Rectangle<int> FractionArea(const juce::Rectangle<float>& inFractions, int inWidth, int inHeight)
{
    // The four values are truncated one by one: a fraction of 0.25 of a 301 pixel width gives 75.
    return {static_cast<int>(static_cast<float>(inWidth) * inFractions.getX()),
            static_cast<int>(static_cast<float>(inHeight) * inFractions.getY()),
            static_cast<int>(inFractions.getWidth() * static_cast<float>(inWidth)),
            static_cast<int>(inFractions.getHeight() * static_cast<float>(inHeight))};
}
// Whether a look-and-feel is set on the component itself: it then draws with
// another one than it would take from its parent (or the default one).
bool IsLookAndFeelSetOn(const juce::Component& inComponent)
{
    // The toolkit resolves a look-and-feel by walking up to the nearest ancestor that has one, so
    // comparing addresses with what the parent resolves to shows whether the component overrides
    // it. Setting the very object the parent already uses therefore counts as not set.
    const juce::Component* parent = inComponent.getParentComponent();
    const juce::LookAndFeel& inherited =
        parent != nullptr ? parent->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    return &inComponent.getLookAndFeel() != &inherited;
}
} // namespace

SmartComponent::SmartComponent(const juce::String& inName) : juce::Component(inName), ADrawable(inName.toStdString())
{
    // The component is its own normal look, so changes of its drawable parts come back to it
    // through OnDrawableChanged, which decides whether they need a repaint.
    SetRepaintHandler(this);
    // The hover and disabled looks take whatever they do not set from the
    // normal look.
    mHoverDrawable.SetParentDrawable(this);
    mDisabledDrawable.SetParentDrawable(this);
    SetRepaintOnMouseActivity(false);
}

// Tears down in a fixed order: listeners, look-and-feel, incoming connections, outgoing signals,
// children. The children go in the body and not with the members, so that their destructors still
// find a parent whose other members are alive.
SmartComponent::~SmartComponent()
{
    // Listeners hear of the deletion before any child goes. The walk is over a
    // snapshot: a listener may drop itself or others from its notification.
    NotifyListeners([this](ISmartComponentListener& ioListener) {
        ioListener.OnSmartComponentDeleted(this);
        // The listener may have left (or been destroyed) in its notification.
        if (mComponentListeners.count(&ioListener) != 0)
            ioListener.ForgetComponent(this);
    });
    // Catches the listeners still registered, including one that joined during the notification
    // and so was not in the snapshot. A listener may be told twice, so ForgetComponent has to bear
    // a second call. This walk is over the set itself and not a copy: ForgetComponent must leave
    // the set alone here.
    for (ISmartComponentListener* listener : mComponentListeners)
        listener->ForgetComponent(this);
    mComponentListeners.clear();
    // Resetting sends the change to the tree (once).
    if (mOwnLookAndFeel != nullptr && IsLookAndFeelSetOn(*this))
        setLookAndFeel(nullptr);
    mViewControlled = nullptr;
    // Incoming connections end first: a child's destruction could emit into
    // a slot of this half-destroyed component otherwise.
    DisconnectIncomingConnections();
    // The signals go before the children, which ends the connections made from them; nothing that
    // happens while the children are destroyed can then reach a slot through this component's
    // signals. The last holder goes first.
    for (auto it = mSignalHolders.rbegin(); it != mSignalHolders.rend(); ++it)
        it->reset();
    mChildRecords.clear();
}

// -- Toolkit hooks ----------------------------------------------------------------------

bool SmartComponent::IsCachedRendering() const
{
    // True also for a component without a picture of its own whose ancestor is drawn from one.
    // Children copy this answer from their parent when they paint, so the state travels down one
    // level at a time.
    return mCachedImageValid || mInsideCachedAncestor;
}

// The area is in the parent's coordinates, like getBounds. A painting extension with a positive
// size replaces the bounds by fractions of them: for a component at x 100 and 200 wide, an
// extension with x -0.1 and width 1.2 gives x 80 and width 240. The effects' own area is then
// joined to it.
juce::Rectangle<int> SmartComponent::GetBoundsWithEffects() const
{
    juce::Rectangle<int> area = getBounds();
    if (mPaintingExtension.getWidth() > 0.0 && mPaintingExtension.getHeight() > 0.0)
        area = {getX() + static_cast<int>(getWidth() * mPaintingExtension.getX()),
                getY() + static_cast<int>(getHeight() * mPaintingExtension.getY()),
                static_cast<int>(mPaintingExtension.getWidth() * getWidth()),
                static_cast<int>(mPaintingExtension.getHeight() * getHeight())};
    const juce::Rectangle<int> effects = GetEffectsArea();
    if (effects.isEmpty())
        return area;
    return area.isEmpty() ? effects : area.getUnion(effects);
}

// Joins the areas of the effects, passing over empty ones: an effect that paints nothing must not
// pull the union towards its position. The result is empty when there is no effect to show.
juce::Rectangle<int> SmartComponent::GetEffectsArea() const
{
    juce::Rectangle<int> area;
    if (mComponentFx == nullptr)
        return area;
    for (const auto& effect : *mComponentFx)
    {
        const juce::Rectangle<int> painted = effect->GetEffectBounds();
        if (painted.isEmpty())
            continue;
        area = area.isEmpty() ? painted : area.getUnion(painted);
    }
    return area;
}

// When clipping is off the path is left untouched and false is returned, so a caller has to test
// the result before using it.
bool SmartComponent::GetChildrenClipPath(juce::Path& outPath) const
{
    if (!mClipChildren)
        return false;
    outPath = GetEffectShape(mClipInsideBorders);
    return true;
}

// Captures a new picture when the cache is in use and marked dirty. In any other state the base
// class does its own work.
void SmartComponent::UpdateCachedImages()
{
    if (mCachedImageValid && mCachedImageDirty)
    {
        // Cleared before the capture because the snapshot runs the ordinary paint code. With the
        // flag still set, paint would draw the old picture again, and children asking
        // IsCachedRendering would leave themselves out of the new one.
        mCachedImageValid = false;
        juce::Image image = RenderToCachedImage();
        // Stored after the capture is complete, since paint empties mCachedImage while it draws
        // the live content.
        mCachedImage = image;
        mCachedImageValid = true;
        mCachedImageDirty = false;
        return;
    }
    juce::Component::UpdateCachedImages();
}

// Switches drawing from the cached picture on or off. In use and dirty asks UpdateCachedImages for
// a new capture; until a valid picture exists, paint goes on drawing the live content. Switching
// off also gives up the picture's memory.
void SmartComponent::SetCachedImageInUse(bool inInUse, bool inDirty)
{
    mCachedImageValid = inInUse;
    mCachedImageDirty = inDirty;
    if (!inInUse)
        mCachedImage = {};
    repaint();
}

juce::Path SmartComponent::GetEffectShape(bool inInner) const
{
    return inInner ? GetInnerBorderPath() : GetShapePath();
}

juce::Path SmartComponent::GetShapePath() const
{
    return GetCurrentDrawable().GetShape().ToPath();
}

juce::Path SmartComponent::GetInnerBorderPath() const
{
    return GetCurrentDrawable().GetInnerShape().ToPath();
}

// The normal look is the component itself and not a third member, and it also serves any state
// other than hover and disabled. A change made through the returned reference for the normal look
// is thus a change to the component's own attributes.
ADrawable& SmartComponent::GetLook(LookState inState)
{
    switch (inState)
    {
        case kHoverLook:
            return mHoverDrawable;
        case kDisabledLook:
            return mDisabledDrawable;
        default:
            return *this;
    }
}

ADrawable& SmartComponent::GetCurrentDrawable()
{
    return GetLook(GetCurrentLookState());
}

void SmartComponent::OnDrawableChanged(IDrawable* inDrawable)
{
    // Repaints when the changed drawable is part of the look now on screen or is an extra
    // drawable. A change to the hover look while the normal look shows costs nothing, since it
    // will be drawn when that look is next used.
    const ADrawable& current = GetCurrentDrawable();
    bool shown = inDrawable == &current || inDrawable == &current.GetBackground() ||
                 inDrawable == &current.GetBorder() || inDrawable == &current.GetTextDrawable() ||
                 inDrawable == &current.GetForeground();
    for (const auto& extra : mExtraDrawables)
        shown = shown || inDrawable == extra.get();
    // Rounded outwards to whole pixels: a right edge at 20.3 repaints up to 21, so no partly
    // covered pixel keeps its old content.
    if (shown)
        repaint(inDrawable->GetDrawBounds().getSmallestIntegerContainer());
}

// The component keeps its extra drawables and they go with it: it alone makes
// them (from its "graphics" child) and nothing else holds them, so left
// unowned every GUI build and every rebuild of the editor would leak them.
// TakeExtraDrawables hands them to the one component that draws them itself.
void SmartComponent::AddExtraDrawable(std::unique_ptr<IDrawable> inDrawable)
{
    inDrawable->SetRepaintHandler(this);
    // SetRenderContext hands a new context to the drawables already in the list; one added later
    // has to be given the current context here.
    inDrawable->SetRenderContext(GetRenderContext());
    mExtraDrawables.push_back(std::move(inDrawable));
}

std::vector<std::unique_ptr<IDrawable>> SmartComponent::TakeExtraDrawables()
{
    // The drawables leave with their repaint handler cleared when it is this component, so a later
    // change does not call back into it, perhaps after its destruction. A handler that someone
    // else has set stays. The explicit clear matters because a moved-from vector is not guaranteed
    // to be empty.
    std::vector<std::unique_ptr<IDrawable>> taken = std::move(mExtraDrawables);
    mExtraDrawables.clear();
    for (const auto& drawable : taken)
        if (drawable->GetRepaintHandler() == this)
            drawable->SetRepaintHandler(nullptr);
    repaint();
    return taken;
}

// Returns a new object of the same class for the drawable classes known here, and null for null. A
// class that is not in the list throws instead of being copied as its base, so a new drawable type
// needs a branch of its own.
std::unique_ptr<IDrawable> SmartComponent::CopyDrawable(const IDrawable* inDrawable)
{
    if (inDrawable == nullptr)
        return nullptr;
    // The image drawable derives from the composite: tested first so that a
    // copy keeps the exact class.
    if (const auto* image = dynamic_cast<const DrawableImage*>(inDrawable))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* composite = dynamic_cast<const ADrawable*>(inDrawable))
        return std::make_unique<ADrawable>(*composite);
    if (const auto* line = dynamic_cast<const DrawableLine*>(inDrawable))
        return std::make_unique<DrawableLine>(*line);
    KYV_THROW("Can't copy drawable ", inDrawable->GetName(), ": Unknown drawable type.");
}

// -- Children ----------------------------------------------------------------------------

SmartComponent* SmartComponent::GetSmartParent() const
{
    // Plain toolkit components between two smart ones are stepped over, so the smart parent need
    // not be the direct parent.
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

// Repaints the place of a child in this component, widened by what its effects draw around it. As
// a worked case, a scale of 0.5 and a given area of x 100, y 40, width 60, height 20 scale to 50,
// 20, 30, 10, and the union with the given area is 50, 20, 110, 40.
void SmartComponent::RepaintChildArea(const SmartComponent& inChild, int inX, int inY, int inWidth, int inHeight)
{
    const juce::Rectangle<int> given(inX, inY, inWidth, inHeight);
    // The area at the render scale keeps the area as given: scaled alone, it
    // would miss part of the child's place below a scale of 1 or away from
    // the origin, and leave the child's old picture there on screen.
    juce::Rectangle<int> area = given.toFloat()
                                    .transformedBy(juce::AffineTransform::scale(GetRenderScale()))
                                    .getSmallestIntegerContainer()
                                    .getUnion(given);
    // What the child's effects (a shadow, a glow) paint outside its bounds.
    const juce::Rectangle<int> bounds = inChild.getBounds();
    const juce::Rectangle<int> painted = inChild.GetBoundsWithEffects();
    // Each margin is how far the painting sticks out on that side. With bounds from x 10 to 110
    // and painting from 4 to 120, the left margin is 6 and the right one 10. The floor of zero
    // keeps a painted area smaller than the bounds from shrinking the repaint.
    const int left = std::max(0, bounds.getX() - painted.getX());
    const int top = std::max(0, bounds.getY() - painted.getY());
    const int right = std::max(0, painted.getRight() - bounds.getRight());
    const int bottom = std::max(0, painted.getBottom() - bounds.getBottom());
    area = {area.getX() - left, area.getY() - top, area.getWidth() + left + right, area.getHeight() + top + bottom};
    // A child's bounds are relative to its direct parent. When a plain component lies in between,
    // the area has to be converted before it means anything here.
    if (juce::Component* parent = inChild.getParentComponent(); parent != nullptr && parent != this)
        area = getLocalArea(parent, area);
    repaint(area);
}

// Takes ownership of the child and records its present place; it does not put the child into the
// toolkit's tree. The child must already have its name and bounds, since both are read here. The
// name is copied, so renaming the child later does not change what FindChild looks for.
void SmartComponent::AddSmartChild(SmartComponent* inChild)
{
    if (inChild == nullptr)
        return;
    LayoutRecord record;
    record.mName = inChild->getName().toStdString();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // A parent without a size has no proportions to give; the child keeps
    // zero relatives until UpdateLayoutRecord runs with a real reference
    // (never NaN or infinite bounds).
    if (w > 0.0f && h > 0.0f)
    {
        // In a parent 400 wide, a child at x 100 with width 200 gets the fractions 0.25 and 0.5.
        record.mRelX = static_cast<float>(inChild->getX()) / w;
        record.mRelY = static_cast<float>(inChild->getY()) / h;
        record.mRelW = static_cast<float>(inChild->getWidth()) / w;
        record.mRelH = static_cast<float>(inChild->getHeight()) / h;
    }
    record.mUnscaledX = inChild->getX();
    record.mUnscaledY = inChild->getY();
    record.mUnscaledW = inChild->getWidth();
    record.mUnscaledH = inChild->getHeight();
    record.mChild.reset(inChild);
    mChildRecords.push_back(std::move(record));
    mLastChildName = mChildRecords.back().mName;
}

// Drops the record without destroying the child, for a child whose lifetime someone else now
// controls. A pointer that is not in the list is ignored, and is compared but not dereferenced.
void SmartComponent::ForgetSmartChild(SmartComponent* inChild)
{
    for (auto it = mChildRecords.begin(); it != mChildRecords.end(); ++it)
        if (it->mChild.get() == inChild)
        {
            (void)it->mChild.release();
            mChildRecords.erase(it);
            return;
        }
}

// Gives ownership to the caller as a raw pointer and searches this level alone. The child stays in
// the toolkit's tree, unlike with DetachChild. With several children of one name, the first added
// goes.
SmartComponent* SmartComponent::ReleaseSmartChild(const std::string& inName)
{
    for (auto it = mChildRecords.begin(); it != mChildRecords.end(); ++it)
        if (it->mName == inName)
        {
            SmartComponent* child = it->mChild.release();
            mChildRecords.erase(it);
            return child;
        }
    return nullptr;
}

void SmartComponent::DeleteSmartChild(SmartComponent* inChild)
{
    for (auto it = mChildRecords.begin(); it != mChildRecords.end(); ++it)
        if (it->mChild.get() == inChild)
        {
            // The child is moved out so that its record is gone before its destructor runs.
            // Anything the destructor sets off then finds a list without it, and a change to the
            // list at that moment cannot disturb the erase.
            std::unique_ptr<SmartComponent> child = std::move(it->mChild);
            mChildRecords.erase(it);
            return;
        }
}

void SmartComponent::DeleteAllSmartChildren()
{
    // The list is emptied before the first child is destroyed, so code called from a child's
    // destructor sees no half-destroyed siblings through this component.
    std::vector<LayoutRecord> records = std::move(mChildRecords);
    mChildRecords.clear();
    for (auto& record : records)
        record.mChild.reset();
}

SmartComponent* SmartComponent::GetNamedChildAt(int inIndex) const
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mChildRecords.size()))
        return nullptr;
    return mChildRecords[static_cast<std::size_t>(inIndex)].mChild.get();
}

// Looks through all children of this level before going deeper, so a direct child wins over a
// deeper one of the same name. The deeper search then finishes one child's subtree before the
// next. The depth keeps a failed recursive search to one log line, written by the call that
// started it at depth 0.
SmartComponent* SmartComponent::FindChild(std::string_view inName, bool inRecursive, int inDepth) const
{
    for (const auto& record : mChildRecords)
        if (record.mName == inName)
            return record.mChild.get();
    if (inRecursive)
        for (const auto& record : mChildRecords)
            if (record.mChild != nullptr)
                if (SmartComponent* found = record.mChild->FindChild(inName, true, inDepth + 1))
                    return found;
    if (inDepth == 0)
        CLog::Write("gui", kLogInfo, "Child ", inName, " not found for component ", getName().toStdString(),
                    " - recursive search : ", inRecursive ? 1 : 0);
    return nullptr;
}

// For children the caller cannot do without: a missing one throws, with the given message or, when
// that is empty, with one that names the child. The pointer returned is therefore not null unless
// a record of that name holds no child.
SmartComponent* SmartComponent::GetRequiredChild(std::string_view inName, bool inRecursive,
                                                 const std::string& inMessage)
{
    if (SmartComponent* child = FindChild(inName, inRecursive, 0))
        return child;
    if (!inMessage.empty())
        throw CException(inMessage, "Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent::GetRequiredChild",
                         __LINE__);
    throw CException(MakeMessage("[SmartComponent] Mandatory child ", inName, " not found"),
                     "Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent::GetRequiredChild", __LINE__);
}

void SmartComponent::ThrowWrongChildType(std::string_view inName)
{
    throw CException(
        MakeMessage("[SmartComponent] Mandatory child ", inName, " was found but didn't have the expected type"),
        "Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent::GetRequiredChildAs", __LINE__);
}

// Hands the child over and takes it out of the toolkit's tree as well, so that the former parent
// no longer draws it. The search order and the single log line are those of FindChild.
std::unique_ptr<SmartComponent> SmartComponent::DetachChild(std::string_view inName, bool inRecursive, int inDepth)
{
    for (auto it = mChildRecords.begin(); it != mChildRecords.end(); ++it)
        if (it->mName == inName)
        {
            std::unique_ptr<SmartComponent> child = std::move(it->mChild);
            mChildRecords.erase(it);
            if (child != nullptr)
                removeChildComponent(child.get());
            return child;
        }
    if (inRecursive)
        for (const auto& record : mChildRecords)
            if (record.mChild != nullptr)
                if (auto found = record.mChild->DetachChild(inName, true, inDepth + 1))
                    return found;
    if (inDepth == 0)
        CLog::Write("gui", kLogInfo, "Child ", inName, " not found for component ", getName().toStdString(),
                    " - recursive search : ", inRecursive ? 1 : 0);
    return nullptr;
}

// Records a new place in both forms, since the child's scale mode or a content scale decides at
// layout time which one is read. With a reference width of 800 and a render scale of 2, a width of
// 200 is kept as the fraction 0.25 and as 100 unscaled.
void SmartComponent::UpdateLayoutRecord(const SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight)
{
    const float scale = GetRenderScale();
    // The reference the children's proportions are kept against, which
    // layouts may set apart from the current size.
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const bool usable = reference.getWidth() > 0 && reference.getHeight() > 0;
    for (auto& record : mChildRecords)
    {
        if (record.mChild.get() != inChild)
            continue;
        // A reference without area would give NaN or infinite proportions:
        // the previous relative values stay then.
        if (usable)
        {
            record.mRelX = static_cast<double>(inX) / reference.getWidth();
            record.mRelY = static_cast<double>(inY) / reference.getHeight();
            record.mRelW = static_cast<double>(inWidth) / reference.getWidth();
            record.mRelH = static_cast<double>(inHeight) / reference.getHeight();
        }
        if (scale > 0.0f)
        {
            record.mUnscaledX = inX / scale;
            record.mUnscaledY = inY / scale;
            record.mUnscaledW = inWidth / scale;
            record.mUnscaledH = inHeight / scale;
        }
    }
}

// Records one dimension and leaves the position and the other dimension as they were. The flag
// picks the height when true and the width when false.
void SmartComponent::UpdateLayoutRecordLength(const SmartComponent* inChild, bool inHeight, int inLength)
{
    const float scale = GetRenderScale();
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const float referenceLength = inHeight ? reference.getHeight() : reference.getWidth();
    for (auto& record : mChildRecords)
    {
        if (record.mChild.get() != inChild)
            continue;
        // As above: no proportion against a reference without length.
        if (referenceLength > 0.0f)
            (inHeight ? record.mRelH : record.mRelW) = static_cast<double>(inLength) / referenceLength;
        if (scale > 0.0f)
            (inHeight ? record.mUnscaledH : record.mUnscaledW) = inLength / scale;
    }
}

void SmartComponent::UpdateLayoutRecordInParent()
{
    if (SmartComponent* parent = GetSmartParent())
        parent->UpdateLayoutRecord(this, getX(), getY(), getWidth(), getHeight());
}

// Places the children from their records, then refreshes what depends on this component's own
// size. Under a content scale, children get their unscaled bounds and the enlargement comes from a
// transform; otherwise the child's scale mode chooses between fractions and scaled units.
void SmartComponent::LayoutChildren()
{
    const int w = getWidth();
    const int h = getHeight();
    for (auto& record : mChildRecords)
    {
        SmartComponent* child = record.mChild.get();
        if (child == nullptr)
            continue;
        if (mContentScale > 0.0f)
        {
            // The unscaled bounds go in untouched because the zoom is part of the child's
            // transform. Multiplying here too would apply the scale twice.
            child->setBounds(Near(record.mUnscaledX), Near(record.mUnscaledY), Near(record.mUnscaledW),
                             Near(record.mUnscaledH));
            if (child->mScaleFromParent != mContentScale)
            {
                // SetRotation builds the whole transform out of rotation and zoom, so calling it
                // with the unchanged angle is how a new zoom takes effect.
                child->mScaleFromParent = mContentScale;
                child->SetRotation(child->mRotation);
            }
            continue;
        }
        // Takes away the zoom left by an earlier content scale, since the bounds computed below
        // already carry the scale.
        if (child->mScaleFromParent != 1.0f)
        {
            child->mScaleFromParent = 1.0f;
            child->SetRotation(child->mRotation);
        }
        switch (child->mScaleMode)
        {
            case kProportional:
                // The fractions refer to the current size: in a parent 800 wide, fractions 0.25
                // and 0.5 give x 200 and width 400.
                child->setBounds(Near(w * record.mRelX), Near(h * record.mRelY), Near(w * record.mRelW),
                                 Near(h * record.mRelH));
                break;
            case kUsingScale:
            {
                const double s = GetRenderScale();
                // Follows the render scale and not the parent's size: an unscaled width of 101 at
                // a scale of 1.5 is 151.5 and becomes 152 pixels.
                child->setBounds(Near(s * record.mUnscaledX), Near(s * record.mUnscaledY), Near(s * record.mUnscaledW),
                                 Near(s * record.mUnscaledH));
                break;
            }
            case kUsingDesktopScale:
            {
                const RenderContext* context = GetRenderContext();
                const double s = context != nullptr ? context->GetDesktopScale() : 1.0;
                // The desktop scale counts by halves here: an unscaled width of 100 stays 100 at a
                // desktop scale of 2 and becomes 50 at 1, which is also the value used without a
                // context.
                child->setBounds(Near(s * record.mUnscaledX / 2), Near(s * record.mUnscaledY / 2),
                                 Near(s * record.mUnscaledW / 2), Near(s * record.mUnscaledH / 2));
                break;
            }
            default:
                break;
        }
    }
    UpdateReferenceBounds();
    // The rotation turns about the centre of the bounds, so a new size needs a new transform even
    // though the angle is the same.
    SetRotation(mRotation);
    if (mOwnLookAndFeel != nullptr)
        mOwnLookAndFeel->SetFontScale(GetRenderScale());
    // Sent after the children are placed, so a slot that reads their bounds sees the new layout.
    // Both signals go out on every layout, whether or not the size differs from the last one.
    Emit(kHeightChanged, h);
    Emit(kWidthChanged, w);
}

void SmartComponent::UpdateReferenceBounds()
{
    const juce::Rectangle<float> reference(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    SetReferenceBounds(reference);
    for (const auto& extra : mExtraDrawables)
        extra->SetReferenceBounds(reference);
}

void SmartComponent::NotifyScaleChanged()
{
    for (auto& record : mChildRecords)
        if (record.mChild != nullptr)
            record.mChild->NotifyScaleChanged();
}

void SmartComponent::SetContentScale(float inScale)
{
    // Zero means that no content scale is used and the children's own scale modes apply. Negative
    // values end up there too, and so does NaN, because the comparison is false for it.
    mContentScale = inScale > 0.0f ? inScale : 0.0f;
    LayoutChildren();
}

void SmartComponent::SetComponentSize(int inWidth, int inHeight)
{
    setBounds(getX(), getY(), inWidth, inHeight);
}

void SmartComponent::SetComponentHeight(int inHeight)
{
    setBounds(getX(), getY(), getWidth(), inHeight);
}

void SmartComponent::SetComponentWidth(int inWidth)
{
    setBounds(getX(), getY(), inWidth, getHeight());
}

int SmartComponent::GetAvailableHeight() const
{
    // Only a display holding the top-left corner gives a height.
    const juce::Displays::Display* display = DisplayHoldingTopLeft(*this);
    // Without such a display there is no limit to report, so the largest int stands for no limit.
    if (display == nullptr)
        return INT_MAX;
    return display->userArea.getHeight() - getY();
}

float SmartComponent::GetRenderScale() const
{
    const RenderContext* context = GetRenderContext();
    return context != nullptr ? context->GetScaleFactor() : 1.0f;
}

float SmartComponent::GetOpenGLPixelScale() const
{
    const RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return 1.0f;
    // The length of a unit x vector through the transform: the uniform
    // scale of a zoom, with or without a rotation.
    const juce::AffineTransform& transform = context->GetTransform();
    // For a zoom of 2 turned by 30 degrees, the matrix has about 1.732 and 1.0 in these places,
    // and the length is 2 again. Reading mat00 alone would shrink the scale as the angle grows.
    // With a pixel scale of 1.5 the result is 3.
    const float zoom = std::hypot(transform.mat00, transform.mat10);
    return context->TakeRenderCopy().mPixelScale * (zoom > 0.0f ? zoom : 1.0f);
}

juce::Rectangle<int> SmartComponent::GetScaledBounds() const
{
    return getBounds()
        .toFloat()
        .transformedBy(juce::AffineTransform::scale(GetRenderScale()))
        .getSmallestIntegerContainer();
}

// Builds the component's complete transform from the angle and the zoom given by the parent,
// replacing any transform set from outside. It has to run again after a change to the bounds or to
// mScaleFromParent, which LayoutChildren takes care of.
void SmartComponent::SetRotation(float inDegrees)
{
    mRotation = inDegrees;
    // The parent's zoom applies after the rotation, which turns about the
    // centre in the parent's design coordinates.
    const juce::AffineTransform zoom =
        mScaleFromParent != 1.0f ? juce::AffineTransform::scale(mScaleFromParent) : juce::AffineTransform();
    if (inDegrees == 0.0f)
    {
        // Without rotation or zoom the transform is removed, and only if there is one, so an
        // untransformed component is not touched.
        if (mScaleFromParent != 1.0f)
            setTransform(zoom);
        else if (isTransformed())
            setTransform({});
        return;
    }
    // The centre is in the parent's coordinates, as the toolkit applies the transform there. The
    // factor below converts degrees to radians, so 90 becomes about 1.5708.
    const float cx = static_cast<float>(getX() + getWidth() / 2);
    const float cy = static_cast<float>(getY() + getHeight() / 2);
    setTransform(juce::AffineTransform::rotation(inDegrees * 0.017453294f, cx, cy).followedBy(zoom));
}

std::string SmartComponent::DescribeForLog(int inX, int inY) const
{
    std::string text = MakeMessage("Component ", getName().toStdString(), " (x:", inX, ",y:", inY, ")",
                                   "(w:", getWidth(), ",h:", getHeight(), ")");
    if (const juce::Component* parent = getParentComponent())
        text += MakeMessage(" Parent ", parent->getName().toStdString(), " (w:", parent->getWidth(),
                            ",h:", parent->getHeight(), ")");
    return text;
}

// -- Visibility, alpha, enablement ---------------------------------------------------------

void SmartComponent::setVisible(bool inVisible)
{
    // Remembers what was asked for, apart from the toolkit's flag, which stays as it is when a
    // listener refuses.
    mRequestedVisible = inVisible;
    const bool wasVisible = isVisible();
    bool allowed = true;
    // A single refusal is enough, yet the remaining listeners are still asked, so a listener must
    // not take the question as a sign that the change will happen.
    NotifyListeners([&](ISmartComponentListener& ioListener) {
        if (!ioListener.CanChangeVisibility(this, inVisible))
            allowed = false;
    });
    if (allowed)
    {
        if (inVisible && !wasVisible && mBeforeFirstShow)
        {
            // The hook is moved out and cleared before it runs, so it runs once even if it calls
            // setVisible itself. It comes before the toolkit's change, which lets it build content
            // that is ready when the component appears.
            const std::function<void()> hook = std::move(mBeforeFirstShow);
            mBeforeFirstShow = nullptr;
            hook();
        }
        juce::Component::setVisible(inVisible);
        // isShowing takes the ancestors into account, so a component made visible inside a hidden
        // parent reports that it is not shown.
        NotifyShownChanged(isShowing());
        // The toolkit tells just the component whose flag changed. The children are told here
        // because whether they can be seen has changed with it.
        for (auto& record : mChildRecords)
            if (record.mChild != nullptr)
                record.mChild->visibilityChanged();
    }
    // The signals below report the request and are sent after a refusal too. A slot that needs the
    // real state has to read it from the component. The two switch signals compare the request
    // with the visibility before the call, so asking again for the present state sends neither.
    Emit(kVisibilityChanged, inVisible ? 1 : 0);
    if (inVisible)
    {
        Emit(kIsVisible);
        if (!wasVisible)
            Emit(kSwitchToVisible);
    }
    else
    {
        Emit(kIsNotVisible);
        if (wasVisible)
            Emit(kSwitchToNotVisible);
    }
}

void SmartComponent::RefreshLayout()
{
    for (auto& record : mChildRecords)
        if (record.mChild != nullptr)
            record.mChild->RefreshLayout();
}

void SmartComponent::RefreshForDisplay()
{
    for (auto& record : mChildRecords)
        if (record.mChild != nullptr)
            record.mChild->RefreshForDisplay();
}

// Tells the listeners, then goes down the tree, and sends its own signal last, so the children's
// signals arrive before the parent's. A hidden child is passed over with its whole subtree, since
// what happens to the parent does not change whether it is seen.
void SmartComponent::NotifyShownChanged(bool inShown)
{
    NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnShownChanged(this, inShown); });
    for (auto& record : mChildRecords)
        if (record.mChild != nullptr && record.mChild->isVisible())
            record.mChild->NotifyShownChanged(inShown);
    Emit(kIsShown, inShown ? 1 : 0);
}

// Turns an integer signal into opening or closing: 1 and above opens, 0 and below closes.
// CloseOrOpen is the same with the two swapped, for signals of the opposite sense.
void SmartComponent::OpenOrClose(int inValue)
{
    if (inValue < 1)
        CloseComponent();
    else
        OpenComponent();
}

void SmartComponent::CloseOrOpen(int inValue)
{
    if (inValue < 1)
        OpenComponent();
    else
        CloseComponent();
}

void SmartComponent::SetComponentAlpha(float inAlpha, bool inRecursive)
{
    // Alpha is compared in 256 steps, so a difference too small to matter causes no change. A
    // value of 0.5 gives 127.5, rounded to level 128 and set as about 0.502. Values outside 0 to 1
    // end up at level 0 or 255.
    const int level = juce::jlimit(0, 255, static_cast<int>(std::lround(inAlpha * 255.0f)));
    if (static_cast<int>(std::lround(getAlpha() * 255.0f)) != level)
        setAlpha(static_cast<float>(level) / 255.0f);
    if (inRecursive)
        for (auto& record : mChildRecords)
            if (record.mChild != nullptr)
                record.mChild->SetComponentAlpha(inAlpha, true);
}

void SmartComponent::enablementChanged()
{
    // Under an enabled parent (or none) the toolkit's flag is the component's
    // own, whichever way it was set.
    if (const juce::Component* parent = getParentComponent(); parent == nullptr || parent->isEnabled())
        mDisabledItself = !isEnabled();
    Guarded("enablementChanged", [this] {
        Emit(kEnablementChanged, isEnabled() ? 1 : 0);
        repaint();
    });
}

bool SmartComponent::UsesOpenGL() const
{
    if (IsOpenGLRendered())
        return true;
    // A hidden child does not count, nor does anything below it. The answer can therefore change
    // when a child is shown or hidden and should not be kept.
    for (const auto& record : mChildRecords)
        if (record.mChild != nullptr && record.mChild->isVisible() && record.mChild->UsesOpenGL())
            return true;
    return false;
}

void SmartComponent::SetAccessibilityTexts(const juce::String& inTitle, const juce::String& inDescription,
                                           const juce::String& inHelp, bool inNotify)
{
    setTitle(inTitle);
    setDescription(inDescription);
    setHelpText(inHelp);
    if (inNotify)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

// -- Text and images -------------------------------------------------------------------------

void SmartComponent::SetText(const std::string& inText)
{
    // An equal text ends here without signals, which also stops two components whose text signals
    // feed each other from going round for ever.
    if (GetText() == inText)
        return;
    ADrawable::SetText(inText);
    // The signals go out before the size is fitted, so a slot that reads the bounds still sees
    // those of the old text.
    Emit(kTextChanged, GetText());
    Emit(kTextChangedVoid);
    if (IsTextMultiline() && mFitHeightToText)
        FitHeightToText(GetText(), 0);
    else if (mFitWidthToText)
        FitWidthToText();
    repaint();
}

void SmartComponent::FitHeightToText(const std::string& inText, int inExtra)
{
    // Measured as the drawable lays the text out when it paints it (its
    // font, case, wrapping and bounds), so the fitted height holds every
    // line it draws.
    const TextDrawable& drawable = GetTextDrawable();
    // An empty text is given the height of one line, so the component does not shrink to its
    // margins.
    const float measured =
        inText.empty() ? drawable.GetFont().getHeight() : drawable.MeasureText(inText, false).getHeight();
    const int h = static_cast<int>(std::ceil(measured));
    // A measured height of 31.2 rounds up to 32; with a margin of 4 and no extra, the component
    // becomes 40 high. Rounding down would cut the last line.
    const int height = inExtra + h + 2 * mFitToTextMargin;
    // The parent's record comes before the resize, because the parent's LayoutChildren sets bounds
    // from the record and would otherwise bring the old height back.
    if (SmartComponent* parent = GetSmartParent())
        parent->UpdateLayoutRecord(this, getX(), getY(), getWidth(), height);
    SetComponentHeight(height);
}

void SmartComponent::FitWidthToText()
{
    const juce::Font font = GetTextFont();
    // A space on either side of the text adds a little room that grows with the font, on top of
    // the fixed margin.
    const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(" " + juce::String(GetText()) + " ")));
    const int width = w + 2 * mFitToTextMargin;
    if (SmartComponent* parent = GetSmartParent())
        parent->UpdateLayoutRecord(this, getX(), getY(), width, getHeight());
    SetComponentWidth(width);
}

// Binds a name to an image path once the image is known to load. On failure the name keeps its
// earlier path, if it had one. The images themselves stay with the image manager; the component
// stores paths.
bool SmartComponent::LoadNamedImage(const std::string& inName, const std::string& inPath, bool inSearch)
{
    if (inPath.empty())
        return false;
    if (inPath == kNoImage)
    {
        // The marker is a successful load, not a missing image: it replaces an earlier path, and
        // GetNamedImagePath then answers with an empty path, so nothing is drawn.
        mNamedImages[inName] = kNoImage;
        return true;
    }
    VorlakeImageManager* images = VorlakeImageManager::GetInstance();
    // "name[k]" is frame k of a strip (or the k-th numbered file). The frame
    // text itself stays the image's path: resolving it to a file would drop
    // the frame number and show the whole strip, or fail where only the
    // numbered files exist.
    const bool frame = inPath.back() == ']' && inPath.rfind('[') != std::string::npos;
    std::string resolved;
    if (frame)
    {
        resolved = inPath;
    }
    else if (inSearch)
    {
        if (!images->FindImageFile(inPath, resolved, false, true))
            return false;
        resolved = images->ResolveImagePath(resolved);
    }
    else
    {
        resolved = images->ResolveImagePath(inPath);
    }
    // A vector image has no bitmap: it is kept by path and drawn as a drawable.
    if (resolved.size() >= 4 && resolved.compare(resolved.size() - 4, 4, ".svg") == 0)
    {
        if (images->GetDrawable(resolved) == nullptr)
            return false;
        mNamedImages[inName] = resolved;
        return true;
    }
    // The manager's copy is used if it is still valid and loaded otherwise. The second test below
    // separates an image that was merely not loaded yet from one that cannot be read.
    if (!images->GetCachedImage(resolved).isValid())
        images->ReloadImage(resolved);
    if (!images->GetCachedImage(resolved).isValid())
        return false;
    mNamedImages[inName] = resolved;
    return true;
}

bool SmartComponent::LoadNamedImageStrip(const std::string& inName, const std::string& inPath)
{
    if (inPath.empty())
        return false;
    VorlakeImageManager* images = VorlakeImageManager::GetInstance();
    std::string resolved;
    if (!images->FindImageFile(inPath, resolved, true, true))
        return false;
    images->ReloadImageStrip(resolved);
    // A strip found but not readable (damaged, or no first frame) is a failed
    // load: its callers report it instead of drawing nothing. A plain image
    // named in its place is drawn whole (or cut into its frames) and loads.
    if (!images->GetImageFromStrip(resolved, 1).isValid())
    {
        images->ReloadImage(resolved);
        if (!images->GetCachedImage(resolved).isValid())
            return false;
    }
    mNamedImages[inName] = resolved;
    return true;
}

bool SmartComponent::LoadBackgroundImages(const std::string& inPath)
{
    if (!LoadNamedImage("bg-image", inPath, true))
        return false;
    LoadNamedImage("bg-image-hover", inPath, true);
    return true;
}

// An unknown name and one bound to the no-image marker both give an empty path, so callers need a
// single test.
std::string SmartComponent::GetNamedImagePath(const std::string& inName) const
{
    const auto it = mNamedImages.find(inName);
    if (it == mNamedImages.end() || it->second == kNoImage)
        return {};
    return it->second;
}

juce::Image SmartComponent::FindNamedImage(const std::string& inName) const
{
    const std::string path = GetNamedImagePath(inName);
    if (path.empty())
        return {};
    VorlakeImageManager* images = VorlakeImageManager::GetInstance();
    juce::Image image = images->GetCachedImage(path);
    // The cached copy may be gone since the name was bound, so one reload is tried. If that fails
    // too, the invalid image is returned and the caller has to test for it.
    if (!image.isValid())
    {
        images->ReloadImage(path);
        image = images->GetCachedImage(path);
    }
    return image;
}

bool SmartComponent::GetNamedImageSize(const std::string& inName, int& outWidth, int& outHeight) const
{
    const juce::Image image = FindNamedImage(inName);
    if (!image.isValid())
        return false;
    outWidth = image.getWidth();
    outHeight = image.getHeight();
    return true;
}

bool SmartComponent::GetNamedImageFrameSize(const std::string& inName, int inFrame, int& outWidth, int& outHeight) const
{
    const juce::Image frame = GetNamedImageFrame(inName, inFrame);
    if (!frame.isValid())
        return false;
    outWidth = frame.getWidth();
    outHeight = frame.getHeight();
    return true;
}

juce::Image SmartComponent::GetNamedImageFrame(const std::string& inName, int inFrame) const
{
    const std::string path = GetNamedImagePath(inName);
    if (path.empty() || inFrame < 0)
        return {};
    // Frames count from 0 here and from 1 in the image manager, so frame 0 asks for image 1.
    // Negative frames are turned away above, before the cast could make them huge.
    return VorlakeImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(inFrame) + 1);
}

void SmartComponent::SetSizeFromImage(const std::string& inImageName)
{
    int w = 0;
    int h = 0;
    if (!GetNamedImageSize(inImageName, w, h))
        return;
    // Fills in only a dimension that is not set yet: with an image of 64 by 32, a component of 100
    // by 0 becomes 100 by 32.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : w, getHeight() > 0 ? getHeight() : h);
}

bool SmartComponent::IsHovered() const
{
    return mForcedHover || isMouseOver(false);
}

void SmartComponent::SetURL(const std::string& inUrl)
{
    mUrl = inUrl;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SmartComponent::SetBackgroundDrawable(const juce::Image& inImage, bool inForce)
{
    // Two toolkit images are equal when they share the same pixel data, not when they look alike.
    // After drawing into the image already set, the caller needs the force flag to get a repaint.
    if (!inForce && inImage == mBackgroundOverride)
        return;
    mBackgroundOverride = inImage;
    repaint();
}

// -- Painting ----------------------------------------------------------------------------------

void SmartComponent::PaintExcluding(juce::Graphics& ioGraphics, const std::function<void()>& inPaint)
{
    if (mExcludedRegion.getWidth() > 0.0f && mExcludedRegion.getHeight() > 0.0f)
    {
        // The saved state limits the exclusion to this call; without it, the clip would stay cut
        // for whatever is painted next with the same graphics.
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.excludeClipRegion(FractionArea(mExcludedRegion, getWidth(), getHeight()));
        inPaint();
        return;
    }
    inPaint();
}

void SmartComponent::PaintEffects(juce::Graphics& ioGraphics, int inLayer)
{
    if (mComponentFx == nullptr)
        return;
    // The area with effects is in the parent's coordinates while painting starts at the
    // component's own corner, so the position is taken off. Layer 0 lies under the content, layer
    // 1 over it and layer 2 over the children.
    const juce::Rectangle<int> area = GetBoundsWithEffects() - getPosition();
    ComponentFXStack::PaintLayer(mComponentFx.get(), inLayer, ioGraphics, area);
}

void SmartComponent::paint(juce::Graphics& ioGraphics)
{
    PaintExcluding(ioGraphics, [&] {
        // Read again at each paint. The toolkit paints a parent before its children, so the
        // parent's answer is up to date by the time a child asks.
        if (SmartComponent* parent = GetSmartParent())
            mInsideCachedAncestor = parent->IsCachedRendering();
        if (mCachedImageValid && mCachedImage.isValid())
        {
            // Stretched to the current size, since the picture is captured at the display's
            // density and the component may have been resized since.
            ioGraphics.drawImage(mCachedImage, 0, 0, getWidth(), getHeight(), 0, 0, mCachedImage.getWidth(),
                                 mCachedImage.getHeight());
            return;
        }
        // The ancestor's picture already contains this component, so drawing it again would put it
        // there twice.
        if (mInsideCachedAncestor)
            return;
        mCachedImage = {};
        PaintEffects(ioGraphics, 0);
        PrepareForPaint();
        PaintContent(ioGraphics);
        PaintEffects(ioGraphics, 1);
    });
}

void SmartComponent::paintOverChildren(juce::Graphics& ioGraphics)
{
    if (mCachedImageValid && mCachedImage.isValid())
        return;
    PaintExcluding(ioGraphics, [&] {
        if (!mInsideCachedAncestor)
            PaintDebugFrame(ioGraphics);
    });
    if (!mInsideCachedAncestor)
        PaintEffects(ioGraphics, 2);
    if (mKeyboardFocusShown && hasKeyboardFocus(false))
        PaintKeyboardFocusRing(ioGraphics);
}

void SmartComponent::PaintKeyboardFocusRing(juce::Graphics& ioGraphics) const
{
    // Two pixels of a bright blue that no control of the pages uses for its
    // own state, over a dark edge: it stands out on dark panels and on the
    // orange of a lit tab alike.
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    if (area.getWidth() < 6.0f || area.getHeight() < 6.0f)
        return;
    ioGraphics.setColour(juce::Colour(0xFF0A141E));
    // The dark line covers the outermost pixel, centred at 0.5. The blue one is 2 wide and centred
    // 2 pixels in, so it covers the pixels from 1 to 3 and the two touch without overlapping.
    ioGraphics.drawRoundedRectangle(area.reduced(0.5f), 3.0f, 1.0f);
    ioGraphics.setColour(juce::Colour(kKeyboardFocusColour));
    ioGraphics.drawRoundedRectangle(area.reduced(2.0f), 2.5f, 2.0f);
}

// The disabled image goes before the hover image, so a disabled component under the mouse does not
// light up. Where the special image is missing, the plain background is used for that state.
std::string SmartComponent::GetCurrentBackgroundImageName() const
{
    if (!isEnabled() && HasNamedImage("disable-bg-image"))
        return "disable-bg-image";
    if (IsHovered() && HasNamedImage("bg-image-hover"))
        return "bg-image-hover";
    return "bg-image";
}

// Draws from back to front: look background, background image, noise, border, text, extra
// drawables, foreground. A valid override image replaces all of that. The look is fetched once, so
// one paint does not mix the parts of two looks.
void SmartComponent::PaintContent(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    if (mBackgroundOverride.isValid())
    {
        ioGraphics.drawImage(mBackgroundOverride, 0, 0, w, h, 0, 0, mBackgroundOverride.getWidth(),
                             mBackgroundOverride.getHeight());
        return;
    }
    const ADrawable& look = GetCurrentDrawable();
    look.PaintBackground(ioGraphics);
    const float s = GetRenderScale();
    // The inset on either side is twice the margin times the scale. With a margin of 4 at a scale
    // of 1.5 it is 12, which leaves 176 of a width of 200. The floor of zero below keeps a small
    // component from getting a negative area.
    const float mx = 2.0f * s * mBackgroundImageMarginX;
    const float my = 2.0f * s * mBackgroundImageMarginY;
    const juce::Rectangle<float> imageArea(mx, my, std::max(0.0f, static_cast<float>(w) - 2.0f * mx),
                                           std::max(0.0f, static_cast<float>(h) - 2.0f * my));
    const std::string name = GetCurrentBackgroundImageName();
    const std::string path = GetNamedImagePath(name);
    // With "bg-image-corners" a rounded look clips the image and the noise
    // to its shape, so neither sticks out past the rounded border.
    const bool clipCorners =
        mBackgroundImageCorners && look.GetRoundedCorners() != 0 && look.GetRoundedCornersSize() > 0.0f;
    const auto clipped = [&](const auto& inPaint) {
        if (!clipCorners)
        {
            inPaint();
            return;
        }
        const juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.reduceClipRegion(look.GetShapePath(std::nullopt).ToPath());
        inPaint();
    };
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
    {
        if (juce::Drawable* drawable = VorlakeImageManager::GetInstance()->GetDrawable(path))
        {
            // A monochrome vector image takes the look's text colour, transparent
            // black when none is set. The colour goes into a copy: replacing it
            // back in the shared cached drawable would also blacken any part
            // that was drawn in that colour from the start.
            juce::Colour colour = GetLookColour(kTextColour, GetCurrentLookState());
            if (colour.getAlpha() == 0)
                colour = juce::Colour(0x00000000u);
            const juce::Colour black(0xFF000000u);
            if (colour == black)
                drawable->drawWithin(ioGraphics, imageArea, juce::RectanglePlacement::centred, 1.0f);
            else
            {
                const std::unique_ptr<juce::Drawable> tinted = drawable->createCopy();
                tinted->replaceColour(black, colour);
                tinted->drawWithin(ioGraphics, imageArea, juce::RectanglePlacement::centred, 1.0f);
            }
        }
    }
    else
    {
        const juce::Image image = FindNamedImage(name);
        if (image.isValid())
            clipped([&] { ioGraphics.drawImage(image, imageArea, juce::RectanglePlacement::stretchToFit); });
    }
    if (const juce::Image noise = mBackgroundNoise ? FindNamedImage("bg-noise-texture") : juce::Image();
        noise.isValid())
        clipped([&] {
            ioGraphics.setTiledImageFill(noise, 0, 0, mNoiseAlpha);
            ioGraphics.fillRect(0, 0, w, h);
        });
    look.PaintBorder(ioGraphics);
    if ((mBuildFlags & 1) != 0 && getName() == "RootWindow")
    {
        ioGraphics.drawRect(0, 0, w, h, 1);
        ioGraphics.drawText(getName(), getLocalBounds(), juce::Justification::centred, true);
    }
    look.PaintText(ioGraphics);
    for (const auto& extra : mExtraDrawables)
        extra->Paint(ioGraphics);
    look.PaintForeground(ioGraphics);
}

void SmartComponent::PaintDisabledOverlay(juce::Graphics& ioGraphics)
{
    // Nothing is drawn while the component is enabled, or when the colour is unset or fully
    // transparent.
    if (isEnabled() || mDisableColour.getARGB() == kUnsetColour || mDisableColour.getAlpha() == 0)
        return;
    ioGraphics.setColour(mDisableColour);
    // The normal look's shape, whatever shape the disabled look gives itself.
    ioGraphics.fillPath(GetLook(kNormalLook).GetShape().ToPath());
}

void SmartComponent::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    if (!mDebugSelected)
        return;
    const juce::Path shape = GetLook(kNormalLook).GetShape().ToPath();
    ioGraphics.setColour(juce::Colour(static_cast<juce::uint8>(255), 0, 0, static_cast<juce::uint8>(51)));
    ioGraphics.fillPath(shape);
    ioGraphics.setColour(juce::Colour(0xFFFF0000u));
    ioGraphics.strokePath(shape, juce::PathStrokeType(3.0f));
}

// -- Render context and OpenGL ----------------------------------------------------------------

void SmartComponent::SetRenderContext(RenderContext* inContext)
{
    ADrawable::SetRenderContext(inContext);
    // Extra drawables are not part of the look, so the base class does not reach them. Child
    // components are not served here; they fetch the context through InheritRenderContext.
    for (const auto& extra : mExtraDrawables)
        extra->SetRenderContext(inContext);
}

// Without a smart parent the present context stays, which lets a root keep the one it was given. A
// parent must have its own context before its children inherit, or they receive null.
void SmartComponent::InheritRenderContext()
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    SetRenderContext(parent->GetRenderContext());
    RegisterOpenGLUse();
}

void SmartComponent::RegisterOpenGLUse()
{
    // Can switch the flag on but not off: one component without OpenGL must not cancel the use
    // that another sharing the context has registered.
    if (RenderContext* context = GetRenderContext())
        context->SetOpenGLActive(context->IsOpenGLActive() || IsOpenGLRendered());
}

void SmartComponent::PropagateToChildrenA()
{
    // Walks the toolkit's children and not the records, so smart children added without a record
    // are reached. The walk stops at a plain component, and smart ones below it are not visited.
    // PropagateToChildrenB goes the same way.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->PropagateToChildrenA();
}

void SmartComponent::PropagateToChildrenB()
{
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->PropagateToChildrenB();
}

// Draws this component's own OpenGL content, then its visible smart children, then a colour over
// all of them. The origin is the component's top-left corner within the root, with y pointing
// down; the turn to OpenGL's upward y happens in RenderChildOpenGL.
void SmartComponent::RenderOpenGL(juce::Point<int> inOrigin)
{
    using namespace juce::gl;
    if (SmartComponent* parent = GetSmartParent())
        mInsideCachedAncestor = parent->IsCachedRendering();
    RenderContext* context = GetRenderContext();
    if (mCachedImageValid || mInsideCachedAncestor || context == nullptr || IsDrawingSuspended())
        return;
    if (IsOpenGLRendered())
        RenderOpenGLContent();
    const int rootHeight = RenderRootHeight(*context);
    for (juce::Component* component : getChildren())
    {
        auto* child = dynamic_cast<SmartComponent*>(component);
        if (child != nullptr && child->isVisible())
            RenderChildOpenGL(*child, child->getBounds(), inOrigin, rootHeight);
    }
    if (mOpenGLOverlayColour.getAlpha() != 0)
    {
        context->ApplyRenderArea();
        glMatrixMode(GL_PROJECTION);
        // The projection is saved and restored around the overlay, which needs a plain pixel
        // projection of the component's size, so what is drawn afterwards keeps its own.
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, getWidth(), 0, getHeight(), -1, 1);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        glColor4f(mOpenGLOverlayColour.getFloatRed(), mOpenGLOverlayColour.getFloatGreen(),
                  mOpenGLOverlayColour.getFloatBlue(), mOpenGLOverlayColour.getFloatAlpha());
        glRectf(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
        glPopMatrix();
    }
}

int SmartComponent::RenderRootHeight(const RenderContext& inContext) const
{
    const juce::Component* root = inContext.GetRootComponent();
    // The render thread reads the view's size from the copy the message
    // thread published, not from the live component.
    const RenderContext::RenderCopy published = inContext.TakeRenderCopy();
    // A negative height tells RenderChildOpenGL that there is no root, which a height of 0 could
    // not do clearly.
    if (root == nullptr)
        return -1;
    return published.mRootHeight > 0 ? published.mRootHeight : root->getHeight();
}

// Places one child in the OpenGL target and renders it there. The render area, the context's
// transform and, for a rotated child, the modelview matrix are changed for the child and put back
// at the end, so an early return added in between would leave them wrong for its siblings.
void SmartComponent::RenderChildOpenGL(SmartComponent& ioChild, juce::Rectangle<int> inBounds,
                                       juce::Point<int> inOrigin, int inRootHeight)
{
    using namespace juce::gl;
    RenderContext* context = GetRenderContext();
    // Checked here as well as in RenderOpenGL: widgets that draw themselves
    // override that one.
    if (context == nullptr || ioChild.IsDrawingSuspended())
        return;
    // Without a root there is no target to place the child in: it renders at the origin.
    if (inRootHeight < 0)
    {
        ioChild.RenderOpenGL(inOrigin);
        return;
    }
    juce::Rectangle<float> bounds = inBounds.toFloat();
    if (ioChild.isTransformed())
        bounds = bounds.transformedBy(ioChild.getTransform());
    bounds = bounds.transformedBy(context->GetTransform());
    const int x = juce::roundToInt(bounds.getX());
    const int y = juce::roundToInt(bounds.getY());
    const int width = juce::roundToInt(bounds.getWidth());
    const int height = juce::roundToInt(bounds.getHeight());
    // OpenGL counts y from the bottom, so the area is given by its lower edge: with a root 600
    // high, an origin at y 100 and a child at y 50 that is 80 high, it is 600 - 150 - 80 = 370.
    juce::Rectangle<int> area(inOrigin.x + x, inRootHeight - (inOrigin.y + y) - height, width, height);
    context->PushRenderArea(area);
    const juce::AffineTransform saved = context->GetTransform();
    bool modelViewSaved = false;
    GLint matrixMode = GL_MODELVIEW;
    if (ioChild.isTransformed() && !ioChild.getTransform().isIdentity())
    {
        const juce::AffineTransform transform = ioChild.getTransform();
        // The translation is dropped because the child's transformed bounds have already placed
        // the area; keeping it would move the child's content a second time.
        if (ioChild.GetRotation() == 0.0f)
            context->AddTransform(transform.withAbsoluteTranslation(0.0f, 0.0f));
        else
        {
            // A rotated child's own drawing turns about the centre of its
            // area: the toolkit's transform only places the area.
            glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            const float halfWidth = static_cast<float>(width) / 2.0f;
            const float halfHeight = static_cast<float>(height) / 2.0f;
            glTranslatef(halfWidth, halfHeight, 0.0f);
            // The sign is turned because a positive angle goes clockwise on screen, where y points
            // down, and counter-clockwise in OpenGL.
            glRotatef(-ioChild.GetRotation(), 0.0f, 0.0f, 1.0f);
            glTranslatef(transform.getTranslationX() - halfWidth, transform.getTranslationY() - halfHeight, 0.0f);
            glMatrixMode(static_cast<GLenum>(matrixMode));
            modelViewSaved = true;
            context->AddTransform(transform);
        }
    }
    const auto& clip = context->GetClipStack().back();
    // An empty clip means that nothing of the child can be seen, so it is not rendered. The
    // restoring steps below still run, since the area has been pushed.
    if (clip.getWidth() > 0 && clip.getHeight() > 0)
    {
        if (ioChild.IsOpenGLRendered())
        {
            context->ApplyRenderArea();
            glEnable(GL_LINE_SMOOTH);
            glMatrixMode(GL_PROJECTION);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
            glLoadIdentity();
        }
        ioChild.RenderOpenGL({inOrigin.x + x, inOrigin.y + y});
    }
    if (modelViewSaved)
    {
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode));
    }
    // Restored before the next sibling is placed, which would otherwise get this child's transform
    // on top of its own.
    context->SetTransform(saved);
    context->PopRenderArea();
    // Popping changes the stack alone; the area now on top has to be applied again so that what
    // the parent draws next goes to its own place.
    if (ioChild.IsOpenGLRendered() && !context->GetClipStack().empty())
        context->ApplyRenderArea();
}

juce::Image SmartComponent::RenderToCachedImage()
{
    // The display nearest the corner when none holds it: a page sliding out
    // past the screen's edge is captured for its blur and its children are
    // hidden meanwhile, so without a capture the page would go blank for the
    // whole slide. Without any display there is nothing to capture for, and
    // the component paints itself.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    if (display == nullptr)
        return {};
    // At the display's density: a zoom between the component and the screen
    // draws the picture as it draws the component.
    const juce::Image snapshot = createComponentSnapshot(getLocalBounds(), true, static_cast<float>(display->scale));
    // A second image is needed because the view's background has to lie under the snapshot, while
    // the other OpenGL content goes over it. It starts fully transparent, at the snapshot's pixel
    // size.
    juce::Image image(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true, juce::NativeImageType());
    juce::Graphics g(image);
    // The view draws its OpenGL background under everything else.
    if (auto* view = dynamic_cast<ViewComp*>(this))
        view->CompositeViewBackground(g);
    g.drawImageAt(snapshot, 0, 0);
    CompositeOpenGLContent(g);
    return image;
}

const juce::Displays::Display* DisplayHoldingTopLeft(const juce::Component& inComponent)
{
    const juce::Point<int> corner = inComponent.getScreenPosition();
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(corner);
    // The toolkit answers with the nearest display when none contains the point, hence the extra
    // test. A corner just off the screen gives null here, although RenderToCachedImage accepts the
    // nearest display for it.
    return display != nullptr && display->totalArea.contains(corner) ? display : nullptr;
}

void CompositeOpenGLInto(juce::Graphics& ioGraphics, RenderContext& ioContext, const juce::Component& inComponent,
                         const std::function<void(int inRootHeight)>& inRender)
{
    using namespace juce::gl;
    juce::OpenGLContext* gl = ioContext.GetOpenGLContext();
    // A context that is already current is neither activated nor released here, since the code
    // that made it current still needs it. The caller has to make sure that the render context has
    // an OpenGL context.
    const bool madeCurrent = juce::OpenGLContext::getCurrentContext() != gl;
    if (madeCurrent && !gl->makeActive())
        return;
    juce::Rectangle<int> area = inComponent.getLocalBounds();
    // The component's children are placed from its own origin, whatever
    // transform the frame being drawn had reached.
    const juce::AffineTransform saved = ioContext.GetTransform();
    ioContext.SetTransform({});
    ioContext.PushRenderArea(area);
    ioContext.ApplyRenderArea();
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    const int rootHeight = ioContext.GetRootComponent() != nullptr ? ioContext.GetRootComponent()->getHeight() : 0;
    inRender(rootHeight);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The pixels are read while the context is still current, because OpenGL calls have no effect
    // defined without one. The drawing below works on the image in memory and needs no context.
    ioContext.ReadBackFramebuffer();
    ioContext.PopRenderArea();
    ioContext.SetTransform(saved);
    if (madeCurrent)
        juce::OpenGLContext::deactivateCurrentContext();
    juce::Rectangle<int> clip = ioGraphics.getClipBounds();
    if (clip.getY() < 0)
        clip.setTop(0);
    const juce::Image& offscreen = ioContext.GetOffscreenImage();
    if (ioGraphics.isClipEmpty() || !offscreen.isValid())
        return;
    const juce::Image section = offscreen.getClippedImage(clip);
    // Turns the picture upright, as OpenGL delivers the bottom row first: y becomes height - y, so
    // in a clip 100 high the row edge at 0 goes to 100 and the one at 100 to 0.
    ioGraphics.drawImageTransformed(
        section, juce::AffineTransform(1.0f, 0.0f, 0.0f, 0.0f, -1.0f, static_cast<float>(clip.getHeight())));
}

void SmartComponent::CompositeOpenGLContent(juce::Graphics& ioGraphics)
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr || context->GetOpenGLContext() == nullptr || !context->IsOpenGLActive() || !UsesOpenGL())
        return;
    // The origin puts the component in the lower left corner of the target, where its area was
    // pushed. With a root 800 high and a component 300 high it is 500, and a child at y 20 that is
    // 40 high lands at 800 - 520 - 40 = 240, the same as 300 - 20 - 40.
    CompositeOpenGLInto(ioGraphics, *context, *this, [this](int inRootHeight) {
        if (isVisible())
            RenderOpenGL({0, std::max(0, inRootHeight - getHeight())});
    });
}

void SmartComponent::TriggerOpenGLRepaint()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr || !isVisible() || !isShowing())
        return;
    if (juce::OpenGLContext* gl = context->GetOpenGLContext())
        gl->triggerRepaint();
}

// Takes over the source's attributes and effects. Size and render context are filled in only where
// this component has none. Effects already here stay when the source has none.
void SmartComponent::CopyLookFrom(const SmartComponent& inSource)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        setSize(inSource.getWidth(), inSource.getHeight());
    if (GetRenderContext() == nullptr)
        SetRenderContext(inSource.GetRenderContext());
    // The look only: position, size and title stay this component's own.
    const ADrawable probe;
    // The names come from a plain drawable, so attributes that just a component adds are not in
    // the list and are not copied. Values that are equal already are not set again, which saves
    // the change handling for them.
    for (const auto& [name, accessor] : probe.GetAttributes().GetMap())
    {
        if ((accessor.mFlags & AttributeAccessor::kNotCopied) != 0)
            continue;
        const AttributeValue value = inSource.GetAttributeValue(name);
        if (!(GetAttributeValue(name) == value))
            SetAttributeValue(name, value);
    }
    if (inSource.mComponentFx != nullptr)
        ComponentFXStack::CopyTo(*inSource.mComponentFx, *this, mComponentFx);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
