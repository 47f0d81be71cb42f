/*
 * Builds both panels as stacks of child components, placed by a running y that becomes the panel's
 * height. Create reads the text styles from the XML node, and LayoutChildren later measures each
 * text with them to place the children. The list needs a TutorialAction: InitAfterAllGUILoaded
 * looks it up, SetCategory fills the rows partly from its settings, and clicks on rows or text box
 * buttons go back to it. The text column takes its content from SetItems and rebuilds its children
 * at each layout. Both layouts end in setSize, so each holds mLayingOut to stop a nested run.
 */
#include "Tutorials/TutoPanels.h"

#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;
using DeclarativeUI::UIBuilder;
namespace XMLUtils = DeclarativeUI::XMLUtils;

namespace
{
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr const char* kListSource = "jucevorlakelib/src/Tutorials/TutoListComponent";

// The height never drops below 1, whatever the scale: a 26 point style at scale 0.02 would give
// 0.52 and becomes 1.
juce::Font FontAt(const TutoTextStyle& inStyle, float inSize)
{
    return inStyle.mFont.withHeight(std::max(1.0f, inSize));
}

// The scaled size goes to the drawable twice, as the height of the font and as the font size. The
// justification is a set of juce::Justification flags passed as an int.
void ApplyTextStyle(SmartComponent& ioComponent, const TutoTextStyle& inStyle, float inScale, int inJustification)
{
    TextDrawable& text = ioComponent.GetTextDrawable();
    text.SetFont(FontAt(inStyle, inScale * inStyle.mFontSize));
    text.SetFontSize(inScale * inStyle.mFontSize);
    text.SetTextColour(inStyle.mColour);
    text.SetJustification(inJustification);
    text.SetCaseMode(inStyle.mUppercase ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
}
} // namespace

// Styles are matched by the name of their index, so the order of the nodes in the XML does not
// matter. A style without a node keeps the values already in ioStyles, which for a new panel are
// the defaults of TutoTextStyle.
void ReadTutoTextStyles(const XmlNode& inNode, SShared& ioShared, bool inWithX, TutoTextStyles& ioStyles)
{
    for (int index = 0; index < kStyleCount; ++index)
    {
        const XmlNode* node = inNode.first_node(GetStyleName(index));
        if (node == nullptr)
            continue;
        const XmlNode* style = ioShared.GetStyleNode(node);
        TutoTextStyle& target = ioStyles[static_cast<std::size_t>(index)];
        // Sizes and gaps are read as whole numbers and kept as floats, because the layouts
        // multiply them by the render scale.
        const auto integer = [&](const char* inName) {
            return static_cast<float>(XMLUtils::GetRequiredAttributeWithMax<int>(
                inName, node, style, ioShared.mDoubleConstants, GetStyleName(index), kMaxInt));
        };
        const std::string font = XMLUtils::GetRequiredAttribute(ioShared, "font", node, style, GetStyleName(index));
        // Only the font lookup is guarded: an unknown font costs a warning, while an exception
        // from reading an attribute leaves this function. The height of the font stored here does
        // not matter, since FontAt sets it on each use.
        try
        {
            target.mFont = AFont::GetInstance()->GetFont(font);
        }
        catch (const std::exception& inError)
        {
            // The registry's fallback font keeps the panel readable.
            CLog::Write("gui", kLogWarning, "Tutorials - ", inError.what());
            target.mFont = juce::Font();
        }
        target.mFontSize = integer("fontsize");
        target.mColour = AColour::ParseColourExpression(
            ioShared, XMLUtils::GetRequiredAttribute(ioShared, "text-color", node, style, GetStyleName(index)));
        target.mTextY = integer("text-y");
        if (inWithX)
            target.mTextX = integer("text-x");
        target.mUppercase =
            XMLUtils::GetBoolAttributeOrConstant("uppercase", node, style, false, ioShared.mDoubleConstants);
    }
}

// Lets JUCE break the text into lines at the width, then takes the height of the box around all
// glyphs, whitespace included. The result is in the units of the font and width passed in, so both
// must be scaled or both unscaled. Empty text has no glyphs and gives 0. The width is at least 1,
// for a panel that has no size yet.
float MeasureTextHeight(const std::string& inText, const juce::Font& inFont, float inWidth,
                        juce::Justification inJustification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(inFont, juce::String::fromUTF8(inText.c_str()), 0.0f, 0.0f, std::max(1.0f, inWidth),
                            inJustification);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

// -- TutoListComponent -----------------------------------------------------------------------------

TutoListComponent::TutoListComponent(const std::string& inTitle)
    : SmartComponent(inTitle), ISmartComponentListener(inTitle)
{
}

// The row buttons are members and die after this body, so they are detached while the list is
// still whole. The text box buttons belong to another component and may already be gone, hence the
// null check.
TutoListComponent::~TutoListComponent()
{
    for (SmartComponent* button : {mCloseButton.getComponent(), mNextButton.getComponent(), mPrevButton.getComponent()})
        if (button != nullptr)
            button->RemoveListener(this);
    for (Row& row : mTutorialRows)
        for (auto& button : row.mButtons)
            button->RemoveListener(this);
}

std::unique_ptr<SmartComponent> TutoListComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inTitle)
{
    auto list = std::make_unique<TutoListComponent>(inTitle);
    ReadTutoTextStyles(inNode, ioBuilder.GetShared(), true, list->mStyles);
    return list;
}

// An action registered under another type counts as missing, because the cast then gives null.
// Without an action the text box is not bound, and LayoutList and the click handler do nothing.
void TutoListComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    const auto action = ioShared.mActions.find("Tutorial");
    mTutorialAction = action != ioShared.mActions.end() ? dynamic_cast<TutorialAction*>(action->second) : nullptr;
    if (mTutorialAction == nullptr)
    {
        CLog::Write("gui", kLogWarning, "Tutorial not found");
        return;
    }
    // The text box may lie in a panel that is built when first shown: the
    // runtime binds it then.
    if (ioShared.mComponents.find("tuto_TextBox") != ioShared.mComponents.end())
        BindTextBox(ioShared);
}

