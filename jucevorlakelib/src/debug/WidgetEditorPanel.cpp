/*
 * Drives two panels of a widget editor from components looked up by title in its layout. The
 * advanced panel loads an element's XML and the styles it refers to into two text editors,
 * previews them when Return is pressed and writes one element back to its file. The catalogue
 * panel shows templates as a grid of tiles; a click at the top level opens a category, and a click
 * inside one hands the template's texts to the advanced panel. Init must run before the panels are
 * used, because it fetches the raw pointers that the other methods follow. The layout owns those
 * components, while the panels own the previewers and the catalogue.
 */
#include "debug/WidgetEditorPanel.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Debug
{
using namespace DeclarativeUI;

namespace
{
constexpr juce::uint32 kPreviewTextColour = 0xFFD3D3D3u;

// A null node and a missing attribute both give an empty string, which LoadStylesOf takes as no
// style to follow. The value is copied by its size, since rapidxml stores a pointer and a length
// and need not end the text with a zero.
std::string PredefinedStyleOf(const XmlNode* inNode)
{
    const XmlAttribute* attribute = inNode != nullptr ? inNode->first_attribute("predefined-style") : nullptr;
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// A node without a title gives an empty string. It holds no colon, so it also ends the style chain
// in LoadStylesOf.
std::string TitleAttributeOf(const XmlNode* inNode)
{
    const XmlAttribute* attribute = inNode != nullptr ? inNode->first_attribute("title") : nullptr;
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}
} // namespace

// -- Base -----------------------------------------------------------------------------------------

WidgetEditorPanel::WidgetEditorPanel(WidgetEditor& ioEditor, IPresetManager* inPresetManager,
                                     SmartComponent* inPanelComponent)
    : ISmartComponentListener("Widget Editor Catalog Listener"), mModuleName(GetWidgetEditorModuleName()),
      mPresetManager(inPresetManager), mPanelComponent(inPanelComponent), mEditor(ioEditor)
{
}

WidgetEditorPanel::~WidgetEditorPanel() = default;

// FindComponentAs throws this as well when the component exists but has another type, so the
// message can also mean a wrong class in the layout.
void WidgetEditorPanel::ThrowNotFound(const std::string& inName)
{
    KYV_THROW("Component \"", inName, "\" not found.");
}

// Never returns null: a missing builder and an unknown title both end in the throw, so callers use
// the result unchecked.
SmartComponent* WidgetEditorPanel::FindComponent(const std::string& inName) const
{
    UIBuilder* builder = mEditor.GetLayoutBuilder();
    SmartComponent* found = builder != nullptr ? builder->FindComponent(inName) : nullptr;
    if (found == nullptr)
        ThrowNotFound(inName);
    return found;
}

void WidgetEditorPanel::Init()
{
    mSidePanel = FindComponent("side-panel");
}

void WidgetEditorPanel::Show(bool inShow)
{
    // The side panel is closed whether the panel is being shown or hidden. The pointer is null
    // until Init has run.
    if (mSidePanel != nullptr)
        mSidePanel->CloseComponent();
    if (mPanelComponent == nullptr)
        return;
    if (inShow)
        mPanelComponent->OpenComponent();
    else
        mPanelComponent->CloseComponent();
}

// -- Advanced panel -------------------------------------------------------------------------------

WidgetEditorAdvancedPanel::~WidgetEditorAdvancedPanel()
{
    // The boxes are still null if Init never ran or threw before reaching them. When they are set,
    // the layout must still be alive here, as the text editors are reached through its components.
    if (mComponentEditor != nullptr)
        mComponentEditor->GetEditor().removeListener(this);
    if (mStyleEditor != nullptr)
        mStyleEditor->GetEditor().removeListener(this);
    mPreviewer.reset();
}

// Every lookup throws when the layout lacks the component, which leaves the later members null.
// The previewer needs its area first, and Clear comes last because it follows nearly all of the
// pointers set here.
void WidgetEditorAdvancedPanel::Init()
{
    WidgetEditorPanel::Init();
    mPreviewerArea = FindComponent("widget-previewer");
    mPreviewer = std::make_unique<WidgetPreviewer>(mPresetManager, mEditor.GetMainBuilder(), mPreviewerArea);
    mComponentEditor = FindComponentAs<CodeBox>("component-editor");
    mStyleEditor = FindComponentAs<CodeBox>("style-editor");
    mComponentFileLabel = FindComponent("component-editor-filename");
    mStyleFileLabel = FindComponent("style-editor-filename");
    mStyleCountLabel = FindComponent("style-editor-button-notifications");
    mComponentSave = FindComponentAs<Button>("component-editor-save");
    mStyleSave = FindComponentAs<Button>("style-editor-save");
    mPreviousStyle = FindComponentAs<Button>("style-editor-previous");
    mNextStyle = FindComponentAs<Button>("style-editor-next");
    mEraseAll = FindComponentAs<Button>("erase-all-button");
    mPreviewerArea->SetTextColour(juce::Colour(kPreviewTextColour));
    for (CodeBox* box : {mComponentEditor, mStyleEditor})
    {
        juce::TextEditor& editor = box->GetEditor();
        editor.setMultiLine(true, true);
        // Return previews; Shift+Return or Ctrl+Return would be needed for a
        // line break, which the XML does not need.
        editor.setReturnKeyStartsNewLine(false);
        editor.addListener(this);
    }
    for (Button* button : {mComponentSave, mPreviousStyle, mNextStyle, mStyleSave, mEraseAll})
        button->AddListener(this);
    Clear();
}

// Brings the panel back to its state after Init. LoadComponent appends styles and ShowLoaded
// mostly just makes things visible, so a new selection has to start from here.
void WidgetEditorAdvancedPanel::Clear()
{
    mComponentEditor->SetCode({});
    mStyleEditor->SetCode({});
    mComponentFileLabel->SetText({});
    mStyleFileLabel->SetText({});
    for (SmartComponent* hidden : std::initializer_list<SmartComponent*>{mStyleCountLabel, mPreviousStyle, mNextStyle,
                                                                         mComponentSave, mStyleSave, mEraseAll})
        hidden->setVisible(false);
    // Texts and records share one index, so they are emptied together; a leftover record would
    // link a later style to the wrong file.
    mStyleTexts.clear();
    mComponentText.clear();
    mStyleRecords.clear();
    mLoadedTitle.clear();
    mLoadedFile.clear();
    mLoadedVariables.clear();
    mStyleIndex = 0;
    mPreviewer->ShowMessage("No widget to show");
}

// Appends the styles of one element, following the chain written in the titles. With the reference
// "Flat:Base" it looks up "Flat"; if the element found is titled "Flat:Base", the part after the
// colon makes "Base" the next lookup, and a title without a colon ends the chain.
void WidgetEditorAdvancedPanel::LoadStylesOf(const XmlNode* inNode)
{
    std::string styleName = PredefinedStyleOf(inNode);
    UIBuilder* builder = mEditor.GetLayoutBuilder();
    const std::string folder = Resources::GetInstance()->GetResourcesFolder();
    // A chain that names itself again stops: each style is followed once
    // (else a style naming itself would loop for ever and hang the editor).
    std::vector<std::string> followed;
    while (!styleName.empty())
    {
        if (std::find(followed.begin(), followed.end(), styleName) != followed.end())
            break;
        followed.push_back(styleName);
        const std::string wanted = styleName.substr(0, styleName.find(':'));
        // The document is local to one round, and rapidxml nodes live in their document's memory.
        // Text and title are therefore copied out before the round ends, and no node pointer is
        // kept.
        std::unique_ptr<XmlDocument> document;
        XMLFileComponent found;
        try
        {
            BasicShared& shared = mEditor.GetMainBuilder() != nullptr
                                      ? static_cast<BasicShared&>(mEditor.GetMainBuilder()->GetShared())
                                      : static_cast<BasicShared&>(builder->GetShared());
            found = XMLUtils::LoadXMLFileComponent(folder, GetInstrumentGuiFileName(), wanted, "predefined-styles",
                                                   document, shared, false, true);
        }
        catch (const std::exception& error)
        {
            // A failed lookup is only logged. The name then stays as it was, so the part after its
            // colon, if there is one, is still tried.
            CLog::Write("gui", kLogWarning, "Widget editor: style ", wanted, ": ", error.what());
        }
        if (found.mNode != nullptr)
        {
            // Each style found adds one text and one record, which keeps mStyleTexts and
            // mStyleRecords in step for ShowStyle and Save.
            mStyleTexts.push_back(PrintXmlNodeToString(found.mNode));
            while (!mStyleTexts.back().empty() && mStyleTexts.back().back() == '\n')
                mStyleTexts.back().pop_back();
            mStyleRecords.push_back({TitleAttributeOf(found.mNode), found.mFile});
            styleName = TitleAttributeOf(found.mNode);
        }
        const std::size_t colon = styleName.find(':');
        if (colon == std::string::npos)
            break;
        // Only the first colon is cut at, so "A:B:C" goes on as "B:C". A name that ends in a colon
        // leaves an empty string, and the loop stops.
        styleName = styleName.substr(colon + 1);
    }
}

// Walks the tree depth first, the element itself before its children, and that is the order in
// which the style editor pages through the styles. The node must not be null. The list of followed
// names belongs to one LoadStylesOf call, so a style used by two elements appears twice.
void WidgetEditorAdvancedPanel::LoadStylesBelow(const XmlNode* inNode)
{
    LoadStylesOf(inNode);
    // Text and comment nodes are siblings too in rapidxml; only elements are descended into.
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            LoadStylesBelow(child);
}

// Loads into the members without showing anything; ShowLoaded and PreviewCurrent do that
// afterwards. When the lookup throws or finds nothing, it returns before any member is changed.
// Styles are appended to those already held, so Clear belongs before it.
void WidgetEditorAdvancedPanel::LoadComponent(const std::string& inTitle)
{
    UIBuilder* builder = mEditor.GetLayoutBuilder();
    std::unique_ptr<XmlDocument> document;
    XMLFileComponent found;
    try
    {
        BasicShared& shared = mEditor.GetMainBuilder() != nullptr
                                  ? static_cast<BasicShared&>(mEditor.GetMainBuilder()->GetShared())
                                  : static_cast<BasicShared&>(builder->GetShared());
        found =
            XMLUtils::LoadXMLFileComponent(Resources::GetInstance()->GetResourcesFolder(), GetInstrumentGuiFileName(),
                                           inTitle, "components", document, shared, false, true);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogWarning, "Widget editor: ", inTitle, ": ", error.what());
        return;
    }
    if (found.mNode == nullptr)
        return;
    // Title and file are remembered as loaded, because Save compares the edited text's title with
    // this one and writes to this file.
    mLoadedTitle = TitleAttributeOf(found.mNode);
    mLoadedFile = found.mFile;
    // These values go to the previewer with the texts, so an element is previewed with the
    // constants it was found with.
    mLoadedVariables = found.mLoopConstants;
    mComponentText = PrintXmlNodeToString(found.mNode);
    while (!mComponentText.empty() && mComponentText.back() == '\n')
        mComponentText.pop_back();
    LoadStylesBelow(found.mNode);
}

void WidgetEditorAdvancedPanel::ShowStyle()
{
    if (mStyleIndex < 0 || mStyleIndex >= static_cast<int>(mStyleTexts.size()))
        return;
    mStyleEditor->SetCode(mStyleTexts[static_cast<std::size_t>(mStyleIndex)]);
    // Templates bring texts but no records. With three template styles and an empty record list, 0
    // < 0 fails and the save button is hidden, since there is no file to write to.
    if (mStyleIndex < static_cast<int>(mStyleRecords.size()))
    {
        mStyleFileLabel->SetText(mStyleRecords[static_cast<std::size_t>(mStyleIndex)].mFile);
        mStyleSave->setVisible(true);
    }
    else
        mStyleSave->setVisible(false);
}

// Shows whatever the members hold, for a loaded element and a template alike. An empty file name
// or style list leaves the matching controls untouched, so the caller must have hidden them
// beforehand.
void WidgetEditorAdvancedPanel::ShowLoaded()
{
    mComponentEditor->SetCode(mComponentText);
    if (!mLoadedFile.empty())
    {
        mComponentFileLabel->SetText(mLoadedFile);
        mComponentSave->setVisible(true);
    }
    if (!mStyleTexts.empty())
    {
        // Keeps the index inside the list: index 4 with three styles becomes 2. The subtraction
        // relies on the list not being empty, which the test above ensures.
        mStyleIndex = std::min(mStyleIndex, static_cast<int>(mStyleTexts.size()) - 1);
        mStyleCountLabel->SetText(std::to_string(mStyleTexts.size()));
        mStyleCountLabel->setVisible(true);
        const bool several = mStyleTexts.size() >= 2;
        mPreviousStyle->setVisible(several);
        mNextStyle->setVisible(several);
        ShowStyle();
    }
    mEraseAll->setVisible(true);
}

// Works from the stored texts, not from what the editors display; typed changes reach the stored
// texts in textEditorReturnKeyPressed.
void WidgetEditorAdvancedPanel::PreviewCurrent()
{
    mPreviewer->Preview(mComponentText, mStyleTexts, mLoadedVariables);
}

void WidgetEditorAdvancedPanel::OpenTemplate(const std::string& inDefinition, const std::vector<std::string>& inStyles)
{
    // Templates come from no GUI file: nothing of an earlier selection may
    // be saved with a template's text.
    mLoadedTitle.clear();
    mLoadedFile.clear();
    mLoadedVariables.clear();
    mStyleRecords.clear();
    mComponentFileLabel->SetText({});
    mStyleFileLabel->SetText({});
    mComponentSave->setVisible(false);
    mStyleSave->setVisible(false);
    mComponentText = inDefinition;
    mStyleTexts = inStyles;
    mStyleIndex = 0;
    // The file name has to be empty by now, as ShowLoaded would otherwise bring the component's
    // save button back.
    ShowLoaded();
    mPreviewer->Preview(mComponentText, mStyleTexts, {});
}

// Writes one editor's text over the element it was loaded from, and reports refusals and results
// in that editor's file label. Any value other than 0 means the style at mStyleIndex.
void WidgetEditorAdvancedPanel::Save(int inWhich)
{
    SmartComponent& label = inWhich == 0 ? *mComponentFileLabel : *mStyleFileLabel;
    std::string file;
    std::string expectedTitle;
    if (inWhich == 0)
    {
        file = mLoadedFile;
        expectedTitle = mLoadedTitle;
    }
    else if (mStyleIndex >= 0 && mStyleIndex < static_cast<int>(mStyleRecords.size()))
    {
        file = mStyleRecords[static_cast<std::size_t>(mStyleIndex)].mFile;
        expectedTitle = mStyleRecords[static_cast<std::size_t>(mStyleIndex)].mTitle;
    }
    // This is the case after Clear or OpenTemplate, and for a style index without a record.
    if (file.empty())
    {
        label.SetText("Not saved: no file holds this element");
        return;
    }
    // The text comes straight from the editor, so changes are saved even if Return was not
    // pressed.
    const std::string text = (inWhich == 0 ? mComponentEditor : mStyleEditor)->GetEditor().getText().toStdString();
    // The element keeps the title it was loaded with: a text of another
    // title would replace a different element of the file.
    const std::string title = WidgetEditorText::TitleOf(text);
    // If "Knob" was loaded and the text now says "Knob2", the label names both titles and the file
    // is left alone.
    if (title != expectedTitle)
    {
        label.SetText(file + ": not saved, the title \"" + title + "\" is not the loaded \"" + expectedTitle + "\"");
        return;
    }
    const WidgetEditorText::SaveResult result =
        WidgetEditorText::ReplaceElementByTitle(Resources::GetInstance()->GetResourcesFolder(), file, text);
    label.SetText(result.mSaved ? file + " (saved)" : result.mMessage);
    CLog::Write("gui", result.mSaved ? kLogNotice : kLogWarning, "Widget editor: ", result.mMessage);
}

// The sender is recognised by comparing pointers with the buttons Init listened to. Paging stops
// at both ends: with three styles and index 2, the next button finds 3 < 3 false and changes
// nothing.
void WidgetEditorAdvancedPanel::onSmartComponentClicked(SmartComponent* inComponent,
                                                        const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == mEraseAll)
    {
        Clear();
        if (mPanelComponent != nullptr)
            mPanelComponent->repaint();
    }
    else if (inComponent == mPreviousStyle)
    {
        if (mStyleIndex > 0)
        {
            --mStyleIndex;
            ShowStyle();
        }
    }
    else if (inComponent == mNextStyle)
    {
        if (mStyleIndex + 1 < static_cast<int>(mStyleTexts.size()))
        {
            ++mStyleIndex;
            ShowStyle();
        }
    }
    else if (inComponent == mComponentSave)
        Save(0);
    else if (inComponent == mStyleSave)
        Save(1);
}

