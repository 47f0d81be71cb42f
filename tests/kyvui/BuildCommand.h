// The build, hash and tags commands of the UI probe.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

struct KyvuiArguments
{
    std::vector<std::string> mList;
    std::size_t mAt = 0;

    bool More() const { return mAt < mList.size(); }
    const std::string& Next()
    {
        if (!More())
            throw std::runtime_error("kyvui: missing argument after " + (mAt ? mList[mAt - 1] : std::string()));
        return mList[mAt++];
    }
};

int KyvuiBuild(KyvuiArguments& ioArguments);
int KyvuiHash(KyvuiArguments& ioArguments);
int KyvuiTags(KyvuiArguments& ioArguments);
