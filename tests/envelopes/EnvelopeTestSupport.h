// Helpers of the envelope editor tests: GUI files built against a small
// parameter model whose builder also offers an undo history that records the
// transactions it is asked to open, parameter lists written as
// multiple_params, and synthetic mouse events.
#pragma once

#include "../widgets/WidgetTestSupport.h"

#include "../support/InertUndoSystem.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "IUndoSystem.h"
#include "widgets/envelopes/NoteCurveEditor.h"

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

namespace envtest
{
using namespace widgettest;

// An undo history that only records the names of the transactions opened
// and closed, in order ("begin NAME" / "end").
class RecordingUndo : public testsupport::InertUndoSystem
{
public:
    void BeginTransaction(const std::string& inName, bool) override
    {
        mOpen = true;
        mJournal.push_back("begin " + inName);
    }
    void EndTransaction(bool) override
    {
        mOpen = false;
        mJournal.push_back("end");
    }
    bool IsInTransaction() const override { return mOpen; }
    bool WillStartNewTransaction() const override { return !mOpen; }

    std::vector<std::string> mJournal;
    bool mOpen = false;
};

// The model's builder already hands out a history; this one hands out the
// recording one.
class UndoModelBuilder : public ModelUIBuilder
{
public:
    UndoModelBuilder(SmartComponent* inRoot, ParameterModel& ioModel, RecordingUndo& ioUndo)
        : ModelUIBuilder(inRoot, ioModel), mUndo(ioUndo)
    {
    }
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    IUndoSystem* GetUndoSystem() override { return &mUndo; }
    // This builder keeps the history itself, and outlives the widgets it built.
    IUndoSystemGetter* GetLastingGetter() override { return this; }

private:
    RecordingUndo& mUndo;
};

// Binds the parameters of the given names as the plug-in binds its internal
// ones: with bit 31 set, so that their ids read negative. Their controllers
// reach the model through the plain id, and the model's changes come back to
// the widget under the internal id.
class InternalIdBuilder : public UndoModelBuilder
{
public:
    static constexpr unsigned kInternalBit = 0x80000000u;

    InternalIdBuilder(SmartComponent* inRoot, ParameterModel& ioModel, RecordingUndo& ioUndo,
                      std::set<std::string> inNames)
        : UndoModelBuilder(inRoot, ioModel, ioUndo), mNames(std::move(inNames))
    {
        // The model keeps its listeners: the relays go quiet with the builder.
        ioModel.AddChangeListener([relays = mRelays](int inId, float) {
            for (const Relay& relay : *relays)
                if (relay.mPlain == inId)
                    relay.mView->UpdateViewFromModel(relay.mInternal);
        });
    }
    ~InternalIdBuilder() override { mRelays->clear(); }

    static int Internal(int inPlainId) { return static_cast<int>(static_cast<unsigned>(inPlainId) | kInternalBit); }

    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override
    {
        const unsigned id = UndoModelBuilder::GetParameterIdFromName(inTitle, inName, ioInternal);
        return id != ~0u && mNames.count(std::string(inName)) != 0 ? id | kInternalBit : id;
    }
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        if (inParamId >= -1)
            return UndoModelBuilder::CreateViewController(inParamId, inComponent, inView);
        const int plain = static_cast<int>(static_cast<unsigned>(inParamId) & ~kInternalBit);
        if (inView != nullptr)
            mRelays->push_back({plain, inParamId, inView});
        return UndoModelBuilder::CreateViewController(plain, inComponent, nullptr);
    }

private:
    struct Relay
    {
        int mPlain;
        int mInternal;
        IViewControlled* mView;
    };
    std::set<std::string> mNames;
    std::shared_ptr<std::vector<Relay>> mRelays = std::make_shared<std::vector<Relay>>();
};

// "<multiple_params param=NAME title=NAME/>" for each name (titles can be left out).
inline std::string ParamNodes(const std::vector<std::string>& inNames, bool inTitles = true)
{
    std::string text;
    for (const std::string& name : inNames)
        text += "<multiple_params param=\"" + name + "\"" + (inTitles ? " title=\"" + name + "\"" : "") + "/>";
    return text;
}

inline std::vector<std::string> Items(int inCount)
{
    std::vector<std::string> items;
    for (int i = 0; i < inCount; ++i)
        items.push_back(std::to_string(i));
    return items;
}