// Return in either editor takes over both texts, then previews them together. Until then typed
// text exists only in the editor, and ShowStyle replaces it with the stored text when another
// style is paged in.
void WidgetEditorAdvancedPanel::textEditorReturnKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    // The index is 0 even when no style is loaded, so it is checked against the list before
    // writing.
    if (mStyleIndex >= 0 && mStyleIndex < static_cast<int>(mStyleTexts.size()))
    {
        mStyleTexts[static_cast<std::size_t>(mStyleIndex)] = mStyleEditor->GetEditor().getText().toStdString();
        mStyleEditor->SetCode(mStyleTexts[static_cast<std::size_t>(mStyleIndex)]);
    }
    mComponentText = mComponentEditor->GetEditor().getText().toStdString();
    mComponentEditor->SetCode(mComponentText);
    mPreviewer->Preview(mComponentText, mStyleTexts, mLoadedVariables);
}

// -- Template tiles -------------------------------------------------------------------------------

WidgetTemplateComponent::WidgetTemplateComponent(WidgetTemplate& ioEntry)
    : SmartComponent("Widget Template Component"), ISmartComponentListener("Widget Template Component Listener"),
      mEntry(ioEntry)
{
    // The tile listens to itself, which is how its own OnMouseEnter and OnMouseExit get called.
    // The catalogue panel is added as a second listener for clicks.
    AddListener(this);
}

