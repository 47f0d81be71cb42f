#include "widgets/keyboards/SoftKeyboard.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/buttons/IButton.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <climits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The named images a key takes from its template along with its look.
constexpr const char* kKeyImages[] = {"bg-image",        "hover-bg-image",        "disable-bg-image",
                                      "active-bg-image", "hover-active-bg-image", "disable-active-bg-image"};

void CopyKeyLook(const SmartComponent& inTemplate, IButton& ioKey)
{
    ioKey.CopyLookFrom(inTemplate);
    for (const char* image : kKeyImages)
        if (inTemplate.HasNamedImage(image))
            ioKey.LoadNamedImage(image, inTemplate.GetNamedImagePath(image), true);
    ioKey.mAlphaHitTestOff = inTemplate.mAlphaHitTestOff;
    ioKey.mAlphaHitTestThreshold = inTemplate.mAlphaHitTestThreshold;
    // A button template gives its pressed looks too.
    if (const auto* button = dynamic_cast<const IButton*>(&inTemplate))
    {
        auto& source = const_cast<IButton&>(*button);
        ioKey.GetActiveDrawable().CopyAttributesFrom(source.GetActiveDrawable());
        ioKey.GetHoverActiveDrawable().CopyAttributesFrom(source.GetHoverActiveDrawable());
        ioKey.GetDisableActiveDrawable().CopyAttributesFrom(source.GetDisableActiveDrawable());
    }
}
} // namespace

SoftKeyboard::SoftKeyboard(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds, int inNumberOfKeys)
    : SmartComponent(inName), ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, this),
      mNumberOfKeys(inNumberOfKeys)
{
    RegisterSlot<void(int)>("SetStartNoteOffset", [this](int inOffset) { SetStartNoteOffset(inOffset); });
}

SoftKeyboard::~SoftKeyboard()
{
    for (IButton* key : mKeyButtons)
        key->RemoveListener(this);
    mKeyButtons.clear();
    mKeys.clear();
    mKeysContainer.reset();
}

std::unique_ptr<SmartComponent> SoftKeyboard::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ConstantTable& constants = shared.mDoubleConstants;
    if (XMLUtils::GetAttribute("param", &inNode, nullptr) == nullptr)
        XMLUtils::ThrowRequiredAttribute("param", inName);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Internal parameters carry bit 31 and read negative: only -1 means none.
    // Without a first parameter the keys would be bound to ids -1, 0, 1, ...
    // and play by writing parameters unrelated to them.
    if (record.mParamId == -1)
        KYV_THROW("SoftKeyboard ", inName, ": the first key parameter ", record.mParamName, " does not exist");
    const int keys = XMLUtils::GetRequiredAttributeWithMax<int>("nb-keys", &inNode, style, constants, inName);
    const int handled = XMLUtils::GetAttributeWithMax<int>("nb-keys-handled", &inNode, style, keys, constants);
    std::vector<int> ids;
    for (int i = 0; i < handled; ++i)
        ids.push_back(record.mParamId + i);
    // Keys beyond the bound list would read past it: refused now, not when pressed.
    if (keys > handled)
        KYV_THROW("SoftKeyboard ", inName, ": ", keys, " keys but only ", handled, " key parameters (nb-keys-handled)");
    std::unique_ptr<SoftKeyboard> keyboard;
    if (XMLUtils::GetAttribute("white-pressed", &inNode, nullptr) != nullptr)
    {
        CLog::Write("gui", kLogWarning,
                    "Using old XML description for <soft-keyboard/>, you might consider moving to the new "
                    "description with templates.");
        keyboard = std::make_unique<SoftKeyboardWithImages>(inName, &ioBuilder, ids, keys);
    }
    else
        keyboard = std::make_unique<SoftKeyboard>(inName, &ioBuilder, ids, keys);
    FinishParameterWidget(inNode, inName, shared, record, *keyboard, *keyboard, false);
    return keyboard;
}

void SoftKeyboard::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    SmartComponent::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    SetAttributes(inNode, inStyleNode, ioShared);
}

void SoftKeyboard::SetAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    const std::string name = getName().toStdString();
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mFirstMidiNote =
        XMLUtils::GetRequiredAttributeWithMax<int>("first-midi-note", inNode, inStyleNode, constants, name);
    // Accepted for older files; the keys follow "first-midi-note".
    XMLUtils::GetAttributeWithMax<int>("first-active-midi-note", inNode, inStyleNode, mFirstMidiNote, constants);
    mStartNoteOffset = XMLUtils::GetAttributeWithMax<int>("start-note-offset", inNode, inStyleNode, 0, constants);
    mStretch = XMLUtils::GetBoolAttributeOrConstant("stretch", inNode, inStyleNode, true, constants);
}

