/*
 * Draws patch cables between input and output jacks and turns drags and popup menu choices into
 * writes of discrete parameters, one per input. Create builds the manager and its sub-menus from
 * markup; UpdateAfterChildrenLoading then has to find the jacks, make one cable per input and
 * start the timer before anything can be plugged. The parameter value is the record of a
 * connection: gestures end in WriteIndex, and UpdateCable derives the picture from the value.
 * During a drag a separate current cable follows the pointer, with mDragState kept from BeginDrag
 * to OnMouseUp. A position indexes mParamIds, mInputs and mCables alike, while an output's index
 * in mOutputs is also the item index written to a parameter.
 */
#include "widgets/routing/CableManager.h"

#include "widgets/PopupMenuProvider.h"
#include "widgets/Slider.h"
#include "widgets/routing/CableJacks.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Milliseconds between ticks, so at most 40 simulation frames a second.
constexpr int kTickMs = 25;
constexpr int kRemoveCommand = 2;
constexpr int kBypassCommand = 1;
// Connection entries get the id 10 + index, which keeps index 0 (id 10) apart from the two
// commands. JUCE reserves id 0 for a dismissed menu, so no entry may use it.
constexpr int kConnectionBase = 10;

// Turns "0_2_1" into {0, 2, 1}, keeping the order given. Range checks are left to the callers,
// which know what the numbers index.
std::vector<int> ParseDisplayOrder(const std::string& inDisplayOrder)
{
    std::vector<std::string> pieces;
    SplitString(inDisplayOrder, pieces, "_");
    std::vector<int> values;
    values.reserve(pieces.size());
    for (const std::string& piece : pieces)
        values.push_back(ParseIntLikeStoi(piece));
    return values;
}

// Numbers the entries of all sub-menus consecutively.
void SetEntryEnabled(std::vector<CableSubMenu>& ioMenus, int inIndex, int inEnabled)
{
    if (inIndex < 0)
        return;
    // With sub-menus of 3 and 2 entries the numbers run from 0 to 4, so 3 is the first entry of
    // the second menu. It is this running number that is compared, not the entry's mIndex; a
    // number past the end changes nothing.
    int number = 0;
    for (CableSubMenu& menu : ioMenus)
        for (CableSubMenu::Entry& entry : menu.mEntries)
            if (number++ == inIndex)
            {
                entry.mEnabled = inEnabled != 0;
                return;
            }
}

// Addresses a whole sub-menu by its place in the list and ignores an index out of range. The
// entries keep their own flags, so a menu enabled again comes back with the same entries disabled
// as before.
void SetMenuEnabled(std::vector<CableSubMenu>& ioMenus, int inIndex, int inEnabled)
{
    if (inIndex >= 0 && inIndex < static_cast<int>(ioMenus.size()))
        ioMenus[static_cast<std::size_t>(inIndex)].mEnabled = inEnabled != 0;
}

// Accepts null because a slot of mOutputs stays empty when no output jack targets that item.
void SetJackBorder(SmartComponent* ioJack, bool inShown)
{
    if (ioJack == nullptr)
        return;
    ioJack->SetLookBorderDisplayed(inShown);
    ioJack->repaint();
}
} // namespace