WidgetTemplateComponent::~WidgetTemplateComponent()
{
    // The previewer was built on mPreviewChild, so it goes before that child is detached.
    mPreviewer.reset();
    RemoveListener(this);
    ForgetParts();
}

// The title and the preview are named children the tile owns itself: the
// records let them go before the members delete them.
void WidgetTemplateComponent::ForgetParts()
{
    // Both pointers are null before the first BuildParts, so this may be called at any time. It
    // only detaches the parts; the unique pointers still own them.
    for (SmartComponent* part : {mTitle.get(), mPreviewChild.get()})
        if (part != nullptr)
        {
            removeChildComponent(part);
            ForgetSmartChild(part);
        }
}

// Moves each channel part of the way to white and drops the fraction: 60 gives 255 - 195 x
// 0.71428573 = 115.7, stored as 115. White stays 255, and the alpha is kept, so a translucent tile
// stays as translucent.
juce::Colour WidgetTemplateComponent::Lighten(juce::Colour inColour)
{
    const auto channel = [](juce::uint8 inValue) {
        return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(inValue)) * 0.71428573f);
    };
    return juce::Colour(channel(inColour.getRed()), channel(inColour.getGreen()), channel(inColour.getBlue()),
                        inColour.getAlpha());
}

void WidgetTemplateComponent::BuildParts()
{
    // The assignments below delete any earlier parts, so those must leave both child lists first.
    ForgetParts();
    mTitle = std::make_unique<SmartComponent>("Widget Template Title Component");
    mPreviewChild = std::make_unique<SmartComponent>("Widget Template Preview Component");
    // The tile's look is its own drawable, so that the attribute table and the
    // inspector read what is painted. The one-stop gradient runs from the
    // background colour at the top down to the stop colour at the bottom (the
    // direction a gradient without one reads as). Border and corners are sizes
    // in screen pixels: the same on a scaled editor.
    ApplyColours(false);
    GetBackground().SetGradientEnabled(true);
    GetBorder().SetThickness(1.5f);
    SetBorderEnabled(true);
    SetRoundedCorners(ADrawable::kAllSides);
    SetRoundedCornersSize(2.0f);
    // Each part is entered in JUCE's child list and in the smart child records; ForgetParts undoes
    // both.
    for (SmartComponent* part : {mTitle.get(), mPreviewChild.get()})
    {
        addAndMakeVisible(*part);
        AddSmartChild(part);
    }
}

