// How the entry list draws and places its elements: configuring a new
// element, bringing an element in line with its entry, titles, images, the
// grid and flow layouts, separators and the colour told to the listeners.
#include "PresetBrowser/SmartFilledComponent.h"

#include "PresetBrowser/SmartFilledBank.h"
#include "PresetBrowser/SmartFilledComponentLayout.h"
#include "PresetBrowser/SmartFilledComponentSignals.h"
#include "VorlakeImageManager.h"
#include "actions/AccessibilityLayers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The colour of a selected state, or the plain state's when the list leaves
// it unset: an unset colour is transparent, so a selected entry would lose its
// text (or its background, or its border) altogether.
juce::uint32 OrElse(juce::uint32 inColour, juce::uint32 inFallback)
{
    return inColour != kUnsetArgb ? inColour : inFallback;
}

// An alpha in [0, 1] as a byte: round(a x 255), clamped.
juce::uint8 AlphaByte(float inAlpha)
{
    if (!(inAlpha > 0.0f))
        return 0;
    if (inAlpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(inAlpha * 255.0f));
}

juce::uint32 WithAlpha(juce::uint32 inColour, juce::uint8 inAlpha)
{
    return (inColour & 0x00FFFFFFu) | (static_cast<juce::uint32>(inAlpha) << 24);
}

using FilterListLayout::Trunc;

constexpr juce::uint8 kObscuredAlpha = 102;
constexpr juce::uint8 kTitleHoverAlpha = 153;

// Sets the flag for its lifetime: cleared on every way out, a throw included.
class UpdatingFlag
{
public:
    explicit UpdatingFlag(std::atomic<bool>& ioFlag) : mFlag(ioFlag) { mFlag.store(true, std::memory_order_release); }
    ~UpdatingFlag() { Clear(); }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;
    void Clear() { mFlag.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& mFlag;
};
} // namespace

// -- A new element ------------------------------------------------------------------------------

void SimpleFilledComponent::ConfigureElement(EditableButton& ioElement)
{
    const SmartFilledSettings& s = mSettings;
    ioElement.InheritRenderContext();
    const int side = Trunc(static_cast<float>(s.mItemHeight) * mRenderScale);
    ioElement.setSize(side, side);
    ioElement.SetFont(GetTextDrawable().GetFont(), true);
    // The icon options look their font up, the default icon font unless
    // icon-font names another: for a list that shows no icon that font need
    // not exist, and the lookup's exception would leave the list without
    // elements (thrown from a fill on the message loop: a crash).
    if (s.mEnableIcon || !s.mIcon.mText.empty())
        ioElement.SetIconAttributes(s.mIcon);
    ApplyElementColours(ioElement, true);
    ioElement.SetMomentary(s.mPreviewPanel);
    if (GetBorder().GetThickness() > 0.0f)
        ioElement.SetBorderEnabled(true);
    ioElement.SetBorderOffset(GetBorderOffset());
    const int justification = GetTextDrawable().GetJustification();
    ioElement.GetTextDrawable().SetJustification(justification != 0 ? justification : juce::Justification::centred);
    // The whole element takes the click, painted or not.
    ioElement.mAlphaHitTestOff = true;
    ioElement.SetEllipsisLength(s.mCharsBeforeEllipsis);
    ioElement.SetEditorInput(mEditorMaxLength, mEditorAllowedCharacters);
    ioElement.AddListener(this);
    for (const auto& drawable : mElementDrawables)
        ioElement.AddExtraDrawable(CopyDrawable(drawable.get()));
    if (!mElementDrawables.empty())
        ioElement.LayoutChildren();
}

juce::uint32 SimpleFilledComponent::HighlightBorderColour() const
{
    const SmartFilledSettings& s = mSettings;
    return WithAlpha(OrElse(s.mBorderColourActive, s.mTextColourActive), AlphaByte(s.mHighlightAlpha));
}

