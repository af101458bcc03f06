/*
 * A folder that could not be created fails the test before its body runs.
 */
#include "support/temp_folder_test.h"

#include <QDir>

void TempFolderTest::SetUp()
{
    ASSERT_TRUE(m_folder.isValid()) << qPrintable(m_folder.errorString());
}

QString TempFolderTest::pathOf(const QString& name) const
{
    return QDir(m_folder.path()).filePath(name);
}
