#include "widgets/sliders/Sliders.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/sliders/SliderComposer.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Every view's XML name in dispatch order, from the constants the dispatch
// compares with.
const std::vector<const std::string*>& ViewNames()
{
#define KYV_SLIDER_VIEW_NAME(View, Name) &SliderViewName<View>::kName,
    static const std::vector<const std::string*> names{KYV_SLIDER_VIEWS(KYV_SLIDER_VIEW_NAME)};
#undef KYV_SLIDER_VIEW_NAME
    return names;
}
} // namespace

// The view names the builder's own slider hook does not take already ("slider"
// and "softbar").
bool IsSliderNodeName(std::string_view inName)
{
    return inName != SliderViewName<ISlider>::kName && inName != SliderViewName<SoftBar>::kName &&
           std::any_of(ViewNames().begin(), ViewNames().end(),
                       [inName](const std::string* inView) { return *inView == inName; });
}

void PutMainParamFirst(ParametersAttributes& ioRecord, std::vector<int>& outIds)
{
    outIds = ioRecord.mParamIds;
    const int main = ioRecord.mParamId;
    if (outIds.empty() || outIds.front() != main)
    {
        outIds.insert(outIds.begin(), main);
        ioRecord.mTitles.insert(ioRecord.mTitles.begin(), std::string());
    }
    ioRecord.mParamIds = outIds;
}

void BindComposedSlider(ISlider& ioSlider, const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                        const ParametersAttributes& inRecord)
{
    InitViewControlledFromNode(&inNode, inName, ioShared, inRecord, ioSlider, false);
    auto* shared = dynamic_cast<BuilderShared*>(&ioShared);
    ioSlider.InitMidiAssignables(shared != nullptr ? shared->mMidiAssignmentManager : nullptr, &ioSlider);
    ApplyParamDisplayOptions(&ioSlider, ioSlider, shared != nullptr ? shared->mParamTooltipManager : nullptr, inRecord);
}

namespace
{
template <class View>
std::unique_ptr<ISlider> CreateOfView(std::string_view inType, bool inFromFader, const XmlNode& inNode,
                                      const std::string& inName, IViewControllerGenerator* inGenerator,
                                      SShared& ioShared)
{
    // The empty type belongs to the plain slider only; "fader" on the base
    // view is created directly by CreateSlider.
    if (inType.empty() || (!inFromFader && inType == SliderTags::Fader::kTypeName))
        return nullptr;
#define KYV_SLIDER_TRY(V, Tag, Type, ...)                                                                              \
    if (inType == SliderTags::Tag::kTypeName)                                                                          \
        return SliderComposer<V, SliderTags::Tag, __VA_ARGS__>::Create(inNode, inName, inGenerator, ioShared);
    KYV_SLIDER_TAGS(KYV_SLIDER_TRY, View)
#undef KYV_SLIDER_TRY
    return nullptr;
}
} // namespace

std::unique_ptr<ISlider> CreatePlainSlider(std::string_view inView, std::string_view inType, const XmlNode& inNode,
                                           const std::string& inName, IViewControllerGenerator* inGenerator,
                                           SShared& ioShared)
{
#define KYV_SLIDER_PLAIN(View, Name)                                                                                   \
    if (inView == SliderViewName<View>::kName)                                                                         \
    {                                                                                                                  \
        if (!inType.empty())                                                                                           \
            return nullptr;                                                                                            \
        return SliderComposer<View, SliderTags::NoFeature, WithNoFeature>::Create(inNode, inName, inGenerator,         \
                                                                                  ioShared);                           \
    }
    KYV_SLIDER_VIEWS(KYV_SLIDER_PLAIN)
#undef KYV_SLIDER_PLAIN
    return nullptr;
}

std::unique_ptr<ISlider> CreateFeatureSliderByView(std::string_view inView, std::string_view inType,
                                                   const XmlNode& inNode, const std::string& inName,
                                                   IViewControllerGenerator* inGenerator, SShared& ioShared)
{
#define KYV_SLIDER_BY_VIEW(View, Name)                                                                                 \
    if constexpr (!std::is_same_v<View, ISlider>)                                                                      \
        if (inView == SliderViewName<View>::kName)                                                                     \
            return CreateOfView<View>(inType, true, inNode, inName, inGenerator, ioShared);
    KYV_SLIDER_VIEWS(KYV_SLIDER_BY_VIEW)
#undef KYV_SLIDER_BY_VIEW
    return nullptr;
}

std::unique_ptr<ISlider> CreateISliderByType(std::string_view inType, const XmlNode& inNode, const std::string& inName,
                                             IViewControllerGenerator* inGenerator, SShared& ioShared)
{
    return CreateOfView<ISlider>(inType, false, inNode, inName, inGenerator, ioShared);
}

std::unique_ptr<ISlider> CreateSlider(const XmlNode& inNode, const std::string& inName,
                                      IViewControllerGenerator* inGenerator, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    const XmlAttribute* typeAttribute = XMLUtils::GetAttribute("type", &inNode, style);
    std::string view(XmlName(&inNode));
    if (const XmlAttribute* viewAttribute = XMLUtils::GetAttribute("view", &inNode, style);
        viewAttribute && view == "slider")
        view = ioShared.ExpandBase(std::string(XmlValue(viewAttribute)));
    const std::string type = typeAttribute ? ioShared.ExpandBase(std::string(XmlValue(typeAttribute))) : std::string();
    std::unique_ptr<ISlider> slider;
    if (type.empty() || type == "slider")
    {
        slider = CreatePlainSlider(view, {}, inNode, inName, inGenerator, ioShared);
        if (!slider)
            KYV_THROW("ISlider: view unknown:'", view, "'");
    }
    else
    {
        if (view == "slider")
            slider = type == SliderTags::Fader::kTypeName
                         ? SliderComposer<ISlider, SliderTags::Fader, WithFader>::Create(inNode, inName, inGenerator,
                                                                                         ioShared)
                         : CreateISliderByType(type, inNode, inName, inGenerator, ioShared);
        else
            slider = CreateFeatureSliderByView(view, type, inNode, inName, inGenerator, ioShared);
        if (!slider)
            KYV_THROW("ISlider: slider unknown. view:'", view, "', type='", type, "'");
    }
    if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared && shared->mRecordUsedComponents)
    {
        shared->mUsedComponentTags.insert("ISlider");
        shared->mUsedComponentTags.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

std::vector<std::pair<std::string, std::string>> ListSliderPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
#define KYV_SLIDER_PAIR(V, Tag, Type, ...) pairs.emplace_back(SliderViewName<V>::kName, SliderTags::Tag::kTypeName);
#define KYV_SLIDER_PAIRS_OF_VIEW(View, Name) KYV_SLIDER_TAGS(KYV_SLIDER_PAIR, View)
    KYV_SLIDER_VIEWS(KYV_SLIDER_PAIRS_OF_VIEW)
#undef KYV_SLIDER_PAIRS_OF_VIEW
#undef KYV_SLIDER_PAIR
    return pairs;
}

void RegisterComposedSliderWidgets()
{
    const auto creator = [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& ioChildren) -> std::unique_ptr<SmartComponent> {
        // Sliders read their own child elements (parameter lists).
        ioChildren = false;
        return CreateSlider(inNode, inTitle, &ioBuilder, ioBuilder.GetShared());
    };
    for (const std::string* tag : ViewNames())
        UIBuilder::RegisterWidgetCreator(*tag, creator);
}

} // namespace Vorlake::JuceVorlakeLib
