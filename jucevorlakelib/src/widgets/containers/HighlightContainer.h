// Sound design tips on the controls of the editor. A highlight container wraps
// one control ("comp") and optionally a label elsewhere in the editor; its
// region parameter (two floats, (-1, -1) for none) travels with the preset. While
// the highlight is shown (switched on and a region set) the container colours
// the control's border or the knob's range, colours, toggles or opens the label
// and reports it through "HasHighlight"; in edit mode a small Edit button
// creates or removes the highlight.
//
// The highlight overlay is one full-editor panel that dims everything except the
// showing containers that have a region and a fixed list of LEDs. Containers
// register with it when built and leave it when destroyed; an overlay destroyed
// first tells its containers, so neither ever reaches the other after it is gone.
//
// Message thread only.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include "basictools/XmlTools.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Highlightable;
class HighlightContainer;

class HighlightOverlay : public OpenGLRenderedSmartComponent
{
public:
    static constexpr const char* kName = "Highlight Overlay";
    static constexpr const char* kAlternativeName = "SD Tips Overlay";

    explicit HighlightOverlay(const std::string& inName);
    ~HighlightOverlay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void AddContainer(HighlightContainer* inContainer);
    void RemoveContainer(HighlightContainer* inContainer);
    const std::vector<HighlightContainer*>& GetContainers() const { return mContainers; }

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OpenComponent() override;
    void CloseComponent() override;
    // Removes from ioArea the showing containers with a region and the showing LEDs.
    virtual void SubtractHighlightedAreas(juce::RectangleList<int>& ioArea) const;

    std::vector<std::string> mLedNames;

private:
    std::vector<HighlightContainer*> mContainers;
    std::vector<DeclarativeUI::SmartComponent*> mLeds;
};

class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum ParamIndex
    {
        kOn = 0,
        kEdit = 1,
        kHover = 2,
        kRegion = 3,
    };
    enum class Method
    {
        kKnob,
        kBorder,
        kNone,
    };
    enum class LabelMethod
    {
        kTextColour,
        kToggle,
        kOpenClose,
    };
    static constexpr juce::juce_wchar kEditGlyph = 0xE97D;

    HighlightContainer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const DeclarativeUI::ParametersAttributes& inRecord);
    ~HighlightContainer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The names of the four parameter roles, in list order.
    static const std::vector<std::string>& RoleNames();

    virtual void UpdateBackground();
    virtual void SetHovered(bool inHovered);
    virtual void UpdateEditButtonVisibility();
    virtual void InitFromXml(const XmlNode& inNode, const XmlNode* inStyleNode, const std::string& inName,
                             DeclarativeUI::SShared& ioShared);

    void SetEditButtonBounds(int inX, int inY, int inW, int inH);
    void RemoveHighlight();

    // -- Derived states -----------------------------------------------------------
    bool HasRegion() const;
    bool IsHighlightActive() const;
    bool IsShown() const { return IsHighlightActive() && HasRegion(); }
    std::pair<float, float> GetRegion() const;

    // -- Widget hooks -------------------------------------------------------------
    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void resized() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;

    // The overlay leaves (or is gone): the container stops reaching it.
    void DetachOverlay() { mOverlay = nullptr; }
    HighlightOverlay* GetOverlay() const { return mOverlay; }
    Button& GetEditButton() { return mEditButton; }
    DeclarativeUI::SmartComponent* GetComp() const { return mComp; }
    DeclarativeUI::SmartComponent* GetLabel() const { return mLabel; }
    bool IsHoveredFlag() const { return mHovered; }
    bool GetHasHighlight() const { return mHasHighlight; }
    Method GetMethod() const { return mHighlightMethod; }

    std::string mCompName;
    std::string mLabelName;
    juce::Colour mHighlightColour{0xFFFFFF00u};
    juce::Colour mHighlightedBgColour{0x90000000u};
    Method mHighlightMethod = Method::kKnob;
    LabelMethod mLabelHighlightMethod = LabelMethod::kTextColour;
    bool mHoverOnly = false;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    float RoleValue(ParamIndex inIndex) const;
    bool IsBound(ParamIndex inIndex) const;
    void ApplyHighlight();
    void UpdateHasHighlight();
    void ApplyLabelColour(bool inShown);
    void WriteRegion(float inStart, float inEnd);
    void ListenToDescendants(DeclarativeUI::SmartComponent& ioComponent);
    void ApplyEditButtonColours();
    bool InsideShrunkBounds(const juce::MouseEvent& inEvent);
    bool InsideBounds(const juce::MouseEvent& inEvent);

    Button mEditButton;
    std::array<int, 4> mEditButtonBounds{-1, -1, -1, -1};
    DeclarativeUI::SmartComponent* mComp = nullptr;
    DeclarativeUI::SmartComponent* mLabel = nullptr;
    Highlightable* mHighlightable = nullptr;
    juce::Colour mCompBorderColour{DeclarativeUI::SmartComponent::kUnsetColour};
    juce::Colour mLabelColour{DeclarativeUI::SmartComponent::kUnsetColour};
    bool mHovered = false;
    bool mHasHighlight = false;
    bool mGlobalListener = false;
    HighlightOverlay* mOverlay = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mHasHighlightSignal;
};

void RegisterHighlightWidgets();

} // namespace Vorlake::JuceVorlakeLib
