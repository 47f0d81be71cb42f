// One front for several multi-column browsers ("MCBDispatcher"): the browsers
// are its children, and exactly one of them is active. The navigation slots
// act on the active browser, the active browser's item signals come out of the
// dispatcher under the same names, and the active browser is chosen by index,
// by name ("default-browser" at start), by a bound parameter holding the path
// of one of a browser's nodes, or by the user working in another browser.
//
// A browser and its dispatcher know each other both ways; whichever goes
// first detaches from the other. Message thread only.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "MultiColumnBrowser/IMCBBrowser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class MCBDispatcher : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public IMCBBrowser::Listener
{
public:
    MCBDispatcher(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const std::vector<int>& inParamIds, std::string inDefaultBrowser);
    ~MCBDispatcher() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- Overrides -------------------------------------------------------------------
    bool keyPressed(const juce::KeyPress& inKey) override;
    // Collects the browsers, activates "default-browser", links them here.
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void OpenComponent() override;
    void UpdateViewFromModel(int inParamId) override;
    void OnBrowserSignal(IMCBBrowser* inBrowser, const std::string& inSignal, const std::string& inValue) override;
    void OnBrowserActivated(IMCBBrowser* inBrowser) override;
    void OnBrowserCloseRequested(IMCBBrowser* inBrowser) override;
    void OnBrowserDestroyed(IMCBBrowser* inBrowser) override;

    // -- Operations --------------------------------------------------------------------
    // The browser at the active index; null (logged when there are browsers)
    // without one.
    IMCBBrowser* GetActiveBrowser() const;
    // Nothing for the current index; else browser i opens and the others hide.
    // An index beyond the list hides them all (logged).
    void ChangeActiveBrowserIndex(std::int64_t inIndex);
    // Every browser of that name in turn (the last one ends active).
    void ChangeActiveBrowserString(const std::string& inName);

    const std::vector<IMCBBrowser*>& GetBrowsers() const { return mBrowsers; }
    std::optional<std::uint64_t> GetActiveIndex() const { return mActiveIndex; }
    const std::string& GetDefaultBrowser() const { return mDefaultBrowser; }

protected:
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;

private:
    // Runs the slot of that name that the active browser binds itself.
    void ForwardToActiveBrowser(const std::string& inSlot);
    // The text of the first bound parameter.
    std::string BoundText();

    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mParentItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFirstColumnItemNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mItemPathChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mActiveBrowserChanged;
    // Not owned: they are the dispatcher's children.
    std::vector<IMCBBrowser*> mBrowsers;
    std::string mDefaultBrowser;
    std::optional<std::uint64_t> mActiveIndex;
};

// The widget creators of the toolbar browser and the dispatcher.
void RegisterMultiColumnToolbarWidgets();

} // namespace Vorlake::JuceVorlakeLib
