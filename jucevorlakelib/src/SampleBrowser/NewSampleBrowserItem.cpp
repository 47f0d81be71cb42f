/*
 * Builds and runs one list row: a text taken from the row's path-like name, optional glyph
 * children, and a remove button shown while the pointer is inside. The constructor decides which
 * children exist and every later method tests them for null, so a row keeps working with none of
 * them. The children are raw pointers owned by the row and freed in its destructor. The bounds
 * must be set before a style is applied, because the text area is worked out from the row's height
 * and the button's width. Removal is only requested here: a click on the button goes to the
 * container, which decides.
 */
#include "SampleBrowser/NewSampleBrowserItem.h"

#include "graphics/AFont.h"
#include "widgets/Button.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;

namespace
{
juce::Font IconFont()
{
    return AFont::GetInstance()->GetFont("Vorlake.ttf");
}

// The shown text of a row name: its file name, or its stem.
std::string DisplayText(const std::string& inName, bool inWithExtension)
{
    // For "Drums/Kick.wav" this gives "Kick.wav" with the extension and "Kick" without. Only the
    // shown text is shortened; the component name keeps the full string, and the lists find rows
    // by that name.
    const std::filesystem::path path = std::filesystem::path(inName);
    return (inWithExtension ? path.filename() : path.stem()).string();
}

// Sets font and size together. The size is held at 1 or more because a row that has no height yet
// would otherwise ask for a font of size 0.
void SetGlyphSize(SmartComponent* ioGlyph, float inSize)
{
    if (ioGlyph == nullptr)
        return;
    ioGlyph->GetTextDrawable().SetFont(IconFont());
    ioGlyph->GetTextDrawable().SetFontSize(std::max(inSize, 1.0f));
}
} // namespace

NewSampleBrowserItem::NewSampleBrowserItem(const std::string& inName, bool inIsFactory, bool inBankGlyphs,
                                           const NewSampleBrowserItemStyle& inStyle, bool inIsDefault, bool inIsFolder,
                                           bool inExplorerIcons)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mIsFactory(inIsFactory), mIsDefault(inIsDefault), mIsFolder(inIsFolder)
{
    SetText(DisplayText(inName, inStyle.showExtension));
    // User rows get a remove button, factory rows only in the sound-designer mode, and explorer
    // rows none.
    if ((!inIsFactory || inStyle.soundDesignerMode) && !inExplorerIcons)
    {
        auto button = std::make_unique<Button>(inName + "_Remove", false);
        button->SetText(SampleGlyphs::kRemove);
        button->AddListener(this);
        mRemoveButton = button.release();
        // Added without being made visible: GroupEntered opens the button and GroupExited closes
        // it. JUCE does not take ownership of a child, so the released pointer is deleted in the
        // destructor.
        addChildComponent(mRemoveButton);
    }
    if (inStyle.displayIcon)
    {
        if (inExplorerIcons)
        {
            mExplorerIcon = MakeGlyph("_ExplorerIcon", inIsFolder ? inStyle.folderIcon : inStyle.sampleIcon);
            // A sample row in the explorer gets this glyph too, with no text. It draws no mark but
            // makes LayoutTextArea take the explorer branch, so the text still starts to the right
            // of the icon.
            mFolderIcon = MakeGlyph("_FolderIcon", inIsFolder ? SampleGlyphs::kCollapsed : "");
        }
        else
        {
            // Bank glyphs apply to folder rows only, where the factory flag picks between the two
            // marks. Any other folder row takes the style's folder icon, and a sample row the
            // style's sample icon.
            std::string logo = inStyle.sampleIcon;
            if (inIsFolder)
                logo = inBankGlyphs ? (inIsFactory ? SampleGlyphs::kFactoryBank : SampleGlyphs::kUserBank)
                                    : inStyle.folderIcon;
            mLogo = MakeGlyph("_Logo", logo);
        }
    }
}

NewSampleBrowserItem::~NewSampleBrowserItem()
{
    if (mRemoveButton != nullptr)
    {
        // The listener is removed before the delete, so the row is not called back about a button
        // it is itself destroying.
        mRemoveButton->RemoveListener(this);
        delete mRemoveButton;
    }
    delete mLogo;
    delete mExplorerIcon;
    delete mFolderIcon;
}

SmartComponent* NewSampleBrowserItem::MakeGlyph(const std::string& inSuffix, const std::string& inText)
{
    auto* glyph = new SmartComponent(juce::String::fromUTF8((getName().toStdString() + inSuffix).c_str()));
    glyph->SetText(inText);
    glyph->GetTextDrawable().SetJustification(juce::Justification::centred);
    // The row takes the clicks on its marks: taken by a mark, which answers
    // none, a click on a row's logo or icon would choose nothing, the user's
    // click lost without a sign.
    glyph->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(glyph);
    return glyph;
}

// Call this for folder rows only: an explorer sample row owns the same glyph with empty text and
// would start to show a mark.
void NewSampleBrowserItem::SetExpandedGlyph(bool inExpanded)
{
    if (mFolderIcon != nullptr)
        mFolderIcon->SetText(inExpanded ? SampleGlyphs::kExpanded : SampleGlyphs::kCollapsed);
    repaint();
}