// Members are initialised in the order the class declares them: mSettings has to stay declared
// ahead of mCurrentCable, which receives it here. The jacks are not looked up yet, so mInputs,
// mOutputs and mCables remain empty until UpdateAfterChildrenLoading.
CableManager::CableManager(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds, int inInputCount, int inOutputCount, int inNoneIndex,
                           const CableSimulationSettings& inSettings, IUndoSystemGetter* inUndo)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"),
      IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds), mInputCount(inInputCount),
      mOutputCount(inOutputCount), mNoneIndex(inNoneIndex), mDragSourceOutput(inNoneIndex), mSettings(inSettings),
      mCurrentCable(std::make_unique<Cable>("Current Cable", 0.0, 0.0, 0.0, 0.0, mSettings)), mUndo(inUndo)
{
    mCurrentCable->SetAlwaysSimulate(true);
    // Loops elsewhere run up to mInputCount and index mParamIds without a check of their own, so
    // the two sizes have to agree from the start.
    if (mInputCount != static_cast<int>(mParamIds.size()))
        KYV_THROW("Cable Manager - The number of cable inputs does not match the number of parameters");
    for (const ParamControllerEntry& entry : GetEntries())
    {
        // Refused at construction, before any cable or menu asks for this parameter's controller.
        if (entry.mController == nullptr)
            KYV_THROW("Cable Manager - ", inName, ": parameter id ", entry.mParamId, " is not bound");
        CheckDiscreteParameter(entry.mParamId);
    }
    // addChildComponent leaves the component invisible; BeginDrag shows it and OnMouseUp hides it
    // again.
    addChildComponent(mCurrentCable->GetStyle());
    // The four slots take their flag as an int, where anything but 0 means enabled. They change
    // the stored descriptions, and since a popup menu is built from these each time it opens, the
    // change appears at the next opening.
    RegisterSlot<void(int, int)>("SetInputMenuItemEnabled", [this](int inIndex, int inEnabled) {
        SetEntryEnabled(mInputSubMenus, inIndex, inEnabled);
    });
    RegisterSlot<void(int, int)>("SetInputSubMenuEnabled", [this](int inIndex, int inEnabled) {
        SetMenuEnabled(mInputSubMenus, inIndex, inEnabled);
    });
    RegisterSlot<void(int, int)>("SetOutputMenuItemEnabled", [this](int inIndex, int inEnabled) {
        SetEntryEnabled(mOutputSubMenus, inIndex, inEnabled);
    });
    RegisterSlot<void(int, int)>("SetOutputSubMenuEnabled", [this](int inIndex, int inEnabled) {
        SetMenuEnabled(mOutputSubMenus, inIndex, inEnabled);
    });
}

// The timer stops first because a tick would still use the cables, which are destroyed before the
// Timer base is. The jacks are not owned through these lists and hold this object as a listener,
// so it has to withdraw from them. Null slots occur when loading threw halfway or an item has no
// output jack.
CableManager::~CableManager()
{
    stopTimer();
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->RemoveListener(this);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->RemoveListener(this);
    // Covers a drag cut short by the destruction of the view: the history would otherwise stay
    // inside an open transaction.
    if (mTransactionOpened)
        EndTransactionIfOpened();
}

CableSimulationSettings CableManager::ReadSettings(const XmlNode& inNode)
{
    // fingerX and fingerY are not read from the node; timerCallback supplies them from the mouse.
    CableSimulationSettings settings;
    const auto number = [&](const char* inName, double& outValue) {
        if (const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName))
            outValue = static_cast<double>(ParseFloatLikeStof(XmlValue(attribute)));
    };
    number("gravity", settings.gravity);
    number("spring_damping", settings.springDamping);
    number("air_damping", settings.airDamping);
    number("spring_strength", settings.springStrength);
    number("delta_time", settings.deltaTime);
    number("mass", settings.mass);
    if (const XmlAttribute* finger = FindXmlAttribute(&inNode, "finger_active"))
        settings.fingerActive = GetBoolAttribute(finger, XmlName(&inNode));
    number("finger_strength", settings.fingerStrength);
    number("finger_size", settings.fingerSize);
    number("cable_tension", settings.cableTension);
    return settings;
}

