#pragma once

// Support for the tests of screens: the application's light theme, a shown window to put
// widgets in, and a way to answer a modal dialog from inside the test.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Applies the light theme to the test application, once per process.
void useApplicationTheme();

// Closes the notice on view, if any, and deletes what was closed.
void clearNotices();

// Runs `answer` on the modal dialog that the code under test opens next, from inside its event
// loop. When none shows up, every open dialog is rejected and the test fails, so that a broken
// test ends instead of waiting; so is the dialog an answer leaves open after a fatal failure.
void answerNextDialog(std::function<void(QWidget* dialog)> answer);

// For a dialog whose action was just pressed: when it stayed open (the action refused, its
// notice shown over it), returns that notice's message and cancels the dialog, so that the code
// under test goes on; nothing when the dialog closed.
std::optional<QString> cancelIfRefused(QWidget* dialog);

// What pressing a dialog's action left when it should be refused: the texts of the dialog's
// one-line fields before `press` and after it, and the refusal that cancelIfRefused gives once
// `whileOpen` (when given) has looked at the dialog as the refusal left it.
struct RefusedPress {
    QStringList typed;
    QStringList kept;
    std::optional<QString> refusal;
};
RefusedPress pressExpectingRefusal(QWidget* dialog, const std::function<void()>& press,
                                   const std::function<void()>& whileOpen = {});

// A fixture with the theme applied and a shown top-level window of 960 × 640.
class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QWidget* window() const { return m_window.get(); }

    std::unique_ptr<QWidget> m_window;
};
