// The "param_copier" action: copies whole blocks of parameters (values or data
// blocks) into a buffer and pastes them onto other blocks, driven by slots and
// reporting through signals. A row of selector parameters marks the blocks a
// copy takes, a discrete target parameter names where a paste goes.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IUndoSystemGetter;
namespace DeclarativeUI
{
class UIBuilder;
}

class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    // The largest data block a copy takes; the buffer areas are larger still.
    static constexpr std::size_t kMaxDataSize = 1280;
    static constexpr std::size_t kAreaSize = 5120;

    struct Settings
    {
        bool mIsData = false;
        bool mCopyAsReset = false;
        bool mPasteInSelected = false;
        bool mNotEmpty = false;
        std::int32_t mBlockCount = 0;
        std::int32_t mBlockSize = 0;
        std::string mTransactionName;
    };

    static std::unique_ptr<ParamCopier> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                               const std::string& inTitle);
    // inIds: the selectors, the blocks in order, then the target parameter.
    ParamCopier(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                const std::vector<int>& inIds, Settings inSettings, IUndoSystemGetter* inUndo);
    ~ParamCopier() override;

    void UpdateViewFromModel(int /*inParamId*/) override {}

    void Copy(bool inAsReset);
    bool CopyAtIndex(int inBlock, bool inAsReset, bool inEmitVoid);
    void Paste();
    void PasteAtIndex(int inTarget, bool inEmitVoid);
    void BeginPasteTransaction();
    void EndPasteTransaction();

    const std::vector<int>& GetParamIds() const { return mParamIds; }
    std::int32_t GetCopiedCount() const { return mCopiedCount; }

private:
    struct DataEntry
    {
        std::array<std::uint8_t, kAreaSize> mBytes{};
        std::int32_t mSize = 0;
    };

    int SelectorId(int inBlock) const { return mParamIds[static_cast<std::size_t>(inBlock)]; }
    int BlockParamId(int inBlock, int inOffset) const;
    int TargetBlock();
    void WriteBlock(int inBlock, int inCopied);

    Settings mSettings;
    IUndoSystemGetter* mUndo = nullptr;
    std::vector<int> mParamIds;
    std::vector<float> mCopiedValues;
    std::vector<DataEntry> mCopiedData;
    std::int32_t mCopiedCount = 0;
    // Nothing is pasted before a first copy: the buffer holds only zeros, and
    // pasting them would wipe the values of every selected block.
    bool mHasCopied = false;
    DeclarativeUI::SignalOf<void(int)> mCopySignal;
    DeclarativeUI::SignalOf<void(int)> mPasteSignal;
    DeclarativeUI::SignalOf<void()> mCopySignalVoid;
    DeclarativeUI::SignalOf<void()> mPasteSignalVoid;
};

} // namespace Vorlake::JuceVorlakeLib
