/*
 * Shows the presets of a local preset manager in a combo box and loads, saves or deletes them from
 * its popup menu. The browser numbers presets across both of the manager's lists, factory first
 * and user after, and mCurrentIndex holds that zero-based position or -1 for none. A press rescans
 * the lists, fills the menu with ids that are these positions plus one, waits for the choice and
 * acts on the returned id. Rows report a click on their delete glyph through a flag in the context
 * they share with the browser. The manager has to be linked before InitAfterAllGUILoaded runs,
 * which also fetches the popups. The controlled variant takes its target from a discrete
 * parameter.
 */
#include "widgets/LocalPresetComboboxBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "dialogs/XmlPopups.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr juce::juce_wchar kSaveAsGlyph = 0xEA1C;

// An ARGB of zero stands for "not given", so mouseDown falls back to the look-and-feel colour for
// it. Fully transparent black can therefore not be chosen as a browser colour.
bool IsSetColour(juce::Colour inColour)
{
    return inColour.getARGB() != 0;
}

std::string Glyph(juce::juce_wchar inGlyph)
{
    return juce::String::charToString(inGlyph).toStdString();
}

// Returns the first match, so of two equal names the earlier one counts; -1 when the name is
// absent.
int PositionOf(const std::vector<std::string>& inList, const std::string& inName)
{
    const auto it = std::find(inList.begin(), inList.end(), inName);
    return it == inList.end() ? -1 : static_cast<int>(it - inList.begin());
}
} // namespace

// -- Rows ------------------------------------------------------------------------------------

LocalPresetPopupItem::LocalPresetPopupItem(const std::string& inText, bool inDeletable, bool inCurrent,
                                           LocalPresetPopupContext& ioContext)
    : SmartComponent(juce::String::fromUTF8(inText.c_str())), mDeletable(inDeletable), mCurrent(inCurrent),
      mHighlightedTextColour(ioContext.mHighlightedTextColour), mContext(&ioContext)
{
    try
    {
        mGlyphFont = AFont::GetInstance()->GetFont("Vorlake.ttf");
    }
    catch (const std::exception&)
    {
        // Without the icon font the glyph shows in the default font.
    }
}

// Inside a menu JUCE puts the row in a wrapper of its own, and that wrapper knows the highlight
// state. With no parent, or a parent of another kind, the cast gives null and the row counts as
// not highlighted.
bool LocalPresetPopupItem::IsMenuHighlighted() const
{
    const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    return wrapper != nullptr && wrapper->isItemHighlighted();
}

// Only notes that the press fell in the right-hand 15 % of a deletable row; nothing is deleted
// here. The press also ends the menu with the row's id, and the browser then reads the flag to
// choose between loading and removing. In a row 210 wide the limit is 178.5, so x = 179 asks for
// deletion and x = 178 does not.
void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mDeletable && std::lround(inEvent.position.x) > 0.85 * getWidth())
        mContext->mDeleteRequested = true;
}

void LocalPresetPopupItem::PaintContent(juce::Graphics& ioGraphics)
{
    const bool highlighted = IsMenuHighlighted();
    SmartComponent::PaintContent(ioGraphics);
    const int width = getWidth();
    const int height = getHeight();
    const juce::Colour colour = highlighted || mCurrent ? mHighlightedTextColour : mRowTextColour;
    // The clamps build on each other: the indent never exceeds w, and the right margin never
    // exceeds what the indent leaves, so the text width cannot go negative in a tiny row. A
    // deletable row of 210 x 22 gives w = 208, h = 20, indent = 25 and right = 25 + 3 = 28: the
    // name starts at 26 and is 155 wide, and the glyph area starts at 181.
    const int w = std::max(width - 2, 0);
    const int h = std::max(height - 2, 0);
    const int indent = std::min(w, (5 * h) / 4);
    const int right = std::min(mDeletable ? static_cast<int>(width * 0.12) + 3 : 3, w - indent);
    ioGraphics.setColour(colour);
    ioGraphics.setFont(GetTextFont());
    ioGraphics.drawFittedText(getName(), indent + 1, 1, w - indent - right, h, juce::Justification::centredLeft, 1,
                              0.0f);
    if (mDeletable)
    {
        ioGraphics.setFont(mGlyphFont.withHeight(0.75f * static_cast<float>(height)));
        ioGraphics.drawFittedText(juce::String::charToString(kDeleteGlyph), w - right + 1, 1, right, h,
                                  juce::Justification::centred, 1);
    }
}

