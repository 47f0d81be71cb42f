// The widget base of the declarative UI, as far as the build context, the
// attribute tables and reference positions need it so far. The widget issues
// extend this class (children, drawing, signals, slots, events) in place.
#pragma once

#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent : public juce::Component, public Slots, public Signals, public AttributesHolder
{
public:
    explicit SmartComponent(const juce::String& inName = {});
    ~SmartComponent() override = default;

    const AttributesTable& GetAttributes() const override;

    // The descendant of that name (children first, then their subtrees when
    // recursive), or null.
    SmartComponent* FindChild(std::string_view inName, bool inRecursive) const;

    // The display scale of the widget's render context; 1 without one.
    virtual float GetRenderScale() const { return 1.0f; }
    // The outline that shadows follow, in local coordinates: the whole shape,
    // or (inner) the part inside the border. The plain widget is its bounds.
    virtual juce::Path GetEffectShape(bool /*inInner*/) const
    {
        juce::Path path;
        path.addRectangle(getLocalBounds().toFloat());
        return path;
    }

    // The resource path of the named image (empty when none is loaded).
    std::string GetNamedImagePath(const std::string& inImageName) const;
    // Records the named image's path; "NO_IMAGE" clears it. The image manager
    // that loads the pixels comes with the drawing layer.
    bool LoadNamedImage(const std::string& inImageName, const std::string& inPath, int inFlag);

private:
    std::map<std::string, std::string, std::less<>> mNamedImagePaths;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
