// The mode stack's lifetime rules: a mode dropped while it handles a message
// lives until its handler returns, ended modes leave at once, and the links
// of the modes that remain stay valid. Run under the sanitizers, a mode used
// after its destruction fails the test.
#include "window/ModeStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The modes keep a reference to the log and write to it when they are destroyed. Tests therefore
// declare the log before the stack: locals are destroyed in reverse order, so the log outlives the
// modes still on the stack.
struct Log {
    std::vector<std::string> events;
    void add(const std::string& e) { events.push_back(e); }
};

// A mode whose handler is a script; it logs what it handles and its end.
class ScriptMode : public StackedMode {
public:
    ScriptMode(Log& log, std::string name, std::function<int(ScriptMode&, const ModeMessage&)> script)
        : log_(log), name_(std::move(name)), script_(std::move(script)) {}
    ~ScriptMode() override { log_.add(name_ + " destroyed"); }

    // The script's result is returned unchanged and steers the stack: 0 passes the message on, -1
    // ends the mode, and other values count as handled.
    int handle(const ModeMessage& message) override {
        log_.add(name_ + " handles " + std::to_string(message.message));
        int r = script_(*this, message);
        // Touching the object after the script proves it is still alive.
        log_.add(name_ + " returns " + std::to_string(r));
        return r;
    }
    const std::string& name() const { return name_; }

private:
    Log& log_;
    std::string name_;
    std::function<int(ScriptMode&, const ModeMessage&)> script_;
};

std::unique_ptr<ScriptMode> mode(Log& log, const std::string& name, int result) {
    return std::make_unique<ScriptMode>(log, name, [result](ScriptMode&, const ModeMessage&) { return result; });
}

// The cast is unchecked and holds because these tests push nothing but ScriptMode objects.
std::string nameOf(const StackedMode* m) {
    return m == nullptr ? "none" : static_cast<const ScriptMode*>(m)->name();
}

ModeMessage msg(unsigned m) {
    ModeMessage message;
    message.message = m;
    return message;
}

TEST(ModeStack, EmptyStackHandlesNothing) {
    ModeStack stack;
    EXPECT_EQ(stack.offer(msg(1)), kModeNotHandled);
    EXPECT_TRUE(stack.empty());
}

TEST(ModeStack, PushLinksTheNewTopAboveTheOld) {
    Log log;
    ModeStack stack;
    StackedMode* a = stack.push(mode(log, "A", 0));
    StackedMode* b = stack.push(mode(log, "B", 0));
    EXPECT_EQ(stack.top(), b);
    // next() leads down the stack and prev() up; both are null at their end.
    EXPECT_EQ(b->next(), a);
    EXPECT_EQ(a->prev(), b);
    EXPECT_EQ(a->next(), nullptr);
    EXPECT_EQ(b->prev(), nullptr);
    // An idle mode on the stack has a use count of 1. Later tests compare with this to see whether
    // a running handler still holds the mode.
    EXPECT_EQ(a->useCount(), 1);
}

// What each mode returns, from the top down, and what the offer reports.
struct PassCase {
    const char* description;
    int top, middle, bottom;
    int expected;
    std::vector<std::string> handlers;  // modes that saw the message, in order
    std::vector<std::string> remaining;  // the stack afterwards, top first
};

TEST(ModeStack, MessagesPassDownUntilAModeHandlesThem) {
    // When a mode ends, the message stops there: with -1, 1, 1 the modes B and A are not asked,
    // although B would have handled it.
    const PassCase cases[] = {
        {"top handles", 1, 0, 0, kModeHandled, {"C"}, {"C", "B", "A"}},
        {"passed to the middle", 0, 1, 0, kModeHandled, {"C", "B"}, {"C", "B", "A"}},
        {"nobody handles", 0, 0, 0, kModeNotHandled, {"C", "B", "A"}, {"C", "B", "A"}},
        {"top ends", -1, 1, 1, kModeEnded, {"C"}, {"B", "A"}},
        {"middle ends, top stays", 0, -1, 1, kModeEnded, {"C", "B"}, {"C", "A"}},
        {"bottom ends", 0, 0, -1, kModeEnded, {"C", "B", "A"}, {"C", "B"}},
        {"other results count as handled", 7, 0, 0, kModeHandled, {"C"}, {"C", "B", "A"}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.description);
        Log log;
        ModeStack stack;
        // The bottom mode is pushed first, so the results go in from last to first and C ends up
        // on top.
        stack.push(mode(log, "A", c.bottom));
        stack.push(mode(log, "B", c.middle));
        stack.push(mode(log, "C", c.top));
        EXPECT_EQ(stack.offer(msg(5)), c.expected);
        std::vector<std::string> handlers;
        // Mode names are one letter here, so "C handles 5" matches from its second character on,
        // and the first is the name. The "returns" and "destroyed" events drop out.
        for (const std::string& e : log.events)
            if (e.size() > 9 && e.compare(1, 10, " handles 5") == 0) handlers.push_back(e.substr(0, 1));
        EXPECT_EQ(handlers, c.handlers);
        std::vector<std::string> remaining;
        // Walks down and checks each link back up. After the middle mode ends, C must lead to A
        // and A back to C.
        for (StackedMode* m = stack.top(); m != nullptr; m = m->next()) {
            remaining.push_back(nameOf(m));
            if (m->next() != nullptr) {
                EXPECT_EQ(m->next()->prev(), m);
            }
            EXPECT_EQ(m->useCount(), 1);
        }
        EXPECT_EQ(remaining, c.remaining);
        // An ended mode must be destroyed and not just unlinked, or the live count would be higher
        // than the number of modes on the stack.
        EXPECT_EQ(stack.liveCount(), c.remaining.size());
    }
}

