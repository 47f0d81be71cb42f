/*
 * Builds one row of a sample or bank list: a text cut from a path-like name, with an optional logo
 * at the left and an optional remove button at the right. A style sets fonts and colours, and each
 * layout places the two square marks first, then gives the text the room between them. Entering
 * the row with the mouse opens the button and takes keyboard focus. A click on the button is
 * passed to the container, since the row itself deletes no sample or bank.
 */
#include "SampleBrowser/SampleBrowserItem.h"

#include "Preset/IPresetManager.h"
#include "SampleBrowser/NewSampleBrowserItem.h"
#include "SampleBrowser/SampleListLook.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;

namespace
{
// 10 % and 70 % of full alpha.
constexpr juce::uint8 kFaintAlpha = 26;
constexpr juce::uint8 kDimAlpha = 178;

void SetGlyphFont(SmartComponent* ioGlyph, float inHeight)
{
    if (ioGlyph == nullptr)
        return;
    ioGlyph->GetTextDrawable().SetFont(AFont::GetInstance()->GetFont("Vorlake.ttf"));
    // The floor of 1 keeps a row that still has zero height from asking for an empty font size.
    ioGlyph->GetTextDrawable().SetFontSize(std::max(inHeight, 1.0f));
}

// The remove glyph: the given colour on hover and when on, another when off.
void SetRemoveColours(Button* ioButton, juce::Colour inShown, juce::Colour inOff)
{
    if (ioButton == nullptr)
        return;
    ioButton->SetStateTextColours(inOff.getARGB(), inShown.getARGB());
    ioButton->SetLookColour(SmartComponent::kTextColour, SmartComponent::kHoverLook, inShown);
    ioButton->ApplyStateColours(ioButton->GetToggleState());
}
} // namespace

bool SampleBrowserItem::IsSoundDesignerModeOn()
{
    // Both flags must be set, and the markers are loaded again on each call because nothing is
    // cached here.
    const ModeMarkers markers = LoadModeMarkerFiles();
    return markers.mSoundDesignAvailable && markers.mSoundDesignMode;
}

SampleBrowserItem::SampleBrowserItem(const std::string& inName, bool inReadOnly, bool inShowLogo,
                                     const SampleBrowserItemStyle& inStyle, bool inIsDefault)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mReadOnly(inReadOnly), mIsDefault(inIsDefault)
{
    if (!GetTextDrawable().GetEllipsize())
        GetTextDrawable().SetEllipsize(true);
    const boost::filesystem::path path(inName);
    // The name is treated as a path: "Kits/Kick.wav" shows as "Kick.wav" with the extension and as
    // "Kick" without it.
    SetText((inStyle.showExtension ? path.filename() : path.stem()).generic_string());
    if (!inReadOnly || inStyle.soundDesignerMode)
    {
        auto button = std::make_unique<Button>(inName + "_Remove", false);
        button->SetText(SampleGlyphs::kRemove);
        button->AddListener(this);
        mRemoveButton = button.release();
        // Added without being made visible, so the button stays hidden until GroupEntered opens
        // it. The row owns it through the raw pointer.
        addChildComponent(mRemoveButton);
    }
    if (inReadOnly && inShowLogo)
    {
        mLogo = new SmartComponent(juce::String::fromUTF8((inName + "_Logo").c_str()));
        mLogo->SetText(SampleGlyphs::kFactoryBank);
        mLogo->GetTextDrawable().SetJustification(juce::Justification::centred);
        // The row takes the clicks on its mark: taken by the mark, which
        // answers none, a click on a bank's logo would choose nothing, the
        // user's click lost without a sign.
        mLogo->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(mLogo);
    }
}

SampleBrowserItem::~SampleBrowserItem()
{
    if (mRemoveButton != nullptr)
    {
        // Unregistering comes first, otherwise the delete would call OnSmartComponentDeleted on a
        // row already being destroyed.
        mRemoveButton->RemoveListener(this);
        delete mRemoveButton;
    }
    delete mLogo;
}

