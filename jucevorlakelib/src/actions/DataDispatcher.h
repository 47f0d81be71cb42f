// The "data_dispatcher" action: keeps parameters in step with one source
// parameter. With "data_block" children the source's data block is cut into
// consecutive blocks, each written to its own parameter (and optionally
// rebuilt from them); without children the source's value is forwarded to one
// parameter.
#pragma once

#include "actions/ActionTrace.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class DataDispatcher : public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ISmartComponentListener,
                       public ITracedAction
{
public:
    struct Block
    {
        std::int32_t mParamId = -1; // -1: a gap
        std::int32_t mSize = 4;     // bytes
    };

    static std::unique_ptr<DataDispatcher> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared,
                                                  DeclarativeUI::IViewControllerGenerator* inGenerator);

    DataDispatcher(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds, int inSourceId, bool inDataBlockMode,
                   std::vector<Block> inBlocks, std::vector<std::uint8_t> inCheckFlags);

    void UpdateViewFromModel(int inParamId) override;
    void UpdateViewWhenChildrenChange(int inParamId);

    const std::vector<Block>& GetBlocks() const { return mBlocks; }
    void SetWriteReport(WriteReport inReport) override { mWriteReport = std::move(inReport); }

    float mIfDestEquals = -1.0f;
    float mDestOffset = 0.0f;
    bool mRebuildWhenChildrenChange = false;

private:
    void DispatchBlocks();
    void Forward();
    void ReportWrite(const std::string& inWhat, int inParamId, const std::string& inValue) const;

    std::int32_t mSourceId;
    bool mDataBlockMode;
    std::vector<Block> mBlocks;
    std::vector<std::uint8_t> mCheckFlags;
    bool mBusy = false;
    WriteReport mWriteReport;
};

} // namespace Vorlake::JuceVorlakeLib