// The counts and the none index are read from the node alone and are mandatory, whereas a
// sub-menu's title and order are looked up with the style node as well. The sub-menus are added
// after construction because their checks need the bound parameters and mParamIds.
std::unique_ptr<SmartComponent> CableManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const auto count = [&](const char* inAttribute) {
        const XmlAttribute* attribute = FindXmlAttribute(&inNode, inAttribute);
        if (attribute == nullptr)
            KYV_THROW("Attribute (", inAttribute, ") required not defined");
        // atoi yields 0 for text that is not a number, so a missing attribute throws here but a
        // malformed one does not. A malformed nb-inputs becomes 0, which the constructor refuses
        // if there are parameters.
        return std::atoi(std::string(XmlValue(attribute)).c_str());
    };
    const int inputs = count("nb-inputs");
    const int outputs = count("nb-outputs");
    const int none = count("none-index");
    // The cast gives null when the builder offers no undo access; drags then still write their
    // parameters, only without a transaction around them.
    auto manager = std::make_unique<CableManager>(inName, &ioBuilder, BoundIds(record), inputs, outputs, none,
                                                  ReadSettings(inNode), dynamic_cast<IUndoSystemGetter*>(&ioBuilder));
    // One walk serves both tags, with the member pointer choosing the list to fill. Menus are
    // added in document order, and that order gives the index the enabling slots expect. A child
    // without a title or a display order is skipped silently.
    const auto addSubMenus = [&](const char* inTag,
                                 void (CableManager::*inAdd)(const std::string&, const std::string&)) {
        for (const XmlNode* child = inNode.first_node(inTag); child != nullptr; child = child->next_sibling(inTag))
        {
            const XmlAttribute* title = XMLUtils::GetAttribute("title", child, style);
            const XmlAttribute* order = XMLUtils::GetAttribute("display-order", child, style);
            if (title != nullptr && order != nullptr)
                ((*manager).*inAdd)(std::string(XmlValue(title)), std::string(XmlValue(order)));
        }
    };
    addSubMenus("input-submenu", &CableManager::AddInputSubMenu);
    addSubMenus("output-submenu", &CableManager::AddOutputSubMenu);
    return manager;
}

// One controller's list stands for all inputs here, so the code relies on the routing parameters
// having the same items.
int CableManager::ItemCount()
{
    return static_cast<int>(GetParameterController(-1).GetDiscreteValueNames().size());
}

// Gives an empty string for an index outside the list, so a caller need not check first.
std::string CableManager::ItemName(int inIndex)
{
    const std::vector<std::string> names = GetParameterController(-1).GetDiscreteValueNames();
    return inIndex >= 0 && inIndex < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(inIndex)]
                                                                    : std::string();
}

// The numbers are positions in mParamIds: "3_0" lists the fourth input parameter, then the first.
// The menu is stored after every value has passed, so a refused order leaves mInputSubMenus as it
// was.
void CableManager::AddInputSubMenu(const std::string& inTitle, const std::string& inDisplayOrder)
{
    const std::vector<int> values = ParseDisplayOrder(inDisplayOrder);
    const std::string head = "display-order " + inDisplayOrder + " attribute on component " + getName().toStdString();
    if (static_cast<int>(values.size()) > ItemCount())
        KYV_THROW(head, " not well formed (idxVstX_idxVstY_...)");
    CableSubMenu menu{inTitle, {}, true};
    for (const int value : values)
    {
        // A negative position would later index the parameter list before its
        // start when the menu is shown (a crash): refused like one too large.
        if (value < 0 || value >= static_cast<int>(mParamIds.size()))
            KYV_THROW(head, " out of order for indexParam ", value);
        menu.mEntries.push_back({value, true});
    }
    mInputSubMenus.push_back(std::move(menu));
}

// Here the numbers are item indices, the same values WriteIndex stores: "2_0" offers item 2 above
// item 0. A repeated number is not refused and gives two entries with the same id.
void CableManager::AddOutputSubMenu(const std::string& inTitle, const std::string& inDisplayOrder)
{
    const std::vector<int> values = ParseDisplayOrder(inDisplayOrder);
    const std::string head = "display-order " + inDisplayOrder + " attribute on component " + getName().toStdString();
    const int items = ItemCount();
    if (values.size() > mParamIds.size())
        KYV_THROW(head, " not well formed (idxVstX_idxVstY_...)");
    CableSubMenu menu{inTitle, {}, true};
    for (std::size_t position = 0; position < values.size(); ++position)
    {
        const int value = values[position];
        // A negative output would index the targets before their start: refused.
        if (value < 0 || value >= items)
            KYV_THROW(head, " out of order for indexParam ", value);
        if (static_cast<int>(position) >= items)
            KYV_THROW(head, " out of order for indexDisplay ", position);
        menu.mEntries.push_back({value, true});
    }
    mOutputSubMenus.push_back(std::move(menu));
}

