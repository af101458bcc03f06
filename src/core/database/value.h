#pragma once

// A present-or-absent value of a companion. For a nullable column T is std::optional<…>, so a
// present value may hold null.

#include <QString>

#include <concepts>
#include <optional>
#include <utility>

template <typename T>
class Value
{
public:
    Value() = default;

    template <typename U>
        requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, Value>)
    Value(U&& value)  // NOLINT(google-explicit-constructor): companions read best with plain values
        : m_value(std::forward<U>(value))
        , m_present(true)
    {
    }

    static Value absent() { return {}; }

    bool present() const { return m_present; }
    const T& value() const { return m_value; }

    bool operator==(const Value&) const = default;

private:
    T m_value {};
    bool m_present = false;
};