// All four children are looked up before the first AddListener, so a missing one throws without
// leaving the list attached to some of the buttons.
void TutoListComponent::BindTextBox(SShared& ioShared)
{
    mTextBox = &ioShared.GetRequiredComponent("tuto_TextBox", {}, {});
    const auto find = [&](const char* inName, const char* inMessage) {
        SmartComponent* child = mTextBox->FindChild(inName, true);
        if (child == nullptr)
            throw CException(inMessage, kListSource, __LINE__);
        return child;
    };
    mStepsLabel = find("tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found .");
    mCloseButton = find("tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found .");
    mNextButton = find("tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found .");
    mPrevButton = find("tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found .");
    for (SmartComponent* button : {mCloseButton, mNextButton, mPrevButton})
        button->AddListener(this);
    // A copy of the button's text as it is at binding; later changes to the button do not reach
    // it.
    mNextLabel = mNextButton->GetTextDrawable().GetText();
}

// The button's name stays the raw tutorial name, which the click handler uses for the launch,
// while its text is the display title. The row owns the button; adding it to the list as a child
// only makes it show.
void TutoListComponent::AddTutorialButton(Row& ioRow, const std::string& inName)
{
    auto button = std::make_unique<Button>(inName, false);
    button->SetText(GetDisplayTitle(inName));
    button->setVisible(true);
    button->AddListener(this);
    // The button takes the list's own background, in its normal look and when inactive, so that it
    // shows as a plain line of text.
    const juce::Colour background = GetBackground().GetColour();
    button->SetLookColour(kBackgroundColour, kNormalLook, background);
    button->SetInactiveBackgroundColour(background.getARGB());
    button->GetTextDrawable().SetJustification(juce::Justification::centredLeft);
    addAndMakeVisible(*button);
    ioRow.mButtons.push_back(std::move(button));
}

// Erasing destroys the row's header and buttons and moves the later rows down by one, so
// references and iterators to this row or those after it must not be used afterwards.
void TutoListComponent::RemoveRow(std::size_t inIndex)
{
    Row& row = mTutorialRows[inIndex];
    for (auto& button : row.mButtons)
        button->RemoveListener(this);
    mTutorialRows.erase(mTutorialRows.begin() + static_cast<std::ptrdiff_t>(inIndex));
}