// Expects the jacks to exist already as descendants, named after the manager and numbered from 1,
// such as "<name> In 1" and "<name> Out 1". A jack that is missing or cannot be matched throws.
void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTickMs);
    const std::string name = getName().toStdString();
    // Slots are filled by parameter or item and not in jack order, so the lists get their full
    // size first, with null marking what has not been found.
    mInputs.assign(static_cast<std::size_t>(std::max(0, mInputCount)), nullptr);
    mCables.resize(mInputs.size());
    mOutputs.assign(static_cast<std::size_t>(std::max(0, mOutputCount)), nullptr);
    for (int i = 1; i <= mInputCount; ++i)
    {
        const std::string jackName = name + " In " + std::to_string(i);
        auto* input = dynamic_cast<CableInput*>(FindChild(jackName, true));
        if (input == nullptr)
            KYV_THROW("Cable Manager - Cable input not found: ", jackName);
        const auto found = std::find(mParamIds.begin(), mParamIds.end(), input->mParamId);
        if (found == mParamIds.end())
            KYV_THROW("Cable Manager - Param id for cable input: ", jackName,
                      " not found in the cable manager param list");
        // The slot follows the parameter and not the number in the jack's name: if "In 1" carries
        // the third id of mParamIds, it goes to position 2 and its cable with it.
        const auto position = static_cast<std::size_t>(found - mParamIds.begin());
        mInputs[position] = input;
        input->AddListener(this);
        // Both ends start on the jack's corner, giving a cable of no length that stays hidden. The
        // LayoutChildren call at the end places the real ends.
        const juce::Point<int> corner = getLocalPoint(input, juce::Point<int>());
        auto cable = std::make_unique<Cable>("Cable Input " + std::to_string(i), corner.x, corner.y, corner.x, corner.y,
                                             mSettings);
        addChildComponent(cable->GetStyle());
        mCables[position] = std::move(cable);
    }
    // Two inputs on one parameter would leave a position without its jack.
    for (std::size_t position = 0; position < mInputs.size(); ++position)
        if (mInputs[position] == nullptr)
            KYV_THROW("Cable Manager - ", name, ": no cable input carries parameter id ", mParamIds[position]);
    // The input cables were added after the current cable and would be drawn over it. Passing
    // false avoids taking the keyboard focus.
    mCurrentCable->GetStyle().toFront(false);
    const std::vector<std::string> items = GetParameterController(-1).GetDiscreteValueNames();
    for (int j = 1; j <= mOutputCount; ++j)
    {
        const std::string jackName = name + " Out " + std::to_string(j);
        auto* output = dynamic_cast<CableOutput*>(FindChild(jackName, true));
        if (output == nullptr)
            KYV_THROW("Cable Manager - Cable output not found: ", jackName);
        // As with inputs, the jack's number does not decide the slot: a target that is item 3 goes
        // to mOutputs[3]. UpdateCable can then use a parameter's value directly as the index.
        const auto found = std::find(items.begin(), items.end(), output->GetOutTarget());
        if (found == items.end())
            KYV_THROW("Cable Manager - Target : ", output->GetOutTarget(), ", for cable ouput: ", jackName,
                      " not found in the cable manager out target list");
        // Outputs are kept by item index: a target beyond the output count
        // would be stored out of bounds.
        const auto index = static_cast<std::size_t>(found - items.begin());
        if (index >= mOutputs.size())
            KYV_THROW("Cable Manager - Target : ", output->GetOutTarget(), ", for cable ouput: ", jackName,
                      " has the item index ", index, ", beyond the ", mOutputCount, " outputs");
        mOutputs[index] = output;
        output->AddListener(this);
    }
    // Both lists have to be complete by now, since LayoutChildren updates each cable from its
    // input and the output it names.
    SetBorders(false, false);
    LayoutChildren();
}

// The base class lays out first because the cable ends are computed from the jacks' places. A call
// before the jacks are loaded stops after that. The first input's width is applied to all cables,
// the dragged one included.
void CableManager::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mInputs.empty() || mInputs.front() == nullptr)
        return;
    const int width = mInputs.front()->getWidth();
    for (auto& cable : mCables)
        if (cable != nullptr)
            cable->GetStyle().SetComponentWidth(width);
    mCurrentCable->GetStyle().SetComponentWidth(width);
    for (int i = 0; i < static_cast<int>(mCables.size()); ++i)
        UpdateCable(i);
}

