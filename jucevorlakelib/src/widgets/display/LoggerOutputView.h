// The program's log inside the editor: a code editor whose lines take the
// colour of the log level written in them. The logger may write from any
// thread (audio, loader, workers): a line is only queued under a short lock,
// and the message thread appends the queue to the document, which keeps the
// newest kMaxLines lines. The view leaves the logger, under the logger's own
// lock, before its editor goes.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include "basictools/Log.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class LoggerOutputView : public SmartComponent, private juce::AsyncUpdater
{
public:
    // The lines kept: a view left open over a long session (verbose logging
    // writes thousands of lines a minute) would otherwise grow without bound
    // and take the host's memory with it.
    static constexpr int kMaxLines = 10000;

    // One token per line, typed by the highest log level name the line holds;
    // a line without one keeps the type of the line before.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        static constexpr const char* kTypeNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
        int readNextToken(juce::CodeDocument::Iterator& ioSource) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    private:
        int mType = 0;
    };

    explicit LoggerOutputView(const std::string& inTitle);
    ~LoggerOutputView() override;

    void LayoutChildren() override;
    // Moves the queued lines into the document (the message thread's part).
    void DrainQueue();
    // The lines the document holds, oldest first, without their line ends.
    std::vector<std::string> GetLines() const;
    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return *mEditor; }

private:
    // The logger's output: a member of its own, so that nothing a logging
    // thread reads (its virtual table) changes while the view is destroyed
    // until the sink has left the logger.
    class Sink : public CLog::Output
    {
    public:
        explicit Sink(LoggerOutputView& ioView) : mView(ioView) {}
        void Write(const std::string& inLine) override { mView.Enqueue(inLine); }

    private:
        LoggerOutputView& mView;
    };

    // Any thread: queues one line.
    void Enqueue(const std::string& inLine);
    void handleAsyncUpdate() override { DrainQueue(); }

    std::mutex mQueueLock;
    std::vector<std::string> mQueue;
    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    std::unique_ptr<juce::CodeEditorComponent> mEditor;
    Sink mSink{*this};
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
