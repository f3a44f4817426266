#pragma once

#include <functional>

// Run-before/run-after guard: the first callable runs when the guard is made,
// the second when it goes out of scope, on every way out of the scope
// (early returns and exceptions included).
//
//     DoThem guard([&] { setEnabled(false); }, [&] { setEnabled(true); });
class DoThem
{
public:
    using Action = std::function<void()>;

    // Keeps `after`, then runs `before`. Both must be callable: an empty one
    // throws std::bad_function_call here, before anything has run, so that a
    // built guard can always run its second callable.
    DoThem(const Action& before, Action after);
    ~DoThem();

    DoThem(const DoThem&) = delete;
    DoThem& operator=(const DoThem&) = delete;

private:
    Action after_;
};