// -- Browser ---------------------------------------------------------------------------------

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& inName) : ComboboxView(inName)
{
    RegisterSlot<void()>("UnselectPreset", [this] {
        // The index has to be cleared before the refresh: with an empty name from the manager,
        // RefreshDisplayedName falls back to the preset at mCurrentIndex and would bring the old
        // name back.
        mCurrentIndex = -1;
        if (mLocalPresetManager != nullptr)
            mLocalPresetManager->SetTargetPresetName(static_cast<std::uint64_t>(mTargetId), "");
        RefreshDisplayedName(false);
    });
    RegisterSlot<void()>("CloseSavePopup", [this] {
        if (mSavePopup != nullptr)
            mSavePopup->CloseComponent();
    });
    RegisterSlot<void()>("ReloadCurrentPreset", [this] {
        if (mCurrentIndex != -1 && mLocalPresetManager != nullptr)
            mLocalPresetManager->LoadPreset(static_cast<std::uint64_t>(mCurrentIndex),
                                            static_cast<std::uint64_t>(mTargetId));
    });
    RegisterSlot<void()>("SaveGlobal", [this] {
        // Asks for a new preset only while the user list has no "Global"; later saves go to the
        // existing one.
        if (mUseGlobal && mLocalPresetManager != nullptr)
            SavePreset("Global", UserIndexOf("Global") < 0);
    });
    RegisterSlot<void()>("LoadGlobal", [this] {
        if (!mUseGlobal || mLocalPresetManager == nullptr)
            return;
        // Only the user list is searched. The position found is moved behind the factory presets,
        // as the manager counts both lists as one: with 10 factory presets, user position 2 loads
        // index 12.
        const int user = UserIndexOf("Global");
        if (user >= 0)
            mLocalPresetManager->LoadPreset(mLocalPresetManager->GetFactoryPresets().size() +
                                                static_cast<std::size_t>(user),
                                            static_cast<std::uint64_t>(mTargetId));
    });
    const auto step = [this](int inStep) {
        if (mLocalPresetManager == nullptr)
            return;
        const int count = static_cast<int>(mLocalPresetManager->GetFactoryPresets().size() +
                                           mLocalPresetManager->GetUserPresets().size());
        // An empty list has nothing to step to, and the modulo below would divide by zero.
        if (count == 0)
            return;
        // In C++ the remainder of a negative number is negative, so count is added before the
        // second modulo. With 5 presets, stepping back from 0 gives -1, then 4, the last one;
        // stepping on from 4 gives 5, then 0.
        mCurrentIndex = ((mCurrentIndex + inStep) % count + count) % count;
        mLocalPresetManager->LoadPreset(static_cast<std::uint64_t>(mCurrentIndex),
                                        static_cast<std::uint64_t>(mTargetId));
        RefreshDisplayedName(false);
    };
    RegisterSlot<void()>("SetNextItem", [step] { step(1); });
    RegisterSlot<void()>("SetPreviousItem", [step] { step(-1); });
}

LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser() = default;

std::unique_ptr<SmartComponent> LocalPresetComboboxBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto browser = std::make_unique<LocalPresetComboboxBrowser>(inName);
    browser->SetComboboxViewAttributes(inNode, shared);
    browser->ReadBrowserAttributes(inNode, shared);
    return browser;
}

