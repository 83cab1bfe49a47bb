// The start page's building blocks: a titled pane that owns what is put into it, a one-line
// link or label with an icon, a block of wrapping rich text, and the button that updates one
// package.
#pragma once

#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QList>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QTextDocument;
class QVBoxLayout;

class DashboardPane : public DisclosurePanel
{
    Q_OBJECT

public:
    DashboardPane(const QPixmap &icon, const QString &title, QWidget *parent);
    ~DashboardPane() override;

    // Takes every widget the owner put in out of the pane (each deleted once the event loop is
    // back, so that the one being clicked outlives its click) and starts a fresh layout.
    void clearContents();
    // Adds to the content layout (stretch 0) and to the widgets the pane deletes.
    void add(QWidget *widget);
    void addSpacing(int pixels);
    // After a rebuild: the fresh layout takes the new widgets' sizes at once.
    void contentsChanged();

    QVBoxLayout *layout = nullptr;
    QFrame *content = nullptr;
    QList<QWidget *> widgets;

private:
    void makeLayout();
    // Where the widgets taken out wait for their deletion (deleted with the pane at the latest).
    QWidget *m_retired = nullptr;
};

class PackageUpdateButton : public QToolButton
{
    Q_OBJECT

public:
    PackageUpdateButton(const QPixmap &pixmap, QWidget *parent, const QString &text, const QString &url);

    // A plain label: drawn without the link colour and cursor.
    void makeNonLink();
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override;

    QString url;
    bool isLink = true;
    QString text;
    QPixmap pixmap;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TextBlock : public QWidget
{
    Q_OBJECT

public:
    TextBlock(QWidget *parent, const QString &richText, int indent);
    ~TextBlock() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QString text() const { return m_text; }

    int indent;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::unique_ptr<QTextDocument> m_document;
};

class InstallButton : public OmbrelToolButton
{
    Q_OBJECT

public:
    InstallButton(const QString &text, QWidget *parent, const QString &package);

    QString packageName;
};