int SoftKeyboard::CountWhiteKeys() const
{
    return CountWhiteNotes(mFirstMidiNote, mNumberOfKeys);
}

IBoundParameterController* SoftKeyboard::ListController(int inListIndex) const
{
    const auto& entries = GetEntries();
    if (inListIndex < 0 || inListIndex >= static_cast<int>(entries.size()))
        return nullptr;
    return entries[static_cast<std::size_t>(inListIndex)].mController.get();
}

std::string SoftKeyboard::FirstKeyOutsideList(int inOffset) const
{
    const int size = static_cast<int>(GetEntries().size());
    for (int j = 0; j < mNumberOfKeys; ++j)
    {
        const int listIndex = inOffset + j;
        if (listIndex < 0 || listIndex >= size)
            return "SoftKeyboard " + getName().toStdString() + ": key " + std::to_string(j) +
                   " has no parameter (index " + std::to_string(listIndex) + " with start note offset " +
                   std::to_string(inOffset) + ", " + std::to_string(size) + " parameters bound)";
    }
    return {};
}

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const int whiteCount = CountWhiteKeys();
    // Keys that index past the bound block would read outside the list:
    // refused when the file loads, so its author sees the error then. A key
    // bound to an id without a parameter is inside the list: it builds and
    // plays nothing (its writes and its view skip the missing controller).
    if (const std::string outside = FirstKeyOutsideList(mStartNoteOffset); !outside.empty())
        KYV_THROW(outside);

    mKeysContainer = std::make_unique<SmartComponent>(name + "_KeysContainer");
    mKeysContainer->setBounds(0, 0, getWidth(), getHeight());
    addAndMakeVisible(mKeysContainer.get());
    if (mWhiteTemplate == nullptr)
        mWhiteTemplate = GetRequiredChildAs<SmartComponent>(name + " White Key Template", false);
    if (mBlackTemplate == nullptr)
        mBlackTemplate = GetRequiredChildAs<SmartComponent>(name + " Black Key Template", false);

    const int whiteWidth = mWhiteTemplate->getWidth();
    const float gap =
        whiteCount > 1 ? static_cast<float>(getWidth() - whiteWidth * whiteCount) / static_cast<float>(whiteCount - 1)
                       : 0.0f;
    const int g = static_cast<int>(gap);
    const float frac = gap - static_cast<float>(g);
    const int whiteStep = whiteWidth + g;
    const int blackOffset = whiteWidth + (g - mBlackTemplate->getWidth()) / 2;
    int whiteX = mStretch ? 0 : static_cast<int>(static_cast<float>(whiteCount - 1) * frac * 0.5f);
    int blackX = 0;
    float remainder = 0.0f;
    mBlackKeys.clear();
    for (int j = 0; j < mNumberOfKeys; ++j)
    {
        const bool black = IsBlackNote(mFirstMidiNote + mStartNoteOffset + j);
        mBlackKeys.push_back(black);
        const bool wide = mStretch && !black && remainder >= 1.0f;
        auto key = std::make_unique<IButton>(name + "_Key" + std::to_string(j), nullptr, std::vector<int>{});
        IButton* button = key.get();
        mKeysContainer->addAndMakeVisible(button);
        CopyKeyLook(black ? *mBlackTemplate : *mWhiteTemplate, *button);
        button->mMonostable = true;
        button->AddListener(this);
        // The keys are built at the keyboard's first size and follow later
        // ones through the container's transform, which already scales what
        // they draw: with the template's render context as well, their
        // borders and texts were scaled twice (a half-pixel border at 100 %
        // of a file laid out at 200 %).
        button->SetRenderContext(nullptr);
        button->setBounds(black ? blackX : whiteX, button->getY(), button->getWidth() + (wide ? 1 : 0),
                          button->getHeight());
        mKeys[button] = j;
        mKeyButtons.push_back(button);
        mKeysContainer->AddSmartChild(key.release());
        if (!black)
        {
            const int extra = wide ? 1 : 0;
            blackX = whiteX + extra + blackOffset;
            whiteX = whiteX + extra + whiteStep;
            remainder += frac - static_cast<float>(extra);
        }
    }
    for (int j = 0; j < mNumberOfKeys; ++j)
        if (IsBlackKey(j))
            mKeyButtons[static_cast<std::size_t>(j)]->toFront(false);
    mWhiteTemplate->CloseComponent();
    mBlackTemplate->CloseComponent();
    // A key whose parameter already sounds (a restored state) would otherwise
    // be drawn released until that parameter next changes: a note heard with
    // no key shown down.
    for (int j = 0; j < mNumberOfKeys; ++j)
        ShowKeyState(j);
}