// An attribute found neither on the node nor in its style leaves the member at its present value,
// so the defaults survive. Both Create functions call this after SetComboboxViewAttributes.
void LocalPresetComboboxBrowser::ReadBrowserAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const std::string name = getName().toStdString();
    const auto colour = [&](const char* inName, juce::Colour& ioColour) {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style))
            ioColour = AColour::ColourFromAttribute(attribute, ioShared);
    };
    const auto text = [&](const char* inName, std::string& ioText) {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style))
            ioText = ioShared.ExpandConstants(std::string(XmlValue(attribute)));
    };
    const auto flag = [&](const char* inName, bool& ioFlag) {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style))
            ioFlag = XMLUtils::ParseBoolAttributeWithConstants(attribute, name, ioShared.mDoubleConstants,
                                                               ioShared.mStringConstants, false);
    };
    colour("browser-text-color", mBrowserTextColour);
    colour("browser-hover-color", mBrowserHoverColour);
    text("browser-header", mHeader);
    text("none-text", mNoneText);
    flag("show-preset-name", mShowPresetName);
    flag("show-save", mShowSave);
    text("custom-item", mCustomItem);
    mTargetId =
        XMLUtils::GetAttributeWithMax<int>("target-id", &inNode, style, 0, ioShared.mDoubleConstants, 2147483647);
    flag("use-global", mUseGlobal);
}

// The two signals of this class exist only once they have been asked for by name, which is why
// mouseDown tests each pointer before emitting. The browser owns them; the registration gets a
// plain pointer.
bool LocalPresetComboboxBrowser::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "CustomItemClicked")
    {
        mCustomItemSignal = std::make_unique<SignalOf<void()>>();
        RegisterSignal<void()>(inName, mCustomItemSignal.get());
        return true;
    }
    if (inName == "GlobalPresetClicked")
    {
        mGlobalPresetSignal = std::make_unique<SignalOf<void(int)>>();
        RegisterSignal<void(int)>(inName, mGlobalPresetSignal.get());
        return true;
    }
    return ComboboxView::RegisterSignalImpl(inName);
}

void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    mCurrentName.clear();
    mCurrentIndex = -1;
    LayoutDropDown();
}

// The popups are looked up here, so the save and message code tests their pointers and does
// nothing without them. A missing manager is an error at this point, whereas the other methods
// that can run earlier quietly return.
void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (mLocalPresetManager == nullptr)
        KYV_THROW("Local Preset Combo Browser : no manager linked.");
    mSavePopup = &ioShared.GetRequiredComponentAs<TextInputPopup>("TextInputPopup", "localpresetcombobrowser", {});
    mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "localpresetcombobrowser", {});
    RefreshDisplayedName(false);
}

// The result counts within the user list alone; add the number of factory presets to get a value
// for mCurrentIndex.
int LocalPresetComboboxBrowser::UserIndexOf(const std::string& inName) const
{
    return mLocalPresetManager != nullptr ? PositionOf(mLocalPresetManager->GetUserPresets(), inName) : -1;
}

// Follows a change of the preset name for this browser's own target and ignores other targets. A
// name in both lists resolves to the factory preset. A name in neither is still displayed, but
// with index -1, so no row is marked as current.
void LocalPresetComboboxBrowser::OnPresetNameChanged(std::uint64_t inTarget, const std::string& inName)
{
    if (inTarget != static_cast<std::uint64_t>(mTargetId) || mLocalPresetManager == nullptr)
        return;
    mCurrentName = inName;
    const int factory = PositionOf(mLocalPresetManager->GetFactoryPresets(), inName);
    const int user = UserIndexOf(inName);
    mCurrentIndex = factory >= 0 ? factory
                    : user >= 0  ? static_cast<int>(mLocalPresetManager->GetFactoryPresets().size()) + user
                                 : -1;
    SetDisplayedName(inName);
}

// The manager's name for the target comes first. If it is empty, the name at mCurrentIndex stands
// in for it, unless inKeepEmpty is set: then the empty name is kept and SetDisplayedName shows the
// none-text.
void LocalPresetComboboxBrowser::RefreshDisplayedName(bool inKeepEmpty)
{
    if (mLocalPresetManager == nullptr)
        return;
    std::string name = mLocalPresetManager->GetCurrentPresetName(static_cast<std::uint64_t>(mTargetId));
    if (!inKeepEmpty && name.empty() && mCurrentIndex != -1)
        name = mLocalPresetManager->GetPresetNameFromIdx(static_cast<std::uint64_t>(mCurrentIndex));
    mCurrentName = name;
    SetDisplayedName(name);
}