// A category is identified by its header's name. One that is already listed keeps its place and
// gets new buttons; a new one goes to the end. Nothing is positioned here: the new components get
// their bounds from the next LayoutList.
void TutoListComponent::SetCategory(const std::string& inName, const std::vector<std::string>& inTutorials)
{
    auto it = std::find_if(mTutorialRows.begin(), mTutorialRows.end(),
                           [&](const Row& inRow) { return inRow.mHeader->getName().toStdString() == inName; });
    if (it == mTutorialRows.end())
    {
        Row row;
        row.mHeader = std::make_unique<SmartComponent>(inName);
        mTutorialRows.push_back(std::move(row));
        it = std::prev(mTutorialRows.end());
    }
    else
    {
        // The listeners must go before clear, which destroys the buttons.
        for (auto& button : it->mButtons)
            button->RemoveListener(this);
        it->mButtons.clear();
    }
    Row& row = *it;
    // Without categories the header is neither given a text nor shown, but it still exists, as its
    // name is the key for finding the row.
    if (mTutorialAction != nullptr && mTutorialAction->GetCategoriesPresent())
    {
        row.mHeader->SetText(inName);
        row.mHeader->GetTextDrawable().SetJustification(juce::Justification::centredLeft);
        addAndMakeVisible(*row.mHeader);
    }
    if (inName != kRoutingHelpCategory)
    {
        for (const std::string& name : inTutorials)
            AddTutorialButton(row, name);
        return;
    }
    // Routing help shows at most one entry: the one named after the host if the category has it,
    // else the one for any host. With neither, the row is removed, so no empty category stays in
    // the list.
    const std::string host = mTutorialAction != nullptr ? mTutorialAction->GetHostName() : std::string();
    for (const std::string& wanted : {host, std::string(kAnyHostRoutingHelpName)})
        if (std::find(inTutorials.begin(), inTutorials.end(), wanted) != inTutorials.end())
        {
            AddTutorialButton(row, wanted);
            return;
        }
    RemoveRow(static_cast<std::size_t>(it - mTutorialRows.begin()));
}

// Places the title, then each row's header and buttons, from top to bottom. Heights are measured
// with the unscaled font in the unscaled width and multiplied by the scale afterwards. At width
// 600 and scale 2, a text is wrapped at 300, and a measured height of 30 takes 60 pixels.
void TutoListComponent::LayoutList()
{
    if (mTutorialAction == nullptr || mLayingOut)
        return;
    // The new height resizes the list, which lays it out again.
    const juce::ScopedValueSetter<bool> guard(mLayingOut, true);
    const float scale = GetRenderScale();
    const int width = getWidth();
    // The lower limit of 0.001 prevents a division by zero when the scale is 0.
    const float unscaled = static_cast<float>(width) / std::max(0.001f, scale);
    const auto measured = [&](const std::string& inText, const TutoTextStyle& inStyle) {
        return MeasureTextHeight(inText, FontAt(inStyle, inStyle.mFontSize), unscaled,
                                 juce::Justification::centredLeft);
    };
    const TutoTextStyle& mainTitle = mStyles[9];
    const TutoTextStyle& header = mStyles[1];
    const TutoTextStyle& body = mStyles[2];

    const std::string& title = mTutorialAction->GetExploreTitle();
    // The title label is made anew on each layout. The assignment deletes the previous one, and a
    // JUCE component leaves its parent when it is destroyed, so titles do not pile up.
    mTitleLabel = std::make_unique<SmartComponent>(title);
    mTitleLabel->SetText(title);
    ApplyTextStyle(*mTitleLabel, mainTitle, scale, juce::Justification::centredLeft);
    addAndMakeVisible(*mTitleLabel);
    const int titleHeight = static_cast<int>(measured(title, mainTitle) * scale);
    mTitleLabel->setBounds(static_cast<int>(scale * mainTitle.mTextX), 0, width, titleHeight);
    // From here y is the top of the next item. With a title 45 pixels high, a gap of 8 and scale
    // 1.5, the first row starts at 45 + 12 = 57.
    int y = titleHeight + static_cast<int>(scale * mainTitle.mTextY);

    const bool headers = mTutorialAction->GetCategoriesPresent();
    for (Row& row : mTutorialRows)
    {
        if (headers)
        {
            ApplyTextStyle(*row.mHeader, header, scale, juce::Justification::centredLeft);
            const int height = static_cast<int>(measured(row.mHeader->GetTextDrawable().GetText(), header) * scale);
            row.mHeader->setBounds(static_cast<int>(scale * header.mTextX), y, width, height);
            y += height + static_cast<int>(scale * header.mTextY);
        }
        for (auto& button : row.mButtons)
        {
            const std::uint32_t colour = body.mColour.getARGB();
            // An alpha of 204 out of 255 is 80 % opacity, used for the second state colour and for
            // the hover look.
            button->SetStateTextColours(colour, body.mColour.withAlpha(static_cast<juce::uint8>(204)).getARGB());
            button->SetLookColour(kTextColour, kHoverLook, body.mColour.withAlpha(static_cast<juce::uint8>(204)));
            ApplyTextStyle(*button, body, scale, juce::Justification::centredLeft);
            const int height = static_cast<int>(measured(button->GetTextDrawable().GetText(), body) * scale);
            button->setBounds(static_cast<int>(scale * body.mTextX), y, width, height);
            y += height + static_cast<int>(scale * body.mTextY);
        }
        // Twice the header's gap separates the categories, and it is added whether or not headers
        // are shown: with a gap of 8 at scale 1.5 that is 24 pixels.
        y += static_cast<int>(2.0f * scale * header.mTextY);
    }
    // The width is kept and only the height follows the content, with at least 1 pixel.
    setSize(width, std::max(1, y));
}