void SoftKeyboard::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mKeysContainer == nullptr || mKeysContainer->getWidth() <= 0 || mKeysContainer->getHeight() <= 0)
        return;
    mKeysContainer->setTransform(juce::AffineTransform::scale(
        static_cast<float>(getWidth()) / static_cast<float>(mKeysContainer->getWidth()),
        static_cast<float>(getHeight()) / static_cast<float>(mKeysContainer->getHeight())));
}

IButton* SoftKeyboard::GetKey(int inIndex) const
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mKeyButtons.size()))
        return nullptr;
    return mKeyButtons[static_cast<std::size_t>(inIndex)];
}

int SoftKeyboard::GetVelocity(bool /*inIsBlackKey*/, bool /*inLowerPart*/, float inPosition, float inHeight)
{
    return static_cast<int>(PressFraction(inPosition, inHeight) * 127.0f);
}

void SoftKeyboard::WriteParameter(int inListIndex, float inValue)
{
    IBoundParameterController* controller = ListController(inListIndex);
    if (controller == nullptr)
    {
        // The list's own lookup logs a key outside the bound list.
        GetParamIdFromIdx(inListIndex);
        return;
    }
    controller->BeginEdit();
    controller->SetNormalizedValue(inValue, true);
    controller->EndEdit();
}

void SoftKeyboard::Sound(SoundingKey& ioGesture, int inKey, float inValue)
{
    ioGesture = {inKey, mStartNoteOffset + inKey};
    WriteParameter(ioGesture.mListIndex, inValue);
}

void SoftKeyboard::Silence(SoundingKey& ioGesture)
{
    if (ioGesture.mKey == -1)
        return;
    WriteParameter(ioGesture.mListIndex, 0.0f);
    ioGesture = {};
}

void SoftKeyboard::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    const auto it = mKeys.find(inComponent);
    if (it == mKeys.end())
        return;
    const int i = it->second;
    const int velocity = GetVelocity(IsBlackKey(i), false, static_cast<float>(inEvent.getMouseDownY()),
                                     static_cast<float>(inComponent->getHeight()));
    Sound(mSoundingKeys[i], i, static_cast<float>(velocity) / 127.0f);
}

void SoftKeyboard::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const auto it = mKeys.find(inComponent);
    if (it == mKeys.end())
        return;
    const auto gesture = mSoundingKeys.find(it->second);
    if (gesture == mSoundingKeys.end())
        return;
    Silence(gesture->second);
    mSoundingKeys.erase(gesture);
}

int SoftKeyboard::FindKeyAt(juce::Point<int> inPoint) const
{
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < static_cast<int>(mKeyButtons.size()); ++j)
        {
            IButton* key = mKeyButtons[static_cast<std::size_t>(j)];
            if (IsBlackKey(j) != (pass == 0) || !key->isVisible() || !key->getBounds().contains(inPoint))
                continue;
            if (pass == 1 || key->hitTest(inPoint.x - key->getX(), inPoint.y - key->getY()))
                return j;
        }
    return -1;
}

void SoftKeyboard::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    const auto it = mKeys.find(inComponent);
    if (it == mKeys.end() || mKeysContainer == nullptr)
        return;
    const juce::Point<int> point = inEvent.getEventRelativeTo(mKeysContainer.get()).getPosition();
    const int found = FindKeyAt(point);
    const auto gesture = mSoundingKeys.find(it->second);
    if (gesture == mSoundingKeys.end())
        return;
    if (found != gesture->second.mKey)
        Silence(gesture->second);
    if (found != -1 && found != gesture->second.mKey)
    {
        const IButton* key = mKeyButtons[static_cast<std::size_t>(found)];
        // The event's height in the keys' container over the found key's height.
        const int velocity =
            GetVelocity(IsBlackKey(found), false, static_cast<float>(point.y), static_cast<float>(key->getHeight()));
        Sound(gesture->second, found, static_cast<float>(velocity) / 127.0f);
    }
}

void SoftKeyboard::ShowKeyState(int inIndex)
{
    IButton* key = GetKey(inIndex);
    IBoundParameterController* controller = ListController(mStartNoteOffset + inIndex);
    if (key == nullptr || controller == nullptr)
        return;
    const bool on = std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f) > 0.0f;
    if (key->GetToggleState() != on)
        key->SetToggleState(on);
}

