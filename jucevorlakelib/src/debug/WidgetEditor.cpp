#include "debug/WidgetEditor.h"

#include "basics/BasicModel.h"
#include "debug/WidgetEditorPanel.h"
#include "debug/WidgetEditorText.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <filesystem>
#include <mutex>

namespace Vorlake::JuceVorlakeLib::Debug
{
using namespace DeclarativeUI;

namespace
{
std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}
WidgetPreviewer::BuilderFactory& Factory()
{
    static WidgetPreviewer::BuilderFactory factory;
    return factory;
}
std::string& ModuleNameOverride()
{
    static std::string name;
    return name;
}
} // namespace

std::string GetWidgetEditorModuleName()
{
    if (!ModuleNameOverride().empty())
        return ModuleNameOverride();
    return RemoveFileExtension(GetFileName(GetCurrentModulePath()));
}

void SetWidgetEditorModuleName(std::string inName)
{
    ModuleNameOverride() = std::move(inName);
}

std::string GetInstrumentGuiFileName()
{
    return GetWidgetEditorModuleName() + "_gui.xml";
}

// -- Previewer ------------------------------------------------------------------------------------

void WidgetPreviewer::SetBuilderFactory(BuilderFactory inFactory)
{
    const std::lock_guard guard(FactoryLock());
    Factory() = std::move(inFactory);
}

WidgetPreviewer::WidgetPreviewer(IPresetManager* inPresetManager, UIBuilder* inMainBuilder, SmartComponent* inPreview)
    : mModuleName(GetWidgetEditorModuleName()), mPresetManager(inPresetManager), mMainBuilder(inMainBuilder),
      mPreview(inPreview), mRoot(std::make_unique<SmartComponent>("Widget Preview Root"))
{
    if (mPreview != nullptr)
    {
        mRoot->setBounds(mPreview->getLocalBounds());
        mPreview->addAndMakeVisible(*mRoot);
        // Long parse errors wrap inside the area.
        mPreview->GetTextDrawable().SetLayoutMode(TextDrawable::kMultiLine);
    }
}

WidgetPreviewer::~WidgetPreviewer()
{
    mRoot->DeleteAllSmartChildren();
    mBuilder.reset();
    if (mPreview != nullptr)
        mPreview->removeChildComponent(mRoot.get());
}

std::string WidgetPreviewer::GetMessage() const
{
    return mMessage;
}

void WidgetPreviewer::ShowMessage(const std::string& inMessage)
{
    mMessage = inMessage;
    if (mPreview == nullptr)
        return;
    mRoot->DeleteAllSmartChildren();
    mBuilder.reset();
    mPreview->SetText(inMessage);
    mPreview->repaint();
}

