// The stack of interaction modes of the main window and the rules that keep
// a mode alive while it handles a message. Windows-free so that the lifetime
// rules can be tested natively under the sanitizers; the window's modes
// (window/InteractionMode.h) derive from StackedMode.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One message as a mode sees it.
struct ModeMessage {
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Results of StackedMode::handle and ModeStack::offer.
enum ModeResult : int {
    kModeEnded = -1,      // handled, and the mode that handled it ends
    kModeNotHandled = 0,  // the mode below (or the window) gets the message
    kModeHandled = 1,     // handled
};

class ModeStack;

// A mode on the stack. Its neighbours are links only: the stack owns every
// mode. useCount is 1 while the mode is on the stack, plus 1 for every
// message it is handling at the moment (handlers re-enter the window).
class StackedMode {
public:
    StackedMode() = default;
    StackedMode(const StackedMode&) = delete;
    StackedMode& operator=(const StackedMode&) = delete;
    // Unlinks the mode from its neighbours, so the links of the modes that
    // remain stay valid.
    virtual ~StackedMode();

    // Handles one message: kModeNotHandled, kModeHandled or kModeEnded.
    virtual int handle(const ModeMessage& message) = 0;

    StackedMode* next() const { return next_; }  // the mode below, or none
    StackedMode* prev() const { return prev_; }  // the mode above, or none
    int useCount() const { return useCount_; }
    bool onStack() const { return onStack_; }

private:
    friend class ModeStack;
    void unlink();

    StackedMode* next_ = nullptr;
    StackedMode* prev_ = nullptr;
    int useCount_ = 0;
    bool onStack_ = false;
};

class ModeStack {
public:
    ModeStack() = default;
    ModeStack(const ModeStack&) = delete;
    ModeStack& operator=(const ModeStack&) = delete;
    // Destroys every mode. Must not run while a mode is handling a message.
    ~ModeStack();

    // The new mode becomes the top; the old top becomes its next. Returns the
    // mode (owned by the stack) for the caller's convenience; none for none.
    StackedMode* push(std::unique_ptr<StackedMode> mode);

    // Offers a message to the top mode, which may pass it down. Returns
    // kModeNotHandled when no mode handled it (also for an empty stack),
    // kModeHandled, or kModeEnded when the mode that handled it ended. A mode
    // that ends leaves the stack at once and is destroyed as soon as none of
    // its handlers is running any more.
    int offer(const ModeMessage& message);

    // Takes every mode off the stack. A mode that is handling a message at
    // this moment survives until its handler returns.
    void clear();

    StackedMode* top() const { return top_; }
    bool empty() const { return top_ == nullptr; }
    // Modes alive (on the stack or still running a handler after removal).
    size_t liveCount() const { return owned_.size(); }

private:
    int pass(StackedMode* mode, const ModeMessage& message);
    void remove(StackedMode* mode);   // off the stack, keeps it while busy
    void release(StackedMode* mode);  // one use fewer; destroyed at 0

    StackedMode* top_ = nullptr;
    // Every live mode. Invariant: a mode is here exactly while its useCount
    // is above 0.
    std::vector<std::unique_ptr<StackedMode>> owned_;
};
