// The installer's wizard: a stack of pages addressed by id, the classic frame with its header
// and button row, the page base and the small layout widgets the pages share.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QSizePolicy>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class InstallApplication;
class InstallWizard;

class InstallPushButton : public QPushButton
{
    Q_OBJECT
public:
    InstallPushButton(const QString &text, QWidget *parent);
};

class InstallSeparator : public QWidget
{
    Q_OBJECT
public:
    explicit InstallSeparator(QWidget *parent);
};

class InstallSpacer : public QWidget
{
    Q_OBJECT
public:
    InstallSpacer(QWidget *parent, int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
};

// The base of every page. Flags disable buttons while the page is shown: 0x2 Back, 0x4 Next,
// 0x8 Cancel.
class InstallWizardDialog : public QWidget
{
    Q_OBJECT
public:
    enum Flags { DisableBack = 0x2, DisableNext = 0x4, DisableCancel = 0x8 };

    InstallWizardDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                        const QString &description, int flags, const QString &nextText, const QString &backText,
                        const QString &helpText, const QString &cancelText);

    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString backButtonText() const { return m_backText; }
    QString nextButtonText() const { return m_nextText; }
    QString cancelButtonText() const { return m_cancelText; }
    QString helpButtonText() const { return m_helpText; }
    int flags() const { return m_flags; }
    QVBoxLayout *layout() const { return m_layout; }
    InstallApplication *application() const { return m_application; }

    // Always announces the change: the frame refreshes from the visible page.
    void setFlags(int flags);
    // Shown at the frame's next refresh.
    void setTitleAndDescription(const QString &title, const QString &description);

signals:
    void stateChanged(InstallWizardDialog *page);

private:
    QVBoxLayout *m_layout;
    QString m_title, m_description, m_helpText, m_backText, m_nextText, m_cancelText;
    int m_flags;
    InstallApplication *m_application;
};

class InstallWizard : public QWidget
{
    Q_OBJECT
public:
    InstallWizard(QWidget *parent, Qt::WindowFlags flags);

    // The id the stack holds the page under; -1 without a stack.
    virtual int addDialog(InstallWizardDialog *page, int id);
    virtual int id(InstallWizardDialog *page) const;
    virtual InstallWizardDialog *visibleDialog() const;
    virtual InstallWizardDialog *dialog(int id) const;

public slots:
    // Throw InstallException "Attempted to show dialog NULL dialog" for a null page or an
    // unknown id.
    virtual void showDialog(InstallWizardDialog *page);
    virtual void showDialog(int id);
    virtual void updateDialog() = 0;

signals:
    void cancelClicked(InstallWizardDialog *page);
    void backClicked(InstallWizardDialog *page);
    void nextClicked(InstallWizardDialog *page);
    void helpClicked(InstallWizardDialog *page);
    void aboutToShow(InstallWizardDialog *page);

protected slots:
    void onCancelClicked();
    void onBackClicked();
    void onNextClicked();
    void onHelpClicked();
    void onAboutToShow(QWidget *widget);

protected:
    // The window manager's close is a Cancel; ending the installer is the application's call.
    void closeEvent(QCloseEvent *event) override;

    QStackedWidget *m_stack = nullptr;
    QMap<int, InstallWizardDialog *> m_pages;
};

class ClassicInstallWizard : public InstallWizard
{
    Q_OBJECT
public:
    ClassicInstallWizard(QWidget *parent, const QPixmap &picture);

    QLabel *titleLabel() const { return m_title; }
    InstallPushButton *backButton() const { return m_back; }
    InstallPushButton *nextButton() const { return m_next; }
    InstallPushButton *cancelButton() const { return m_cancel; }

public slots:
    void showDialog(InstallWizardDialog *page) override;
    void showDialog(int id) override { InstallWizard::showDialog(id); }
    void updateDialog() override;

private:
    QLabel *m_title;
    InstallPushButton *m_back, *m_next, *m_cancel;
};