void LocalPresetComboboxBrowser::SetDisplayedName(const std::string& inName)
{
    // With the preset name switched off the box keeps its text; mCurrentName is still updated by
    // the callers, since saving and the check in FillPopupMenu depend on it.
    if (!mShowPresetName)
        return;
    std::string text = inName.empty() ? mNoneText : inName;
    SetDisplayedText(text);
}

// Shared by Save, Save As and the "SaveGlobal" slot. A failure is reported in the message popup
// and leaves the index and the shown name as they were.
bool LocalPresetComboboxBrowser::SavePreset(const std::string& inName, bool inAsNew)
{
    if (mLocalPresetManager == nullptr)
        return false;
    if (!mLocalPresetManager->SavePreset(inName, static_cast<std::uint64_t>(mTargetId), inAsNew))
    {
        ShowManagerError();
        return false;
    }
    // A save can add a name and move others, so the position is looked up afresh instead of
    // keeping the old index.
    const int user = UserIndexOf(inName);
    if (user >= 0)
        mCurrentIndex = static_cast<int>(mLocalPresetManager->GetFactoryPresets().size()) + user;
    RefreshDisplayedName(false);
    return true;
}

// Runs from the "Ok" button set up by AskForRemoval. On failure ShowManagerError has already
// refilled the same message popup with the error by the time false is returned.
bool LocalPresetComboboxBrowser::DeletePendingPreset()
{
    if (mPendingRemoval.empty() || mLocalPresetManager == nullptr)
        return false;
    if (mLocalPresetManager->RemoveUserPreset(mPendingRemoval))
        return true;
    ShowManagerError();
    return false;
}

void LocalPresetComboboxBrowser::ShowManagerError()
{
    if (mMessagePopup == nullptr || mLocalPresetManager == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(mLocalPresetManager->GetErrorText());
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true);
    mMessagePopup->Open();
}

void LocalPresetComboboxBrowser::AddPresetItem(LocalPresetPopupContext& ioContext, int inId, const std::string& inText,
                                               bool inDeletable, bool inCurrent)
{
    auto item = std::make_unique<LocalPresetPopupItem>(inText, inDeletable, inCurrent, ioContext);
    item->SetFont(ioContext.mFont, true);
    // The row's hover look: the highlight under the pointer, over the current
    // row's lighter shade too; none for the no-colour value.
    if (ioContext.mHighlightColour.getARGB() != kUnsetColour)
    {
        item->SetLookColour(kBackgroundColour, kHoverLook, ioContext.mHighlightColour);
        item->SetRepaintOnMouseActivity(true);
    }
    item->mRowTextColour = ioContext.mTextColour;
    if (inCurrent)
    {
        // Moves a channel one sixth of the way to white: 105 becomes 255 - 150 * 0.8333333, that
        // is 130, and 255 stays 255. The current row thus gets a paler shade of the hover colour,
        // with the same alpha.
        const auto lighten = [](juce::uint8 inC) { return static_cast<juce::uint8>(255.0 - (255 - inC) * 0.8333333); };
        const juce::Colour highlight = ioContext.mHighlightColour;
        item->SetBackgroundColour(juce::Colour(lighten(highlight.getRed()), lighten(highlight.getGreen()),
                                               lighten(highlight.getBlue()), highlight.getAlpha()));
    }
    // The text width is rounded up so that the last character is not cut off: at scale 1 a text of
    // 83.2 gives 50 + 84 = 134.
    const int width =
        static_cast<int>(50.0f * item->GetRenderScale()) +
        static_cast<int>(std::ceil(ioContext.mFont.getStringWidthFloat(juce::String::fromUTF8(inText.c_str()))));
    item->setSize(width, ioContext.mItemHeight);
    // The menu only refers to the row, it does not own it. The row is kept in mItems, which must
    // outlive the showing of the menu; moving the unique_ptr there leaves the row's address
    // unchanged.
    ioContext.mMenu.addCustomItem(inId, *item, width, ioContext.mItemHeight, true, nullptr,
                                  juce::String::fromUTF8(inText.c_str()));
    ioContext.mItems.push_back(std::move(item));
}

