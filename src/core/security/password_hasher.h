#pragma once

// Users' passwords are stored only as bcrypt hashes ("$2a$12$…", 60 characters). One constant
// instance serves every caller; hashing at the program's cost takes a noticeable fraction of a
// second, so screens hash on a worker thread.

#include <QString>

#include <optional>

// The bcrypt cost of every hash the program writes (tests hash at the cheapest cost, 4).
inline constexpr int passwordHashCost = 12;

class PasswordHasher final
{
public:
    explicit constexpr PasswordHasher(int cost = passwordHashCost) : m_cost(cost) {}

    int cost() const noexcept { return m_cost; }

    // A new hash under a fresh 16-byte salt. Throws std::invalid_argument for a password whose
    // UTF-8 form is longer than 72 bytes or holds a zero character.
    QString hash(const QString& password) const;

    // True when `password` hashes to `storedHash` under the revision, cost and salt read from it.
    // Never throws: a malformed hash or an unhashable password gives false.
    bool verify(const QString& password, const QString& storedHash) const;

    // A well-formed hash of this hasher's cost, the same on every call, for checking a typed
    // password when no account matches its identifier: the check then costs what a real one
    // costs, so the time of a refusal tells nobody whether the identifier exists. What the check
    // answers against it means nothing.
    QString dummyHash() const;

    // How many checks `verify` has run in this process, by every instance: lets tests and
    // benchmarks see that a path ran the check without timing it.
    static quint64 verificationCount() noexcept;

    // The French message of the first rule the password breaks, or nothing when acceptable.
    static std::optional<QString> validate(const QString& password);

private:
    int m_cost;
};
