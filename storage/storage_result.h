#pragma once
// How storage says it failed: a value or the problem that stopped it, and, for work that
// gives no value, done or the problem. Both must be looked at.

#include <QString>

#include <optional>
#include <utility>
#include <variant>

struct StorageError {
    QString message;  // Traditional Chinese; says what is wrong and names the file (and table)
};

// The value, or why there is none (StorageError, or the Access reader's own AccessError).
// A variant underneath: std::get_if and std::holds_alternative read it.
template <typename T, typename Problem = StorageError>
class [[nodiscard]] Result : public std::variant<T, Problem> {
public:
    using std::variant<T, Problem>::variant;
    bool Ok() const { return this->index() == 0; }
};

// Done (empty), or the problem that stopped the work, in Traditional Chinese.
class [[nodiscard]] Status : public std::optional<QString> {
public:
    using std::optional<QString>::optional;
    Status(std::optional<QString> problem)
        : std::optional<QString>(std::move(problem)) {}  // NOLINT(google-explicit-constructor)
};
