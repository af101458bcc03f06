#pragma once

// The text form of a thrown value, for the screens that show a failure as it is (the start-up
// failure screen, "Erreur inattendue : {e}"). Our own failure kinds give their French message;
// other standard exceptions their what() text read as UTF-8.

#include <QString>

#include <exception>

QString failureText(const std::exception_ptr& failure);

// True for failures of the file system and of the platform's data protection: a folder or file
// that cannot be made, read or written, or a key the platform refuses to unprotect.
bool isFileSystemFailure(const std::exception_ptr& failure);

// True for the engine's refusal of an SQL sum past 64 bits ("integer overflow"), which screens show
// as integerOverflowText(): "Un total dépasse la limite des montants : le calcul est refusé.".
bool isIntegerOverflow(const std::exception_ptr& failure);
QString integerOverflowText();

// True for a write the data layer refused on its own (a text past its column's length, a missing
// value, a constraint or an engine failure) rather than a rule with its French message. Its text
// is for the log; screens show storageRefusalText() instead: the record and the engine's
// message are in English and can be as long as the value that was typed.
bool isStorageRefusal(const std::exception_ptr& failure);
QString storageRefusalText();
