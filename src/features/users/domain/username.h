#pragma once

// The sign-in identifier of a user ("username"): stored trimmed and in small letters, so that
// " Admin " typed at the login finds the account "admin".

#include <QString>

// The identifier as stored and looked up: surrounding white space removed, then lower-cased.
QString normalizedUsername(const QString& typed);

// True when an already normalised identifier is 3 to 40 characters, each a small ASCII letter,
// a digit, a point, an underscore or a hyphen.
bool isValidUsername(const QString& normalized);
