/*
 * Resolves what a drawable does not hold itself by climbing its parent chain, and converts bounds
 * to fractions of a reference rectangle and back. Setters store on this object alone; lookups such
 * as GetRenderContext and GetReferenceBounds start there and climb until a drawable has a value.
 * SetBounds and SetReferenceBounds work in either order, since bounds stay in pixels until a
 * usable reference arrives. Parent, context and handler are raw pointers that are never deleted
 * here, so they must outlive their use, and the parent chain must not loop.
 */
#include "graphics/IDrawable.h"

#include "graphics/DrawableReading.h"
#include "graphics/RenderContext.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

bool DrawableShape::IsSet() const
{
    return mKind != kRectangle || mBounds != juce::Rectangle<float>();
}

juce::Path DrawableShape::ToPath() const
{
    if (mKind == kPath)
        return mPath;
    juce::Path path;
    if (mKind == kEllipse)
        path.addEllipse(mBounds);
    else
        path.addRectangle(mBounds);
    return path;
}

bool DrawableShape::operator==(const DrawableShape& inOther) const
{
    // The path takes part only when both shapes are paths, so an mPath left over from an earlier
    // kind does not make two equal rectangles differ.
    return mKind == inOther.mKind && mBounds == inOther.mBounds && (mKind != kPath || mPath == inOther.mPath);
}

juce::Colour ColourFromHexText(std::string_view inText)
{
    // strtoul needs a terminating zero, which a string_view does not promise.
    const std::string text(inText);
    char* end = nullptr;
    // strtoul sets errno only on failure, so an old ERANGE would otherwise reject a good colour.
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // The explicit limit matters where unsigned long has 64 bits; with 32 bits ERANGE catches the
    // overflow. Six digits pass, but "336699" gives 00336699, whose alpha is 0.
    if (end == text.c_str() || errno == ERANGE || value > 0xFFFFFFFFul)
        return juce::Colour(0x00FFFFFFu);
    return juce::Colour(static_cast<juce::uint32>(value));
}

IDrawable::IDrawable(std::string inName) : mName(std::move(inName)) {}

void IDrawable::SetParentDrawable(IDrawable* inParent)
{
    mParent = inParent;
}

void IDrawable::SetRenderContext(RenderContext* inContext)
{
    mRenderContext = inContext;
}

void IDrawable::SetRepaintHandler(RepaintHandler* inHandler)
{
    mRepaintHandler = inHandler;
}

RenderContext* IDrawable::GetRenderContext() const
{
    // Climbs through the virtual GetParentDrawable, so an override of it redirects the
    // inheritance.
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParentDrawable())
        if (drawable->mRenderContext != nullptr)
            return drawable->mRenderContext;
    return nullptr;
}

IDrawable::RepaintHandler* IDrawable::GetRepaintHandler() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParentDrawable())
        if (drawable->mRepaintHandler != nullptr)
            return drawable->mRepaintHandler;
    return nullptr;
}

float IDrawable::GetRenderScale() const
{
    const RenderContext* context = GetRenderContext();
    return context != nullptr ? context->GetScaleFactor() : 1.0f;
}

void IDrawable::NotifyChanged()
{
    if (RepaintHandler* handler = GetRepaintHandler())
        handler->OnDrawableChanged(this);
}

juce::Rectangle<float> IDrawable::GetReferenceBounds() const
{
    const IDrawable* supplier = FindSupplier(this, &IDrawable::mReferenceBounds);
    return supplier != nullptr ? *supplier->mReferenceBounds : juce::Rectangle<float>();
}

juce::Rectangle<float> IDrawable::GetDrawBounds() const
{
    if (mAbsoluteBounds)
        return *mAbsoluteBounds;
    const juce::Rectangle<float> reference = GetReferenceBounds();
    // Fractions are inherited, while the pixel bounds tested above are only this drawable's own.
    // The result is copied because Effective returns a reference and the default dies with this
    // statement.
    const juce::Rectangle<float> relative = Effective(this, &IDrawable::mRelativeBounds, {0.0f, 0.0f, 1.0f, 1.0f});
    return {reference.getWidth() * relative.getX(), reference.getHeight() * relative.getY(),
            reference.getWidth() * relative.getWidth(), reference.getHeight() * relative.getHeight()};
}

