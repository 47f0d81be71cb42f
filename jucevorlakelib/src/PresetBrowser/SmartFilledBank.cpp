#include "PresetBrowser/SmartFilledBank.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- SmartFilledController ------------------------------------------------------------------------

SmartFilledController::~SmartFilledController()
{
    for (const auto& view : std::vector(mViews))
        if (auto* list = dynamic_cast<SimpleFilledComponent*>(view.getComponent()))
            list->SetController(nullptr);
}

void SmartFilledController::AddView(SimpleFilledComponent* inView)
{
    mViews.emplace_back(inView);
}

void SmartFilledController::RemoveView(SimpleFilledComponent* inView)
{
    std::erase_if(mViews, [inView](const auto& inEntry) { return inEntry.getComponent() == inView; });
}

void SmartFilledController::RefreshViews()
{
    std::erase_if(mViews, [](const auto& inEntry) { return inEntry.getComponent() == nullptr; });
    for (const auto& view : std::vector(mViews))
        if (auto* list = dynamic_cast<SimpleFilledComponent*>(view.getComponent()))
            list->SetEntries(mEntries);
}

// -- SimpleFilledComponent -------------------------------------------------------------------------

SimpleFilledComponent::SimpleFilledComponent(const std::string& inTitle,
                                             const SmartFilledWidgetAttributes& inAttributes)
    : SmartComponent(inTitle), mAttributes(inAttributes)
{
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    if (mController != nullptr)
        mController->RemoveView(this);
}

void SimpleFilledComponent::SetupEntry(SmartComponent& ioEntry, const std::string& inName)
{
    ioEntry.SetText(inName);
}

void SimpleFilledComponent::SetEntries(const std::vector<std::string>& inEntries)
{
    mEntries = inEntries;
    for (const auto& entry : mEntryComponents)
        removeChildComponent(entry.get());
    mEntryComponents.clear();
    const int height = std::max(1, mAttributes.mEntryHeight);
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        auto entry = std::make_unique<SmartComponent>(getName().toStdString() + "_" + std::to_string(i));
        entry->setBounds(0, static_cast<int>(i) * height, getWidth(), height);
        entry->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*entry);
        SetupEntry(*entry, mEntries[i]);
        mEntryComponents.push_back(std::move(entry));
    }
    repaint();
}

SmartComponent* SimpleFilledComponent::GetEntryComponent(std::size_t inIndex) const
{
    return inIndex < mEntryComponents.size() ? mEntryComponents[inIndex].get() : nullptr;
}

void SimpleFilledComponent::SetController(SmartFilledController* inController)
{
    if (mController != nullptr)
        mController->RemoveView(this);
    mController = inController;
    if (mController != nullptr)
        mController->AddView(this);
}

void SimpleFilledComponent::SetAccessible(bool inAccessible)
{
    if (mAccessible == inAccessible)
        return;
    mAccessible = inAccessible;
    invalidateAccessibilityHandler();
}

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    if (mAccessible)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

// -- SmartFilledWithImage --------------------------------------------------------------------------

SmartFilledWithImage::SmartFilledWithImage(const std::string& inTitle, const SmartFilledWidgetAttributes& inAttributes,
                                           std::string inImageExtension)
    : SmartFilledComponent(inTitle, inAttributes), mImageExtension(std::move(inImageExtension))
{
}

void SmartFilledWithImage::SetupEntry(SmartComponent& ioEntry, const std::string& inName)
{
    SmartFilledComponent::SetupEntry(ioEntry, inName);
    VorlakeImageManager& images = *VorlakeImageManager::GetInstance();
    const std::string image = GetImageName(inName);
    if (VorlakeImageManager::IsImageEmpty(images.GetCachedImage(image)))
        images.ReloadImage(image);
    ioEntry.SetBackgroundDrawable(images.GetCachedImage(image));
}

// -- The bank filters ------------------------------------------------------------------------------

namespace
{
SmartFilledWidgetAttributes ReadAttributes(UIBuilder& ioBuilder, const XmlNode& inNode)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    SmartFilledWidgetAttributes attributes;
    attributes.mCategory = shared.ExpandConstants(XMLUtils::GetStringAttribute("category", &inNode, style, "bank"));
    attributes.mEntryStyle = XMLUtils::GetStringAttribute("entry-style", &inNode, style, "");
    attributes.mEntryHeight =
        XMLUtils::GetAttributeWithMax<int>("entry-height", &inNode, style, 20, shared.mDoubleConstants);
    return attributes;
}
} // namespace

std::unique_ptr<SmartComponent> SmartFilledBankImage::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle)
{
    const XmlNode* style = ioBuilder.GetShared().GetStyleNode(&inNode);
    return std::make_unique<SmartFilledBankImage>(
        inTitle, ReadAttributes(ioBuilder, inNode),
        XMLUtils::GetStringAttribute("image-extension", &inNode, style, ".png"));
}

void SmartFilledBankImage::SetupEntry(SmartComponent& ioEntry, const std::string& inName)
{
    SmartFilledWithImage::SetupEntry(ioEntry, inName);
    setHelpText(kHelpText);
}

void SmartFilledBankImage::OnBankChanged(const std::string& inImageName)
{
    VorlakeImageManager::GetInstance()->ReloadImage(inImageName);
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SmartFilledBankImage::createAccessibilityHandler()
{
    return std::make_unique<SmartFilledBankImageAH>(*this);
}

std::unique_ptr<SmartComponent> SmartFilledBankList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle)
{
    return std::make_unique<SmartFilledBankList>(inTitle, ReadAttributes(ioBuilder, inNode));
}

void SmartFilledBankList::OnBankChanged(const std::string& /*inImageName*/)
{
    if (SmartFilledController* controller = GetController())
        controller->RefreshViews();
}

void RegisterSmartFilledBankWidgets()
{
    UIBuilder::RegisterWidgetCreator("smartfilledbankimage", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledBankImage::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("smartfilledbanklist", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledBankList::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
