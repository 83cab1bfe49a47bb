// The launcher's question when several installations could open a file: one radio button per
// installation, the last choice for the same product code preselected and remembered on OK.
#pragma once

#include <QDialog>
#include <QRadioButton>

class OmbrelInstallation;
class OmbrelInstallations;
class QSettings;

class OmbrelChooserRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    // Labelled "<product> <major.minor>".
    OmbrelChooserRadioButton(const OmbrelInstallation *installation, QWidget *parent);
    const OmbrelInstallation *installation() const { return m_installation; }

private:
    const OmbrelInstallation *m_installation; // not owned: the list's
};

class OmbrelChooserDialog : public QDialog
{
    Q_OBJECT

public:
    // The list must outlive the dialog. The last selection is kept in the store (QSettings'
    // default per-user store when null).
    OmbrelChooserDialog(const OmbrelInstallations &installations, int productCode, QWidget *parent = nullptr,
                        QSettings *store = nullptr);

    // "<owner>/DravoOmbrel Launcher/Last Selected/<code>/<entry>".
    static QString entryString(int productCode, const QString &entry);

    const OmbrelInstallation *selection() const { return m_selection; }
    QList<OmbrelChooserRadioButton *> buttons() const { return m_buttons; }

protected slots:
    void onOk();
    void onCancel();
    void buttonClicked();

private:
    QSettings *m_store;
    const OmbrelInstallation *m_selection = nullptr;
    int m_productCode;
    QList<OmbrelChooserRadioButton *> m_buttons;
};