// The normal colours, or their lightened copies while the mouse is over the tile.
void WidgetTemplateComponent::ApplyColours(bool inLightened)
{
    const auto colour = [inLightened](juce::uint32 inNormal) {
        return inLightened ? Lighten(juce::Colour(inNormal)) : juce::Colour(inNormal);
    };
    SetLookColour(kBackgroundColour, kNormalLook, colour(kBackground));
    SetLookColour(kBorderColour, kNormalLook, colour(kBorder));
    Gradient gradient;
    gradient.mStops = {{1.0f, colour(kGradientStop)}};
    GetBackground().SetGradient(gradient);
}

void WidgetTemplateComponent::SetupPreview(IPresetManager* inPresetManager, UIBuilder* inMainBuilder)
{
    if (!mPreviewChild || !mTitle)
        BuildParts();
    // Neither the preview nor anything inside it takes the mouse, and the title is set the same
    // way below. Clicks and hovering thus reach the tile, which the catalogue's click handler
    // expects as the sender.
    mPreviewChild->setInterceptsMouseClicks(false, false);
    mPreviewer = std::make_unique<WidgetPreviewer>(inPresetManager, inMainBuilder, mPreviewChild.get());
    mTitle->SetTextColour(AColour::ColourFromText("AAAAAA"));
    try
    {
        mTitle->GetTextDrawable().SetFont(AFont::GetInstance()->GetFont(kTitleFont));
    }
    catch (const std::exception& inError)
    {
        // The resources ship no such font file, and the lookup throws for it:
        // let through, the throw would leave the author with no catalogue at
        // all. The title keeps the default font.
        CLog::Write("gui", kLogWarning, "Widget editor: ", inError.what());
    }
    // Dividing by the render scale offsets the scaling: at scale 2 the size is 8. The lower limit
    // of 0.01 prevents a division by zero.
    mTitle->GetTextDrawable().SetFontSize(16.0f / std::max(0.01f, GetRenderScale()));
    mTitle->setInterceptsMouseClicks(false, false);
}

