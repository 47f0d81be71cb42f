// A concrete multi-column browser for tests and the UI probe ("mcbtestbrowser";
// the product has none of its own outside the file and toolbar browsers).
// "tree-file" names a text file (absolute, or found in the resources
// folders) with one path per line, "A/B/c": every component but the last is
// a group and the last a leaf, or a group too when the line ends with "/".
// Nodes are read-only unless "writable" is set; node paths read "A/B/c". The
// initial selection is the node at "default-item" (a path of the same form).
// RemoveNode records the path it was asked to remove and answers true unless
// "refuse-removal" is set.
#pragma once

#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowser.h"

#include "basictools/Resources.h"
#include "basictools/StringUtils.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kyvtest
{
using Vorlake::JuceVorlakeLib::IMCBBrowser;
using Vorlake::JuceVorlakeLib::MCBTreeNode;

class TestMCBBrowser : public IMCBBrowser
{
public:
    static constexpr const char* kTag = "mcbtestbrowser";

    TestMCBBrowser(const XmlNode& inNode, const std::string& inName,
                   Vorlake::JuceVorlakeLib::DeclarativeUI::SShared& ioShared,
                   Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const Vorlake::JuceVorlakeLib::DeclarativeUI::ParametersAttributes& inRecord)
        : IMCBBrowser(inNode, inName, ioShared, inGenerator, inRecord)
    {
        namespace X = Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils;
        mTreeFile = X::GetStringAttribute("tree-file", &inNode, nullptr, "");
        mWritable = X::GetBoolAttribute("writable", &inNode, nullptr, false);
        mRefuseRemoval = X::GetBoolAttribute("refuse-removal", &inNode, nullptr, false);
    }

    bool RemoveNode(MCBTreeNode* inNode) override
    {
        mRemoved.push_back(inNode != nullptr ? inNode->GetPath(false) : std::string());
        return !mRefuseRemoval;
    }
    void RefreshFromSelectedNode() override {}
    MCBTreeNode* GetInitialSelection() override
    {
        if (GetRoot() == nullptr || GetDefaultItem().empty())
            return nullptr;
        MCBTreeNode* node = GetRoot()->FindChildByPath(GetDefaultItem());
        return node != GetRoot() ? node : nullptr;
    }
    std::unique_ptr<MCBTreeNode> CreateDataTree() override
    {
        auto root = std::make_unique<MCBTreeNode>(std::string(), std::string(), false);
        root->mDepth = MCBTreeNode::kRootDepth;
        std::ifstream file{std::filesystem::path(ResolveTreeFile())};
        std::string line;
        while (std::getline(file, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            const bool endsAsGroup = line.back() == '/';
            std::vector<std::string> parts;
            ::SplitString(line, parts, "/");
            MCBTreeNode* node = root.get();
            for (std::size_t i = 0; i < parts.size() && node != nullptr && !node->IsLeaf(); ++i)
            {
                MCBTreeNode* child = node->FindChildByName(parts[i]);
                if (child == nullptr)
                {
                    const bool leaf = i + 1 == parts.size() && !endsAsGroup;
                    auto created = std::make_unique<MCBTreeNode>(parts[i], (i == 0 ? "" : "/") + parts[i], leaf);
                    created->mIsFactory = !mWritable;
                    child = created.get();
                    node->AddChild(std::move(created));
                }
                node = child;
            }
        }
        ++mBuilds;
        return root;
    }

    static std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
           const std::string& inName)
    {
        auto& shared = ioBuilder.GetShared();
        const auto record = Vorlake::JuceVorlakeLib::DeclarativeUI::ReadParametersAttributes(&inNode, inName, shared);
        auto browser = std::make_unique<TestMCBBrowser>(inNode, inName, shared, &ioBuilder, record);
        Vorlake::JuceVorlakeLib::DeclarativeUI::FinishParameterWidget(inNode, inName, shared, record, *browser,
                                                                      *browser, false);
        return browser;
    }

    std::vector<std::string> mRemoved;
    int mBuilds = 0;

private:
    std::string ResolveTreeFile() const
    {
        if (mTreeFile.empty() || std::filesystem::path(mTreeFile).is_absolute())
            return mTreeFile;
        std::string folder;
        if (Vorlake::Resources::GetInstance()->FindFile(mTreeFile, folder, true))
            return folder + mTreeFile;
        return mTreeFile;
    }

    std::string mTreeFile;
    bool mWritable = false;
    bool mRefuseRemoval = false;
};

// The tag, for a builder's custom-component hook; null for other tags.
inline std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
CreateTestMCBBrowserWidget(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                           const std::string& inTitle)
{
    if (XmlName(&inNode) != TestMCBBrowser::kTag)
        return nullptr;
    return TestMCBBrowser::Create(ioBuilder, inNode, inTitle);
}

// A builder over a parameter model that also knows the tag.
class TestMCBBrowserBuilder : public Vorlake::JuceVorlakeLib::DeclarativeUI::ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        return CreateTestMCBBrowserWidget(*this, inNode, inTitle);
    }
};

} // namespace kyvtest