class EnvelopeTest : public ::testing::Test
{
protected:
    EnvelopeTest() : mFolder(fs::temp_directory_path() / ("kyv_envelopes_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(mFolder);
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        mModel.AddGestureListener([this](int inId, bool inBegin) {
            mGestures.push_back((inBegin ? "begin " : "end ") + mModel.Find(inId)->mName);
        });
    }
    ~EnvelopeTest() override
    {
        mBuilder.reset();
        mRoot.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    int Add(const std::string& inName, int inItems = 0, float inValue = 0.0f)
    {
        return mModel.Add({inName, inName, Items(inItems), inValue, inValue});
    }
    int AddData(const std::string& inName, std::size_t inSize)
    {
        const int id = Add(inName);
        mModel.SetDataSize(id, inSize);
        return id;
    }
    void Set(const std::string& inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    std::vector<std::uint8_t> Data(const std::string& inName) { return mModel.GetData(mModel.FindId(inName)); }
    void SetData(const std::string& inName, const void* inData, std::size_t inSize, bool inNotify)
    {
        mModel.SetData(mModel.FindId(inName), inData, inSize, inNotify);
    }
    // The point parameters of a multi-segment editor: PREFIX X1, Y1 ... Xn, Yn
    // (x 0, level 0.5), then the curves PREFIX C1 ... C(n-1) (0.5); their names in order.
    std::vector<std::string> AddSegmentParams(int inMaxPoints, const std::string& inPrefix = "")
    {
        std::vector<std::string> names;
        for (int i = 1; i <= inMaxPoints; ++i)
        {
            names.push_back(inPrefix + "X" + std::to_string(i));
            Add(names.back());
            names.push_back(inPrefix + "Y" + std::to_string(i));
            Add(names.back(), 0, 0.5f);
        }
        for (int i = 1; i < inMaxPoints; ++i)
        {
            names.push_back(inPrefix + "C" + std::to_string(i));
            Add(names.back(), 0, 0.5f);
        }
        return names;
    }
    // The note curve editor's parameters: N0 ... N127, then the points block
    // "Block" and the note table "Table"; their names in order.
    std::vector<std::string> AddNoteCurveParams()
    {
        std::vector<std::string> names;
        for (int note = 0; note < 128; ++note)
        {
            names.push_back("N" + std::to_string(note));
            Add(names.back());
        }
        AddData("Block", Vorlake::JuceVorlakeLib::Envelopes::NoteCurveEditor::kBlockSize);
        AddData("Table", Vorlake::JuceVorlakeLib::Envelopes::NoteCurveEditor::kTableSize);
        names.push_back("Block");
        names.push_back("Table");
        return names;
    }
    // Stores a points block of those points, every segment's curve inCurve,
    // without notifying.
    void SetNoteCurveBlock(const std::vector<float>& inXs, const std::vector<float>& inLevels, float inCurve = 0.0f)
    {
        Vorlake::JuceVorlakeLib::Envelopes::NoteCurveEditor::PointsBlock block;
        block.mCount = static_cast<std::uint32_t>(inXs.size());
        for (std::size_t i = 0; i < inXs.size(); ++i)
        {
            block.mX[i] = inXs[i];
            block.mLevel[i] = inLevels[i];
            if (i + 1 < inXs.size())
                block.mCurve[i] = inCurve;
        }
        SetData("Block", &block, sizeof(block), false);
    }

    bool Build(const std::string& inComponents, int inWidth = 400, int inHeight = 300)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(inWidth, inHeight);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mBuilder = MakeBuilder();
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // The builder Build uses (tests of further widget families hand out their own).
    virtual std::unique_ptr<UndoModelBuilder> MakeBuilder()
    {
        if (!mInternalNames.empty())
            return std::make_unique<InternalIdBuilder>(mRoot.get(), mModel, mUndo, mInternalNames);
        return std::make_unique<UndoModelBuilder>(mRoot.get(), mModel, mUndo);
    }
    std::string Error() const
    {
        return guitest::MessageOf([&] { throw std::runtime_error(mBuilder->GetLastError()); });
    }
    template <typename T>
    T& Get(const std::string& inTitle)
    {
        auto* component = dynamic_cast<T*>(mBuilder->FindComponent(inTitle));
        if (component == nullptr)
            throw std::runtime_error("no widget " + inTitle);
        return *component;
    }

    // Press, drag and release on a component, in its own coordinates.
    static void Drag(juce::Component& ioTarget, juce::Point<float> inFrom, juce::Point<float> inTo,
                     juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioTarget.mouseDown(MouseEventAt(ioTarget, inFrom.x, inFrom.y, inMods, inFrom.x, inFrom.y));
        ioTarget.mouseDrag(MouseEventAt(ioTarget, inTo.x, inTo.y, inMods, inFrom.x, inFrom.y));
        ioTarget.mouseUp(MouseEventAt(ioTarget, inTo.x, inTo.y, inMods, inFrom.x, inFrom.y));
    }

    fs::path mFolder;
    ParameterModel mModel;
    RecordingUndo mUndo;
    // The parameters the next Build binds as internal ones (InternalIdBuilder).
    std::set<std::string> mInternalNames;
    std::vector<std::string> mGestures;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<UndoModelBuilder> mBuilder;
};

} // namespace envtest
