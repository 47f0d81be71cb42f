/*
 * Keeps the preset loader's display and the preset manager's current preset in step, in both
 * directions. Changes reported by the manager go to the loader through ShowCurrentPreset, and a
 * pick goes from the loader to the manager through LoadPickedPreset. The link owns neither: the
 * manager must outlive it, while the loader may be deleted earlier, after which mLoader is null
 * and the handlers do nothing.
 */
#include "controller/gui/actions/CurrentPresetLink.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetManagerHelpers.h"

#include "basictools/Exception.h"

namespace Vorlake::KYV
{
using JuceVorlakeLib::DeclarativeUI::SmartComponent;
using JuceVorlakeLib::DeclarativeUI::UIBuilder;

CurrentPresetLink::CurrentPresetLink(const std::string& inName, JuceVorlakeLib::IPresetManager& ioManager,
                                     JuceVorlakeLib::PresetLoaderComponent& ioLoader)
    : ISmartComponentListener(inName), mManager(ioManager), mLoader(&ioLoader)
{
    // The slot ignores its text argument; the pick is read from the loader's pop-up menu when the
    // slot runs.
    RegisterSlot<void(const std::string&)>("LoadPickedPreset", [this](const std::string&) { LoadPickedPreset(); });
    mLoader->AddListener(this);
    mManager.AddListener(this);
    ShowCurrentPreset();
}

CurrentPresetLink::~CurrentPresetLink()
{
    mManager.RemoveListener(this);
    if (mLoader != nullptr)
        mLoader->RemoveListener(this);
}

std::unique_ptr<CurrentPresetLink> CurrentPresetLink::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    const std::string name = JuceVorlakeLib::DeclarativeUI::XMLUtils::GetRequiredAttribute(ioBuilder.GetShared(),
                                                                                           "loader", &inNode, nullptr);
    SmartComponent* root = ioBuilder.GetRootComponent();
    // A missing root, an unknown name and a component of another type all end as null here, so one
    // check covers them.
    auto* loader =
        dynamic_cast<JuceVorlakeLib::PresetLoaderComponent*>(root != nullptr ? root->FindChild(name, true) : nullptr);
    if (loader == nullptr)
        KYV_THROW("currentpresetlink ", inName, ": no preset loader named ", name);
    return std::make_unique<CurrentPresetLink>(inName, JuceVorlakeLib::GetBuilderPresetManager(ioBuilder), *loader);
}

void CurrentPresetLink::LoadPickedPreset()
{
    if (mLoader == nullptr)
        return;
    // The id is copied, so it stays the same throughout the load even if the menu's selection
    // changes meanwhile.
    const JuceVorlakeLib::PresetDataId picked = mLoader->GetPopupMenu().mSelectedPreset;
    // A pick that cannot load leaves the current preset, and shows it again.
    if (!JuceVorlakeLib::LoadPresetOfId(mManager, picked))
        ShowCurrentPreset();
}

void CurrentPresetLink::ShowCurrentPreset()
{
    if (mLoader == nullptr)
        return;
    mLoader->ShowPreset(mManager.GetCurrentPreset().mId);
    mLoader->RefreshName();
}

void CurrentPresetLink::OnPresetModified(const JuceVorlakeLib::PresetDataId& /*inId*/, int inPart, int /*inEntry*/)
{
    // Only changes in part 0 count. The preset itself is still the same one, so refreshing the
    // name is enough.
    if (mLoader != nullptr && inPart == 0)
        mLoader->RefreshName();
}

void CurrentPresetLink::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Forgetting the pointer here also keeps the destructor from calling RemoveListener on a
    // deleted loader.
    if (inComponent == mLoader)
        mLoader = nullptr;
}

} // namespace Vorlake::KYV