void SampleBrowserItem::ApplyStyle(const SampleBrowserItemStyle& inStyle)
{
    SetTextColour(inStyle.textColour);
    GetTextDrawable().SetFont(inStyle.font);
    if (GetTextDrawable().GetJustification() != inStyle.justification)
        GetTextDrawable().SetJustification(inStyle.justification);
    SetBackgroundColour(inStyle.backgroundColour);
    if (inStyle.borderThickness > 0.0f)
    {
        GetBorder().SetThickness(inStyle.borderThickness);
        SetBorderEnabled(true);
    }
    // A size alone rounds nothing: a row made in code has no corner mask.
    if (inStyle.cornerSize > 0.0f)
    {
        SetRoundedCorners(ADrawable::kAllSides);
        SetRoundedCornersSize(inStyle.cornerSize);
    }
    // withAlpha replaces the alpha, so the glyph's off state is much fainter here (26) than after
    // SetColours (178).
    SetRemoveColours(mRemoveButton, inStyle.textColour, inStyle.textColour.withAlpha(kFaintAlpha));
    if (mLogo != nullptr)
        mLogo->SetTextColour(inStyle.textColour);
    mTextIndent = inStyle.textIndent;
    // A new indent changes no bounds, so the text area is recomputed here without waiting for a
    // resize.
    LayoutTextArea();
    repaint();
}

void SampleBrowserItem::SetColours(juce::Colour inText, juce::Colour inBorder)
{
    SetTextColour(inText);
    if (mLogo != nullptr)
        mLogo->SetTextColour(inText);
    SetRemoveColours(mRemoveButton, inText, inText.withAlpha(kDimAlpha));
    SetBorderColour(inBorder);
}

void SampleBrowserItem::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int w = getWidth();
    const int h = getHeight();
    if (mRemoveButton != nullptr)
    {
        mRemoveButton->setBounds(w - h, 0, h, h);
        SetGlyphFont(mRemoveButton, 0.6f * static_cast<float>(h));
    }
    if (mLogo != nullptr)
    {
        mLogo->setBounds(0, 0, h, h);
        SetGlyphFont(mLogo, 0.6f * static_cast<float>(h));
    }
    // Must follow the button's setBounds, because the text width is derived from the button's
    // current width.
    LayoutTextArea();
}

void SampleBrowserItem::LayoutTextArea()
{
    const int h = getHeight();
    const int logoWidth = mLogo != nullptr ? static_cast<int>(0.9f * static_cast<float>(h)) : 0;
    // The width counts even while the button is hidden, so the text does not shift on hover.
    const int removeWidth = mRemoveButton != nullptr ? mRemoveButton->getWidth() : 0;
    const int x = mTextIndent + logoWidth;
    // For a 200 by 24 row with indent 5 and both marks, the text starts at 5 + 21 = 26 and is 200
    // - 5 - 21 - 24 = 150 wide. A row too narrow for its marks gets width 0, not a negative one.
    const int width = std::max(0, getWidth() - mTextIndent - logoWidth - removeWidth);
    GetTextDrawable().SetBounds({static_cast<float>(x), 0.0f, static_cast<float>(width), static_cast<float>(h)});
}

void SampleBrowserItem::focusLost(FocusChangeType inCause)
{
    // Puts back the focus setting held in mSavedWantsFocus, which GroupEntered hands to
    // GrabFocusSaving.
    setWantsKeyboardFocus(mSavedWantsFocus);
    SmartComponent::focusLost(inCause);
}

void SampleBrowserItem::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->OpenComponent();
    SetForcedHover(true);
    repaint();
    SampleListLook::GrabFocusSaving(*this, mSavedWantsFocus);
}

// Leaves keyboard focus alone; the saved setting returns in focusLost.
void SampleBrowserItem::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->CloseComponent();
    SetForcedHover(false);
    repaint();
}

void SampleBrowserItem::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // Rows without a container (factory banks, the default sample) remove nothing.
    if (inComponent != nullptr && inComponent == mRemoveButton && mContainer != nullptr)
        mContainer->RequestRemove(this);
}

void SampleBrowserItem::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == nullptr || inComponent != mRemoveButton)
        return;
    // The button tells of its deletion from its own destructor: deleting it
    // here again would free it twice.
    mRemoveButton->RemoveListener(this);
    removeChildComponent(mRemoveButton);
    // With the pointer null, the destructor skips the button and the next layout gives its room to
    // the text.
    mRemoveButton = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
