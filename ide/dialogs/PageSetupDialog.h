// Page setup: the dialog that edits the page size, orientation and margins of the printing
// settings, with a scaled picture of the page.
#pragma once

#include "ide/dialogs/core/PageSizes.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QWidget>

class QComboBox;
class QRadioButton;
class QSpinBox;

// The picture of the page: its outline over a shadow and the printable area dotted inside.
class PagePreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PagePreviewWidget(QWidget *parent = nullptr);

    const PageSizes::PageSetup &setup() const { return m_setup; }
    // Where the page and the printable area are drawn; the area is empty when the margins
    // leave no room.
    QRect pageRect() const;
    QRect printableRect() const;

    QSize sizeHint() const override { return QSize(180, 180); }

public slots:
    void setLeftMargin(int mm);
    void setRightMargin(int mm);
    void setTopMargin(int mm);
    void setBottomMargin(int mm);
    void setOrientation(int orientation);
    void setPageSize(int size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageSizes::PageSetup m_setup;
};

class PageSetupDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = true,
                             Qt::WindowFlags flags = Qt::WindowFlags());

    int leftMargin() const;
    int rightMargin() const;
    int topMargin() const;
    int bottomMargin() const;
    int orientation() const;
    int pageSize() const { return m_pageSize; }
    PageSizes::PageSetup setup() const;

    PagePreviewWidget *preview() const { return m_preview; }
    QComboBox *sizeBox() const { return m_sizeBox; }
    QComboBox *sourceBox() const { return m_sourceBox; }
    QSpinBox *marginBox(int index) const { return m_margins[index]; } // left, top, right, bottom

    static QString pageSizeString(int size) { return PageSizes::pageSizeString(size); }
    static QString paperSourceString(int source) { return PageSizes::paperSourceString(source); }

    // The six printing settings into the dialog, and back (what the Page Setup command does).
    void loadSettings();
    void storeSettings() const;

public slots:
    void setLeftMargin(int mm);
    void setRightMargin(int mm);
    void setTopMargin(int mm);
    void setBottomMargin(int mm);
    void setOrientation(int orientation);
    void setPageSize(int size);

protected slots:
    void paperSizeChanged(int index);
    void updatePreview();

private:
    PagePreviewWidget *m_preview = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QComboBox *m_sourceBox = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QSpinBox *m_margins[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_pageSize = PageSizes::A4;
};