void SimpleFilledComponent::ApplyElementColours(Button& ioButton, bool inWithImages)
{
    const SmartFilledSettings& s = mSettings;
    const juce::uint32 text = ListTextColour();
    // Unset colours of the selected state fall back to the plain state's
    // (see OrElse): text, background and border stay visible when selected.
    const juce::uint32 activeText = OrElse(s.mTextColourActive, text);
    ToggleAttribute toggle;
    if (inWithImages)
    {
        toggle.mImgOn = s.mBgImageOn;
        toggle.mImgOff = s.mBgImageOff;
        toggle.mImgHoverOn = s.mBgImageOnHover.empty() ? s.mBgImageOn : s.mBgImageOnHover;
        toggle.mImgHoverOff = s.mBgImageOffHover.empty() ? s.mBgImageOff : s.mBgImageOffHover;
        toggle.mImgDisable = s.mBgImageDisable;
    }
    toggle.mIsToggle = true;
    toggle.mTrigOnMouseDown = true;
    toggle.mLeftClickOnly = true;
    toggle.mTextColorActive = activeText;
    toggle.mTextColorHover = s.mTextColourHover;
    toggle.mTextColorHoverActive = kUnsetArgb;
    toggle.mBgActiveColor = OrElse(s.mItemActiveColour, s.mItemBgColour);
    const juce::uint32 border = GetLookColour(kBorderColour, kNormalLook).getARGB();
    toggle.mBorderActiveColor = OrElse(s.mBorderColourActive, border);
    toggle.mBorderHoverColor = s.mBorderHoverColour;
    toggle.mBorderHoverActiveColor = kUnsetArgb;
    toggle.mHoverActiveColor = s.mHoverActiveColour;
    if (GetBorder().GetThickness() > 0.0f)
    {
        toggle.mBorderActiveColor = OrElse(s.mBorderColourActive, s.mTextColourActive);
        if (s.mBorderColourActive == kUnsetArgb || s.mBorderHoverColour == kUnsetArgb)
            toggle.mBorderHoverColor = HighlightBorderColour();
    }
    ioButton.SetToggleAttributes(toggle);

    ioButton.SetStateTextColours(text, activeText);
    ioButton.ApplyStateColours(false);
    ioButton.SetInactiveBackgroundColour(s.mItemBgColour);
    ioButton.SetLookColour(kBorderColour, kNormalLook, juce::Colour(border));
    if (s.mItemHoverColour != kUnsetArgb)
    {
        ioButton.SetLookColour(kBackgroundColour, kHoverLook, juce::Colour(s.mItemHoverColour));
        ioButton.SetRepaintOnMouseActivity(true);
    }
    else
    {
        // No hover background, not even the tint the icon options give.
        ioButton.GetLook(kHoverLook).ClearBackgroundColour();
        ioButton.SetRepaintOnMouseActivity(false);
    }
    // The disabled drawable's own background is given last, so it wins over
    // the element's disabled background when both are set.
    const juce::uint32 disabled = OrElse(s.mItemBgDisableColour, s.mItemDisableColour);
    if (disabled != kUnsetArgb)
        ioButton.SetLookColour(kBackgroundColour, kDisabledLook, juce::Colour(disabled));
    if (s.mItemBorderDisableColour != kUnsetArgb)
        ioButton.SetLookColour(kBorderColour, kDisabledLook, juce::Colour(s.mItemBorderDisableColour));
    ioButton.SetLookColour(kTextColour, kDisabledLook, GetLookColour(kTextColour, kDisabledLook));
    // The off state keeps the colours just given.
    ioButton.Button::UpdateAfterChildrenLoading();
    ioButton.GetBorder().SetThickness(GetRenderScale() * static_cast<float>(s.mItemBorderThickness));
    ioButton.SetRoundedCorners(GetRoundedCorners());
    ioButton.SetRoundedCornersSize(GetRenderScale() * static_cast<float>(s.mItemRoundedCornersSize));
    ioButton.SetTextDisplay(GetTextDisplay());
}

// -- One element in line with its entry -----------------------------------------------------------

juce::uint32 SimpleFilledComponent::GetElementBackgroundColour(std::size_t /*inIndex*/, bool inSelected) const
{
    if (mSettings.mNotMatching == NotMatchingMode::kObscure && inSelected)
        return mSettings.mItemActiveColour;
    return mSettings.mItemBgColour;
}

