// The types filter of the preset browser: one large entry per preset type,
// and inside each entry, under the type's title, a scrollable row of that
// type's subtypes. Each row is a filter list of its own, linked to the
// browser's subtypes filter, so that picking a subtype filters the presets
// like any other filter.
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class SmartFilledTypes : public SmartFilledComponent
{
public:
    static constexpr const char* kAccessibilityDescription =
        ": type. Use Tab to navigate through types, arrow keys to navigate through subtypes, Enter to select a "
        "filter or Escape to end filter browsing.";
    static constexpr const char* kSubtypeAccessibilityDescription =
        ": subtype. Use Tab to navigate through types, arrow keys to navigate through subtypes, Enter to select a "
        "filter or Escape to end filter browsing.";
    static constexpr int kSubtypeRowWidth = 750;

    SmartFilledTypes(const std::string& inName, const SmartFilledSettings& inSettings);

    // The tag "smartfilledtypes".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The settings every subtype row is built from: the list's own, as a
    // flow of 40 high chips with padding 6, no element resize, no title.
    const SmartFilledSettings& GetSubtypeSettings() const { return mSubtypeSettings; }
    std::size_t GetCurrentType() const { return mCurrentType; }
    // The row and its viewport inside the entry of that type, or null.
    SmartFilledComponent* FindSubtypeRow(const std::string& inType) const;
    ZoomableComponent* FindSubtypeViewport(const std::string& inType) const;

    bool keyPressed(const juce::KeyPress& inKey) override;
    void HighlightElement(std::size_t inIndex) override;
    void PlaceElementDecorations(std::size_t inIndex) override;
    void OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                          bool inMatching) override;
    void OnFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    // A hidden entry hides its subtype row with it.
    void OnElementShown(std::size_t inIndex, bool inVisible) override;

private:
    // Shows the entry's viewport of inShown (none: hides them all).
    void ShowViewports(EditableButton& ioEntry, const std::string* inShown, bool inVisible);
    // The entry's viewports of types it no longer shows leave it, with their
    // rows, once the entry shows another type.
    void ReleaseStaleViewports(EditableButton& ioEntry, const std::string& inName);
    static void FreeLater(std::unique_ptr<DeclarativeUI::SmartComponent> inComponent);
    std::string ChildName(const char* inMiddle, const std::string& inType) const;
    // The title of entry inIndex when it is the type's title; null otherwise.
    DeclarativeUI::SmartComponent* FindTypeTitle(std::size_t inIndex, const std::string& inType) const;
    // The title's left edge in this list's coordinates.
    int TitleX(const EditableButton& inEntry, const DeclarativeUI::SmartComponent& inTitle) const;
    SmartFilledComponent& CreateRow(EditableButton& ioEntry, const std::string& inType,
                                    const DeclarativeUI::SmartComponent& inTitle);
    void HighlightTitle(std::size_t inIndex, bool inOn);

    int mSubtypeRowWidth = kSubtypeRowWidth;
    SmartFilledSettings mSubtypeSettings;
    std::size_t mCurrentType = 0;
};

} // namespace Vorlake::JuceVorlakeLib
