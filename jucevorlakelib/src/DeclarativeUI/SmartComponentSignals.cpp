// The named signals and slots of every SmartComponent, created on first use,
// and the slots that write attributes of the component's attribute table.
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/Log.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
struct SignalName
{
    const char* mName;
    SmartComponent::SignalId mId;
    int mSignature; // 0 none, 1 int, 2 string
};

// In the order the names are compared.
constexpr SignalName kSignalNames[] = {
    {"ComponentChanged", SmartComponent::kComponentChanged, 2},
    {"MouseDown", SmartComponent::kMouseDown, 2},
    {"MouseDownVoid", SmartComponent::kMouseDownVoid, 0},
    {"MouseUpVoid", SmartComponent::kMouseUpVoid, 0},
    {"MouseClick", SmartComponent::kMouseClick, 1},
    {"MouseDoubleClickVoid", SmartComponent::kMouseDoubleClickVoid, 0},
    {"MouseHover", SmartComponent::kMouseHover, 1},
    {"IsVisible", SmartComponent::kIsVisible, 0},
    {"IsNotVisible", SmartComponent::kIsNotVisible, 0},
    {"SwitchToVisible", SmartComponent::kSwitchToVisible, 0},
    {"SwitchToNotVisible", SmartComponent::kSwitchToNotVisible, 0},
    {"HeightChanged", SmartComponent::kHeightChanged, 1},
    {"WidthChanged", SmartComponent::kWidthChanged, 1},
    {"ComponentDraggedY", SmartComponent::kComponentDraggedY, 1},
    {"TextChanged", SmartComponent::kTextChanged, 2},
    {"TextChangedVoid", SmartComponent::kTextChangedVoid, 0},
    {"VisibilityChanged", SmartComponent::kVisibilityChanged, 1},
    {"IsShown", SmartComponent::kIsShown, 1},
    {"EnablementChanged", SmartComponent::kEnablementChanged, 1},
    {"NewTooltipMessage", SmartComponent::kNewTooltipMessage, 2},
};

// Hexadecimal ARGB text as strtoul reads it with base 16; no number, or one
// out of range, gives transparent white.
juce::Colour ColourFromSlotText(const std::string& inText)
{
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 16);
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFul)
        return juce::Colour(SmartComponent::kUnsetColour);
    return juce::Colour(static_cast<juce::uint32>(value));
}

// Writes an attribute through its table entry.
void WriteAttribute(SmartComponent& ioComponent, const AttributeAccessor& inAccessor, const AttributeValue& inValue)
{
    if (!inAccessor.mSetter)
        throw std::bad_function_call();
    inAccessor.mSetter(ioComponent, inValue);
}
} // namespace

bool SmartComponent::RegisterSignalImpl(const std::string& inName)
{
    return CreateSignal(inName);
}

bool SmartComponent::RegisterSlotImpl(const std::string& inName)
{
    return CreateSlot(inName);
}

bool SmartComponent::CreateSignal(const std::string& inName)
{
    for (const SignalName& entry : kSignalNames)
    {
        if (inName != entry.mName)
            continue;
        auto& holder = mSignalHolders[static_cast<std::size_t>(entry.mId)];
        // A derived class asking again keeps the signal that may be connected.
        if (holder != nullptr)
            return true;
        switch (entry.mSignature)
        {
            case 0:
            {
                auto signal = std::make_unique<SignalOf<void()>>();
                RegisterSignal<void()>(inName, signal.get());
                holder = std::move(signal);
                break;
            }
            case 1:
            {
                auto signal = std::make_unique<SignalOf<void(int)>>();
                RegisterSignal<void(int)>(inName, signal.get());
                holder = std::move(signal);
                break;
            }
            default:
            {
                auto signal = std::make_unique<SignalOf<void(const std::string&)>>();
                RegisterSignal<void(const std::string&)>(inName, signal.get());
                holder = std::move(signal);
                break;
            }
        }
        return true;
    }
    // The parameter binding answers its own signals.
    return mViewControlled != nullptr && mViewControlled->CreateSignal(*this, inName);
}

