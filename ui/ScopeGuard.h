#pragma once

#include <exception>
#include <utility>

// Runs an action when the scope ends, however it ends. An error the action raises propagates
// when the scope ends normally; while an earlier error is on its way out, that one is the one
// reported, and the action's own is dropped.
template <class Action>
class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : action_(std::move(action)), errorsAtStart_(std::uncaught_exceptions()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() noexcept(false) {
        if (std::uncaught_exceptions() == errorsAtStart_) {
            action_();
            return;
        }
        try {
            action_();
        } catch (...) {
        }
    }

private:
    Action action_;
    int errorsAtStart_;
};
