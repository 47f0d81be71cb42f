// One row of the preset result list, and the rows the list reads.
#pragma once

#include "widgets/ResultList.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct SBrowserRow
{
    std::string mName;
    std::string mType;
    // Sound designer, bank or instrument, as the header's third column chooses.
    std::string mThird;
    bool mMulti = false;
    bool mLiked = false;
    // The result's first flag as the model delivers it; the list does not read it.
    bool mModelFlag = true;
    bool mFeatured = false;
};

// The row vector of a list of SBrowserRow; the browser replaces it whole.
class BrowserRows : public SRows<SBrowserRow>
{
public:
    bool IsValidRow(int inRow) const { return inRow >= 0 && inRow < static_cast<int>(mRowRecords.size()); }

protected:
    // Column 0 the name, 1 the type, any other the third text.
    std::string GetRecordText(const SBrowserRow& inRow, int inColumn) const override;
};

} // namespace Vorlake::JuceVorlakeLib
