// Filter lists that show pictures: SmartFilledIcon shows each entry's image
// (the entry's text is the image's path) as its background, in the image's
// proportions; SmartFilledWithImage shows a square picture above each entry's
// text, the file its filter controller gives for the entry's name.
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

// Where the picture of an entry sits: side paddings, top padding, corner size.
struct BankImageLayout
{
    int mHorizontalPadding = 15;
    int mTopPadding = 15;
    int mCorner = 0;
    // "image-horizontal-padding", "image-top-padding" and "image-corner" of
    // the element, then of its style (expressions, truncated toward zero).
    static BankImageLayout Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

class SmartFilledIcon : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;
    // The tag "smartfilledicon": unlinked, focus-after-click off.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The entry's image, its text a file path: a missing or unreadable file
    // shows none (the entry shows its text instead).
    void OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                          bool inMatching) override;
    // The entry keeps its height and takes its image's proportions.
    void PlaceElementDecorations(std::size_t inIndex) override;
    void UpdateAfterChildrenLoading() override;

protected:
    // A flow packs the pictures by their own widths.
    int FlowElementWidth(std::size_t inIndex, int inTextWidth) const override;

private:
    // The width that keeps the image's proportions at that height; none
    // without a loaded image.
    static std::optional<int> FittedWidth(const EditableButton& inElement, int inHeight);
    static void FitToImage(EditableButton& ioElement);
};

class SmartFilledWithImage : public SmartFilledComponent
{
public:
    SmartFilledWithImage(const std::string& inName, const SmartFilledSettings& inSettings,
                         const BankImageLayout& inLayout = {});
    // The tag "smartfilledwithimage": the layout read, the list's own arrow
    // keys off (Tab walks the entries), focus-after-click on.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // What that tag's creation sets on a new list (the bank image list is
    // set up the same way).
    static void SetUpAsCreated(SmartFilledWithImage& ioList);

    const BankImageLayout& GetImageLayout() const { return mLayout; }
    // The picture of that entry, or null.
    DeclarativeUI::SmartComponent* FindPicture(std::size_t inIndex) const;

    // The entry's text under its picture; the picture from the controller's
    // image of the name (none without a controller, an image path or a
    // readable file).
    void OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                          bool inMatching) override;
    void PlaceElementDecorations(std::size_t inIndex) override;
    // A hidden entry hides its picture with it.
    void OnElementShown(std::size_t inIndex, bool inVisible) override;

private:
    std::string PictureName(const std::string& inEntry) const;
    juce::Rectangle<int> PictureBounds(const EditableButton& inEntry) const;

    BankImageLayout mLayout;
};

// Puts the creators of "smartfilledtypes", "smartfilledicon" and
// "smartfilledwithimage" into the UI builder's factory.
void RegisterSmartFilledImageWidgets();

} // namespace Vorlake::JuceVorlakeLib
