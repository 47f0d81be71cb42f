// The toolkit's viewport with listeners of its visible area and scroll bars
// that may be placed on part of an edge only (so that pinned headers keep
// their strip of the edge free).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class VorlakeViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea) = 0;
    };
    // Where a bar lies along its edge: its start and its length.
    struct BarPlacement
    {
        int mStart = 0;
        int mLength = 0;
    };

    explicit VorlakeViewport(const juce::String& inName = {});
    ~VorlakeViewport() override;
    VorlakeViewport(const VorlakeViewport&) = delete;
    VorlakeViewport& operator=(const VorlakeViewport&) = delete;

    // A listener already registered is not added twice.
    void AddViewportListener(IListener* inListener);
    void RemoveViewportListener(IListener* inListener);
    void SetVerticalBarPlacement(std::optional<BarPlacement> inPlacement);
    void SetHorizontalBarPlacement(std::optional<BarPlacement> inPlacement);

    void visibleAreaChanged(const juce::Rectangle<int>& inNewArea) override;
    void resized() override;

private:
    // The toolkit lays the bars out along the whole edge at every update of
    // the visible area, also when the area itself stays the same (content
    // resized under an unmoved view, a new thickness, bars shown or hidden):
    // each move of a bar puts the placement back.
    struct BarWatcher : juce::ComponentListener
    {
        explicit BarWatcher(VorlakeViewport& inOwner) : mOwner(inOwner) {}
        void componentMovedOrResized(juce::Component&, bool, bool) override { mOwner.PlaceBars(); }
        VorlakeViewport& mOwner;
    };

    void PlaceBars();

    BarWatcher mBarWatcher{*this};
    bool mPlacing = false;
    std::vector<IListener*> mListeners;
    std::optional<BarPlacement> mVerticalPlacement;
    std::optional<BarPlacement> mHorizontalPlacement;
};
} // namespace Vorlake::JuceVorlakeLib
