// Edits one entry of a history list (title, URL, category, importance, rating, channel,
// content and dates) and writes the result back into the list that holds it.
#pragma once

#include "foundation/Bookmark.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QDateTime>
#include <QPointer>

class HistoryManager;
class MessageBoxTitleLabel;
class OmbrelComboBox;
class OmbrelLineEdit;
class QDateTimeEdit;
class QTextEdit;

class BookmarkEditDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The manager may be null: OK then only closes.
    BookmarkEditDialog(HistoryManager *manager, const Bookmark &bookmark, QWidget *parent = nullptr,
                       const char *name = nullptr);

    // The entry as it stood with the edited fields; same identity and other fields.
    Bookmark currentBookmark() const;
    // "%1   " of the title without surrounding blanks.
    static QString headerText(const QString &title);

    MessageBoxTitleLabel *header() const { return m_header; }
    OmbrelLineEdit *titleEdit() const { return m_title; }
    OmbrelLineEdit *urlEdit() const { return m_url; }
    OmbrelLineEdit *categoryEdit() const { return m_category; }
    OmbrelComboBox *importanceCombo() const { return m_importance; }
    OmbrelComboBox *ratingCombo() const { return m_rating; }
    OmbrelLineEdit *channelEdit() const { return m_channel; }
    QTextEdit *contentEdit() const { return m_content; }
    QDateTimeEdit *createDateEdit() const { return m_created; }
    QDateTimeEdit *publishedDateEdit() const { return m_published; }

public slots:
    // Replaces the entry in its manager (found by its identity), then closes.
    void accept() override;

private slots:
    void titleTextChanged(const QString &text);

private:
    QPointer<HistoryManager> m_manager;
    Bookmark m_bookmark;
    MessageBoxTitleLabel *m_header = nullptr;
    OmbrelLineEdit *m_title = nullptr;
    OmbrelLineEdit *m_url = nullptr;
    OmbrelLineEdit *m_category = nullptr;
    OmbrelComboBox *m_importance = nullptr;
    OmbrelComboBox *m_rating = nullptr;
    OmbrelLineEdit *m_channel = nullptr;
    QTextEdit *m_content = nullptr;
    QDateTimeEdit *m_created = nullptr;
    QDateTimeEdit *m_published = nullptr;
    QDateTime m_shownCreated;
    QDateTime m_shownPublished;
};
