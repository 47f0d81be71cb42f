/*
 * Shows a preset name and turns a press into a new selection. Create takes the builder's preset
 * manager and hands it to CreateFromXml, which reads the attributes and builds the widget. A press
 * then runs the popup menu, and a pick goes through SetPreset, which updates the text and emits
 * kComponentChanged. The current preset and part are kept in the popup menu object, so the press,
 * the hover text and RefreshName work from the same selection. The mouse and enablement handlers
 * run their bodies through Guarded.
 */
#include "Preset/PresetLoaderComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/PresetPartNaming.h"

#include <map>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

PresetLoaderComponent::PresetLoaderComponent(const std::string& inName, IPresetManager* inManager, int inMode,
                                             bool inDisplayMultiChild)
    : SmartComponent(inName), mPresetManager(inManager),
      mPopupMenu(std::make_unique<PresetPopupMenu>(inManager, inMode, inDisplayMultiChild))
{
    // Both signals carry one string: the popup signal sends the widget's name, the hover signal
    // sends the text to show.
    RegisterSignal<void(const std::string&)>("PresetLoader_OpenPopup", &mOpenPopupSignal);
    RegisterSignal<void(const std::string&)>("CurrentPresetNameHovered", &mHoveredNameSignal);
}

PresetLoaderComponent::~PresetLoaderComponent() = default;

std::unique_ptr<PresetLoaderComponent>
PresetLoaderComponent::CreateFromXml(const XmlNode& inNode, const std::string& inName, IPresetManager* inManager)
{
    static const std::map<std::string, int, std::less<>> kModes = {
        {"single", PresetPopupMenu::kLoadSingle},
        {"multi", PresetPopupMenu::kLoadMulti},
        {"all", PresetPopupMenu::kLoadAll},
    };
    int mode = PresetPopupMenu::kLoadAll;
    if (XMLUtils::GetAttribute("mode", &inNode, nullptr) != nullptr)
    {
        const auto found = kModes.find(XMLUtils::GetStringAttribute("mode", &inNode, nullptr, ""));
        mode = found != kModes.end() ? found->second : PresetPopupMenu::kLoadAll;
    }
    const bool displayMultiChild = XMLUtils::GetBoolAttribute("display-multi-child", &inNode, nullptr, true);
    auto loader = std::make_unique<PresetLoaderComponent>(inName, inManager, mode, displayMultiChild);
    // Listeners and click signals fire on the press: the menu opens on it.
    loader->SetClickOnMouseDown(true);
    if (XMLUtils::GetAttribute("display-preset-name", &inNode, nullptr) != nullptr)
        loader->mDisplayPresetName = XMLUtils::GetBoolAttribute("display-preset-name", &inNode, nullptr, true);
    return loader;
}

std::unique_ptr<SmartComponent> PresetLoaderComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    // The address comes from a reference, so the manager is not null on this path. A direct call
    // of CreateFromXml may pass any pointer, which is why RefreshName tests it.
    return CreateFromXml(inNode, inName, &GetBuilderPresetManager(ioBuilder));
}

void PresetLoaderComponent::SetPreset(const PresetPopupMenuItem& inItem, bool inNotify)
{
    // Stored before the Emit below, so a handler that reads the selection through GetPopupMenu()
    // already finds the new preset.
    mPopupMenu->mSelectedPreset = inItem.mPreset;
    if (mDisplayPresetName)
        SetText(inItem.mPreset.mName);
    repaint();
    if (inNotify)
        Emit(kComponentChanged, getName().toStdString());
}

void PresetLoaderComponent::ShowPreset(const PresetDataId& inPreset)
{
    mPopupMenu->mSelectedPreset = inPreset;
    if (mDisplayPresetName)
        SetText(inPreset.mName);
    repaint();
}

void PresetLoaderComponent::RefreshName()
{
    if (mDisplayPresetName && mPresetManager != nullptr)
    {
        const std::string marker = mPresetManager->GetModifiedMarker();
        const std::string text = GetText();
        // Looking at the last character keeps repeated calls from stacking markers: with the
        // marker "*", "Bass" becomes "Bass*" and a second call leaves it alone. An empty text is
        // rebuilt from the selected preset's name.
        if (!text.empty())
        {
            if (std::string(1, text.back()) != marker)
                SetText(text + marker);
        }
        else
            SetText(mPopupMenu->mSelectedPreset.mName + marker);
    }
    repaint();
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    // The menu throws without a browser controller: logged, the click ends. Let
    // through, the exception would unwind out of the toolkit's mouse handler
    // into the host's event loop and end the host process (and the user's
    // unsaved project with it).
    Guarded("mouseDown", [&] {
        if (!isEnabled() && !GetReactToMouseWhenDisabled())
            return;
        // Goes out before the menu is shown, so listeners run ahead of the user's choice, even
        // when nothing is picked afterwards.
        mOpenPopupSignal(getName().toStdString());
        SmartComponent::mouseDown(inEvent);
        // The returned id only tells whether something was picked. The pick itself is read back
        // from the menu's selection members, and an id of 0 or less leaves the widget as it was
        // and emits nothing.
        const int id = mPopupMenu->ShowPopupMenu(PresetPopupMenu::kPacksMenu, true);
        if (id > 0)
            SetPreset({mPopupMenu->mSelectedPreset, mPopupMenu->mSelectedPart}, true);
    });
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent& /*inEvent*/)
{
    Guarded("mouseEnter", [&] {
        // The name comes from the selection and not from the displayed text, so a marker added by
        // RefreshName does not show up here. A multi preset also gets a space and the name of its
        // selected part.
        const PresetDataId& shown = mPopupMenu->mSelectedPreset;
        std::string text = shown.mName;
        if (shown.mMode == PresetDataId::eMode_Multi)
            text += " " + GetPartDisplayName(static_cast<std::uint32_t>(mPopupMenu->mSelectedPart),
                                             static_cast<std::uint32_t>(shown.mInstrumentId))
                              .second;
        mHoveredNameSignal(text);
    });
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent& /*inEvent*/)
{
    // The empty text tells listeners that the hover has ended.
    Guarded("mouseExit", [&] { mHoveredNameSignal(std::string()); });
}

void PresetLoaderComponent::enablementChanged()
{
    Guarded("enablementChanged", [this] {
        const juce::Colour colour = isEnabled() ? juce::Colour(kUnsetColour) : mDisableColour;
        // The flag covers the first call: a default-constructed mAppliedForeground could equal the
        // wanted colour, and the colour would then not be set at all. Later calls set it only on a
        // change, while the signal and the repaint below happen each time.
        if (!mForegroundApplied || colour != mAppliedForeground)
        {
            mForegroundApplied = true;
            mAppliedForeground = colour;
            SetForegroundColour(colour);
        }
        Emit(kEnablementChanged, isEnabled() ? 1 : 0);
        repaint();
    });
}

// A builder made without a preset manager (the stand-alone GUI tool, a bare
// library builder) would hand these widgets a null reference, and their first
// preset call would crash the process: the stand-alone preview model's
// manager stands in.
IPresetManager& GetBuilderPresetManager(UIBuilder& ioBuilder)
{
    IPresetManager* manager = ioBuilder.GetShared().mPresetManager;
    return manager != nullptr ? *manager : *BasicPresetManager::GetInstance();
}

} // namespace Vorlake::JuceVorlakeLib
