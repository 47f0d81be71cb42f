// The about box: a top-level component of the GUI XML that fills its version,
// name, architecture and build-time texts and closes when its content is
// clicked.
#pragma once

#include "DeclarativeUI/Builder/BuilderBases.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{

// What the build compiled in.
struct BuildInformation
{
    // Four numbers; the last is the build number.
    static std::string Version();
    static std::string ProductName() { return "KYV V"; }
    static std::string Architecture() { return "x64"; }
    // "Mmm dd yyyy-hh:mm:ss", as the compiler writes its date and time.
    static std::string BuildTime();
    static std::string BuildNumber();
};

class AboutPanel : public DeclarativeUI::ATopLevelComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kTitle = "AboutPanel";
    static constexpr const char* kContentName = "AboutPanel_Content";
    static constexpr const char* kScrollableContentName = "AboutPanel_ScrollableContent";

    explicit AboutPanel(const std::string& inTitle);
    ~AboutPanel() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    DeclarativeUI::SmartComponent* GetContent() const { return mContent; }
    DeclarativeUI::SmartComponent* GetScrollableContent() const { return mScrollableContent; }

private:
    DeclarativeUI::SmartComponent* mContent = nullptr;
    DeclarativeUI::SmartComponent* mScrollableContent = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