void SimpleFilledComponent::UpdateElement(std::size_t inIndex)
{
    // A flag left set by a caught out-of-range call would make the add entry
    // ignore every later edit, with no sign.
    UpdatingFlag updating(mUpdatingElement);
    EditableButton& element = GetElement(inIndex);
    const std::string name = element.GetText();
    bool selected = IsEntrySelected(name);
    const bool matching = IsEntryMatching(name);
    const bool inRange = inIndex < mShownCount;
    const NotMatchingMode mode = mSettings.mNotMatching;
    const juce::uint32 text = ListTextColour();
    const juce::uint32 activeText = OrElse(mSettings.mTextColourActive, text);
    // An element whose name editor is open keeps its toggle state: switched
    // off mid-edit (the add entry " + " is never selected), it would not
    // report the end of the edit, and the typed name would replace " + "
    // without being added, leaving no add entry and no sign of the lost name.
    const bool editing = element.IsEditing();
    const auto setToggle = [&](bool inOn) {
        if (!editing)
            element.SetToggleState(inOn);
    };
    switch (mode)
    {
        case NotMatchingMode::kShow:
            ShowElement(inIndex, inRange);
            setToggle(selected);
            element.SetLookColour(kBackgroundColour, kNormalLook,
                                  juce::Colour(GetElementBackgroundColour(inIndex, selected)));
            break;
        case NotMatchingMode::kHide:
            // Only shown entries: an element past them keeps a stale name for
            // reuse and would show an entry the list no longer has.
            ShowElement(inIndex, inRange && matching);
            setToggle(selected);
            if (!matching)
            {
                setToggle(false);
                selected = false;
            }
            break;
        case NotMatchingMode::kObscure:
            ShowElement(inIndex, inRange);
            setToggle(selected);
            element.SetStateTextColours(!matching && !selected ? WithAlpha(text, kObscuredAlpha) : text, activeText);
            element.ApplyStateColours(selected);
            element.setEnabled(matching || selected);
            element.SetLookColour(kBackgroundColour, kNormalLook,
                                  juce::Colour(GetElementBackgroundColour(inIndex, selected)));
            break;
    }
    if (mode != NotMatchingMode::kShow)
    {
        if (mShowSelectedOnly && !element.GetToggleState())
            ShowElement(inIndex, false);
        else if (mode == NotMatchingMode::kObscure)
            ShowElement(inIndex, inRange);
    }
    element.SetTextDisplay(!mSettings.mElementResize);
    if (mSettings.mElementResize)
    {
        if (mElementBounds)
        {
            const juce::Rectangle<int> b = *mElementBounds;
            const float s = mRenderScale;
            element.setBounds(element.getX() + Trunc(static_cast<float>(b.getX()) * s),
                              element.getY() + Trunc(static_cast<float>(b.getY()) * s),
                              Trunc(static_cast<float>(b.getWidth()) * s),
                              Trunc(static_cast<float>(b.getHeight()) * s));
        }
        const std::string image = GetElementImagePath(name, false, true);
        if (!image.empty())
            element.LoadNamedImage("bg-image", image, false);
        else
        {
            element.RemoveNamedImage("bg-image");
            element.RemoveNamedImage("bg-image-hover");
        }
    }
    UpdateTitle(inIndex, name, selected, matching);
    OnElementUpdated(element, name, selected, matching);
    element.repaint();
    updating.Clear();
    if (!mKeyboardNavigation && mAccessibilityLayer != nullptr)
    {
        const std::vector<SmartComponent*>& layer = mAccessibilityLayer->GetComponents();
        if (std::find(layer.begin(), layer.end(), &element) == layer.end())
        {
            const auto own = std::find(layer.begin(), layer.end(), this);
            const int position = own != layer.end() ? static_cast<int>(own - layer.begin()) : -1;
            if (mAccessibilityLayer->AddComponent(&element, position + mAccessibilityOrder))
                ++mAccessibilityOrder;
        }
    }
}

