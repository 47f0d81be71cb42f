// The icon and image filter lists, and the creators of the filter tags that
// are built on the filter list with a picture or a row per entry.
#include "PresetBrowser/SmartFilledImages.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "PresetBrowser/SmartFilledBank.h"
#include "PresetBrowser/SmartFilledComponentLayout.h"
#include "PresetBrowser/SmartFilledController.h"
#include "PresetBrowser/SmartFilledTypes.h"
#include "VorlakeImageManager.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using FilterListLayout::Trunc;

namespace
{
int ReadLayoutValue(const char* inName, const XmlNode& inNode, const XmlNode* inStyle, int inDefault, SShared& ioShared)
{
    return static_cast<int>(
        XMLUtils::GetAttributeWithMax<double>(inName, &inNode, inStyle, inDefault, ioShared.mDoubleConstants));
}

// A regular file at that UTF-8 path (an error of the file system is no file).
bool IsExistingFile(const std::string& inPath)
{
    if (inPath.empty())
        return false;
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::u8path(inPath), error);
    return !error && std::filesystem::is_regular_file(status);
}
// The entry's text colour: its own, else its style's, else the toolkit's.
juce::Colour EntryTextColour(EditableButton& inEntry)
{
    juce::Colour colour = inEntry.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook);
    if (colour.isTransparent())
        colour = inEntry.GetCurrentDrawable().GetTextDrawable().GetTextColour();
    if (colour.isTransparent())
        colour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::Label::textColourId);
    return colour;
}
} // namespace

BankImageLayout BankImageLayout::Read(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    BankImageLayout layout;
    layout.mHorizontalPadding =
        ReadLayoutValue("image-horizontal-padding", inNode, style, layout.mHorizontalPadding, ioShared);
    layout.mTopPadding = ReadLayoutValue("image-top-padding", inNode, style, layout.mTopPadding, ioShared);
    layout.mCorner = ReadLayoutValue("image-corner", inNode, style, layout.mCorner, ioShared);
    return layout;
}

// -- SmartFilledIcon ------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> SmartFilledIcon::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    auto list = std::make_unique<SmartFilledIcon>(inName, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
    list->SetFocusAfterClick(false);
    return list;
}

void SmartFilledIcon::UpdateAfterChildrenLoading()
{
    SmartFilledComponent::UpdateAfterChildrenLoading();
}

std::optional<int> SmartFilledIcon::FittedWidth(const EditableButton& inElement, int inHeight)
{
    int width = 0;
    int height = 0;
    if (!inElement.GetNamedImageSize("bg-image", width, height) || width <= 0 || height <= 0)
        return std::nullopt;
    return std::max(0, static_cast<int>(std::lround(static_cast<double>(width) / height * inHeight)));
}

void SmartFilledIcon::FitToImage(EditableButton& ioElement)
{
    const int h = ioElement.getHeight();
    ioElement.setBounds(ioElement.getX(), ioElement.getY(), FittedWidth(ioElement, h).value_or(0), h);
}

int SmartFilledIcon::FlowElementWidth(std::size_t inIndex, int inTextWidth) const
{
    const EditableButton& element = GetElement(inIndex);
    if (!IsExistingFile(element.GetNamedImagePath("bg-image")))
        return inTextWidth;
    return FittedWidth(element, element.getHeight()).value_or(inTextWidth);
}

void SmartFilledIcon::OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool /*inSelected*/,
                                       bool /*inMatching*/)
{
    if (!inName.empty() && ioElement.GetNamedImagePath("bg-image") == inName)
        return;
    // A missing or unreadable file is no picture: the entry shows its text.
    // An unreadable file taken as an image would fit the entry to no image,
    // a width of 0: the entry would vanish from the list, beyond any click.
    if (!IsExistingFile(inName) || !ioElement.LoadNamedImage("bg-image", inName, false))
    {
        ioElement.RemoveNamedImage("bg-image");
        return;
    }
    FitToImage(ioElement);
}

void SmartFilledIcon::PlaceElementDecorations(std::size_t inIndex)
{
    EditableButton& element = GetElement(inIndex);
    if (IsExistingFile(element.GetNamedImagePath("bg-image")))
        FitToImage(element);
}

// -- SmartFilledWithImage -------------------------------------------------------------------------

SmartFilledWithImage::SmartFilledWithImage(const std::string& inName, const SmartFilledSettings& inSettings,
                                           const BankImageLayout& inLayout)
    : SmartFilledComponent(inName, inSettings), mLayout(inLayout)
{
}

std::unique_ptr<SmartComponent> SmartFilledWithImage::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SmartFilledSettings settings = SmartFilledSettings::Read(inNode, shared);
    auto list = std::make_unique<SmartFilledWithImage>(inName, settings, BankImageLayout::Read(inNode, shared));
    SetUpAsCreated(*list);
    return list;
}

