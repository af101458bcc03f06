#pragma once

// The rows of a lines editor (the services of a quote, the articles of a deposit): fields side
// by side, each with its caption above, and a button at the end that takes the row away.

#include <functional>

class QHBoxLayout;
class QString;
class QToolButton;
class QWidget;

// `field` with `caption` (translated) above it, in a box of its own.
QWidget* captionedField(const QString& caption, QWidget* field);

// Adds the "Supprimer" button at the end of `layout`, the layout of `row`. A click hides `row`,
// deletes it later (its own button's click is running) and then runs `removed`.
QToolButton* addRemoveLineButton(QHBoxLayout* layout, QWidget* row, std::function<void()> removed);