void SimpleFilledComponent::UpdateTitle(std::size_t inIndex, const std::string& inName, bool inSelected,
                                        bool inMatching)
{
    if (!mSettings.mTitleOutOfElement || !mTitleBounds)
        return;
    EditableButton& element = GetElement(inIndex);
    const std::string titleName = getName().toStdString() + " title " + inName;
    std::unique_ptr<SmartComponent>& title = mTitles[inIndex];
    const float s = mRenderScale;
    const juce::Rectangle<int> b = *mTitleBounds;
    juce::Font font = GetTextDrawable().GetFont();
    font.setHeight(font.getHeight() * mSettings.mTitleFontSizeRatio);
    if (title == nullptr)
    {
        if (mSettings.mIsTitleButton)
        {
            auto button = std::make_unique<Button>(titleName, true);
            ApplyElementColours(*button, false);
            // A title button marks its selection with its border alone.
            const juce::uint32 activeBorder = mSettings.mBorderColourActive;
            button->SetStateBorderColours(activeBorder, WithAlpha(activeBorder, kTitleHoverAlpha));
            const float thickness = GetBorder().GetThickness();
            button->GetBorder().SetThickness(thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f);
            button->SetBorderEnabled(thickness > 0.0f);
            button->AddListener(this);
            title = std::move(button);
        }
        else
        {
            title = std::make_unique<SmartComponent>(titleName);
            title->setInterceptsMouseClicks(false, false);
            title->SetLookColour(kBackgroundColour, kDisabledLook, element.GetLookColour(kTextColour, kDisabledLook));
        }
        addAndMakeVisible(*title);
        title->InheritRenderContext();
        title->GetTextDrawable().SetJustification(mSettings.mTitleJustification);
        title->SetFont(font, true);
    }
    title->setName(juce::String::fromUTF8(titleName.c_str()));
    if (auto* button = dynamic_cast<Button*>(title.get()))
        button->SetToggleState(inSelected);
    const int width = mSettings.mIsTitleButton ? static_cast<int>(std::ceil(font.getStringWidthFloat(inName))) + 20
                                               : Trunc(static_cast<float>(b.getWidth()) * s);
    title->setBounds(element.getX() + Trunc(static_cast<float>(b.getX()) * s),
                     element.getY() + Trunc(static_cast<float>(b.getY()) * s), width,
                     Trunc(static_cast<float>(b.getHeight()) * s));
    title->SetText(inName);
    // Unset selected text colour: the plain one (see OrElse).
    title->SetLookColour(
        kTextColour, kNormalLook,
        juce::Colour(inSelected ? OrElse(mSettings.mTextColourActive, ListTextColour()) : ListTextColour()));
    title->setEnabled(element.isEnabled());
    // With its element too: the title of a hidden (or surplus, stale) element
    // would float over the list alone.
    title->setVisible(inMatching && element.isVisible());
}

void SimpleFilledComponent::PlaceElementDecorations(std::size_t inIndex)
{
    EditableButton& element = GetElement(inIndex);
    const float s = mRenderScale;
    if (mSettings.mElementResize && mElementBounds)
    {
        const juce::Rectangle<int> b = *mElementBounds;
        element.setBounds(element.getX() + Trunc(static_cast<float>(b.getX()) * s),
                          element.getY() + Trunc(static_cast<float>(b.getY()) * s),
                          Trunc(static_cast<float>(b.getWidth()) * s), Trunc(static_cast<float>(b.getHeight()) * s));
        element.SetRoundedCornersSize(GetRenderScale() * 200.0f);
        const float thickness = GetBorder().GetThickness();
        element.GetBorder().SetThickness(thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f);
        element.SetBorderOffset(GetBorderOffset());
    }
    if (SmartComponent* title = GetTitle(inIndex); title != nullptr && mTitleBounds)
    {
        const juce::Rectangle<int> b = *mTitleBounds;
        const int width =
            mSettings.mIsTitleButton
                ? static_cast<int>(std::ceil(title->GetTextFont().getStringWidthFloat(element.GetText()))) + 20
                : Trunc(static_cast<float>(b.getWidth()) * s);
        title->setBounds(element.getX() + Trunc(static_cast<float>(b.getX()) * s),
                         element.getY() + Trunc(static_cast<float>(b.getY()) * s), width,
                         Trunc(static_cast<float>(b.getHeight()) * s));
    }
}

