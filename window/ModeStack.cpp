// Lifetime rules of the interaction-mode stack: push, offer, clear, and the
// use counts that keep a mode alive across a handler that re-enters the
// window or rebuilds the stack.
#include "window/ModeStack.h"

#include <algorithm>

StackedMode::~StackedMode() { unlink(); }

void StackedMode::unlink() {
    if (next_ != nullptr) next_->prev_ = prev_;
    if (prev_ != nullptr) prev_->next_ = next_;
    next_ = nullptr;
    prev_ = nullptr;
}

ModeStack::~ModeStack() { clear(); }

StackedMode* ModeStack::push(std::unique_ptr<StackedMode> mode) {
    if (!mode) return nullptr;
    StackedMode* m = mode.get();
    owned_.push_back(std::move(mode));
    m->next_ = top_;
    m->prev_ = nullptr;
    if (top_ != nullptr) top_->prev_ = m;
    top_ = m;
    m->onStack_ = true;
    m->useCount_ = 1;
    return m;
}

int ModeStack::offer(const ModeMessage& message) {
    if (top_ == nullptr) return kModeNotHandled;
    return pass(top_, message);
}

// Every mode that handles a message holds one more use for the time of its
// handler, not only the top one: a mode reached through the one above it can
// start a refresh that clears the stack just as well.
int ModeStack::pass(StackedMode* mode, const ModeMessage& message) {
    ++mode->useCount_;
    int result = mode->handle(message);
    if (result == kModeEnded) {
        if (mode->onStack_) remove(mode);
    } else if (result == kModeNotHandled) {
        // A mode taken off the stack by its own handler has no mode below.
        StackedMode* below = mode->onStack_ ? mode->next_ : nullptr;
        if (below != nullptr) result = pass(below, message);
    } else {
        result = kModeHandled;
    }
    release(mode);
    return result;
}

void ModeStack::clear() {
    StackedMode* m = top_;
    while (m != nullptr) {
        StackedMode* below = m->next_;
        remove(m);
        m = below;
    }
    top_ = nullptr;
}

void ModeStack::remove(StackedMode* mode) {
    if (top_ == mode) top_ = mode->next_;
    mode->unlink();
    mode->onStack_ = false;
    release(mode);
}

void ModeStack::release(StackedMode* mode) {
    if (--mode->useCount_ > 0) return;
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [mode](const std::unique_ptr<StackedMode>& p) { return p.get() == mode; });
    if (it == owned_.end()) return;
    // Take it out of the list before it runs its destructor, which may reach
    // back into the stack.
    std::unique_ptr<StackedMode> doomed = std::move(*it);
    owned_.erase(it);
}
