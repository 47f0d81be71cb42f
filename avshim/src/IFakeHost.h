// The plug-in host that each AAX effect instance owns: it loads the wrapped
// plug-in module, plays the part of a VST 3 (or VST 2) host towards it and
// offers the AAX side one fixed set of operations. A wrapped parameter is
// addressed by its index, which is also the plug-in's parameter id; its AAX
// identifier is the decimal text of that index.
#pragma once

#include <cstdint>
#include <string>

class Avshim_Parameters;
class AAX_IViewContainer;
struct Avshim_AlgorithmContext;
namespace Vorlake
{
class SharedLibrary;
}

class IFakeHost
{
public:
    // The effect that made it (not owned) and the full path of the module file.
    IFakeHost(Avshim_Parameters* inOwner, const std::string& inModulePath);
    virtual ~IFakeHost();
    IFakeHost(const IFakeHost&) = delete;
    IFakeHost& operator=(const IFakeHost&) = delete;

    // Brings the plug-in instance into use (once, after the identity checks).
    virtual void Init() = 0;
    // Processing set-up at the AAX sample rate (once, at the end of EffectInit).
    virtual void Setup() = 0;
    // Ends processing and releases the instance (once, before deletion).
    virtual void Quit() = 0;
    virtual std::string GetVendor() = 0;
    virtual std::string GetVersion() = 0;
    virtual std::int32_t GetUniqueID() = 0;
    // -1 when nothing is loaded.
    virtual std::int32_t GetParameterCount() = 0;
    // The parameter's name, CURRENT normalised value and automatable flag; true
    // when it is to be published to AAX (the outputs are unused otherwise).
    virtual bool GetParameterInfo(std::int32_t inParamIndex, std::string& outName, float& outValue,
                                  bool& outAutomatable) = 0;
    virtual void Process(Avshim_AlgorithmContext* inContext) = 0;
    virtual void SetOffline(bool inOffline);
    // A change for the plug-in's audio side, at the next block at the latest.
    virtual void AddInputChangeForProcessing(std::uint32_t inParamID, double inValue) = 0;
    // The same change for the plug-in's edit controller; always called first.
    virtual void SetControllerParameter(std::uint32_t inParamID, double inValue) = 0;
    virtual void CloseGUI() = 0;
    virtual void CreateGUI(AAX_IViewContainer* inContainer) = 0;
    virtual void GetViewSize(float& outWidth, float& outHeight) = 0;
    virtual std::int32_t TimerWakeup();
    // The plug-in state for the effect's own chunk: with null data only the
    // size (the state's bytes plus 60). With data, ioSize is the room the
    // chunk has (its size field): a state that needs more is not written, and
    // ioSize then tells what it needs. False, with the reason logged and
    // nothing written, when the plug-in's state cannot be given whole: the
    // host must not save an empty chunk in its project as the plug-in's state.
    virtual bool GetState(std::int32_t& ioSize, unsigned char* outData) = 0;
    // Applies a state GetState gave, inSize counting the same 60 bytes more;
    // false, with the reason logged and the plug-in's state unchanged, for a
    // block that does not hold what it declares.
    virtual bool SetState(std::uint32_t inSize, const unsigned char* inData) = 0;
    // How a bypassed block is copied: 1 stereo in and out, 0 mono in and out,
    // 2 mono in, stereo out.
    virtual std::int32_t GetChannelLayout();
    // The plug-in's own bypass parameter id, -1 when it has none.
    virtual std::int32_t GetBypassParameterID();
    virtual const std::string& GetBypassParameterIDText();

    // The VST 3 kind's bus set-up for a mono input (the effect's Initialize):
    // whether this host runs the module through its VST 3 factory; asking its
    // audio processor for one input and one output bus of these speaker
    // arrangements (false when there is no audio processor); and the channel
    // layout that GetChannelLayout answers from then on.
    virtual bool IsVST3Kind() const { return false; }
    virtual bool SetBusArrangements(std::uint64_t inInput, std::uint64_t inOutput);
    virtual void SetChannelLayout(std::int32_t inLayout);

protected:
    // Loads the module file into ioLibrary; false, logged, when there is none
    // or it cannot be loaded. A module of a bundle is first compared with its
    // bundle's digests: a damaged copy would crash the host inside the loader,
    // so it is refused, naming the file and what is wrong, and the shell stays
    // silent.
    static bool LoadModule(Vorlake::SharedLibrary& ioLibrary, const std::string& inModulePath);
    Avshim_Parameters* GetOwner() const { return mOwner; }
    const std::string& GetModulePath() const { return mModulePath; }

private:
    Avshim_Parameters* mOwner;
    std::string mModulePath;
    const std::string mEmptyText;
};
