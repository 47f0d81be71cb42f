#include "widgets/routing/ModuleManager.h"

#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// As C atoi: leading blanks, an optional sign, then the decimal digits (0
// when there are none). A run too long for an int stops at its limit, where
// atoi itself would be undefined.
int AtoiClamped(std::string_view inText)
{
    std::size_t i = 0;
    while (i < inText.size() && std::isspace(static_cast<unsigned char>(inText[i])) != 0)
        ++i;
    bool negative = false;
    if (i < inText.size() && (inText[i] == '+' || inText[i] == '-'))
        negative = inText[i++] == '-';
    long long value = 0;
    for (; i < inText.size() && inText[i] >= '0' && inText[i] <= '9'; ++i)
    {
        value = value * 10 + (inText[i] - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

ModuleManager::ModuleManager(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<int>& inParamIds, int inEmptyIndex)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mEmptyIndex(inEmptyIndex),
      mPositionParams(inParamIds)
{
    if (mPositionParams.size() < 2)
        KYV_THROW("Module Manager - This component must contain at least two modules");
    mShown.assign(mPositionParams.size(), mEmptyIndex);
    RegisterSignal<void(int, int)>("ModuleChanged", &mModuleChanged);
}

std::unique_ptr<SmartComponent> ModuleManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    int empty = 0;
    if (const XmlAttribute* attribute = FindXmlAttribute(&inNode, "empty-index"))
        empty = AtoiClamped(XmlValue(attribute));
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<ModuleManager>(inName, &ioBuilder, ListIds(record), empty);
}

int ModuleManager::IndexOf(int inParamId)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    return controller.GetDiscreteValueCount() > 0 ? controller.GetDiscreteIndex() : 0;
}

bool ModuleManager::IsSelected(int inModule)
{
    return std::any_of(mPositionParams.begin(), mPositionParams.end(),
                       [&](int inId) { return IndexOf(inId) == inModule; });
}

float ModuleManager::EmptyValue(int inParamId)
{
    // The empty index over the module count; with a single module that would
    // divide by zero, so the parameter's own item count stands in (0 when it
    // has a single item too).
    int steps = GetModuleCount() - 1;
    if (steps <= 0)
        steps = GetParameterController(inParamId).GetDiscreteValueCount() - 1;
    // A negative empty index (no item means "none") has no normalised value:
    // the write stays inside the parameter's range.
    return steps > 0 ? std::clamp(static_cast<float>(mEmptyIndex) / static_cast<float>(steps), 0.0f, 1.0f) : 0.0f;
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNumNamedChildren(); ++i)
        if (SmartComponent* child = GetNamedChildAt(i))
        {
            mModules.push_back(child);
            child->setAlwaysOnTop(true);
        }
    // Set before the first placement, so that the modules start in their
    // columns rather than all at x 0 until the next parameter change.
    mColumnFraction = 1.0f / static_cast<float>(mPositionParams.size());
    for (const int id : mPositionParams)
        UpdateViewFromModel(id);
    for (int m = 0; m < GetModuleCount(); ++m)
        if (!IsSelected(m))
        {
            mModules[static_cast<std::size_t>(m)]->setVisible(false);
            Announce(m, false);
        }
}

void ModuleManager::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    for (int m = 0; m < GetModuleCount(); ++m)
        Announce(m, IsSelected(m));
}

void ModuleManager::UpdateViewFromModel(int inParamId)
{
    const auto found = std::find(mPositionParams.begin(), mPositionParams.end(), inParamId);
    const int a = found != mPositionParams.end() ? IndexOf(inParamId) : -1;
    // Indices below 0 name no module either: they would read before the list.
    if (found == mPositionParams.end() || ((a >= GetModuleCount() || a < 0) && a != mEmptyIndex))
    {
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Module Manager - Incorrect index value");
        return;
    }
    const auto j = static_cast<std::size_t>(found - mPositionParams.begin());
    const int previous = mShown[j];
    mShown[j] = a;
    if (a != mEmptyIndex && a != previous)
    {
        for (const int other : mPositionParams)
            if (other != inParamId && IndexOf(other) == a)
                SetParamNormalizedValue(other, EmptyValue(other), false);
    }
    if (previous != mEmptyIndex && previous != a && previous >= 0 && previous < GetModuleCount())
    {
        mModules[static_cast<std::size_t>(previous)]->setVisible(false);
        Announce(previous, false);
    }
    for (std::size_t k = 0; k < mPositionParams.size(); ++k)
    {
        const int m = IndexOf(mPositionParams[k]);
        if (m == mEmptyIndex || m < 0 || m >= GetModuleCount())
            continue;
        SmartComponent& module = *mModules[static_cast<std::size_t>(m)];
        module.setBounds(static_cast<int>(static_cast<float>(getWidth()) * mColumnFraction * static_cast<float>(k)),
                         module.getY(), module.getWidth(), module.getHeight());
        // The module's area with its effect margins (a shadow drawn outside
        // its bounds), seen from this widget.
        repaint(module.GetBoundsWithEffects());
        module.setVisible(true);
        Announce(m, true);
    }
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