std::string SimpleFilledComponent::GetElementImagePath(const std::string& inName, bool inHover, bool inUseDefault)
{
    const std::string key = inHover ? inName + "_hover" : inName;
    if (const auto it = mImagePathCache.find(key); it != mImagePathCache.end())
        return it->second;
    if (mSettings.mImagePath.empty())
        return {};
    const std::string sub = inHover ? "hover\\" : "";
    VorlakeImageManager& images = *VorlakeImageManager::GetInstance();
    const auto find = [&](const std::string& inStem) {
        std::string found;
        const std::string candidate = mSettings.mImagePath + sub + inStem + "." + mSettings.mImageType;
        if (!images.FindImageFile(candidate, found, false, false))
            return std::string();
        return images.LoadImageFromFile(found).isValid() ? found : std::string();
    };
    // The entry names the file, and stays inside the image folder ("../x"
    // and separators never reach outside it).
    std::string path = find(BankImageFileStem(inName));
    if (path.empty() && inUseDefault)
        path = find("default");
    if (!path.empty())
        mImagePathCache[key] = path;
    return path;
}

void SimpleFilledComponent::ForgetElementImagePath(const std::string& inName)
{
    mImagePathCache.erase(inName);
    mImagePathCache.erase(inName + "_hover");
}

// -- Layout -------------------------------------------------------------------------------------

void SimpleFilledComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mLayoutReady || mInReorganize)
        return;
    mRenderScale = GetRenderScale();
    const int side = Trunc(static_cast<float>(mSettings.mItemHeight) * mRenderScale);
    for (const auto& element : mElements)
    {
        element->setSize(side, side);
        element->UpdateIcon();
    }
    Reorganize();
    PlaceSeparators();
}

void SimpleFilledComponent::Reorganize()
{
    mInReorganize = true;
    int totalWidth = 0;
    if (mSettings.mAdaptToChildrenWidth)
    {
        mRowCount = 1;
        FlowLayout(totalWidth);
    }
    else
        mRowCount = mSettings.mElemByRow <= 0 ? FlowLayout(totalWidth) : GridLayout();
    if (mSettings.mAdaptToChildrenWidth)
    {
        const int height = std::max(0, Trunc(static_cast<float>(mSettings.mItemHeight) * mRenderScale));
        const int width = std::max(0, totalWidth);
        if (SmartComponent* parent = GetSmartParent())
            parent->RepaintChildArea(*this, getX(), getY(), width, height);
        setBounds(getX(), getY(), width, height);
    }
    else
        setSize(getWidth(), FilterListLayout::ListHeight(mRowCount, mSettings.mItemHeight, mSettings.mPadding,
                                                         mSettings.mBottomPadding, mRenderScale));
    if (SmartComponent* parent = GetSmartParent())
        parent->RepaintChildArea(*this, getX(), getY(), getWidth(), getHeight());
    else
        repaint();
    SignalHolders::Emit(mSignals->mReorganized);
    mInReorganize = false;
}

