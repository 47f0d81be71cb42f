#include "DeclarativeUI/Builder/EditorView.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/Log.h"

#include <fstream>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

ViewComp::ViewComp(const juce::String& inName) : SmartComponent(inName)
{
    RegisterSignal<void()>("GuiWillRebuild", &mGuiWillRebuild);
    RegisterSlot<void(int)>("SetOpenGLRendering", [this](int inValue) { mRenderingEnabled = inValue == 0; });
    setOpaque(true);
}

void ViewComp::PaintContent(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(juce::Colour(0xEE2A2A2Au).withAlpha(1.0f));
}

void ViewComp::SetBaseView(BaseView* inBaseView)
{
    mBaseView = inBaseView;
    if (inBaseView == nullptr)
        return;
    setVisible(true);
    inBaseView->addAndMakeVisible(this);
    setTopLeftPosition(0, 0);
    UIBuilder* builder = inBaseView->GetBuilder();
    if (builder != nullptr && !builder->GetLastError().empty())
    {
        mErrorPopup = dynamic_cast<MessagePopup*>(FindChild("MessagePopup", true));
        if (mErrorPopup == nullptr)
            CLog::Write("gui", kLogError, "Error while loading the plugin interface: ", builder->GetLastError());
        else
        {
            mErrorPopup->SetType(MessagePopup::kErrorType);
            mErrorPopup->SetMessageText("Error on GUI loading: " + builder->GetLastError());
            mErrorPopup->SetButton(
                0, "Ok", [] { return true; }, true);
            mErrorPopup->SetButton(
                1, "Reinstall",
                [this] {
                    OpenReinstallPage();
                    return true;
                },
                false);
            mErrorPopup->Open();
        }
    }
    inBaseView->SetGuiLoaded(true);
}

BaseView::BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded,
                   std::filesystem::path inResourcesFolder, bool inDeveloperMode)
    : SmartComponent("JUCE_BASE_VIEW"), mBuilder(inBuilder), mViewComp(inViewComp), mGuiLoaded(inGuiLoaded),
      mResourcesFolder(std::move(inResourcesFolder)), mDeveloperMode(inDeveloperMode)
{
    CLog::Write("gui", kLogNotice, "CTOR BaseView");
    ReadXmlFilesList();
}

void BaseView::PaintContent(juce::Graphics& ioGraphics)
{
    if (mGuiLoaded)
        return;
    ioGraphics.fillAll(juce::Colour(0xFF400000));
    ioGraphics.setColour(juce::Colours::white);
    const std::string text = mBuilder ? mBuilder->GetLastError() : std::string("The interface could not be loaded");
    ioGraphics.drawFittedText(text, getLocalBounds().reduced(10), juce::Justification::centred, 10);
}

void BaseView::ReadXmlFilesList()
{
    const std::filesystem::path list = mResourcesFolder / "tmp" / "xml_files.txt";
    std::ifstream in(list);
    if (!in)
        return;
    try
    {
        std::string line;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::size_t separator = line.find(';');
            if (separator == std::string::npos)
                continue;
            mXmlFiles[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write("Error while reading xml_files.txt", kLogError, error.what());
    }
}

bool BaseView::InsideResources(const std::filesystem::path& inPath) const
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(mResourcesFolder, error);
    if (error || root.empty())
        return false;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(inPath.is_absolute() ? inPath : mResourcesFolder / inPath, error);
    if (error)
        return false;
    const auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathIt != path.end();
}

void BaseView::CopyXmlFiles()
{
    if (!mDeveloperMode)
        return;
    for (const auto& [source, destinations] : mXmlFiles)
        for (const std::string& destination : destinations)
        {
            const auto resolve = [&](const std::string& inPath) {
                const std::filesystem::path path(inPath);
                return path.is_absolute() ? path : mResourcesFolder / path;
            };
            const std::filesystem::path from = resolve(source);
            const std::filesystem::path to = resolve(destination);
            if (!InsideResources(from) || !InsideResources(to))
            {
                CLog::Write("Error while copying xml file ", kLogError, source, " to ", destination,
                            ": outside the resources folder");
                continue;
            }
            try
            {
                std::filesystem::path temporary = to;
                temporary += ".copying";
                std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing);
                std::filesystem::rename(temporary, to);
            }
            catch (const std::exception& error)
            {
                CLog::Write("Error while copying xml file ", kLogError, source, " to ", destination, error.what());
            }
        }
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