void SmartComponent::Emit(SignalId inId)
{
    if (auto* signal = GetSignalHolder<void()>(inId))
        (*signal)();
}

void SmartComponent::Emit(SignalId inId, int inValue)
{
    if (auto* signal = GetSignalHolder<void(int)>(inId))
        (*signal)(inValue);
}

void SmartComponent::Emit(SignalId inId, const std::string& inValue)
{
    if (auto* signal = GetSignalHolder<void(const std::string&)>(inId))
        (*signal)(inValue);
}

bool SmartComponent::CreateSlot(const std::string& inName)
{
    using StringSlot = void(const std::string&);
    auto stringSlot = [&](const char* inSlot, std::function<void(const std::string&)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<StringSlot>(inName, inCall);
        return true;
    };
    auto intSlot = [&](const char* inSlot, std::function<void(int)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(int)>(inName, inCall);
        return true;
    };
    auto voidSlot = [&](const char* inSlot, std::function<void()> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void()>(inName, inCall);
        return true;
    };
    const auto backgroundImageSlot = [this](const char* inImage) {
        return [this, inImage](const std::string& inPath) {
            if (inPath.empty())
                RemoveNamedImage(inImage);
            else
                LoadNamedImage(inImage, inPath, true);
            repaint();
        };
    };
    const auto setInterceptsClicks = [this](bool inSelf, bool inChildren) {
        setInterceptsMouseClicks(inSelf, inChildren);
    };

    if (stringSlot("SetImage", [this](const std::string& inPath) { LoadNamedImageStrip("image", inPath); }) ||
        stringSlot("SetBackgroundImage", backgroundImageSlot("bg-image")) ||
        stringSlot("SetBackgroundImageHover", backgroundImageSlot("bg-image-hover")) ||
        stringSlot("SetBackgroundAndHoverImages",
                   [this](const std::string& inPath) {
                       if (inPath.empty())
                       {
                           RemoveNamedImage("bg-image");
                           RemoveNamedImage("bg-image-hover");
                       }
                       else
                           LoadBackgroundImages(inPath);
                   }) ||
        voidSlot("UpdateOnColorChanged", [this] { UpdateOnColorChanged(); }) ||
        stringSlot("SetText", [this](const std::string& inText) { SetText(inText); }) ||
        stringSlot("SetTextUpperCase",
                   [this](const std::string& inText) {
                       std::string upper = inText;
                       for (char& c : upper)
                           c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                       SetText(upper);
                   }) ||
        stringSlot("SetTextColor",
                   [this](const std::string& inText) {
                       SetLookColour(kTextColour, kNormalLook, ColourFromSlotText(inText));
                       repaint();
                   }) ||
        stringSlot("SetTextDisableColor",
                   [this](const std::string& inText) {
                       SetLookColour(kTextColour, kDisabledLook, ColourFromSlotText(inText));
                       repaint();
                   }) ||
        stringSlot("SetBackgroundColor",
                   [this](const std::string& inText) {
                       SetLookColour(kBackgroundColour, kNormalLook, ColourFromSlotText(inText));
                       repaint();
                   }) ||
        stringSlot("SetBorderColor",
                   [this](const std::string& inText) {
                       SetLookColour(kBorderColour, kNormalLook, ColourFromSlotText(inText));
                       repaint();
                   }) ||
        intSlot("DisplayBorder",
                [this](int inValue) {
                    SetLookBorderDisplayed(inValue > 0);
                    repaint();
                }) ||
        stringSlot("SetForegroundColor",
                   [this](const std::string& inText) {
                       SetLookColour(kForegroundColour, kNormalLook, ColourFromSlotText(inText));
                       repaint();
                   }) ||
        stringSlot("OpenComponent", [this](const std::string&) { OpenComponent(); }) ||
        stringSlot("CloseComponent", [this](const std::string&) { CloseComponent(); }) ||
        voidSlot("OpenComponentVoid", [this] { OpenComponent(); }) ||
        voidSlot("CloseComponentVoid", [this] { CloseComponent(); }) ||
        voidSlot("OpenOrCloseVoid", [this] { CloseOrOpen(isVisible() ? 1 : 0); }) ||
        intSlot("OpenOrClose", [this](int inValue) { OpenOrClose(inValue); }) ||
        intSlot("CloseOrOpen", [this](int inValue) { CloseOrOpen(inValue); }) ||
        intSlot("SetHeight", [this](int inValue) { SetComponentHeight(inValue); }) ||
        intSlot("SetWidth", [this](int inValue) { SetComponentWidth(inValue); }) ||
        voidSlot("SimulateMouseClick",
                 [this] {
                     const juce::MouseEvent event = MakeSyntheticMouseEvent(*this);
                     mouseDown(event);
                     mouseUp(event);
                 }) ||
        voidSlot("SimulateMouseDown", [this] { mouseDown(MakeSyntheticMouseEvent(*this)); }) ||
        voidSlot("SimulateMouseUp", [this] { mouseUp(MakeSyntheticMouseEvent(*this)); }) ||
        intSlot("SimulateMouseHover",
                [this](int inValue) {
                    const juce::MouseEvent event = MakeSyntheticMouseEvent(*this);
                    if (inValue > 0)
                        mouseEnter(event);
                    else
                        mouseExit(event);
                    mForcedHover = inValue > 0;
                    if (GetRepaintOnMouseActivity())
                        repaint();
                }) ||
        intSlot("SetEnabled", [this](int inValue) { setEnabled(inValue > 0); }) ||
        intSlot("SetDisabled", [this](int inValue) { setEnabled(inValue < 1); }) ||
        voidSlot("SetEnabledVoid", [this] { setEnabled(true); }) ||
        voidSlot("SetDisabledVoid", [this] { setEnabled(false); }) ||
        intSlot("SetAlpha",
                [this](int inValue) { SetComponentAlpha(static_cast<float>(inValue) * (1.0f / 255.0f), false); }) ||
        intSlot("SetInterceptMouseClick",
                [setInterceptsClicks](int inValue) { setInterceptsClicks(inValue > 0, inValue > 0); }) ||
        intSlot("SetInterceptMouseClickAllowClickOnChildren",
                [setInterceptsClicks](int inValue) { setInterceptsClicks(inValue > 0, true); }) ||
        intSlot("SetNotInterceptMouseClickAllowClickOnChildren",
                [setInterceptsClicks](int inValue) { setInterceptsClicks(inValue == 0, true); }) ||
        intSlot("SetUnderlined", [this](int inValue) {
            SetLookTextUnderlined(inValue > 0);
            repaint();
        }))
        return true;

    if (mComponentFx != nullptr)
        for (std::size_t n = 1; n <= mComponentFx->size(); ++n)
        {
            if (inName != "ActivateComponentFX_" + std::to_string(n))
                continue;
            const std::size_t index = n - 1;
            RegisterSlot<void(int)>(inName, [this, index](int inValue) {
                if (mComponentFx != nullptr && index < mComponentFx->size())
                {
                    IComponentFX& effect = *(*mComponentFx)[index];
                    if (inValue > 0 && !effect.IsEnabled())
                        effect.DropCache();
                    effect.SetEnabled(inValue > 0);
                }
                repaint();
            });
            return true;
        }

    if (intSlot("TooltipDisplayOnlyParamName", [this](int inValue) { mTooltipOnlyParamName = inValue > 0; }))
        return true;
    if (mViewControlled != nullptr && mViewControlled->CreateSlot(*this, inName))
        return true;
    return CreateAttributeSlot(inName);
}