void LocalPresetComboboxBrowser::AddPresetEntry(LocalPresetPopupContext& ioContext, int inId, const std::string& inName,
                                                bool inUser, std::string& ioLastFolder)
{
    // Menu ids are list positions plus one, because JUCE returns 0 for a menu closed without a
    // choice. With mCurrentIndex at -1 the comparison is with 0, which no row uses.
    const bool current = inId == mCurrentIndex + 1;
    const std::size_t slash = inName.find('/');
    if (slash == std::string::npos)
    {
        // While "use-global" is on, the user preset "Global" gets no delete glyph, as the
        // SaveGlobal and LoadGlobal slots work on it.
        AddPresetItem(ioContext, inId, inName, inUser && !(mUseGlobal && inName == "Global"), current);
        return;
    }
    // Only the part before the first slash is the folder: "Bass/Deep/Sub" goes under the header
    // "Bass" as "Deep/Sub". A header is added when the folder differs from the last one seen, so a
    // folder whose presets are not adjacent in the list gets its header more than once.
    const std::string folder = inName.substr(0, slash);
    if (folder != ioLastFolder)
    {
        ioContext.mMenu.addSectionHeader(juce::String::fromUTF8(folder.c_str()));
        ioLastFolder = folder;
    }
    AddPresetItem(ioContext, inId, inName.substr(slash + 1), inUser, current);
}

// Numbers the rows without gaps: with 3 factory and 2 user presets these take 1 to 5, Save 6, Save
// As 7 and the custom item 8. An id left at kAbsentItem marks a row that was not added; mouseDown
// compares the result with all three, so that value has to differ from anything the menu returns,
// including 0. The caller must have checked the manager.
void LocalPresetComboboxBrowser::FillPopupMenu(LocalPresetPopupContext& ioContext, int& outSaveId, int& outSaveAsId,
                                               int& outCustomId)
{
    // The menu goes first because its entries refer to the rows in mItems.
    ioContext.mMenu.clear();
    ioContext.mItems.clear();
    outSaveId = outSaveAsId = outCustomId = kAbsentItem;
    if (!mHeader.empty())
        ioContext.mMenu.addSectionHeader(juce::String::fromUTF8(mHeader.c_str()));
    const std::vector<std::string>& factory = mLocalPresetManager->GetFactoryPresets();
    const std::vector<std::string>& user = mLocalPresetManager->GetUserPresets();
    // A rescan can shift the lists under the stored index. If it no longer leads to the current
    // name, the selection is dropped, so that no wrong row is marked and Save is not offered for
    // another preset.
    if (mCurrentIndex != -1 &&
        mLocalPresetManager->GetPresetNameFromIdx(static_cast<std::uint64_t>(mCurrentIndex)) != mCurrentName)
        mCurrentIndex = -1;
    int id = 1;
    std::string lastFolder;
    for (const std::string& name : factory)
        AddPresetEntry(ioContext, id++, name, false, lastFolder);
    ioContext.mMenu.addSeparator();
    // Starting afresh gives a user folder its own header even when the last factory folder has the
    // same name.
    lastFolder.clear();
    for (const std::string& name : user)
        AddPresetEntry(ioContext, id++, name, true, lastFolder);
    if (mShowSave)
    {
        ioContext.mMenu.addSeparator();
        outSaveId = id++;
        // Save is enabled for user presets only. The cast matters: compared with the unsigned
        // size, an index of -1 would turn into a huge number and enable Save with nothing
        // selected.
        ioContext.mMenu.addItem(outSaveId, "Save", mCurrentIndex >= static_cast<int>(factory.size()));
        outSaveAsId = id++;
        ioContext.mMenu.addItem(outSaveAsId, "Save As", true);
    }
    if (!mCustomItem.empty())
    {
        ioContext.mMenu.addSeparator();
        outCustomId = id++;
        ioContext.mMenu.addItem(outCustomId, juce::String::fromUTF8(mCustomItem.c_str()), true);
    }
}

