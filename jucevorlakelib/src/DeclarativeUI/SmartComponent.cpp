#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

SmartComponent::SmartComponent(const juce::String& inName) : juce::Component(inName) {}

const AttributesTable& SmartComponent::GetAttributes() const
{
    // The widget attributes (and the image attributes among them) are declared
    // by the widget layer that reads them.
    static const AttributesTable table("SmartComponent");
    return table;
}

SmartComponent* SmartComponent::FindChild(std::string_view inName, bool inRecursive) const
{
    const juce::String name(inName.data(), inName.size());
    for (juce::Component* child : getChildren())
        if (child->getName() == name)
            if (auto* smart = dynamic_cast<SmartComponent*>(child))
                return smart;
    if (!inRecursive)
        return nullptr;
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            if (SmartComponent* found = smart->FindChild(inName, true))
                return found;
    return nullptr;
}

std::string SmartComponent::GetNamedImagePath(const std::string& inImageName) const
{
    const auto it = mNamedImagePaths.find(inImageName);
    return it == mNamedImagePaths.end() ? std::string() : it->second;
}

bool SmartComponent::LoadNamedImage(const std::string& inImageName, const std::string& inPath, int /*inFlag*/)
{
    if (inPath == "NO_IMAGE")
    {
        mNamedImagePaths.erase(inImageName);
        return true;
    }
    mNamedImagePaths[inImageName] = inPath;
    return true;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
