#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fixture that gives each test a fresh temporary folder, removed afterwards.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Absolute path of `name` inside the test's folder.
    QString pathOf(const QString& name) const;

    QTemporaryDir m_folder;
};