void CableManager::UpdateViewFromModel(int inParamId)
{
    // UpdateCable indexes mInputs without a check. That list and mCables get their size together,
    // so an empty mCables means there is nothing to index yet.
    if (mCables.empty())
        return;
    for (int i = 0; i < mInputCount && i < static_cast<int>(mParamIds.size()); ++i)
        if (mParamIds[static_cast<std::size_t>(i)] == inParamId)
            UpdateCable(i);
}

// The manager keeps ownership; the result is null for a position out of range or a slot not filled
// yet.
Cable* CableManager::GetCable(int inPosition) const
{
    return inPosition >= 0 && inPosition < static_cast<int>(mCables.size())
               ? mCables[static_cast<std::size_t>(inPosition)].get()
               : nullptr;
}

// Needs a valid position in mParamIds. A parameter without discrete values reads as item 0.
int CableManager::CurrentIndex(int inPosition)
{
    IBoundParameterController& controller = GetParameterController(mParamIds[static_cast<std::size_t>(inPosition)]);
    return controller.GetDiscreteValueCount() > 0 ? controller.GetDiscreteIndex() : 0;
}

// Drops, menu choices and hidden jacks all change a connection through here. The begin and end
// calls have to bracket the write so that it forms one complete edit.
void CableManager::WriteIndex(int inPosition, int inIndex)
{
    const int id = mParamIds[static_cast<std::size_t>(inPosition)];
    IBoundParameterController& controller = GetParameterController(id);
    // Clamped to the items: an input's own none index of -1 writes item 0.
    controller.BeginEdit();
    SetParamDiscreteIndex(id, inIndex, true);
    controller.EndEdit();
}

// Jacks may be nested at different depths, so the sum goes through screen coordinates. A 20 by 20
// jack at screen (130, 90) in a manager at (100, 50) has its centre at (30, 40) + (10, 10) = (40,
// 50).
juce::Point<int> CableManager::Centre(const juce::Component& inJack) const
{
    return inJack.getScreenPosition() - getScreenPosition() +
           juce::Point<int>(inJack.getWidth() / 2, inJack.getHeight() / 2);
}

// The event's position is relative to the component that received it, usually a jack, so that
// component's screen position is added before the manager's is taken away.
juce::Point<int> CableManager::ToLocal(const juce::MouseEvent& inEvent) const
{
    return inEvent.getPosition() + inEvent.eventComponent->getScreenPosition() - getScreenPosition();
}

// A cable is shown when its value lies above mNoneIndex, names an existing output, and both jacks
// are visible. With mNoneIndex 0, value 0 hides the cable and value 2 runs it to mOutputs[2].
// Needs a valid position, as mInputs is indexed directly.
void CableManager::UpdateCable(int inPosition)
{
    Cable* cable = GetCable(inPosition);
    CableInput* input = mInputs[static_cast<std::size_t>(inPosition)];
    if (cable == nullptr || input == nullptr)
        return;
    const int v = CurrentIndex(inPosition);
    CableOutput* output =
        v >= 0 && v < static_cast<int>(mOutputs.size()) ? mOutputs[static_cast<std::size_t>(v)] : nullptr;
    if (v > mNoneIndex && output != nullptr && input->isVisible() && output->isVisible())
    {
        // The colour belongs to the output, so all cables plugged into it look alike.
        cable->GetStyle().BuildColourTable(output->GetCableColour());
        const juce::Point<int> from = Centre(*input);
        const juce::Point<int> to = Centre(*output);
        cable->ResetNodes(from.x, from.y, to.x, to.y);
        cable->UpdateIfMoved();
        cable->GetStyle().setVisible(true);
    }
    else
        cable->GetStyle().setVisible(false);
}

// The null test matters because an unfilled slot is null too and would otherwise match a null
// component. Returns -1 for anything that is not an input jack.
int CableManager::InputPosition(const juce::Component* inComponent) const
{
    for (std::size_t i = 0; i < mInputs.size(); ++i)
        if (inComponent != nullptr && mInputs[i] == inComponent)
            return static_cast<int>(i);
    return -1;
}

// A result of 0 or more can be passed to WriteIndex as it stands, since outputs are stored by item
// index.
int CableManager::OutputIndex(const juce::Component* inComponent) const
{
    for (std::size_t i = 0; i < mOutputs.size(); ++i)
        if (inComponent != nullptr && mOutputs[i] == inComponent)
            return static_cast<int>(i);
    return -1;
}