// Only prepares and opens the popup; the saving happens later, when mOnValidate receives the
// entered name.
void LocalPresetComboboxBrowser::OpenSaveAs()
{
    if (mSavePopup == nullptr)
        return;
    if (SmartComponent* title = mSavePopup->GetTitlePart())
    {
        title->SetText("Save As");
        if (SmartComponent* icon = mSavePopup->GetTitleIconPart())
            icon->SetText(Glyph(kSaveAsGlyph));
    }
    if (TextBox* box = mSavePopup->GetTextEntry())
    {
        box->SetText(mCurrentName);
        box->SetInputFilter(kMaxNameLength, kFileNameCharacters);
    }
    // Returns true whatever SavePreset reports, since a failed save is announced separately in the
    // message popup.
    mSavePopup->mOnValidate = [this](const std::string& inText) {
        SavePreset(inText, true);
        return true;
    };
    // Replaces any cancel action the popup still holds, so cancelling runs nothing left from an
    // earlier use.
    mSavePopup->SetCancelCallback({});
    mSavePopup->OpenComponent();
}

// Takes a position in the combined lists. Factory presets and positions past the end are ignored;
// with 10 factory presets, index 12 means user preset 2. Nothing is removed until "Ok" is pressed.
// The manager is used unchecked, so the caller has to test it first.
void LocalPresetComboboxBrowser::AskForRemoval(int inIndex)
{
    const auto factory = static_cast<int>(mLocalPresetManager->GetFactoryPresets().size());
    const std::vector<std::string>& user = mLocalPresetManager->GetUserPresets();
    if (inIndex < factory || inIndex - factory >= static_cast<int>(user.size()) || mMessagePopup == nullptr)
        return;
    // The name, not the index: the lists may be scanned again before "Ok",
    // and a position would then delete another of the user's presets (one
    // the user never asked to remove, lost).
    mPendingRemoval = user[static_cast<std::size_t>(inIndex - factory)];
    mMessagePopup->SetType(1);
    mMessagePopup->SetMessageText("Are you sure you want to remove this preset ?");
    mMessagePopup->SetButton(
        0, "Ok", [this] { return DeletePendingPreset(); }, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true);
    mMessagePopup->Open();
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    // A disabled browser opens no menu: its save and delete rows would act
    // through a control the editor shows as unusable.
    if (!IsEnabledForMouse() || mLocalPresetManager == nullptr)
        return;
    LocalPresetPopupContext context;
    juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    context.mFont = lookAndFeel.getPopupMenuFont();
    context.mTextColour = findColour(juce::PopupMenu::textColourId);
    context.mHighlightedTextColour =
        IsSetColour(mBrowserTextColour) ? mBrowserTextColour : findColour(juce::PopupMenu::highlightedTextColourId);
    context.mHighlightColour = IsSetColour(mBrowserHoverColour)
                                   ? mBrowserHoverColour
                                   : findColour(juce::PopupMenu::highlightedBackgroundColourId);
    // Row height follows the menu font: 10 points give rows 14 high.
    context.mItemHeight = static_cast<int>(std::lround(1.4f * context.mFont.getHeightInPoints()));
    // The scan has to come before the menu is filled: the ids are positions in the scanned lists,
    // and the result is turned back into a position in the same lists.
    mLocalPresetManager->ScanPresets();
    int saveId = kAbsentItem;
    int saveAsId = kAbsentItem;
    int customId = kAbsentItem;
    FillPopupMenu(context, saveId, saveAsId, customId);
    context.mMenu.setLookAndFeel(&lookAndFeel);
    // Waits until the menu closes, so the context on the stack, with the rows and the delete flag,
    // stays alive while the menu uses it.
    const int result = ShowPopupMenu(context.mMenu, juce::PopupMenu::Options().withTargetComponent(this));
    const bool deleteRequested = context.mDeleteRequested;
    context.mDeleteRequested = false;
    // The special rows are tested first because their ids are positive too: with 5 presets Save is
    // 6, which the last branch would take for preset index 5, past the end. A result of 0 matches
    // no preset and falls through.
    if (result == saveId)
        SavePreset(mCurrentName, false);
    else if (result == saveAsId)
        OpenSaveAs();
    else if (result == customId)
    {
        if (mCustomItemSignal)
            (*mCustomItemSignal)();
    }
    else if (result > 0)
    {
        const int index = result - 1;
        if (deleteRequested)
            AskForRemoval(index);
        else if (!mLocalPresetManager->LoadPreset(static_cast<std::uint64_t>(index),
                                                  static_cast<std::uint64_t>(mTargetId)))
        {
            ShowManagerError();
            return;
        }
        else
        {
            mCurrentIndex = index;
            RefreshDisplayedName(false);
            // Emitted after a successful load from the menu if the signal was registered: 1 when
            // the target's preset is now "Global", 0 for others.
            if (mGlobalPresetSignal)
                (*mGlobalPresetSignal)(
                    mLocalPresetManager->GetCurrentPresetName(static_cast<std::uint64_t>(mTargetId)) == "Global" ? 1
                                                                                                                 : 0);
        }
    }
    ComboboxView::mouseExit(inEvent);
}

