// The base of every drawable: a paintable element whose look comes from GUI XML
// attributes. Every drawing property is optional; a drawable that does not set
// one takes it from its parent drawable, transitively. That is how the hover
// and disabled looks of a widget inherit from its normal look, and how each
// part of a composite inherits from the same part of the parent composite.
//
// Geometry: the owner gives a reference rectangle; the drawable's own bounds
// are fractions of it (or pixels while no usable reference exists), and its
// draw bounds are local to the reference (the reference origin is not added).
//
// Lengths (thickness, dash length, font size, corner size, border offset) are
// stored in design units as the XML gives them; getters answer rendered pixels
// (times the scale factor of the render context) and setters take rendered
// pixels. UI thread only.
#pragma once

#include "DeclarativeUI/AttributesTable.h"

#include "basictools/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
class RenderContext;
namespace DeclarativeUI
{
class BasicShared;
}

// The shape a fill or stroke drawable paints.
struct DrawableShape
{
    enum Kind
    {
        kRectangle = 0,
        kEllipse = 1,
        kPath = 2
    };

    int mKind = kRectangle;
    juce::Path mPath;               // kPath only (non-zero winding)
    juce::Rectangle<float> mBounds; // the rectangle, or what the path was built for

    // Differs from the default shape: every ellipse and path, a non-empty rectangle.
    bool IsSet() const;
    // The path, the inscribed ellipse or the bounds rectangle.
    juce::Path ToPath() const;
    bool operator==(const DrawableShape& inOther) const;
    bool operator!=(const DrawableShape& inOther) const { return !(*this == inOther); }
};

// The colour of a hexadecimal ARGB text ("ff336699", "0xff336699", leading
// blanks allowed). No digits or out of range: transparent white (00FFFFFF).
juce::Colour ColourFromHexText(std::string_view inText);

class IDrawable : public DeclarativeUI::AttributesHolder
{
public:
    // Told after a property of a drawable changed (SmartComponent repaints
    // when the drawable is one it shows).
    class RepaintHandler
    {
    public:
        virtual ~RepaintHandler() = default;
        virtual void OnDrawableChanged(IDrawable* inDrawable) = 0;
    };

    explicit IDrawable(std::string inName = {});
    // Copies every field: the parent, handler and context pointers and the
    // is-set state of every property included.
    IDrawable(const IDrawable&) = default;
    IDrawable& operator=(const IDrawable&) = default;
    ~IDrawable() override = default;

    virtual void Paint(juce::Graphics& ioGraphics) const = 0;
    // Reads the drawable's attributes, each named inPrefix + name, on the node
    // then on the style node (which may be null). A malformed attribute throws
    // CException; what was read before it stays applied.
    virtual void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                             const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix,
                             bool inReadBounds) = 0;
    // prefix + "x", "y", "w", "h"; nothing when none is present. A missing
    // width or height extends to the reference's right or bottom edge.
    virtual void ReadBoundsFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                   const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix);
    // Those four attributes as written, each empty when absent: kept by an
    // owner that reads them before its reference has a size.
    struct BoundsAttributes
    {
        std::optional<float> mX;
        std::optional<float> mY;
        std::optional<float> mW;
        std::optional<float> mH;
    };
    static BoundsAttributes ReadBoundsAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                                                 const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix);
    // The bounds they give against the current reference, as ReadBoundsFromXML
    // sets them.
    void SetBoundsFromAttributes(const BoundsAttributes& inAttributes);
    // Absolute bounds given before any reference become relative here.
    virtual void SetReferenceBounds(juce::Rectangle<float> inBounds);
    // Stored relative to the reference rectangle when it has a positive size,
    // else as absolute pixels.
    virtual void SetBounds(juce::Rectangle<float> inBounds);
    virtual void SetParentDrawable(IDrawable* inParent);
    virtual IDrawable* GetParentDrawable() const { return mParent; }
    virtual void SetRenderContext(RenderContext* inContext);
    virtual void SetRepaintHandler(RepaintHandler* inHandler);

    const std::string& GetName() const { return mName; }
    void SetName(std::string inName) { mName = std::move(inName); }

    // The rectangle the drawable paints in, local to the reference rectangle.
    juce::Rectangle<float> GetDrawBounds() const;
    // Own, else the first set up the parent chain, else empty.
    juce::Rectangle<float> GetReferenceBounds() const;
    // Own, else the first non-null up the parent chain, else null.
    RenderContext* GetRenderContext() const;
    RepaintHandler* GetRepaintHandler() const;
    // The scale factor of GetRenderContext(); 1 without one.
    float GetRenderScale() const;

    // Tells the repaint handler (own or inherited) that this drawable changed.
    void NotifyChanged();

    // -- The attribute table's name lookup -------------------------------------
    // The accessor of that name; throws std::out_of_range "attribute NAME not
    // found." when the table has none.
    static const DeclarativeUI::AttributeAccessor& GetAttribute(const DeclarativeUI::AttributesTable& inTable,
                                                                std::string_view inName);
    // The effective value of the named attribute, and its setter (throw as above,
    // and as the value conversions do).
    DeclarativeUI::AttributeValue GetAttributeValue(std::string_view inName) const;
    void SetAttributeValue(std::string_view inName, const DeclarativeUI::AttributeValue& inValue);

protected:
    // The drawable of class D that supplies a property: this one when its own
    // optional is set, else the nearest parent of the same class that has it
    // set; null when none does.
    template <class D, typename T>
    static const D* FindSupplier(const D* inStart, std::optional<T> D::*inMember)
    {
        for (const D* drawable = inStart; drawable != nullptr;
             drawable = dynamic_cast<const D*>(drawable->GetParentDrawable()))
            if ((drawable->*inMember).has_value())
                return drawable;
        return nullptr;
    }
    // The effective value of a property: own, inherited, else the default.
    template <class D, typename T>
    static const T& Effective(const D* inStart, std::optional<T> D::*inMember, const T& inDefault)
    {
        const D* supplier = FindSupplier(inStart, inMember);
        return supplier != nullptr ? *(supplier->*inMember) : inDefault;
    }
    // A scaled length: the effective value times the render scale of the
    // drawable that supplies it; the default unscaled.
    template <class D>
    static float EffectiveScaled(const D* inStart, std::optional<float> D::*inMember, float inDefault)
    {
        const D* supplier = FindSupplier(inStart, inMember);
        return supplier != nullptr ? *(supplier->*inMember) * supplier->GetRenderScale() : inDefault;
    }
    // The setter rule: stores and notifies unless the property already holds
    // exactly this value. Answers whether it stored.
    template <typename T>
    bool Assign(std::optional<T>& ioProperty, const T& inValue)
    {
        if (ioProperty.has_value() && *ioProperty == inValue)
            return false;
        ioProperty = inValue;
        NotifyChanged();
        return true;
    }
    // A length given in rendered pixels, stored in design units.
    bool AssignScaled(std::optional<float>& ioProperty, float inRenderedValue)
    {
        return Assign(ioProperty, inRenderedValue / GetRenderScale());
    }

private:
    IDrawable* mParent = nullptr;
    RepaintHandler* mRepaintHandler = nullptr;
    RenderContext* mRenderContext = nullptr;
    std::string mName;
    std::optional<juce::Rectangle<float>> mReferenceBounds;
    std::optional<juce::Rectangle<float>> mRelativeBounds;
    std::optional<juce::Rectangle<float>> mAbsoluteBounds;
};

} // namespace Vorlake::JuceVorlakeLib