// During a drag the bordered jacks are those that accept the drop: inputs for a cable held from an
// output, outputs for one held from a free input.
void CableManager::SetBorders(bool inInputs, bool inOutputs)
{
    for (CableInput* input : mInputs)
        SetJackBorder(input, inInputs);
    for (CableOutput* output : mOutputs)
        SetJackBorder(output, inOutputs);
}

// The first drag event starts the cable and later ones move its loose end. The right button is
// left to the popup menus.
void CableManager::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown())
        return;
    const juce::Point<int> pointer = ToLocal(inEvent);
    Emit(kComponentDraggedY, pointer.y);
    if (mDragState != kNoDrag)
    {
        mCurrentCable->DragEndTo(pointer.x, pointer.y);
        mCurrentCable->UpdateIfMoved();
        return;
    }
    BeginDrag(inComponent, pointer);
}

// The jack pulled decides which end stays fixed. From an output, the cable hangs from that output
// and looks for an input. From a plugged input, it hangs from the output it was plugged into, as
// if the plug had been pulled out, and again looks for an input. From a free input, it hangs from
// that input and looks for an output. Any other component leaves mDragState at kNoDrag.
void CableManager::BeginDrag(SmartComponent* inJack, juce::Point<int> inPointer)
{
    const int outputIndex = OutputIndex(inJack);
    const int position = InputPosition(inJack);
    if (outputIndex < 0 && position < 0)
        return;
    const auto colourOf = [this](int inIndex) {
        const bool known = inIndex >= 0 && inIndex < static_cast<int>(mOutputs.size()) &&
                           mOutputs[static_cast<std::size_t>(inIndex)] != nullptr;
        return known ? mOutputs[static_cast<std::size_t>(inIndex)]->GetCableColour() : juce::Colour(0u);
    };
    if (outputIndex >= 0)
    {
        mDragState = kFromOutput;
        SetBorders(true, false);
        mCurrentCable->GetStyle().BuildColourTable(colourOf(outputIndex));
        const juce::Point<int> from = Centre(*inJack);
        mCurrentCable->ResetNodes(from.x, from.y, inPointer.x, inPointer.y);
    }
    else
    {
        const int v = CurrentIndex(position);
        // Has to be read before the write of none below, after which the parameter no longer tells
        // which output the cable came from. OnMouseUp writes it to the input that takes the drop.
        mDragSourceOutput = v;
        mCurrentCable->GetStyle().BuildColourTable(colourOf(v));
        CableOutput* source =
            v >= 0 && v < static_cast<int>(mOutputs.size()) ? mOutputs[static_cast<std::size_t>(v)] : nullptr;
        if (v > mNoneIndex && source != nullptr)
        {
            mDragState = kFromPluggedInput;
            const juce::Point<int> from = Centre(*source);
            mCurrentCable->ResetNodes(from.x, from.y, inPointer.x, inPointer.y);
            SetBorders(true, false);
        }
        else
        {
            mDragState = kFromFreeInput;
            const juce::Point<int> from = Centre(*inJack);
            mCurrentCable->ResetNodes(from.x, from.y, inPointer.x, inPointer.y);
            SetBorders(false, true);
        }
        // Picking up and plugging in are one step of the history.
        if (!mTransactionOpened)
            if (IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr;
                undo != nullptr && !undo->IsInTransaction())
            {
                undo->BeginTransaction("", true);
                // Marks the transaction as opened here. One already running elsewhere is joined
                // and must not be closed by this class.
                mTransactionOpened = true;
            }
        mCurrentCable->UpdateIfMoved();
        // The input is unplugged as soon as the drag starts, so a release away from any suitable
        // jack leaves it unplugged. A drag from an output writes nothing until the drop.
        WriteIndex(position, mNoneIndex);
    }
    mCurrentCable->GetStyle().setVisible(true);
}

// May be called at any time, as it does nothing unless this class opened the transaction. The flag
// is cleared before the call so that a nested call cannot end it twice.
void CableManager::EndTransactionIfOpened()
{
    if (!mTransactionOpened)
        return;
    mTransactionOpened = false;
    if (IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr)
        undo->EndTransaction(false);
}