void SmartFilledWithImage::SetUpAsCreated(SmartFilledWithImage& ioList)
{
    ioList.SetKeyboardNavigation(false);
    ioList.SetNavigationHint(kTabHint);
    ioList.SetFocusAfterClick(true);
}

std::string SmartFilledWithImage::PictureName(const std::string& inEntry) const
{
    return getName().toStdString() + " image " + inEntry;
}

SmartComponent* SmartFilledWithImage::FindPicture(std::size_t inIndex) const
{
    if (inIndex >= GetPoolSize())
        return nullptr;
    const EditableButton& entry = GetElement(inIndex);
    return entry.FindChild(PictureName(entry.GetText()), false);
}

juce::Rectangle<int> SmartFilledWithImage::PictureBounds(const EditableButton& inEntry) const
{
    const float s = mRenderScale;
    const int side = std::max(0, inEntry.getWidth() - Trunc(2.0f * static_cast<float>(mLayout.mHorizontalPadding) * s));
    return {inEntry.getX() + Trunc(static_cast<float>(mLayout.mHorizontalPadding) * s),
            inEntry.getY() + Trunc(static_cast<float>(mLayout.mTopPadding) * s), side, side};
}

void SmartFilledWithImage::OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool /*inSelected*/,
                                            bool inMatching)
{
    TextDrawable& text = ioElement.GetTextDrawable();
    const auto h = static_cast<float>(ioElement.getHeight());
    text.SetBounds({0.0f, 0.375f * h, static_cast<float>(ioElement.getWidth()), 0.625f * h});
    text.SetLayoutMode(TextDrawable::kMultiLine);

    // The element showed another name before: every named child but this
    // name's picture goes.
    const std::string own = PictureName(inName);
    for (int i = ioElement.GetNumNamedChildren() - 1; i >= 0; --i)
        if (SmartComponent* child = ioElement.GetNamedChildAt(i))
        {
            const std::string name = child->getName().toStdString();
            if (name != own)
                ioElement.DetachChild(name, false);
        }

    SmartFilledController* controller = GetController();
    const std::string path = controller != nullptr ? controller->GetEntryImagePath(inName) : std::string();
    if (path.empty())
        return;
    SmartComponent* picture = ioElement.FindChild(own, false);
    if (picture == nullptr)
    {
        auto created = std::make_unique<SmartComponent>(own);
        created->setInterceptsMouseClicks(false, false);
        created->SetParentDrawable(GetParentDrawable());
        // A one-colour picture is drawn in the entry's text colour.
        created->SetLookColour(kTextColour, kNormalLook, EntryTextColour(ioElement));
        created->setEnabled(ioElement.isEnabled());
        created->setBounds(PictureBounds(ioElement));
        if (mLayout.mCorner > 0)
        {
            created->SetRoundedCorners(kAllSides);
            created->SetRoundedCornersSize(GetRenderScale() * static_cast<float>(mLayout.mCorner) /
                                           StyleScale(GetParentDrawable()));
        }
        // Placed by this list, in its coordinates, never by the entry's layout.
        created->SetScaleMode(kFixed);
        picture = created.get();
        ioElement.AddSmartChild(created.release());
        addAndMakeVisible(*picture);
        picture->InheritRenderContext();
    }
    picture->setEnabled(ioElement.isEnabled());
    // An unreadable file leaves the picture without an image: it shows nothing.
    if (picture->GetNamedImagePath("bg-image") != path && !picture->LoadNamedImage("bg-image", path, false))
        picture->RemoveNamedImage("bg-image");
    // The picture is a child of the list, not of the entry: shown for an entry
    // the list hides (another page, scrolled out), it would sit over the entry
    // now shown in its place, and a click there would choose an entry other
    // than the one pictured.
    picture->setVisible(inMatching && ioElement.isVisible());
}

void SmartFilledWithImage::PlaceElementDecorations(std::size_t inIndex)
{
    if (SmartComponent* picture = FindPicture(inIndex))
    {
        EditableButton& entry = GetElement(inIndex);
        picture->setBounds(PictureBounds(entry));
        const auto h = static_cast<float>(entry.getHeight());
        entry.GetTextDrawable().SetBounds({0.0f, 0.375f * h, static_cast<float>(entry.getWidth()), 0.625f * h});
    }
}

void SmartFilledWithImage::OnElementShown(std::size_t inIndex, bool inVisible)
{
    // A hidden entry's picture goes with it (see OnElementUpdated).
    if (!inVisible)
        if (SmartComponent* picture = FindPicture(inIndex))
            picture->setVisible(false);
}

// -- Creators -------------------------------------------------------------------------------------

void RegisterSmartFilledImageWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "smartfilledtypes", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                               bool& /*ioChildren*/) { return SmartFilledTypes::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "smartfilledicon", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return SmartFilledIcon::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("smartfilledwithimage", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledWithImage::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
