#pragma once

// The import dialog: saves the template, reads a chosen workbook, shows the analysis row by row
// (errors first) and imports the valid rows. The checks and writes are ProductImportService's;
// the dialog only reads the chosen file and writes the template.
//
// A file that cannot be read, a workbook the service refuses and a template that cannot be
// written each end in an error notice; the preview on view, if any, stays. The analysis and the
// import run off the interface thread; while one runs the file choice and the import button are
// disabled.

#include "features/catalog/data/product_import_service.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

class ProductImportDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Where the user wants to read a workbook from (none: cancelled) and where to save the
    // template given the suggested file name (none: no location chosen). The native file
    // dialogs by default; tests give their own.
    using OpenPicker = std::function<std::optional<QString>()>;
    using SavePicker = std::function<std::optional<QString>(const QString& suggestedName)>;

    ProductImportDialog(AppContext& context, QWidget* parent);

    void setPickers(OpenPicker open, SavePicker save);

    // The dialog's three actions.
    void pickFile();
    void saveTemplate();
    void importRows();

    // Set after a successful import, just before the dialog closes.
    const std::optional<ImportResult>& importResult() const { return m_result; }
    const std::optional<ImportPreview>& preview() const { return m_preview; }
    bool isBusy() const { return m_busy; }

    QPushButton* pickButton() const { return m_pick; }
    QPushButton* templateButton() const { return m_template; }
    // Null until a preview is shown.
    QPushButton* importButton() const { return m_import; }
    // The chips' texts, as shown.
    QStringList chipTexts() const;
    // The preview's lines, invalid rows first; each item carries its title under Qt::UserRole and
    // its subtitle under Qt::UserRole + 1, its warning ("" when none) under Qt::UserRole + 3.
    QListWidget* rowList() const { return m_rows; }

    // Where the template goes when no location is chosen: Documents/OStrel/ and the suggested name.
    static QString fallbackTemplatePath();

private:
    void setBusy(bool busy);
    void showPreview();

    AppContext& m_context;
    OpenPicker m_openPicker;
    SavePicker m_savePicker;
    std::optional<ImportPreview> m_preview;
    std::optional<QString> m_fileName;
    std::optional<ImportResult> m_result;
    bool m_busy = false;
    QPushButton* m_pick;
    QPushButton* m_template;
    QPushButton* m_import = nullptr;
    QWidget* m_previewBox;
    QLabel* m_fileLabel;
    QWidget* m_chips;
    QListWidget* m_rows;
};

// The notice after an import: "{a} produit(s) importé(s){b}." with {b} the created categories'
// part when there are some.
QString importDoneNotice(const ImportResult& result);
