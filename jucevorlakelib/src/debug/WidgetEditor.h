// The widget editor: a developer window over the instrument's GUI XML. Its
// own layout is a GUI file built by a BasicUIBuilder; it shows a component
// definition and its predefined styles as text, renders them live in a
// preview area and writes edited elements back into the GUI file, and it
// offers a paged catalogue of widget templates.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class Button;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::Basics
{
class BasicUIBuilder;
}

namespace Vorlake::JuceVorlakeLib::Debug
{

class WidgetEditor;
class WidgetEditorAdvancedPanel;
class WidgetEditorCatalogPanel;

// Where the editor finds the instrument GUI file: the base name of the loaded
// module (its file name without extension); tests set their own.
std::string GetWidgetEditorModuleName();
void SetWidgetEditorModuleName(std::string inName);
// The resources folder's "<module>_gui.xml".
std::string GetInstrumentGuiFileName();

class WidgetPreviewer
{
public:
    // Makes the builder that builds a preview into a component: the plug-in
    // sets one that binds the widgets to its own parameters (given the
    // editor's builder, may be null); without one a BasicUIBuilder does.
    using BuilderFactory = std::function<std::unique_ptr<DeclarativeUI::UIBuilder>(DeclarativeUI::UIBuilder*,
                                                                                   DeclarativeUI::SmartComponent*)>;
    static void SetBuilderFactory(BuilderFactory inFactory);

    WidgetPreviewer(IPresetManager* inPresetManager, DeclarativeUI::UIBuilder* inMainBuilder,
                    DeclarativeUI::SmartComponent* inPreview);
    ~WidgetPreviewer();

    // Rebuilds the preview from the texts; a text that cannot be assembled,
    // parsed or built shows why in the preview area. An empty component text
    // leaves the preview as it is.
    void Preview(const std::string& inComponentText, const std::vector<std::string>& inStyles,
                 const std::map<std::string, std::string>& inVariables);
    // The message the preview area shows (empty while a widget is shown).
    std::string GetMessage() const;
    DeclarativeUI::SmartComponent* GetPreviewComponent() const { return mPreview; }
    DeclarativeUI::SmartComponent* GetPreviewRoot() const { return mRoot.get(); }
    DeclarativeUI::UIBuilder* GetBuilder() const { return mBuilder.get(); }
    void ShowMessage(const std::string& inMessage);

private:
    std::string mModuleName;
    IPresetManager* mPresetManager;
    DeclarativeUI::UIBuilder* mMainBuilder;
    std::unique_ptr<DeclarativeUI::UIBuilder> mBuilder;
    // The parsed preview: the built widgets' nodes point into it.
    std::unique_ptr<XmlDocument> mDocument;
    DeclarativeUI::SmartComponent* mPreview;
    // The previews are built into a child filling the area: the page's
    // bounds ("x 0, y 0, PW by PH") are then the area's own.
    std::unique_ptr<DeclarativeUI::SmartComponent> mRoot;
    std::string mMessage;
};

class WidgetEditorWindow : public juce::DocumentWindow
{
public:
    // inNotOnTop: the window is not kept above the others (the debug tool's
    // choice). The main builder gives the previews their constants.
    WidgetEditorWindow(bool inNotOnTop, IPresetManager* inPresetManager, DeclarativeUI::UIBuilder* inMainBuilder);
    ~WidgetEditorWindow() override;

    void SetCloseRoutine(std::function<void()> inRoutine) { mCloseRoutine = std::move(inRoutine); }
    void closeButtonPressed() override;
    // Whether the layout was built (the window shows only then).
    bool IsBuilt() const { return mBuilt; }
    const std::string& GetBuildError() const { return mBuildError; }
    WidgetEditor* GetEditor() const { return mEditor.get(); }
    const std::string& GetGuiFilePath() const { return mGuiFilePath; }
    // A selection of the debug tool: loaded, shown and previewed.
    void ShowSelection(const std::string& inTitle);

private:
    void BuildEditor();
    void AttachGUI();

    std::function<void()> mCloseRoutine;
    std::string mGuiFilePath;
    IPresetManager* mPresetManager;
    DeclarativeUI::UIBuilder* mMainBuilder;
    std::unique_ptr<WidgetEditor> mEditor;
    std::unique_ptr<Basics::BasicUIBuilder> mBuilder;
    bool mBuilt = false;
    std::string mBuildError;
};

class WidgetEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditor(WidgetEditorWindow* inWindow, IPresetManager* inPresetManager,
                 DeclarativeUI::UIBuilder* inMainBuilder);
    ~WidgetEditor() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void ShowCatalog();
    void ShowAdvanced();
    // The panels go before the layout's components they listen to.
    void ReleasePanels();

    // Set by the window before the build: the name table of its builder.
    void SetBuilder(DeclarativeUI::UIBuilder* inBuilder) { mLayoutBuilder = inBuilder; }
    DeclarativeUI::UIBuilder* GetLayoutBuilder() const { return mLayoutBuilder; }
    DeclarativeUI::UIBuilder* GetMainBuilder() const { return mMainBuilder; }
    WidgetEditorAdvancedPanel* GetAdvancedPanel() const { return mAdvancedPanel.get(); }
    WidgetEditorCatalogPanel* GetCatalogPanel() const { return mCatalogPanel.get(); }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

private:
    DeclarativeUI::SmartComponent* mTemplatesButton = nullptr;
    DeclarativeUI::SmartComponent* mAdvancedButton = nullptr;
    std::unique_ptr<WidgetEditorAdvancedPanel> mAdvancedPanel;
    std::unique_ptr<WidgetEditorCatalogPanel> mCatalogPanel;
    WidgetEditorWindow* mWindow;
    IPresetManager* mPresetManager;
    DeclarativeUI::UIBuilder* mMainBuilder;
    DeclarativeUI::UIBuilder* mLayoutBuilder = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib::Debug
