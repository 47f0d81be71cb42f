// The compact controller's screen states: what its four screen buttons show
// (a label, an icon, an LED) and what the buttons and the encoder do, while
// browsing presets and filters, controlling a part, adding or replacing one,
// editing the parts and removing part 2.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

class IOutputHWOwner;
class OutputHWManager;

class PeltoBrowser
{
public:
    enum StateId : int
    {
        kBrowsingPresets = 0,
        kBrowsingFilters = 1,
        kControllingPart = 2,
        kAddingOrReplacingPart = 3,
        kEditingParts = 4,
        kEditingPart1 = 5,
        kEditingPart2 = 6,
        kRemovePart2 = 7,
    };

    struct Button
    {
        std::string mText;
        std::uint16_t mIcon = 0;
        std::int32_t mExtra = 0;
        std::int32_t mLedState = 1;
    };

    class State
    {
    public:
        explicit State(PeltoBrowser& inOwner) : mBrowser(inOwner) {}
        virtual ~State() = default;
        virtual int GetId() const = 0;
        virtual void OnEnter(State* /*inPrevious*/) {}
        virtual void OnExit(State& /*inNext*/) {}
        virtual bool OnEncoderClick(bool /*inPressed*/) { return false; }
        virtual bool OnEncoderTurn(int /*inSteps*/, float /*inValue*/) { return false; }
        virtual bool OnButton(int inIndex, bool inPressed) = 0;
        virtual void UpdateButtons() = 0;
        virtual void RefreshButtons() { UpdateButtons(); }
        virtual bool IsPartEditing() const { return false; }

    protected:
        PeltoBrowser& mBrowser;
    };

    PeltoBrowser(OutputHWManager& ioManager, IOutputHWOwner& ioOwner);
    ~PeltoBrowser();
    PeltoBrowser(const PeltoBrowser&) = delete;
    PeltoBrowser& operator=(const PeltoBrowser&) = delete;

    bool EnterBrowsingPresets();
    bool EnterBrowsingFilters();
    bool EnterControllingPart();
    bool EnterAddingOrReplacingPart();
    bool EnterEditingParts();
    // The part-editing states, entered from the parts overview.
    bool EnterEditingPart(int inPart);
    bool EnterRemovePart2();

    // Sets one button record; an index outside 0..3 is ignored, an LED state
    // outside 0..3 is logged and leaves the button as it was.
    void SetButton(int inIndex, bool inOnlyIfChanged, const std::string& inText, std::uint16_t inIcon,
                   std::int32_t inExtra, std::int32_t inLedState);

    State& GetState() { return *mState; }
    int GetStateId() const { return mState->GetId(); }
    const std::array<Button, 4>& GetButtons() const { return mButtons; }
    bool IsStarted() const { return mStarted; }

    OutputHWManager& GetManager() { return mManager; }
    IOutputHWOwner& GetOwner() { return mOwner; }

private:
    void Transition(std::unique_ptr<State> inNext);
    template <class T, class... A>
    bool Enter(int inId, A&&... inArgs);

    OutputHWManager& mManager;
    IOutputHWOwner& mOwner;
    bool mStarted = false;
    bool mExiting = false;
    std::unique_ptr<State> mState;
    std::unique_ptr<State> mPrevious;
    std::array<Button, 4> mButtons;
};

} // namespace Vorlake::WrapperLib