// Uses the tile's current size, so the bounds must be set first, as RefreshPage does. Without
// BuildParts and SetupPreview it does nothing.
void WidgetTemplateComponent::RenderPreview()
{
    if (!mTitle || !mPreviewer)
        return;
    mPreviewChild->setBounds(0, 0, getWidth(), getHeight());
    mPreviewer->Preview(mEntry.mDefinition, mEntry.mStyles, {});
    mTitle->SetText(mEntry.mName);
    // Centres a title 120 wide: a tile of 200 puts it at x = 40. On a tile narrower than 120 the x
    // is negative and the title is cut at both sides.
    mTitle->setBounds(getWidth() / 2 - 60, 0, 120, 30);
    mTitle->repaint();
    mPreviewChild->repaint();
    repaint();
}

void WidgetTemplateComponent::OnMouseEnter(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    ApplyColours(true);
    repaint();
}

void WidgetTemplateComponent::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    ApplyColours(false);
    repaint();
}

// -- Catalogue panel ------------------------------------------------------------------------------

WidgetEditorCatalogPanel::~WidgetEditorCatalogPanel()
{
    // Must come before the catalogue is deleted, since its entries own the tiles the container
    // still refers to. The container has to be alive at this point.
    TakeOutTiles();
    mCatalog.reset();
}

