/*
 * Asks which installation should be used and remembers the answer per product code. The
 * constructor reads the last choice from the settings, makes one radio button per installation and
 * preselects one; clicks then keep m_selection in step with the checked button. OK writes the
 * selection back and ends with 1, while Cancel ends with 0 and writes nothing. Buttons and
 * selection hold pointers into the caller's list.
 */
#include "ide/startup/OmbrelChooserDialog.h"
#include "foundation/QTxHost.h"

#include "ide/startup/core/OmbrelInstallations.h"

#include "foundation/Release.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

OmbrelChooserRadioButton::OmbrelChooserRadioButton(const OmbrelInstallation *installation, QWidget *parent)
    : QRadioButton(installation->productName + QLatin1Char(' ') + installation->version.toString(), parent),
      m_installation(installation)
{
    setObjectName(QStringLiteral("dravoombrel-chooser-radio-button"));
}

// The code is part of the path, so each product code has its own memory: code 3 with "Product"
// gives "<owner>/DravoOmbrel Launcher/Last Selected/3/Product".
QString OmbrelChooserDialog::entryString(int productCode, const QString &entry)
{
    return QString::fromLatin1(Get_OWNER()) + QStringLiteral("/DravoOmbrel Launcher/Last Selected/") +
           QString::number(productCode) + QLatin1Char('/') + entry;
}

OmbrelChooserDialog::OmbrelChooserDialog(const OmbrelInstallations &installations, int productCode, QWidget *parent,
                                         QSettings *store)
    : QDialog(parent), m_store(store), m_productCode(productCode)
{
    setObjectName(QStringLiteral("dravoombrel-chooser-dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("DravoOmbrel Launcher"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *text = new QLabel(QStringLiteral("<p>There are multiple versions of DravoWorks installed, please select which "
                                           "version of you want to use.</p>"),
                            this);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *group = new QGroupBox(QStringLiteral("Select Installation"), this);
    auto *column = new QVBoxLayout(group);
    layout->addWidget(group);

    // Opened only when the caller gave no store, and closed when the constructor returns. m_store
    // stays null, which makes onOk open the file afresh.
    std::unique_ptr<QSettings> own;
    QSettings *settings = m_store;
    if (!settings) {
        own = std::make_unique<QSettings>(QTx::userSettingsFile(), QSettings::IniFormat);
        settings = own.get();
    }
    // A missing key yields a null string, which the loop below takes as "nothing remembered".
    const QString lastProduct = settings->value(entryString(productCode, QStringLiteral("Product"))).toString();
    const QString lastVersion = settings->value(entryString(productCode, QStringLiteral("Version"))).toString();

    OmbrelChooserRadioButton *chosen = nullptr;
    // Taken by reference because the button keeps the address. With 1.0 and 2.0 of one product
    // listed and 2.0 remembered, 1.0 is chosen first and then replaced; if the remembered version
    // is gone, the first entry stays.
    for (const OmbrelInstallation &installation : installations.list()) {
        auto *button = new OmbrelChooserRadioButton(&installation, group);
        column->addWidget(button);
        m_buttons << button;
        connect(button, &QRadioButton::clicked, this, &OmbrelChooserDialog::buttonClicked);
        if (!chosen)
            chosen = button;
        else if (!lastProduct.isNull() && installation.productName == lastProduct &&
                 installation.version.toString() == lastVersion)
            chosen = button;
    }
    // The first button may itself be the remembered one; it stays chosen unless a later one is.
    if (chosen) {
        chosen->setChecked(true);
        // setChecked does not emit clicked, so buttonClicked does not run and the selection has to
        // be set here. With an empty list it stays null.
        m_selection = chosen->installation();
    }

    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout();
    row->setSpacing(4);
    row->addItem(new QSpacerItem(150, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &OmbrelChooserDialog::onOk);
    row->addWidget(ok);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &OmbrelChooserDialog::onCancel);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void OmbrelChooserDialog::buttonClicked()
{
    // The buttons share the group box as parent, which makes them exclusive, so at most one is
    // found checked.
    for (OmbrelChooserRadioButton *button : std::as_const(m_buttons))
        if (button->isChecked())
            m_selection = button->installation();
}

void OmbrelChooserDialog::onOk()
{
    // Without a selection nothing is stored, yet the dialog still ends with 1, so a caller that
    // may pass an empty list must check selection() for null.
    if (m_selection) {
        std::unique_ptr<QSettings> own;
        QSettings *settings = m_store;
        if (!settings) {
            own = std::make_unique<QSettings>(QTx::userSettingsFile(), QSettings::IniFormat);
            settings = own.get();
        }
        settings->setValue(entryString(m_productCode, QStringLiteral("Product")), m_selection->productName);
        settings->setValue(entryString(m_productCode, QStringLiteral("Version")), m_selection->version.toString());
        // Writes the choice out now, even when the store belongs to the caller and lives on.
        settings->sync();
    }
    done(1);
}

void OmbrelChooserDialog::onCancel()
{
    // m_selection keeps its value after a cancel, so the dialog's result, not selection(), tells
    // whether the user agreed.
    done(0);
}
