#include "core/errors/failure_text.h"

#include "core/database/database_error.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/errors/failures.h"
#include "core/errors/file_system_error.h"
#include "core/i18n/translation.h"
#include "core/platform/data_protection.h"

#include <filesystem>

QString failureText(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const BusinessException& error) {
        return error.message();
    } catch (const DatabaseError& error) {
        if (error.isIntegerOverflow())
            return integerOverflowText();
        return error.message();
    } catch (const InvalidDataError& error) {
        return error.message();
    } catch (const DatabaseFileError& error) {
        return error.message();
    } catch (const KeyFileFormatError& error) {
        return error.message();
    } catch (const FileSystemError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return tr(QStringLiteral("exception inconnue"));
    }
}

QString integerOverflowText()
{
    return tr(QStringLiteral("Un total dépasse la limite des montants : le calcul est refusé."));
}

bool isIntegerOverflow(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.isIntegerOverflow();
    } catch (...) {
        return false;
    }
}

bool isFileSystemFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError&) {
        return true;
    } catch (const DatabaseFileError&) {
        return true;
    } catch (const DataProtectionError&) {
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isStorageRefusal(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const InvalidDataError&) {
        return true;
    } catch (const DatabaseError& error) {
        return !error.isIntegerOverflow();
    } catch (...) {
        return false;
    }
}

QString storageRefusalText()
{
    return tr(QStringLiteral("L'enregistrement a été refusé (une valeur est trop longue ou invalide) : rien n'a été modifié."));
}