std::int64_t SimpleFilledComponent::FlowLayout(int& outTotalWidth)
{
    const SmartFilledSettings& s = mSettings;
    const int width = getWidth();
    const float gap = FilterListLayout::FlowGap(s.mPadding, mRenderScale);
    const float h = static_cast<float>(s.mItemHeight) * mRenderScale;
    const float corner = GetRenderScale() * static_cast<float>(s.mItemRoundedCornersSize);
    const float border = GetRenderScale() * static_cast<float>(s.mItemBorderThickness);
    const int cornerWidth = GetRoundedCorners() != 0 ? Trunc(corner) : 0;
    mRowLengths.clear();
    int x = 0;
    int row = 0;
    std::int64_t rows = 1;
    int count = 0;
    // Elements past the shown ones stay hidden: they keep old names for reuse.
    const std::size_t shown = std::min(mShownCount, mElements.size());
    for (std::size_t i = 0; i < shown; ++i)
    {
        EditableButton& element = *mElements[i];
        element.setSize(element.getWidth(), Trunc(h));
        // The whole name is measured, also where the element shows it cut.
        const std::string text = element.GetText();
        if (text.empty())
        {
            ShowElement(i, false);
            continue;
        }
        // A hidden element stays hidden: showing it again here would undo the
        // selected-only view, which hides the unselected entries just before.
        if (!element.isVisible())
            continue;
        int w = cornerWidth + static_cast<int>(std::ceil(element.GetTextFont().getStringWidthFloat(text))) + 10;
        const IconAttribute& icon = element.GetIcon();
        if (icon.mIsIcon && !icon.mText.empty() && icon.mFont.getHeight() > 0.0f)
            w += static_cast<int>(std::ceil(icon.mFont.getStringWidthFloat(icon.mText))) + 18;
        if (text == GetAddEntryName() && w < element.getWidth())
            w = element.getWidth();
        w = FlowElementWidth(i, std::max(w, 2 * element.getHeight()));
        const bool lastOfLastElement = s.mLastElement && i + 1 == mShownCount;
        if (s.mCross && !lastOfLastElement)
            w += Trunc(30.0f * mRenderScale);
        if (!s.mAdaptToChildrenWidth && FilterListLayout::FlowWraps(x, w, gap, width))
        {
            ++rows;
            mRowLengths.push_back(count);
            ++row;
            x = 0;
            count = 0;
        }
        element.setBounds(x, Trunc((h + gap) * static_cast<float>(row)), w, Trunc(h));
        if (s.mCross && !lastOfLastElement)
        {
            // The text centred left of the cross, which takes the room added
            // above. A box kept at the entry's width and moved 24 pixels left
            // would cut off the first letters of the name (24 pixels of a
            // left-aligned one, a few of a centred one).
            TextDrawable& drawn = element.GetTextDrawable();
            drawn.SetBounds(
                drawn.GetDrawBounds().withX(0.0f).withWidth(static_cast<float>(w - Trunc(30.0f * mRenderScale))));
        }
        else if (s.mCross)
        {
            // Elements are reused: the one that read a chip before keeps the
            // narrowed text box unless it gets its whole width back here.
            TextDrawable& drawn = element.GetTextDrawable();
            drawn.SetBounds(drawn.GetDrawBounds().withX(0.0f).withWidth(static_cast<float>(w)));
        }
        element.SetRoundedCornersSize(corner);
        element.GetBorder().SetThickness(border);
        PlaceElementDecorations(i);
        x += w + Trunc(gap);
        ++count;
    }
    mRowLengths.push_back(count);
    outTotalWidth = x;
    if (rows == 1 && count == 0)
        return 0;
    return rows;
}