void WidgetPreviewer::Preview(const std::string& inComponentText, const std::vector<std::string>& inStyles,
                              const std::map<std::string, std::string>& inVariables)
{
    if (inComponentText.empty() || mPreview == nullptr)
        return;
    mRoot->DeleteAllSmartChildren();
    mBuilder.reset();
    mRoot->setBounds(mPreview->getLocalBounds());
    mPreview->SetText({});
    mMessage.clear();

    // The texts come from a developer's typing: every failure ends in the
    // preview area, never out of the text editor's callback.
    std::string document;
    try
    {
        static const std::map<std::string, std::string> kNoConstants;
        document = WidgetEditorText::BuildPreviewXml(
            inComponentText, inStyles,
            mMainBuilder != nullptr ? mMainBuilder->GetShared().mStringConstants : kNoConstants, inVariables);
        mDocument = ParseXmlString(document, false, "widget preview");
    }
    catch (const std::exception& error)
    {
        const std::string message = error.what();
        ShowMessage(message.empty() ? "No widget to show" : message);
        return;
    }
    XmlNode* root = mDocument != nullptr ? mDocument->GetRoot() : nullptr;
    if (root == nullptr)
    {
        ShowMessage("No widget to show");
        return;
    }
    WidgetEditorText::CenterPreviewedWidget(*mDocument, root);
    WidgetEditorText::DropOutsideTooltipContainers(root);
    const std::string guiPath = Resources::GetInstance()->GetResourcesFolder() + mModuleName + "_gui.xml";
    {
        // A file that does not read is the build's to report.
        XmlRapidDocument file;
        std::string fileText;
        const XmlNode* fileRoot = nullptr;
        try
        {
            fileRoot = LoadXmlRootNode(guiPath, file, fileText);
        }
        catch (const std::exception&)
        {
        }
        WidgetEditorText::AddSharedPartStandIns(
            *mDocument, root, fileRoot != nullptr ? fileRoot->first_node("sharedcomponents") : nullptr);
    }

    BuilderFactory factory;
    {
        const std::lock_guard guard(FactoryLock());
        factory = Factory();
    }
    std::unique_ptr<UIBuilder> builder;
    if (factory)
        builder = factory(mMainBuilder, mRoot.get());
    // The preview is built by a builder of the plug-in's controller, bound to
    // its parameters; without one there is nothing to build it with.
    if (!builder)
    {
        ShowMessage("Preview not available");
        return;
    }
    // One widget without the GUI around it: an action that looks for the
    // components of its panel makes do without them.
    builder->GetShared().mLenient = true;
    bool built = false;
    try
    {
        built = builder->BuildUI(guiPath, {}, {}, true, root);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogWarning, "Widget preview: ", error.what());
    }
    if (!built)
    {
        if (!builder->GetLastError().empty())
            CLog::Write("gui", kLogWarning, "Widget preview: ", builder->GetLastError());
        mRoot->DeleteAllSmartChildren();
        builder.reset();
        ShowMessage("Preview not available");
        return;
    }
    mBuilder = std::move(builder);
    mPreview->repaint();
}

// -- Window ---------------------------------------------------------------------------------------

// The layout's folder is joined with "/", which every platform takes: a
// backslash would be part of the file's name here, the layout never found and
// the tool left with an empty window.
WidgetEditorWindow::WidgetEditorWindow(bool inNotOnTop, IPresetManager* inPresetManager, UIBuilder* inMainBuilder)
    : juce::DocumentWindow("Widget Editor", juce::Colour::fromString("FF1b1b20"), juce::DocumentWindow::allButtons,
                           true),
      mGuiFilePath(Resources::GetInstance()->GetResourcesFolder() + "gui_xml/gui-widget-editor-generated.xml"),
      mPresetManager(inPresetManager), mMainBuilder(inMainBuilder)
{
    setAlwaysOnTop(!inNotOnTop);
    BuildEditor();
}

WidgetEditorWindow::~WidgetEditorWindow()
{
    clearContentComponent();
    // The editor's panels point at the layout's components: they go first.
    if (mEditor)
    {
        mEditor->ReleasePanels();
        mEditor->DeleteAllSmartChildren();
    }
    mBuilder.reset();
    mEditor.reset();
}

void WidgetEditorWindow::closeButtonPressed()
{
    const std::function<void()> close = mCloseRoutine;
    if (close)
        close();
}

void WidgetEditorWindow::BuildEditor()
{
    mEditor = std::make_unique<WidgetEditor>(this, mPresetManager, mMainBuilder);
    mBuilder = std::make_unique<Basics::BasicUIBuilder>(mEditor.get());
    mEditor->SetBuilder(mBuilder.get());
    bool ok = false;
    try
    {
        // The layout lives in "gui_xml": its folder must not become the
        // resources folder that the instrument GUI file is found in.
        ok = mBuilder->BuildUI(mGuiFilePath, {}, {}, false, nullptr);
        if (ok)
            mEditor->InitAfterAllGUILoaded(mBuilder->GetShared());
    }
    catch (const std::exception& error)
    {
        mBuilder->SetLastError(error.what());
        ok = false;
    }
    if (!ok)
    {
        mBuildError = mBuilder->GetLastError();
        CLog::Write("gui", kLogError, "Condition failed  => ", "isGuiXmlOK", "\n",
                    "in file : ", std::filesystem::path(__FILE__).filename().string(), ":", __LINE__, "\n",
                    "Build ui failed for file ", mGuiFilePath);
        // The builder's reason on a line of its own: without it the developer
        // learns that the file failed, not what to mend in it.
        if (!mBuildError.empty())
            CLog::Write("gui", kLogError, "Build ui failed: ", mBuildError);
        return;
    }
    mBuilt = true;
    AttachGUI();
    // Centred on the main display; a session without one (a host running
    // headless) keeps the window where it is: centring reads the area of the
    // display under the window, which the toolkit hands over as a null
    // pointer when there is none (a crash).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreWithSize(getWidth(), getHeight());
}