void IDrawable::SetBounds(juce::Rectangle<float> inBounds)
{
    const juce::Rectangle<float> reference = GetReferenceBounds();
    if (reference.getWidth() > 0 && reference.getHeight() > 0)
    {
        // With a 200x100 reference, (50, 20, 100, 40) is stored as (0.25, 0.2, 0.5, 0.4); once the
        // reference is 400x200, GetDrawBounds answers (100, 40, 200, 80).
        mRelativeBounds = juce::Rectangle<float>(
            inBounds.getX() / reference.getWidth(), inBounds.getY() / reference.getHeight(),
            inBounds.getWidth() / reference.getWidth(), inBounds.getHeight() / reference.getHeight());
        // GetDrawBounds prefers absolute bounds, so a stale value would hide the new fractions.
        mAbsoluteBounds.reset();
    }
    else
    {
        mAbsoluteBounds = inBounds;
        mRelativeBounds.reset();
    }
}

void IDrawable::SetReferenceBounds(juce::Rectangle<float> inBounds)
{
    // Stored first because SetBounds below reads it back through GetReferenceBounds.
    mReferenceBounds = inBounds;
    if (mAbsoluteBounds)
    {
        juce::Rectangle<float> bounds = *mAbsoluteBounds;
        // A size that is not positive takes the full reference size: (0, 5, 0, 20) against 200x100
        // becomes 200 wide and is stored as (0, 0.05, 1, 0.2). The negated test also catches NaN.
        if (!(bounds.getWidth() > 0))
            bounds.setWidth(inBounds.getWidth());
        if (!(bounds.getHeight() > 0))
            bounds.setHeight(inBounds.getHeight());
        SetBounds(bounds);
    }
}

void IDrawable::ReadBoundsFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                  const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix)
{
    SetBoundsFromAttributes(ReadBoundsAttributes(inNode, inStyleNode, inShared, inPrefix));
}

IDrawable::BoundsAttributes IDrawable::ReadBoundsAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                                                            const DeclarativeUI::BasicShared& inShared,
                                                            std::string_view inPrefix)
{
    return {DrawableReading::ReadFloat("x", inPrefix, inNode, inStyleNode, inShared),
            DrawableReading::ReadFloat("y", inPrefix, inNode, inStyleNode, inShared),
            DrawableReading::ReadFloat("w", inPrefix, inNode, inStyleNode, inShared),
            DrawableReading::ReadFloat("h", inPrefix, inNode, inStyleNode, inShared)};
}

void IDrawable::SetBoundsFromAttributes(const BoundsAttributes& inAttributes)
{
    const auto& [x, y, w, h] = inAttributes;
    // Leaves earlier or inherited bounds in force when nothing was given.
    if (!x && !y && !w && !h)
        return;
    const juce::Rectangle<float> reference = GetReferenceBounds();
    const float left = x.value_or(0.0f);
    const float top = y.value_or(0.0f);
    // With a 200x100 reference, x = 20 alone gives (20, 0, 180, 100).
    SetBounds({left, top, w.value_or(reference.getWidth() - left), h.value_or(reference.getHeight() - top)});
}

const DeclarativeUI::AttributeAccessor& IDrawable::GetAttribute(const DeclarativeUI::AttributesTable& inTable,
                                                                std::string_view inName)
{
    const DeclarativeUI::AttributeAccessor* accessor = inTable.Find(inName);
    if (accessor == nullptr)
        throw std::out_of_range("attribute " + std::string(inName) + " not found.");
    return *accessor;
}

DeclarativeUI::AttributeValue IDrawable::GetAttributeValue(std::string_view inName) const
{
    const DeclarativeUI::AttributeAccessor& accessor = GetAttribute(GetAttributes(), inName);
    // The name is known here, since GetAttribute throws std::out_of_range otherwise; only the
    // getter is absent.
    if (!accessor.mGetter)
        throw std::bad_function_call();
    return accessor.mGetter(*this);
}

void IDrawable::SetAttributeValue(std::string_view inName, const DeclarativeUI::AttributeValue& inValue)
{
    const DeclarativeUI::AttributeAccessor& accessor = GetAttribute(GetAttributes(), inName);
    if (!accessor.mSetter)
        throw std::bad_function_call();
    accessor.mSetter(*this, inValue);
}

} // namespace Vorlake::JuceVorlakeLib