void SoftKeyboard::UpdateViewFromModel(int inParamId)
{
    const auto& entries = GetEntries();
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (entries[index].mParamId == inParamId)
        {
            const int d = static_cast<int>(index) - mStartNoteOffset;
            if (d >= 0 && d < static_cast<int>(mKeyButtons.size()))
                ShowKeyState(d);
            return;
        }
}

void SoftKeyboard::SetStartNoteOffset(int inOffset)
{
    if (inOffset == mStartNoteOffset)
        return;
    // Keys moved past the bound block play nothing; the others follow the
    // new offset. The log says which key went silent first.
    if (const std::string outside = FirstKeyOutsideList(inOffset); !outside.empty())
        CLog::Write("gui", kLogError, outside);
    mStartNoteOffset = inOffset;
    const bool anyOn = std::any_of(mKeyButtons.begin(), mKeyButtons.end(),
                                   [](const IButton* inKey) { return inKey->GetToggleState(); });
    if (!anyOn)
        return;
    for (int j = 0; j < static_cast<int>(mKeyButtons.size()); ++j)
        ShowKeyState(j);
}

// -- Older description -----------------------------------------------------------------------------

void SoftKeyboardWithImages::SetAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    SoftKeyboard::SetAttributes(inNode, inStyleNode, ioShared);
    const std::string name = getName().toStdString();
    const std::pair<const char*, const char*> images[] = {{"white-pressed", "WhitePressed"},
                                                          {"white-released", "WhiteReleased"},
                                                          {"black-pressed", "BlackPressed"},
                                                          {"black-released", "BlackReleased"}};
    for (const auto& [attribute, image] : images)
    {
        const std::string path = XMLUtils::GetRequiredAttribute(ioShared, attribute, inNode, inStyleNode, name);
        // Told, not refused: a key without its image still plays. The white
        // key's released image is checked for a size when the keys are built.
        if (!LoadNamedImage(image, path, true))
            CLog::Write("gui", kLogWarning, "Can't find image ", path, " for component ", name);
    }
    mWhiteMargin =
        XMLUtils::GetAttributeWithMax<int>("white-margin", inNode, inStyleNode, 0, ioShared.mDoubleConstants);
}

void SoftKeyboardWithImages::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    const int whiteCount = CountWhiteKeys();
    // The key widths divide the keyboard's width by the white keys, and the
    // black widths by the white image's width: either at zero would crash the
    // build with an integer division by zero.
    if (whiteCount < 1)
        KYV_THROW("SoftKeyboard ", name, ": no white key among its ", GetNumberOfKeys(), " keys from note ",
                  GetFirstMidiNote());
    int whiteImageW = 0;
    int whiteImageH = 0;
    int blackImageW = 0;
    int blackImageH = 0;
    GetNamedImageSize("WhiteReleased", whiteImageW, whiteImageH);
    GetNamedImageSize("BlackReleased", blackImageW, blackImageH);
    if (whiteImageW <= 0 || whiteImageH <= 0)
        KYV_THROW("SoftKeyboard ", name, ": the white key image has no size");
    const int whiteW = getWidth() / whiteCount - mWhiteMargin;
    const int whiteH = getHeight();
    const int blackW = blackImageW * whiteW / whiteImageW;
    const int blackH = getHeight() * blackImageH / whiteImageH;
    const struct
    {
        const char* mSuffix;
        const char* mReleased;
        const char* mPressed;
        int mW;
        int mH;
    } templates[] = {{" White Key Template", "WhiteReleased", "WhitePressed", whiteW, whiteH},
                     {" Black Key Template", "BlackReleased", "BlackPressed", blackW, blackH}};
    for (const auto& t : templates)
    {
        auto button = std::make_unique<IButton>(name + t.mSuffix, nullptr, std::vector<int>{});
        button->LoadNamedImage("bg-image", GetNamedImagePath(t.mReleased), true);
        button->LoadNamedImage("active-bg-image", GetNamedImagePath(t.mPressed), true);
        button->mAlphaHitTestOff = mAlphaHitTestOff;
        button->mAlphaHitTestThreshold = mAlphaHitTestThreshold;
        button->setBounds(0, 0, t.mW, t.mH);
        addAndMakeVisible(button.get());
        (t.mReleased[0] == 'W' ? mWhiteTemplate : mBlackTemplate) = button.get();
        AddSmartChild(button.release());
    }
    SoftKeyboard::UpdateAfterChildrenLoading();
}

} // namespace Vorlake::JuceVorlakeLib