// Every tile hidden and out of the container, its named children included:
// the entries own the tiles, and the container's records let them go.
void WidgetEditorCatalogPanel::TakeOutTiles()
{
    if (!mCatalog || mContainer == nullptr)
        return;
    for (WidgetTemplate& entry : mCatalog->GetEntries())
        if (entry.mTile)
        {
            entry.mTile->setVisible(false);
            mContainer->removeChildComponent(entry.mTile.get());
            mContainer->ForgetSmartChild(entry.mTile.get());
        }
}

void WidgetEditorCatalogPanel::Init()
{
    WidgetEditorPanel::Init();
    mPrevious = FindComponentAs<Button>("catalog-templates-previous-button");
    mNext = FindComponentAs<Button>("catalog-templates-next-button");
    mBack = FindComponentAs<Button>("catalog-templates-back-button");
    for (Button* button : {mPrevious, mNext, mBack})
        button->AddListener(this);
}

void WidgetEditorCatalogPanel::Show(bool inShow)
{
    WidgetEditorPanel::Show(inShow);
    if (!inShow)
        return;
    // A null container also means the catalogue has not been built. If BuildCatalog throws because
    // the layout has no such container, the pointer stays null and the next Show tries again.
    // Later shows only lay out the tiles again, keeping the category and page.
    if (mContainer == nullptr)
        BuildCatalog();
    else
        RefreshPage();
}