// The sender is recognised by its address. The row buttons are checked first, and the handler
// returns right after the launch request, so it does not touch the rows again once the action has
// run.
void TutoListComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mTutorialAction == nullptr || inComponent == nullptr)
        return;
    for (const Row& row : mTutorialRows)
        for (const auto& button : row.mButtons)
            if (button.get() == inComponent)
            {
                mTutorialAction->RequestLaunchByName(button->getName().toStdString());
                return;
            }
    if (inComponent == mCloseButton)
        mTutorialAction->CloseTuto();
    else if (inComponent == mNextButton)
        mTutorialAction->ChangeStep(1);
    else if (inComponent == mPrevButton)
        mTutorialAction->ChangeStep(-1);
}

// The loop goes over the addresses of the three members, since copies would leave the members
// themselves unchanged. A cleared member is skipped by the destructor, which would otherwise call
// RemoveListener on it.
void TutoListComponent::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    for (juce::Component::SafePointer<SmartComponent>* button : {&mCloseButton, &mNextButton, &mPrevButton})
        if (button->getComponent() == inComponent)
            *button = nullptr;
}

// -- TutoTextDisplay -------------------------------------------------------------------------------

TutoTextDisplay::TutoTextDisplay(const std::string& inTitle) : SmartComponent(inTitle) {}

// The styles are read without the left indent, as LayoutItems puts every child at x 0.
std::unique_ptr<SmartComponent> TutoTextDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inTitle)
{
    auto display = std::make_unique<TutoTextDisplay>(inTitle);
    ReadTutoTextStyles(inNode, ioBuilder.GetShared(), false, display->mStyles);
    return display;
}

// Throws away the children of the previous layout and builds one per item, in order. With no items
// it returns at once and leaves children and size as they are.
void TutoTextDisplay::LayoutItems()
{
    if (mItems.empty() || mLayingOut)
        return;
    const juce::ScopedValueSetter<bool> guard(mLayingOut, true);
    DeleteAllSmartChildren();
    const float scale = GetRenderScale();
    const int width = getWidth();
    int y = 0;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const TutoText& item = mItems[i];
        // A style number outside the table is moved to the nearest valid one, so -1 uses style 0
        // and the array access stays in range.
        const int styleIndex = std::clamp(item.mStyle, 0, kStyleCount - 1);
        const TutoTextStyle& style = mStyles[static_cast<std::size_t>(styleIndex)];
        auto child = std::make_unique<SmartComponent>("TutoTextDisplay_" + std::string(GetStyleName(styleIndex)) + "_" +
                                                      std::to_string(i));
        if (styleIndex == kStyleImage)
        {
            int imageWidth = 0;
            int imageHeight = 0;
            child->LoadNamedImage("bg-image", "bitmap/tutorials/" + item.mText);
            // An image that did not load has no size: the item takes no room
            // instead of dividing by zero.
            int height = 0;
            // The image fills the panel's width and keeps its proportions: 800 by 400 in a panel
            // 300 wide gives 400 * 300 / 800 = 150. The product is computed as a double, so it
            // cannot overflow an int.
            if (child->GetNamedImageSize("bg-image", imageWidth, imageHeight) && imageWidth > 0)
                height = static_cast<int>(static_cast<double>(imageHeight) * width / imageWidth);
            child->setBounds(0, y, width, height);
            y += height;
        }
        else
        {
            child->SetText(item.mText);
            // This must come before the measuring below, which reads the font and case mode back
            // from the drawable. The case counts because capitals are wider and may need more
            // lines.
            ApplyTextStyle(*child, style, scale, juce::Justification::horizontallyJustified);
            TextDrawable& text = child->GetTextDrawable();
            // Wrapped into the measured lines, not fitted: fitting a text into
            // this box makes the toolkit choose more, evenly long lines than
            // the justified layout has and shrink the font to stack them, and
            // the tour's first text was drawn 6 px high with its words spread
            // across the line, a step a user could not read.
            text.SetLayoutMode(TextDrawable::kMultiLine);
            // The drawable's font: the style's at a point height of the
            // scaled size.
            const int height = static_cast<int>(
                MeasureTextHeight(TextDrawable::ApplyCase(item.mText, text.GetCaseMode()), text.GetFont(),
                                  static_cast<float>(width), juce::Justification::horizontallyJustified));
            child->setBounds(0, y, width, height);
            // The style's gap follows texts only; an image is directly followed by the next item.
            y += static_cast<int>(scale * style.mTextY) + height;
        }
        child->setVisible(true);
        addAndMakeVisible(*child);
        // The unique_ptr gives up the child here, so it must not be used after this line.
        AddSmartChild(child.release());
    }
    setSize(width, y);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials
