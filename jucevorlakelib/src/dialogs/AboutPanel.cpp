/*
 * Fills the about box's text children from constants fixed when the program is built, keeps the
 * box hidden until it is asked for, and closes it on a click on either content part. The children
 * are looked up once they are loaded, and the panel registers itself as listener of the content
 * parts until its destructor. Opening goes through the builder, which finds the panel by its
 * title.
 */
#include "dialogs/AboutPanel.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetParamWrapper.h"

#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;

std::string BuildInformation::Version()
{
    return kProductVersionText;
}

std::string BuildInformation::BuildTime()
{
    return std::string(__DATE__) + "-" + __TIME__;
}

std::string BuildInformation::BuildNumber()
{
    const std::string version = Version();
    return version.substr(version.find_last_of('.') + 1);
}

AboutPanel::AboutPanel(const std::string& inTitle)
    : ATopLevelComponent(inTitle, kCloseOnClick | kCloseOnEscape | kDarkeningParent | kCenterOnOpening),
      ISmartComponentListener("AboutPanel")
{
}

AboutPanel::~AboutPanel()
{
    // Either part is null when the XML has none or the children were never loaded.
    for (SmartComponent* content : {mContent, mScrollableContent})
        if (content != nullptr)
            content->RemoveListener(this);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // Closed until the about box is asked for.
    setVisible(false);
    // Child names start with the panel's own name: a panel named "AboutPanel" fills
    // "AboutPanel_Version".
    const std::string name = getName().toStdString();
    const std::pair<const char*, std::string> texts[] = {
        {"_Version", BuildInformation::Version()},
        {"_Name", BuildInformation::ProductName()},
        {"_BuildArch", "(" + BuildInformation::Architecture() + ")"},
        {"_BuildTime", BuildInformation::BuildTime() + "_" + BuildInformation::BuildNumber()},
    };
    // A text the XML gave stays.
    for (const auto& [suffix, text] : texts)
        if (SmartComponent* child = FindChild(name + suffix, true); child != nullptr && child->GetText().empty())
            child->SetText(text);
    mContent = FindChild(kContentName, false);
    mScrollableContent = FindChild(kScrollableContentName, true);
    for (SmartComponent* content : {mContent, mScrollableContent})
        if (content != nullptr)
            content->AddListener(this);
}

void AboutPanel::onSmartComponentClicked(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    CloseComponent();
}

void DeclarativeUI::UIBuilder::OpenAboutBox()
{
    if (auto* panel = dynamic_cast<AboutPanel*>(FindComponent(AboutPanel::kTitle)))
        panel->OpenComponent();
    else
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "No component called AboutPanel");
}

} // namespace Vorlake::JuceVorlakeLib