void WidgetEditorCatalogPanel::BuildCatalog()
{
    // Replacing the catalogue deletes the old entries with their tiles, so these leave the
    // container first.
    TakeOutTiles();
    mCatalog = std::make_unique<WidgetTemplateCatalog>();
    mCatalog->Load(mTemplateFolder.empty() ? WidgetTemplateCatalog::GetDefaultFolder() : mTemplateFolder);
    mContainer = mPanelComponent != nullptr ? mPanelComponent->FindChild("catalog-templates", true) : nullptr;
    if (mContainer == nullptr)
        ThrowNotFound("catalog-templates");
    for (WidgetTemplate& entry : mCatalog->GetEntries())
    {
        // The tile keeps a reference to its entry, which is an element of the catalogue's vector.
        // Once tiles exist, that vector must not grow, shrink or be reordered, or the references
        // would point to the wrong place.
        entry.mTile = std::make_unique<WidgetTemplateComponent>(entry);
        entry.mTile->BuildParts();
        entry.mTile->SetupPreview(mPresetManager, mEditor.GetMainBuilder());
        entry.mTile->AddListener(this);
    }
    mCategory = 0;
    RefreshPage();
}

// The order is that of the catalogue's entries, which is also the order RefreshPage places them
// in. Before BuildCatalog the list is empty.
std::vector<WidgetTemplateComponent*> WidgetEditorCatalogPanel::GetShownTiles() const
{
    std::vector<WidgetTemplateComponent*> shown;
    if (!mCatalog)
        return shown;
    for (const WidgetTemplate& entry : mCatalog->GetEntries())
        if (entry.mTile && entry.mTile->isVisible() && entry.mTile->getParentComponent() == mContainer)
            shown.push_back(entry.mTile.get());
    return shown;
}

