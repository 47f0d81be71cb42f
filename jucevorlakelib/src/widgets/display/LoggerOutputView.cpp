#include "widgets/display/LoggerOutputView.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
namespace
{
// The view the logger writes to, so that a view going away only unregisters
// itself and never a later one.
std::atomic<LoggerOutputView*> sRegisteredLogView{nullptr};

constexpr juce::uint32 kTypeColours[] = {0xFF0000FFu, 0xFF000000u, 0xFF000000u, 0xFFFFA500u,
                                         0xFFFF0000u, 0xFF800080u, 0xFFFF0000u};
} // namespace

// -- CodeTok ----------------------------------------------------------------------------------------

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& ioSource)
{
    juce::String line;
    while (!ioSource.isEOF() && ioSource.peekNextChar() != '\n')
        line += juce::String::charToString(ioSource.nextChar());
    for (int type = 0; type < static_cast<int>(std::size(kTypeNames)); ++type)
        if (line.contains(kTypeNames[type]))
            mType = type;
    if (!ioSource.isEOF())
        ioSource.skip();
    return mType;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (std::size_t type = 0; type < std::size(kTypeNames); ++type)
        scheme.set(kTypeNames[type], juce::Colour(kTypeColours[type]));
    return scheme;
}

// -- LoggerOutputView -----------------------------------------------------------------------------

LoggerOutputView::LoggerOutputView(const std::string& inTitle) : SmartComponent(inTitle)
{
    mEditor = std::make_unique<juce::CodeEditorComponent>(mDocument, &mTokeniser);
    mEditor->setReadOnly(true);
    addAndMakeVisible(*mEditor);
    CLog::GetInstance()->SetOutputListener(&mSink);
    sRegisteredLogView.store(this);
}

LoggerOutputView::~LoggerOutputView()
{
    LoggerOutputView* self = this;
    // SetOutputListener waits, under the logger's lock, for writes in flight;
    // only then may the editor and the document go.
    if (sRegisteredLogView.compare_exchange_strong(self, nullptr))
        CLog::GetInstance()->SetOutputListener(nullptr);
    {
        // The last write finished under this lock (and made its update
        // request there): what it touched is seen complete from here on.
        const std::lock_guard guard(mQueueLock);
        mQueue.clear();
    }
    cancelPendingUpdate();
    mEditor.reset();
}

void LoggerOutputView::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    mEditor->setBounds(0, 0, getWidth(), getHeight());
}

void LoggerOutputView::Enqueue(const std::string& inLine)
{
    // Any thread, without waiting for the message thread. Taking the message
    // manager's lock here would hang: a thread that logs while the message
    // thread waits for it (closing the view waits in SetOutputListener for the
    // writes in flight; stopping a worker waits for it to end) would wait for a
    // lock the waiting message thread never gives up, and neither goes on. An
    // audio thread that logs would also stall until the message thread paused.
    {
        const std::lock_guard guard(mQueueLock);
        mQueue.push_back(inLine);
        // A message thread that is held up does not let the queue grow
        // beyond what the document would keep.
        if (mQueue.size() > static_cast<std::size_t>(kMaxLines))
            mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<std::ptrdiff_t>(mQueue.size() - kMaxLines));
        // Posting the update request never waits for the message thread.
        triggerAsyncUpdate();
    }
}

void LoggerOutputView::DrainQueue()
{
    std::vector<std::string> lines;
    {
        const std::lock_guard guard(mQueueLock);
        lines.swap(mQueue);
    }
    if (lines.empty())
        return;
    juce::String text;
    for (const std::string& line : lines)
        text += juce::String::fromUTF8(line.c_str());
    // At the end, not at the caret: a click in the view moves the caret, and
    // lines written there would come out of order in the log.
    mDocument.insertText(mDocument.getNumCharacters(), text);
    // The last line of the document is the empty one after the final new line.
    const int excess = mDocument.getNumLines() - 1 - kMaxLines;
    if (excess > 0)
        mDocument.deleteSection(0, juce::CodeDocument::Position(mDocument, excess, 0).getPosition());
    // The document's undo manager keeps every step without limit (the code
    // document makes it so), all of them one transaction: each appended block
    // and each trimmed section would stay in memory behind the 10,000 lines
    // kept, and a log that runs for hours would take ever more of the host's
    // memory. A log is not edited, so nothing is lost by clearing it.
    mDocument.clearUndoHistory();
    mEditor->scrollToLine(std::max(0, mDocument.getNumLines() - mEditor->getNumLinesOnScreen()));
}

std::vector<std::string> LoggerOutputView::GetLines() const
{
    std::vector<std::string> lines;
    const int count = mDocument.getNumLines();
    for (int i = 0; i < count; ++i)
    {
        juce::String line = mDocument.getLine(i).trimCharactersAtEnd("\r\n");
        if (i == count - 1 && line.isEmpty())
            break;
        lines.push_back(line.toStdString());
    }
    return lines;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
