#pragma once

// What a product field does when nothing answers a scanned or typed code: it says so for two
// seconds and keeps the code selected, so that the next scan replaces it instead of joining it.

class QLineEdit;
class QString;
class QWidget;

void sayNoProductFor(QWidget* place, QLineEdit* field, const QString& typed);
