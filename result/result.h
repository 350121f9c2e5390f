// SPDX-License-Identifier: MIT
#pragma once
// How every part of the program says it failed: a value or the problem that stopped it, and,
// for work that gives no value, done or the problem. Both must be looked at. Plain C++, so
// the Access reader and the picture module say it the same way as storage.

#include <optional>
#include <utility>
#include <variant>

// The value, or why there is none. A variant underneath: std::get_if and std::holds_alternative
// read it. T and Problem must differ.
template <typename T, typename Problem>
class [[nodiscard]] Result : public std::variant<T, Problem> {
public:
    using std::variant<T, Problem>::variant;
    bool Ok() const { return this->index() == 0; }
};

// Done (empty), or the problem that stopped the work.
template <typename Problem>
class [[nodiscard]] BasicStatus : public std::optional<Problem> {
public:
    using std::optional<Problem>::optional;
    BasicStatus(std::optional<Problem> problem)
        : std::optional<Problem>(std::move(problem)) {}  // NOLINT(google-explicit-constructor)
};
