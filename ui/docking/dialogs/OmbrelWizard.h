// The multi-page dialog: a back arrow and the page title in the header, a stack of pages, and
// Next, Finish and Cancel. Pages marked not appropriate are skipped by Next and Back; Alt+Left
// and Alt+Right move back and forth.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <memory>

class OmbrelWizardPrivate;
class QLabel;
class QPushButton;
class QToolButton;

class OmbrelWizard : public OmbrelDialog
{
    Q_OBJECT

public:
    explicit OmbrelWizard(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                          const char *settingsName = nullptr, QSize defaultSize = QSize(-1, -1),
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~OmbrelWizard() override;

    // A null widget is ignored; one that is a page already gives a warning and is kept once.
    virtual void addPage(QWidget *page, const QString &title);
    // An index out of 0..count is taken as count.
    virtual void insertPage(QWidget *page, const QString &title, int index);
    virtual void removePage(QWidget *page);
    virtual void showPage(QWidget *page);
    // True for a null widget and one that is no page.
    virtual bool appropriate(QWidget *page) const;
    virtual void setAppropriate(QWidget *page, bool on);

    QWidget *currentPage() const;
    QWidget *page(int index) const;
    int indexOf(QWidget *page) const;
    int pageCount() const;
    QString title(QWidget *page) const;
    void setTitle(QWidget *page, const QString &title);
    QFont titleFont() const;
    void setTitleFont(const QFont &font);

    QToolButton *backButton() const;
    QPushButton *nextButton() const;
    QPushButton *finishButton() const;
    QPushButton *cancelButton() const;
    // Whether Alt+Left and Alt+Right are enabled.
    bool backKeyEnabled() const;
    bool nextKeyEnabled() const;

    void setNextEnabled(bool on);
    void setBackEnabled(bool on);
    void layOut();

    void setVisible(bool visible) override;
    void setFont(const QFont &font);

public slots:
    virtual void setBackEnabled(QWidget *page, bool on);
    virtual void setNextEnabled(QWidget *page, bool on);
    virtual void setFinishEnabled(QWidget *page, bool on);
    // Does nothing.
    virtual void setFinish(QWidget *page, bool on);

signals:
    void selected(const QString &title);

protected slots:
    virtual void back();
    virtual void next();

protected:
    virtual void layOutButtonRow();
    virtual void updateButtons();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<OmbrelWizardPrivate> d;
};