// -- Controlled ------------------------------------------------------------------------------

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(const std::string& inName,
                                                                           IViewControllerGenerator* inGenerator,
                                                                           int inParamId)
    : LocalPresetComboboxBrowser(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<SmartComponent>
LocalPresetComboboxBrowserControlled::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto browser = std::make_unique<LocalPresetComboboxBrowserControlled>(inName, &ioBuilder, record.mParamId);
    // The controller can be asked for only after the browser has been built with its parameter id.
    // A continuous parameter is refused because the target is computed from the discrete index.
    const IBoundParameterController* controller = browser->GetShownController();
    if (controller == nullptr || !controller->IsDiscrete())
        KYV_THROW("Local Preset Combo Browser Controlled: parameter must be discrete.");
    browser->SetComboboxViewAttributes(inNode, shared);
    browser->ReadBrowserAttributes(inNode, shared);
    // Read with atoi, so text that is not a number counts as an offset of 0.
    if (const XmlAttribute* offset = XMLUtils::GetAttribute("target-id-offset", &inNode, shared.GetStyleNode(inNode)))
        browser->mTargetIdOffset = std::atoi(std::string(XmlValue(offset)).c_str());
    return browser;
}

// Lets the parameter choose which target the browser shows. The discrete index minus the offset is
// the target, held at 0 or above because it is later cast to an unsigned type: with offset 2,
// index 5 gives target 3 and index 1 gives 0 rather than a huge number.
void LocalPresetComboboxBrowserControlled::UpdateViewFromModel(int /*inParamId*/)
{
    const IBoundParameterController* controller = GetShownController();
    if (controller == nullptr)
        return;
    const int target = std::max(controller->GetDiscreteIndex() - mTargetIdOffset, 0);
    const int previous = mTargetId;
    mTargetId = target;
    // After a change of target mCurrentIndex still belongs to the previous one. An empty name is
    // then kept, so the new target does not appear to hold the old target's preset.
    RefreshDisplayedName(previous != target);
}

// Has to run before a layout that uses these names is built, as the builder finds widgets and
// actions by their registered names.
void RegisterLocalPresetBrowserWidgets()
{
    UIBuilder::RegisterWidgetCreator("localpresetcombobrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle, bool& /*ioChildren*/) {
        return LocalPresetComboboxBrowser::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "localpresetcombobrowser_controlled",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return LocalPresetComboboxBrowserControlled::Create(ioBuilder, inNode, inTitle);
        });
    UIBuilder::RegisterActionCreator("localpresetmanager", &LocalPresetManager::Create);
}

} // namespace Vorlake::JuceVorlakeLib