std::int64_t SimpleFilledComponent::GridLayout()
{
    const SmartFilledSettings& s = mSettings;
    const int n = s.mElemByRow;
    mRowLengths.clear();
    const FilterListLayout::Grid grid = FilterListLayout::GridGeometry(getWidth(), n, s.mPadding, mRenderScale);
    const std::size_t shown = std::min(mShownCount, mElements.size());
    std::size_t begin = 0;
    std::size_t end = shown;
    const bool paging = mFirstVisible != -1 && !mShowAll && mMaxRows > 0;
    if (paging)
    {
        begin = std::min(static_cast<std::size_t>(mFirstVisible), shown);
        end = std::min(shown, static_cast<std::size_t>(mFirstVisible) +
                                  static_cast<std::size_t>(mMaxRows) * static_cast<std::size_t>(n));
    }
    const int cornerWidth = GetRoundedCorners() != 0 ? Trunc(GetRoundedCornersSize()) : 0;
    const int height = Trunc(static_cast<float>(s.mItemHeight) * mRenderScale);
    int k = 0;
    std::int64_t rows = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        EditableButton& element = *mElements[i];
        if (!element.isVisible() && mFirstVisible == -1)
            continue;
        const int column = k % n;
        const int row = k / n;
        if (column == 0)
        {
            if (paging && rows >= mMaxRows)
                break;
            ++rows;
            mRowLengths.push_back(n);
        }
        int width = grid.mCell;
        if (s.mDynamicWidth)
        {
            width = cornerWidth +
                    static_cast<int>(std::ceil(element.GetTextFont().getStringWidthFloat(element.GetText()))) + 10;
            if (i + 1 == end && mLastElementWidth != 0 && element.GetToggleState())
                width = mLastElementWidth;
            width = std::min(width, grid.mCell);
        }
        element.setBounds(FilterListLayout::GridCellX(grid, column),
                          FilterListLayout::GridCellY(grid, row, s.mItemHeight, mRenderScale), width, height);
        PlaceElementDecorations(i);
        ++k;
    }
    if (mFirstVisible != -1)
        for (std::size_t i = 0; i < shown; ++i)
            ShowElement(i, i >= begin && i < end);
    mRowLengths.push_back(n);
    return rows;
}

void SimpleFilledComponent::PlaceSeparators()
{
    const int n = mSettings.mElemByRow;
    if (!mSettings.mSeparator || n <= 0)
        return;
    const int offset = mSettings.mElementResize && mElementBounds
                           ? Trunc(static_cast<float>(mElementBounds->getY()) * mRenderScale)
                           : 0;
    const int thickness = std::max(1, Trunc(2.0f * mRenderScale));
    std::vector<const EditableButton*> visible;
    for (std::size_t i = 0; i < std::min(mShownCount, mElements.size()); ++i)
        if (mElements[i]->isVisible())
            visible.push_back(mElements[i].get());
    for (std::size_t j = 0; j < mSeparators.size(); ++j)
    {
        SmartComponent& separator = *mSeparators[j];
        const std::size_t first = (j + 1) * static_cast<std::size_t>(n);
        if (first < visible.size())
        {
            separator.setBounds(0, visible[first]->getY() - thickness - offset, getWidth(), thickness);
            separator.setVisible(true);
        }
        else
            separator.setVisible(false);
    }
}

// -- Colours the list announces --------------------------------------------------------------------

void SimpleFilledComponent::UpdateTitleColour()
{
    const bool any = !GetSelectedNames().empty();
    const juce::uint32 colour = any ? OrElse(mSettings.mTitleTextSelectedColour, mSettings.mTextColourActive)
                                    : OrElse(mSettings.mTitleTextColour, ListTextColour());
    if (mSignals->mUpdateListenersColor == nullptr)
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(colour));
    SignalHolders::Emit(mSignals->mUpdateListenersColor, std::string(text));
}

void SimpleFilledComponent::SetShowSelectedOnly(bool inOn)
{
    mShowSelectedOnly = inOn;
    for (std::size_t i = 0; i < std::min(mShownCount, mElements.size()); ++i)
        UpdateElement(i);
    Reorganize();
    repaint();
}

void SimpleFilledComponent::SetActiveTextColour(const std::string& inText)
{
    const juce::uint32 colour = ArgbFromSlotText(inText);
    mSettings.mTextColourActive = colour;
    mSettings.mTitleTextSelectedColour = colour;
    const juce::uint32 text = ListTextColour();
    const bool listBorder = GetBorder().GetThickness() > 0.0f;
    for (std::size_t i = 0; i < mElements.size(); ++i)
    {
        EditableButton& element = *mElements[i];
        const bool obscured = mSettings.mNotMatching == NotMatchingMode::kObscure && !element.GetToggleState() &&
                              !IsEntryMatching(element.GetText());
        // Unset: the plain text colour (see OrElse).
        element.SetStateTextColours(obscured ? WithAlpha(text, kObscuredAlpha) : text, OrElse(colour, text));
        element.ApplyStateColours(element.GetToggleState());
        if (listBorder)
            element.SetBorderHoverColour(HighlightBorderColour());
    }
    UpdateTitleColour();
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