bool SmartComponent::CreateAttributeSlot(const std::string& inName)
{
    const auto generic = [this](const std::string& inSlot, const std::string& inAttribute,
                                const AttributeValue& inValue) {
        const AttributeAccessor* accessor = GetAttributes().Find(inAttribute);
        if (accessor == nullptr)
        {
            CLog::Write("gui", kLogError, "Slot ", inSlot, ": attribute '", inAttribute, "' not found in component ",
                        getName().toStdString());
            return;
        }
        if ((accessor->mFlags & AttributeAccessor::kWritable) == 0)
        {
            CLog::Write("gui", kLogError, "Slot ", inSlot, ": attribute '", inAttribute, "' is read only in component ",
                        getName().toStdString());
            return;
        }
        WriteAttribute(*this, *accessor, inValue);
    };
    if (inName == "SetAttributeInt")
    {
        RegisterSlot<void(const std::string&, int)>(inName,
                                                    [generic, inName](const std::string& inAttribute, int inValue) {
                                                        generic(inName, inAttribute, AttributeValue(inValue));
                                                    });
        return true;
    }
    if (inName == "SetAttributeDouble")
    {
        RegisterSlot<void(const std::string&, double)>(
            inName, [generic, inName](const std::string& inAttribute, double inValue) {
                generic(inName, inAttribute, AttributeValue(inValue));
            });
        return true;
    }
    if (inName == "SetAttributeStr" || inName == "SetAttributeColor")
    {
        const bool colour = inName == "SetAttributeColor";
        RegisterSlot<void(const std::string&, const std::string&)>(
            inName, [generic, inName, colour](const std::string& inAttribute, const std::string& inValue) {
                generic(inName, inAttribute,
                        colour ? AttributeValue(ColourFromSlotText(inValue)) : AttributeValue(inValue));
            });
        return true;
    }
    if (inName.size() <= 3 || inName.compare(0, 3, "Set") != 0)
        return false;
    const std::string attribute = ToAttributeName(std::string_view(inName).substr(3));
    const AttributeAccessor* accessor = GetAttributes().Find(attribute);
    if (accessor == nullptr)
    {
        CLog::Write("gui", kLogWarning, "Slot ", inName, ": attribute '", attribute, "' not found in component '",
                    getName().toStdString(), "'");
        return false;
    }
    if ((accessor->mFlags & AttributeAccessor::kWritable) == 0)
    {
        CLog::Write("gui", kLogError, "Slot ", inName, ": attribute '", attribute, "' is read only in component '",
                    getName().toStdString(), "'");
        return false;
    }
    switch (accessor->mKind)
    {
        case AttributeKind::Bool:
        case AttributeKind::Int:
        case AttributeKind::Unsigned:
            RegisterSlot<void(int)>(
                inName, [this, accessor](int inValue) { WriteAttribute(*this, *accessor, AttributeValue(inValue)); });
            return true;
        case AttributeKind::Double:
            RegisterSlot<void(double)>(inName, [this, accessor](double inValue) {
                WriteAttribute(*this, *accessor, AttributeValue(inValue));
            });
            return true;
        case AttributeKind::String:
            RegisterSlot<void(const std::string&)>(inName, [this, accessor](const std::string& inValue) {
                WriteAttribute(*this, *accessor, AttributeValue(inValue));
            });
            return true;
        case AttributeKind::Colour:
            RegisterSlot<void(const std::string&)>(inName, [this, accessor](const std::string& inValue) {
                WriteAttribute(*this, *accessor, AttributeValue(ColourFromSlotText(inValue)));
            });
            return true;
    }
    return true;
}

std::string SmartComponent::ToAttributeName(std::string_view inCamelCase)
{
    std::string text(inCamelCase);
    if (text.empty())
        return text;
    const auto isUpper = [](char inC) { return inC >= 'A' && inC <= 'Z'; };
    bool previousUpper = false;
    if (isUpper(text[0]))
    {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
        previousUpper = true;
    }
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        if (!isUpper(text[i]))
        {
            previousUpper = false;
            continue;
        }
        text[i] = static_cast<char>(text[i] - 'A' + 'a');
        const bool nextIsLower = i + 1 < text.size() && !isUpper(text[i + 1]);
        if (!previousUpper || nextIsLower)
        {
            text.insert(i, 1, '-');
            ++i;
        }
        previousUpper = true;
    }
    return text;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