// inComponent is the jack where the drag began, while the drop target is looked up under the
// pointer. Pulling the plug of input 0 from item 3 and dropping it on input 1 writes none to input
// 0 at the start and 3 to input 1 here; dropping it back on input 0 restores 3.
void CableManager::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    startTimer(kTickMs);
    if (mDragState != kNoDrag)
    {
        // Where the release itself happened, not the desktop's main mouse: a
        // cable dragged by touch or pen would be dropped where the pointer
        // rests, plugging a jack the user never chose.
        const juce::Point<int> pointer = ToLocal(inEvent);
        // The current cable takes no mouse, so it is never what is found here;
        // only the jack itself, the deepest child under the pointer, takes the
        // drop (a child of its own that takes the mouse is not the jack).
        const juce::Component* under = getComponentAt(pointer);
        if (under != nullptr && under != this && (InputPosition(under) >= 0 || OutputIndex(under) >= 0))
        {
            const int underInput = InputPosition(under);
            const int underOutput = OutputIndex(under);
            // Each kind of drag accepts one kind of jack: input on input or output on output
            // changes nothing, except that a pulled plug may move to another input.
            if (mDragState == kFromFreeInput)
            {
                const int q = InputPosition(inComponent);
                if (q >= 0 && underOutput >= 0)
                    WriteIndex(q, underOutput);
            }
            else if (mDragState == kFromOutput)
            {
                const int p = OutputIndex(inComponent);
                if (underInput >= 0 && p >= 0)
                    WriteIndex(underInput, p);
            }
            else if (mDragState == kFromPluggedInput && underInput >= 0)
                WriteIndex(underInput, mDragSourceOutput);
        }
    }
    // Has to follow the writes above so that unplugging and plugging stay in one transaction. It
    // and the resets below also run when nothing was hit.
    EndTransactionIfOpened();
    SetBorders(false, false);
    mCurrentCable->GetStyle().setVisible(false);
    mDragState = kNoDrag;
}

void CableManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isRightButtonDown() || inComponent == nullptr)
        return;
    if (const int index = OutputIndex(inComponent); index >= 0)
        ShowOutputMenu(index, *inComponent);
    else if (const int position = InputPosition(inComponent); position >= 0)
        ShowInputMenu(position, *inComponent);
}

// Lists the inputs this output can feed, using ids of 10 + position: choosing the input at
// position 2 returns 12, and 12 - 10 gives the position to write. The value written is the
// output's own item index, replacing whatever that input was plugged into.
void CableManager::ShowOutputMenu(int inIndex, SmartComponent& ioJack)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addSectionHeader(ItemName(inIndex));
    for (const CableSubMenu& sub : mInputSubMenus)
    {
        juce::PopupMenu items;
        for (const CableSubMenu::Entry& entry : sub.mEntries)
            items.addItem(kConnectionBase + entry.mIndex,
                          GetParameterController(mParamIds[static_cast<std::size_t>(entry.mIndex)]).GetName(),
                          entry.mEnabled, false);
        menu.addSubMenu(sub.mTitle, items, sub.mEnabled, nullptr, false);
    }
    // The removal command appears if at least one input holds this output's item.
    bool connected = false;
    for (int k = 0; k < mInputCount; ++k)
        connected = connected || CurrentIndex(k) == inIndex;
    if (connected)
    {
        menu.addSeparator();
        menu.addItem(kRemoveCommand, "Remove Connections");
    }
    const int result = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(&ioJack));
    if (result == kRemoveCommand)
    {
        // One output may feed several inputs, so all of them are checked and each match is
        // unplugged by its own edit.
        for (int k = 0; k < mInputCount; ++k)
            if (CurrentIndex(k) == inIndex)
                WriteIndex(k, mNoneIndex);
    }
    else if (result >= kConnectionBase && result - kConnectionBase < mInputCount)
        WriteIndex(result - kConnectionBase, inIndex);
}

