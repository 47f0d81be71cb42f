// The two components at the top of a built editor: the view component, root
// of the widget tree, and the base view that shows it, reports a GUI that
// failed to load and copies the GUI files of a developer rebuild.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class UIBuilder;
class BaseView;
class MessagePopup;

class ViewComp : public SmartComponent
{
public:
    explicit ViewComp(const juce::String& inName);
    // Attaches this component to the base view and reports a load error of
    // its builder (through the GUI's "MessagePopup" when it has one).
    void SetBaseView(BaseView* inBaseView);
    MessagePopup* GetErrorPopup() const { return mErrorPopup; }
    // Opens the product's resources page (nothing without a known address).
    virtual void OpenReinstallPage() {}

    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    BaseView* mBaseView = nullptr;
    MessagePopup* mErrorPopup = nullptr;
    SignalOf<void()> mGuiWillRebuild;
    bool mRenderingEnabled = true;
};

class BaseView : public SmartComponent
{
public:
    // inResourcesFolder holds "tmp/xml_files.txt"; inDeveloperMode allows the
    // rebuild copies at all.
    BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded, std::filesystem::path inResourcesFolder,
             bool inDeveloperMode);

    UIBuilder* GetBuilder() const { return mBuilder; }
    bool IsGuiLoaded() const { return mGuiLoaded; }
    void SetGuiLoaded(bool inLoaded) { mGuiLoaded = inLoaded; }

    // Source path to destination paths, from "source;destination" lines.
    void ReadXmlFilesList();
    const std::map<std::string, std::set<std::string>>& GetXmlFiles() const { return mXmlFiles; }
    // Copies each source over its destinations: only in developer mode, only
    // for files inside the resources folder, and through a temporary file so
    // that a failed copy never leaves a half-written destination.
    void CopyXmlFiles();

    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    bool InsideResources(const std::filesystem::path& inPath) const;

    UIBuilder* mBuilder;
    ViewComp* mViewComp;
    bool mGuiLoaded;
    std::filesystem::path mResourcesFolder;
    bool mDeveloperMode;
    std::map<std::string, std::set<std::string>> mXmlFiles;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