void NewSampleBrowserItem::ApplyStyle(const NewSampleBrowserItemStyle& inStyle)
{
    GetCurrentDrawable().GetForeground().SetColour(inStyle.fillColour);
    SetTextColour(inStyle.textColour);
    GetTextDrawable().SetFont(inStyle.font);
    // The font size follows the render scale: 14 at a scale of 1.5 gives 21.
    GetTextDrawable().SetFontSize(inStyle.fontSize * inStyle.renderScale);
    GetTextDrawable().SetJustification(inStyle.justification);
    SetBackgroundColour(inStyle.backgroundColour);
    // This only switches a border on. A thickness of 0 leaves the border as it was.
    if (inStyle.borderThickness > 0.0f)
    {
        SetBorderEnabled(true);
        GetBorder().SetThickness(inStyle.borderThickness);
    }
    // A size alone rounds nothing: a row made in code has no corner mask.
    if (inStyle.cornerSize > 0.0f)
    {
        SetRoundedCorners(ADrawable::kAllSides);
        SetRoundedCornersSize(inStyle.cornerSize);
    }
    if (mRemoveButton != nullptr)
    {
        // An alpha of 26 out of 255 is about 10 % opacity. The cast picks the 8-bit overload of
        // withAlpha; the float overload expects 0 to 1.
        mRemoveButton->SetLookColour(kTextColour, kNormalLook,
                                     inStyle.textColour.withAlpha(static_cast<juce::uint8>(26)));
        mRemoveButton->SetLookColour(kTextColour, kHoverLook, inStyle.textColour);
        mRemoveButton->SetLookColour(kTextColour, kDisabledLook, inStyle.textColour);
    }
    for (SmartComponent* glyph : {mLogo, mExplorerIcon, mFolderIcon})
        if (glyph != nullptr)
            glyph->SetTextColour(inStyle.textColour);
    // The indent must be stored before the text area is laid out, since LayoutTextArea reads the
    // member and not the style.
    mTextIndent = inStyle.textIndent;
    LayoutTextArea();
    repaint();
}

void NewSampleBrowserItem::SetColours(juce::Colour inText, juce::Colour inBorder, juce::Colour inFill,
                                      juce::Colour inBackground)
{
    SetTextColour(inText);
    // The folder-state glyph is left out here and keeps the colour it got from ApplyStyle.
    for (SmartComponent* glyph : {mLogo, mExplorerIcon})
        if (glyph != nullptr)
            glyph->SetTextColour(inText);
    if (mRemoveButton != nullptr)
    {
        mRemoveButton->SetLookColour(kTextColour, kNormalLook, inText.withAlpha(static_cast<juce::uint8>(178)));
        mRemoveButton->SetLookColour(kTextColour, kHoverLook, inText);
        mRemoveButton->SetLookColour(kTextColour, kDisabledLook, inText);
    }
    SetBorderColour(inBorder);
    GetCurrentDrawable().GetForeground().SetColour(inFill);
    SetBackgroundColour(inBackground);
    repaint();
}

void NewSampleBrowserItem::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int w = getWidth();
    const int h = getHeight();
    const auto fh = static_cast<float>(h);
    if (mRemoveButton != nullptr)
    {
        // A square at the right edge. It must be placed before LayoutTextArea runs at the end,
        // which takes the button's width off the text.
        mRemoveButton->setBounds(w - h, 0, h, h);
        SetGlyphSize(mRemoveButton, 0.6f * fh);
    }
    if (mLogo != nullptr)
    {
        mLogo->setBounds(0, 0, h, h);
        SetGlyphSize(mLogo, 0.6f * fh);
    }
    if (mExplorerIcon != nullptr)
    {
        // In a folder row the kind mark moves half a height to the right to make room for the
        // state mark at the left edge. A sample row has no visible state mark, so its icon starts
        // at 0.
        mExplorerIcon->setBounds(mIsFolder ? h / 2 : 0, 0, h, h);
        SetGlyphSize(mExplorerIcon, 0.6f * fh);
    }
    if (mFolderIcon != nullptr)
    {
        mFolderIcon->setBounds(0, 0, h, h);
        SetGlyphSize(mFolderIcon, 0.4f * fh);
    }
    LayoutTextArea();
}

// Reserves room for the glyphs on the left and the button on the right. For a folder row with a
// logo, 200 wide and 30 high with an indent of 10, the offset is 27, so the text starts at 37 and
// is 200 - 27 - 30 - 10 = 133 wide. The width never goes below 0, and the vertical extent is kept.
void NewSampleBrowserItem::LayoutTextArea()
{
    const auto h = static_cast<float>(getHeight());
    float offset = 0.0f;
    if (mLogo != nullptr)
        offset = mIsFolder ? 0.9f * h : 0.4f * h;
    else if (mFolderIcon != nullptr)
        offset = mIsFolder ? 0.8f * h : 0.4f * h;
    const float removeWidth = mRemoveButton != nullptr ? static_cast<float>(mRemoveButton->getWidth()) : 0.0f;
    const float x = static_cast<float>(mTextIndent) + offset;
    const float width =
        std::max(0.0f, static_cast<float>(getWidth()) - offset - removeWidth - static_cast<float>(mTextIndent));
    const juce::Rectangle<float> area = GetTextDrawable().GetDrawBounds();
    GetTextDrawable().SetBounds({x, area.getY(), width, area.getHeight()});
}

void NewSampleBrowserItem::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->OpenComponent();
    mForcedHover = true;
    repaint();
}

void NewSampleBrowserItem::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->CloseComponent();
    mForcedHover = false;
    repaint();
}

void NewSampleBrowserItem::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The row listens to its own button. Without a container the click has no effect.
    if (inComponent != nullptr && inComponent == mRemoveButton && mContainer != nullptr)
        mContainer->RequestRemove(this);
}

// Handles a button destroyed by someone else. Clearing the pointer keeps the destructor from
// deleting it a second time and lets the other methods treat the row as one without a button.
void NewSampleBrowserItem::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == nullptr || inComponent != mRemoveButton)
        return;
    mRemoveButton->RemoveListener(this);
    removeChildComponent(mRemoveButton);
    mRemoveButton = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
