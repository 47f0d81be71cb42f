// The discrete converters: GUI actions that turn an index (from a signal, a
// discrete parameter or a fixed constant) into one item of a list declared in
// XML and send it to a widget slot as text, colour, gradient, number or tuple.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
// A forward declaration is enough here because this header only names UIBuilder by reference; code
// that calls into it needs the full header.
class UIBuilder;
}

enum class ConversionType : std::int32_t
{
    String = 0,
    Color = 1,
    Int = 2,
    Double = 3,
    StringInt = 4,
    IntInt = 5,
    IntIntInt = 6,
    DoubleDouble = 7,
    Gradient = 8,
};

// One struct serves every ConversionType, so the type stored beside the list decides which fields
// have meaning. The widest kinds set the field count: three integers for IntIntInt and two doubles
// for DoubleDouble. A wider kind would need new fields here.
struct ConverterItem
{
    std::string stringValue;
    std::string colourValue;
    std::int32_t int1 = 0;
    std::int32_t int2 = 0;
    std::int32_t int3 = 0;
    double double1 = 0.0;
    double double2 = 0.0;
    bool ignored = false;
};

// Being signal source, slot target and listener at once lets one object sit between two widgets: a
// source is connected to it, and it is connected to a target.
class DiscreteSignalConverter : public DeclarativeUI::Signals,
                                public DeclarativeUI::Slots,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    // The three action tags; the factory hands each to Create.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                          const XmlNode& inNode,
                                                                          const std::string& inTitle,
                                                                          const std::string& inTag);
    // Reads "type" and the "child" items; inLabel names the converter kind in
    // the messages ("discrete_signal_converter").
    static void GetTypeAndChildrenInfo(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                       const std::string& inLabel, ConversionType& outType,
                                       std::vector<ConverterItem>& outItems);
    static const char* GetSignalName(ConversionType inType);

    // The list is taken by value, so a caller that no longer needs its own copy can move it in.
    DiscreteSignalConverter(const std::string& inTitle, ConversionType inType, std::vector<ConverterItem> inItems);
    ~DiscreteSignalConverter() override;

    virtual bool ConnectSourceSignal(DeclarativeUI::Signals& ioSource, const std::string& inSignalName);
    // Virtual because DiscreteConstantConverter replaces it; a connection made through a base
    // reference still reaches the derived version.
    virtual bool ConnectTargetSlot(DeclarativeUI::Slots& ioTarget, const std::string& inSlotCall);

    void EmitItem(int inIndex);
    void ChangeChildValue(int inIndex, const std::string& inText, int inValue);

    ConversionType GetType() const { return mType; }
    // This is a reference to the member itself, so it must not be kept beyond the converter's
    // lifetime.
    const std::vector<ConverterItem>& GetItems() const { return mItems; }
    bool IsEnabled() const { return mEnabled; }

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

    ConversionType mType;
    std::vector<ConverterItem> mItems;
    bool mEnabled = true;

private:
    // Sig is deduced from the holder argument, so one template covers all the signatures below.
    // The holder is passed by non-const reference, which lets the function fill the member that
    // the caller names.
    template <class Sig>
    bool Offer(const std::string& inName, const char* inOwnName,
               std::unique_ptr<DeclarativeUI::SignalOf<Sig>>& ioHolder);

    // There is one holder for each ConversionType. They all start null, so a holder has to be
    // tested or filled before anything is emitted through it.
    std::unique_ptr<DeclarativeUI::SignalOf<void(double)>> mDoubleChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(double, double)>> mDoubleDoubleChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int, int)>> mIntIntChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int, int, int)>> mIntIntIntChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&, int)>> mStringIntChanged;
    // Text, colour and gradient share one signature, so the compiler cannot catch a mix-up among
    // these three holders; only the signal name and the type keep them apart.
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mStringChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mColorChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mGradientChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mIntChanged;
};

// Bases are constructed in the order written and destroyed in reverse, so the parameter binding
// exists before the converter part and outlives it.
class DiscreteParamConverter : public DeclarativeUI::IViewControlled, public DiscreteSignalConverter
{
public:
    DiscreteParamConverter(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                           int inParamId, ConversionType inType, std::vector<ConverterItem> inItems);
    ~DiscreteParamConverter() override;

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    void ConvertAndSignalParam();
    void SetParamIndex(int inIndex);

    bool mSignalOnParamChanged = true;

private:
    // It has no default value, so every constructor has to set it.
    int mParamId;
};

class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    // This declaration hides the base class's four-argument Create; that one has to be called as
    // DiscreteSignalConverter::Create.
    static std::unique_ptr<DiscreteConstantConverter> Create(const XmlNode& inNode, const std::string& inTitle,
                                                             DeclarativeUI::SShared& ioShared);
    using DiscreteSignalConverter::DiscreteSignalConverter;

    bool ConnectTargetSlot(DeclarativeUI::Slots& ioTarget, const std::string& inSlotCall) override;

    // The inherited constructors take no index, so a new object holds -1, which is no position in
    // the list, until this field is assigned separately.
    std::int32_t mConstantIndex = -1;
};

} // namespace Vorlake::JuceVorlakeLib