TEST(ModeStack, ModeClearedByItsOwnHandlerLivesUntilItReturns) {
    Log log;
    ModeStack stack;
    stack.push(mode(log, "Browse", 0));
    stack.push(std::make_unique<ScriptMode>(log, "Mark", [&](ScriptMode& self, const ModeMessage&) {
        // A refresh from within the handler rebuilds the stack.
        stack.clear();
        EXPECT_FALSE(self.onStack());
        // The stack's own use went with clear(); the one left belongs to the offer that is still
        // running this handler.
        EXPECT_EQ(self.useCount(), 1);
        stack.push(mode(log, "NewBrowse", 0));
        log.add("after reset");
        return 1;
    }));
    EXPECT_EQ(stack.offer(msg(9)), kModeHandled);
    // Browse is idle and is destroyed inside clear(). Mark is destroyed only after its handler has
    // returned.
    const std::vector<std::string> expected = {
        "Mark handles 9", "Browse destroyed", "after reset", "Mark returns 1", "Mark destroyed"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(nameOf(stack.top()), "NewBrowse");
    // NewBrowse was pushed while Mark was still alive but off the stack, so it must not be linked
    // to Mark.
    EXPECT_EQ(stack.top()->next(), nullptr);
    EXPECT_EQ(stack.liveCount(), 1u);
}

TEST(ModeStack, ModeBelowTheTopIsKeptAliveWhileItHandles) {
    Log log;
    ModeStack stack;
    stack.push(std::make_unique<ScriptMode>(log, "Browse", [&](ScriptMode&, const ModeMessage&) {
        stack.clear();
        stack.push(mode(log, "NewBrowse", 0));
        return 1;
    }));
    stack.push(mode(log, "Mark", 0));  // passes keys to the mode below
    EXPECT_EQ(stack.offer(msg(3)), kModeHandled);
    // Mark has returned by the time Browse clears the stack, yet it is destroyed last. The offer
    // keeps the modes it has passed through until the handler below is done, then lets them go
    // from the bottom up.
    const std::vector<std::string> expected = {"Mark handles 3", "Mark returns 0", "Browse handles 3",
                                               "Browse returns 1", "Browse destroyed", "Mark destroyed"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(nameOf(stack.top()), "NewBrowse");
}

TEST(ModeStack, ModeThatEndsInANestedMessageIsDestroyedAfterTheOuterHandler) {
    Log log;
    ModeStack stack;
    stack.push(mode(log, "Browse", 1));
    stack.push(std::make_unique<ScriptMode>(log, "Drag", [&](ScriptMode& self, const ModeMessage& m) {
        if (m.message == 2) return -1;  // the release that ends the drag
        // The outer message sends another one to the window.
        EXPECT_EQ(stack.offer(msg(2)), kModeEnded);
        // The nested message has already taken Drag off the stack, but its outer handler is still
        // running, so the object must stay in use.
        EXPECT_EQ(nameOf(stack.top()), "Browse");
        EXPECT_GT(self.useCount(), 0);
        return 1;
    }));
    EXPECT_EQ(stack.offer(msg(1)), kModeHandled);
    // The order is: handles 1, handles 2, returns -1, returns 1, destroyed. The inner return must
    // not destroy the mode, because the outer call still reads its name and log.
    EXPECT_EQ(log.events.back(), "Drag destroyed");
    EXPECT_EQ(nameOf(stack.top()), "Browse");
    EXPECT_EQ(stack.liveCount(), 1u);
}

TEST(ModeStack, ClearedModeDoesNotPassTheMessageOn) {
    Log log;
    ModeStack stack;
    // Browse would handle the message, so an offer that went on to it after the clear would report
    // kModeHandled.
    stack.push(mode(log, "Browse", 1));
    stack.push(std::make_unique<ScriptMode>(log, "Mark", [&](ScriptMode&, const ModeMessage&) {
        stack.clear();
        return 0;
    }));
    EXPECT_EQ(stack.offer(msg(4)), kModeNotHandled);
    for (const std::string& e : log.events) EXPECT_NE(e, "Browse handles 4");
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.liveCount(), 0u);
}

TEST(ModeStack, ClearDestroysEveryIdleModeFromTheTop) {
    Log log;
    ModeStack stack;
    stack.push(mode(log, "A", 0));
    stack.push(mode(log, "B", 0));
    stack.push(mode(log, "C", 0));
    stack.clear();
    const std::vector<std::string> expected = {"C destroyed", "B destroyed", "A destroyed"};
    EXPECT_EQ(log.events, expected);
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.liveCount(), 0u);
    // The stack is usable again.
    stack.push(mode(log, "D", 1));
    EXPECT_EQ(stack.offer(msg(1)), kModeHandled);
}

TEST(ModeStack, EndingTheOnlyModeLeavesAnEmptyStack) {
    Log log;
    ModeStack stack;
    stack.push(mode(log, "A", -1));
    EXPECT_EQ(stack.offer(msg(1)), kModeEnded);
    EXPECT_TRUE(stack.empty());
    // The first offer reported the end of the mode; with nothing left to ask, the same message now
    // counts as not handled.
    EXPECT_EQ(stack.offer(msg(1)), kModeNotHandled);
}

}  // namespace