// Rebuilds the grid from mCategory and mPage; callers change those two and then call this. All
// tiles are taken out first, so those of the earlier page do not remain.
void WidgetEditorCatalogPanel::RefreshPage()
{
    if (!mCatalog || mContainer == nullptr)
        return;
    mBlockSize = mCatalog->GetBlockSize(mCategory);
    mPageCount = WidgetTemplateCatalog::PageCount(mBlockSize);
    mTileSize = WidgetTemplateCatalog::TileSize(mContainer->getWidth(), mBlockSize);
    const WidgetTemplateCatalog::Range range = mCatalog->PageRange(mCategory, mPage);
    std::vector<WidgetTemplate>& entries = mCatalog->GetEntries();
    TakeOutTiles();
    // The tiles are put in rows, a spacing apart, before the container's own
    // layout runs: a container that arranges nothing of its own (as the
    // shipped layout's) would otherwise hold every tile at its corner, the
    // last one covering the others and taking every click.
    const int columns = std::max(1, std::min(WidgetTemplateCatalog::kColumns, mBlockSize));
    const int cell = mTileSize + WidgetTemplateCatalog::kSpacing;
    for (int i = range.mFirst; i < range.mEnd; ++i)
    {
        WidgetTemplateComponent& tile = *entries[static_cast<std::size_t>(i)].mTile;
        const int slot = i - range.mFirst;
        // The size is set before RenderPreview, which fits the preview and title to it; the
        // position follows. With three columns, slot 4 lands in column 1 (4 % 3) of row 1 (4 / 3).
        tile.setBounds(0, 0, mTileSize, mTileSize);
        tile.RenderPreview();
        tile.setTopLeftPosition(WidgetTemplateCatalog::kSpacing / 2 + (slot % columns) * cell,
                                WidgetTemplateCatalog::kSpacing / 2 + (slot / columns) * cell);
        mContainer->addAndMakeVisible(tile);
        mContainer->AddSmartChild(&tile);
    }
    // Pages count from 0, so with three pages the next button is hidden on page 2. The back button
    // appears only inside a category, as category 0 is the top level.
    mPrevious->setVisible(mPage > 0);
    mNext->setVisible(mPage + 1 < mPageCount || mPageCount == 0);
    mBack->setVisible(mCategory != 0);
    mContainer->UpdateAfterChildrenLoading();
    mContainer->repaint();
}

// Each branch only changes the category, the page or the other panel; the RefreshPage at the end
// turns that into tiles and button visibility.
void WidgetEditorCatalogPanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == mPrevious)
    {
        if (mPage > 0)
            --mPage;
    }
    else if (inComponent == mNext)
    {
        if (mPage < mPageCount)
            ++mPage;
    }
    else if (inComponent == mBack)
    {
        mPage = 0;
        mCategory = 0;
        mPageCount = 1;
    }
    else if (auto* tile = dynamic_cast<WidgetTemplateComponent*>(inComponent))
    {
        WidgetTemplate& entry = tile->GetEntry();
        if (mCategory == 0)
        {
            mPage = 0;
            // Category 0 is reserved for the top level, so an entry at position 2 opens category
            // 3. The page goes back to 0, because the old page number belonged to another list.
            mCategory = entry.mPosition + 1;
        }
        else if (WidgetEditorAdvancedPanel* advanced = mEditor.GetAdvancedPanel())
        {
            // Inside a category a tile stands for a template. Without an advanced panel the click
            // changes nothing, and the page is just laid out again.
            mEditor.ShowAdvanced();
            advanced->OpenTemplate(entry.mDefinition, entry.mStyles);
        }
    }
    RefreshPage();
}

} // namespace Vorlake::JuceVorlakeLib::Debug