void WidgetEditorWindow::AttachGUI()
{
    setVisible(true);
    setContentNonOwned(mEditor.get(), true);
    mEditor->InheritRenderContext();
    mEditor->setBounds(0, 0, getWidth(), getHeight());
}

void WidgetEditorWindow::ShowSelection(const std::string& inTitle)
{
    if (!mBuilt || mEditor == nullptr || mEditor->GetAdvancedPanel() == nullptr)
        return;
    WidgetEditorAdvancedPanel& panel = *mEditor->GetAdvancedPanel();
    panel.Clear();
    panel.LoadComponent(inTitle);
    panel.ShowLoaded();
    panel.PreviewCurrent();
    if (panel.GetPanelComponent() != nullptr)
        panel.GetPanelComponent()->repaint();
}

// -- Editor ---------------------------------------------------------------------------------------

WidgetEditor::WidgetEditor(WidgetEditorWindow* inWindow, IPresetManager* inPresetManager, UIBuilder* inMainBuilder)
    : SmartComponent("Widget Editor Panel"), ISmartComponentListener("Widget Editor Panel Listener"), mWindow(inWindow),
      mPresetManager(inPresetManager), mMainBuilder(inMainBuilder)
{
}

WidgetEditor::~WidgetEditor()
{
    ReleasePanels();
}

void WidgetEditor::ReleasePanels()
{
    if (mTemplatesButton != nullptr)
        mTemplatesButton->RemoveListener(this);
    if (mAdvancedButton != nullptr)
        mAdvancedButton->RemoveListener(this);
    mTemplatesButton = nullptr;
    mAdvancedButton = nullptr;
    mCatalogPanel.reset();
    mAdvancedPanel.reset();
}

void WidgetEditor::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    if (mLayoutBuilder == nullptr || mAdvancedPanel != nullptr)
        return;
    const auto find = [this](const char* inName) {
        SmartComponent* found = mLayoutBuilder->FindComponent(inName);
        if (found == nullptr)
            KYV_THROW("Component \"", inName, "\" not found.");
        return found;
    };
    mTemplatesButton = find("open-templates-panel-button");
    mAdvancedButton = find("open-advanced-editor-panel-button");
    SmartComponent* advanced = find("advanced-editor-panel");
    SmartComponent* catalog = find("catalog-panel");
    mAdvancedPanel = std::make_unique<WidgetEditorAdvancedPanel>(*this, mPresetManager, advanced);
    mAdvancedPanel->Init();
    mCatalogPanel = std::make_unique<WidgetEditorCatalogPanel>(*this, mPresetManager, catalog);
    mCatalogPanel->Init();
    mTemplatesButton->AddListener(this);
    mAdvancedButton->AddListener(this);
    ShowCatalog();
}

void WidgetEditor::ShowCatalog()
{
    if (mCatalogPanel)
        mCatalogPanel->Show(true);
    if (mAdvancedPanel)
        mAdvancedPanel->Show(false);
}

void WidgetEditor::ShowAdvanced()
{
    if (mAdvancedPanel)
        mAdvancedPanel->Show(true);
    if (mCatalogPanel)
        mCatalogPanel->Show(false);
}

void WidgetEditor::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == mTemplatesButton)
        ShowCatalog();
    else if (inComponent == mAdvancedButton)
        ShowAdvanced();
}

} // namespace Vorlake::JuceVorlakeLib::Debug