// Lists the items this input can take and ticks the current one, together with the sub-menu that
// holds it, so the connection can be found without opening each. Needs the position of an existing
// input.
void CableManager::ShowInputMenu(int inPosition, SmartComponent& ioJack)
{
    const CableInput& input = *mInputs[static_cast<std::size_t>(inPosition)];
    IBoundParameterController& controller = GetParameterController(mParamIds[static_cast<std::size_t>(inPosition)]);
    const int v = CurrentIndex(inPosition);
    const std::vector<std::string> names = controller.GetDiscreteValueNames();
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addSectionHeader(controller.GetName());
    for (const CableSubMenu& sub : mOutputSubMenus)
    {
        juce::PopupMenu items;
        bool ticked = false;
        for (const CableSubMenu::Entry& entry : sub.mEntries)
        {
            const std::string text = entry.mIndex >= 0 && entry.mIndex < static_cast<int>(names.size())
                                         ? names[static_cast<std::size_t>(entry.mIndex)]
                                         : std::string();
            items.addItem(kConnectionBase + entry.mIndex, text, entry.mEnabled, entry.mIndex == v);
            ticked = ticked || entry.mIndex == v;
        }
        menu.addSubMenu(sub.mTitle, items, sub.mEnabled, nullptr, ticked);
    }
    menu.addSeparator();
    // The input has a none index of its own, which may differ from the manager's. Removal is
    // offered while the value differs from the input's one, and writes that one.
    if (v != input.mNoneIndex)
        menu.addItem(kRemoveCommand, "Remove Connection");
    // A bypass index of -1 means the input has no bypass. Otherwise the command is offered while
    // the value equals the manager's none index.
    if (input.mBypassIndex != -1 && v == mNoneIndex)
        menu.addItem(kBypassCommand, "Bypass Default Connection");
    const int result = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(&ioJack));
    if (result == kRemoveCommand)
        WriteIndex(inPosition, input.mNoneIndex);
    else if (result == kBypassCommand)
        WriteIndex(inPosition, input.mBypassIndex);
    else if (result >= kConnectionBase)
        WriteIndex(inPosition, result - kConnectionBase);
}

// Hiding a jack changes the parameters and not just the picture, so showing it again does not
// bring the cable back. inShown is ignored in favour of isShowing, which also takes the parents
// into account.
void CableManager::OnShownChanged(SmartComponent* inComponent, bool /*inShown*/)
{
    // Only while the editor is on screen: jacks hidden or shown while a GUI is
    // being built or taken down leave the routing alone.
    if (inComponent == nullptr || !isShowing() || GetParameterController(-1).IsBusy() || inComponent->isShowing())
        return;
    // A hidden input loses its own connection; a hidden output unplugs every input that holds its
    // item.
    if (const int position = InputPosition(inComponent); position >= 0)
        WriteIndex(position, mNoneIndex);
    else if (const int index = OutputIndex(inComponent); index >= 0)
        for (int k = 0; k < mInputCount; ++k)
            if (CurrentIndex(k) == index)
                WriteIndex(k, mNoneIndex);
}

// Hidden input cables are skipped, since UpdateCable resets their nodes when it shows them again.
// The current cable is stepped whether or not it is visible.
void CableManager::Simulate(std::uint32_t inNowMs)
{
    mCurrentCable->Step(inNowMs);
    mCurrentCable->UpdateIfMoved();
    for (auto& cable : mCables)
        if (cable != nullptr && cable->GetStyle().isShowing())
        {
            cable->Step(inNowMs);
            cable->UpdateIfMoved();
        }
}

void CableManager::timerCallback()
{
    Guarded("timerCallback", [this] {
        const auto now = static_cast<std::uint32_t>(juce::Time::getMillisecondCounter());
        const juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
        const bool down = mouse.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        // The finger position follows the mouse while no button is down. With a button down it
        // stays where it was, unless a cable is being dragged and fingerActive is off. The cables
        // share mSettings, so the position is written before Simulate for this frame to use it.
        if (!down || (!mSettings.fingerActive && mDragState != kNoDrag))
        {
            const juce::Point<float> at = mouse.getScreenPosition() - getScreenPosition().toFloat();
            mSettings.fingerX = at.x;
            mSettings.fingerY = at.y;
        }
        mCurrentCable->SetAlwaysSimulate(down);
        Simulate(now);
    });
}

} // namespace Vorlake::JuceVorlakeLib
