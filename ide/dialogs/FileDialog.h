// The IDE's chooser of files to open: remembers the file-type filters, the default one and the
// directory last used, and runs the toolkit's modal file dialog with them.
#pragma once

#include "ide/dialogs/core/FileDialogFilters.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

class FileDialog : public QObject
{
    Q_OBJECT

public:
    // The parent is also the parent of every dialog run.
    explicit FileDialog(QWidget *parent = nullptr, const char *name = nullptr);

    void addFilter(const QString &pattern, const QString &description) { m_filters.addFilter(pattern, description); }
    int getFilterIndex(const QString &pattern) const { return m_filters.getFilterIndex(pattern); }
    void setDefaultFilter(const QString &pattern) { m_filters.setDefaultFilter(pattern); }
    QString defaultFilter() const { return m_filters.defaultFilter(); }
    const FileDialogFilters &filters() const { return m_filters; }
    int generateFilterString(char *buffer, int size) const { return m_filters.generateFilterString(buffer, size); }

    // Stored in the host's form.
    void setInitialDirectory(const QString &directory);
    QString initialDirectory() const { return m_initialDirectory; }

    // Runs the modal dialog; an empty list when the user cancelled (nothing changes then).
    // Existing files only when mustExist is set and anyName is not (several with multiple).
    // An accepted choice moves the initial directory and the default filter.
    QStringList getFileNames(bool mustExist, bool multiple, bool anyName, const QString &dir,
                             const QString &fileName, const QString &caption, const QString &okText);
    QStringList getFileNames(bool mustExist, bool anyName, const QString &dir, const QString &fileName,
                             const QString &caption, const QString &okText);
    // The first name chosen; empty when cancelled.
    QString getFileName(bool mustExist, bool anyName, const QString &dir, const QString &fileName,
                        const QString &caption, const QString &okText);

    // Runs a prepared dialog and returns the files chosen, empty when it was not accepted; the
    // toolkit's exec() when none is set (tests answer for the user).
    using Runner = std::function<QStringList(QFileDialog &)>;
    static void setRunner(Runner runner);

private:
    QPointer<QWidget> m_parent;
    FileDialogFilters m_filters;
    QString m_initialDirectory;
};
