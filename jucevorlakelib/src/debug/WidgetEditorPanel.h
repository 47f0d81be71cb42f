// The two panels of the widget editor: the advanced panel (the component and
// style editors, their file labels and buttons, and the preview) and the
// template catalogue with its tiles.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLFileComponent.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorText.h"
#include "debug/WidgetTemplateCatalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class CodeBox;
}

namespace Vorlake::JuceVorlakeLib::Debug
{

class WidgetEditorPanel : public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditorPanel(WidgetEditor& ioEditor, IPresetManager* inPresetManager,
                      DeclarativeUI::SmartComponent* inPanelComponent);
    ~WidgetEditorPanel() override;

    virtual void Init();
    virtual void Show(bool inShow);
    // The component of the layout with that title; throws CException
    // "Component \"NAME\" not found." when the layout has none.
    DeclarativeUI::SmartComponent* FindComponent(const std::string& inName) const;
    template <class T>
    T* FindComponentAs(const std::string& inName) const
    {
        T* typed = dynamic_cast<T*>(FindComponent(inName));
        if (typed == nullptr)
            ThrowNotFound(inName);
        return typed;
    }
    DeclarativeUI::SmartComponent* GetPanelComponent() const { return mPanelComponent; }

protected:
    [[noreturn]] static void ThrowNotFound(const std::string& inName);

    std::string mModuleName;
    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mPanelComponent;
    WidgetEditor& mEditor;
    DeclarativeUI::SmartComponent* mSidePanel = nullptr;
};

class WidgetEditorAdvancedPanel : public WidgetEditorPanel, public juce::TextEditor::Listener
{
public:
    using WidgetEditorPanel::WidgetEditorPanel;
    ~WidgetEditorAdvancedPanel() override;

    void Init() override;
    void Clear();
    // Loads the definition of that title from the instrument GUI file with
    // the predefined styles of it and of every element below it.
    void LoadComponent(const std::string& inTitle);
    void ShowLoaded();
    void PreviewCurrent();
    // 0 saves the component editor's text, 1 the style editor's. The file
    // label tells what happened.
    void Save(int inWhich);
    // A template of the catalogue: its texts replace the editors' (the file
    // records of an earlier selection are dropped, so a save never writes a
    // template over an element of another title).
    void OpenTemplate(const std::string& inDefinition, const std::vector<std::string>& inStyles);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;

    CodeBox& GetComponentEditor() const { return *mComponentEditor; }
    CodeBox& GetStyleEditor() const { return *mStyleEditor; }
    DeclarativeUI::SmartComponent& GetComponentFileLabel() const { return *mComponentFileLabel; }
    DeclarativeUI::SmartComponent& GetStyleFileLabel() const { return *mStyleFileLabel; }
    DeclarativeUI::SmartComponent& GetStyleCountLabel() const { return *mStyleCountLabel; }
    Button& GetComponentSaveButton() const { return *mComponentSave; }
    Button& GetStyleSaveButton() const { return *mStyleSave; }
    Button& GetPreviousButton() const { return *mPreviousStyle; }
    Button& GetNextButton() const { return *mNextStyle; }
    Button& GetEraseAllButton() const { return *mEraseAll; }
    WidgetPreviewer& GetPreviewer() const { return *mPreviewer; }
    const std::string& GetComponentText() const { return mComponentText; }
    const std::vector<std::string>& GetStyleTexts() const { return mStyleTexts; }
    int GetStyleIndex() const { return mStyleIndex; }
    const std::string& GetLoadedFile() const { return mLoadedFile; }

private:
    struct StyleRecord
    {
        std::string mTitle;
        std::string mFile;
    };
    void LoadStylesOf(const XmlNode* inNode);
    void LoadStylesBelow(const XmlNode* inNode);
    void ShowStyle();

    DeclarativeUI::SmartComponent* mPreviewerArea = nullptr;
    CodeBox* mComponentEditor = nullptr;
    CodeBox* mStyleEditor = nullptr;
    DeclarativeUI::SmartComponent* mComponentFileLabel = nullptr;
    DeclarativeUI::SmartComponent* mStyleFileLabel = nullptr;
    DeclarativeUI::SmartComponent* mStyleCountLabel = nullptr;
    Button* mPreviousStyle = nullptr;
    Button* mNextStyle = nullptr;
    Button* mComponentSave = nullptr;
    Button* mStyleSave = nullptr;
    Button* mEraseAll = nullptr;
    // The loaded element: its title and file (empty when none was loaded).
    std::string mLoadedTitle;
    std::string mLoadedFile;
    std::map<std::string, std::string> mLoadedVariables;
    std::vector<StyleRecord> mStyleRecords;
    std::string mComponentText;
    std::vector<std::string> mStyleTexts;
    int mStyleIndex = 0;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

class WidgetTemplateComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit WidgetTemplateComponent(WidgetTemplate& ioEntry);
    ~WidgetTemplateComponent() override;

    void BuildParts();
    void SetupPreview(IPresetManager* inPresetManager, DeclarativeUI::UIBuilder* inMainBuilder);
    void RenderPreview();
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    WidgetTemplate& GetEntry() const { return mEntry; }
    WidgetPreviewer* GetPreviewer() const { return mPreviewer.get(); }
    DeclarativeUI::SmartComponent* GetTitle() const { return mTitle.get(); }
    // Each channel c of a colour becomes 255 - (255 - c) x 0.71428573.
    static juce::Colour Lighten(juce::Colour inColour);

    static constexpr juce::uint32 kBackground = 0x553C3A45u;
    static constexpr juce::uint32 kGradientStop = 0x22FFFFFFu;
    static constexpr juce::uint32 kBorder = 0x33CCCCCCu;
    // The title's font file, looked for in the resources' "fonts" folder.
    static constexpr const char* kTitleFont = "BarlowCondensed-Medium.ttf";

private:
    void ForgetParts();
    void ApplyColours(bool inLightened);

    WidgetTemplate& mEntry;
    std::unique_ptr<DeclarativeUI::SmartComponent> mTitle;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPreviewChild;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

class WidgetEditorCatalogPanel : public WidgetEditorPanel
{
public:
    using WidgetEditorPanel::WidgetEditorPanel;
    ~WidgetEditorCatalogPanel() override;

    void Init() override;
    void Show(bool inShow) override;
    void BuildCatalog();
    // Reads the catalogue from another folder than the resources' (tools, tests).
    void SetTemplateFolder(std::filesystem::path inFolder) { mTemplateFolder = std::move(inFolder); }
    void RefreshPage();
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    int GetCategory() const { return mCategory; }
    int GetPage() const { return mPage; }
    int GetPageCount() const { return mPageCount; }
    int GetTileSize() const { return mTileSize; }
    WidgetTemplateCatalog* GetCatalog() const { return mCatalog.get(); }
    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }
    Button& GetPreviousButton() const { return *mPrevious; }
    Button& GetNextButton() const { return *mNext; }
    Button& GetBackButton() const { return *mBack; }
    // The tiles shown on the current page, in order.
    std::vector<WidgetTemplateComponent*> GetShownTiles() const;

private:
    void TakeOutTiles();

    int mCategory = 0;
    int mPage = 0;
    int mPageCount = 0;
    int mBlockSize = 0;
    int mTileSize = 0;
    std::unique_ptr<WidgetTemplateCatalog> mCatalog;
    std::filesystem::path mTemplateFolder;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    Button* mPrevious = nullptr;
    Button* mNext = nullptr;
    Button* mBack = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib::Debug
