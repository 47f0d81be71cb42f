// A log category at a level for the scope, with the lines written meanwhile
// captured: the fake hosts' failed checks are error lines at "error" and
// throw at "except".
#pragma once

#include "basictools/Log.h"
#include "tests/basictools/XmlTestSupport.h"

#include <string>
#include <utility>

namespace avshimtest
{
class LogLevelScope
{
public:
    LogLevelScope(std::string inCategory, int inLevel)
        : mCategory(std::move(inCategory)), mPrevious(CLog::GetInstance()->GetCategoryLevel(mCategory))
    {
        Set(inLevel);
    }
    ~LogLevelScope() { Set(mPrevious < 0 ? kLogWarning : mPrevious); }
    LogLevelScope(const LogLevelScope&) = delete;
    LogLevelScope& operator=(const LogLevelScope&) = delete;
    void Set(int inLevel) { CLog::GetInstance()->SetCategoryLevel(mCategory, inLevel); }

    xmltest::LogCapture mLog;

private:
    std::string mCategory;
    int mPrevious;
};
} // namespace avshimtest
