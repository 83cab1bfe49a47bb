/*
 * Shows one bookmark in a form and puts the edited copy back into its history manager. The
 * constructor fills the editors from the bookmark and remembers the dates as the editors show
 * them; currentBookmark() later compares the editors with those values and with the original to
 * decide which fields to write. accept() exchanges the original for that result, while m_bookmark
 * itself stays unchanged as the reference for both steps. The header strip follows the title as it
 * is typed.
 */
#include "ide/dialogs/BookmarkEditDialog.h"

#include "foundation/gui/BookmarkIcons.h"
#include "ide/history/core/HistoryManager.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>

BookmarkEditDialog::BookmarkEditDialog(HistoryManager *manager, const Bookmark &bookmark, QWidget *parent,
                                       const char *name)
    : OmbrelDialog(parent, name ? name : "Edit Bookmark Dialog", true, nullptr, QSize(250, -1)),
      m_manager(manager), m_bookmark(bookmark)
{
    setWindowTitle(QStringLiteral("Edit Bookmark"));
    resize(250, sizeHint().height());

    auto *headerLayout = new QHBoxLayout(headerPart());
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_header = new MessageBoxTitleLabel(headerText(bookmark.title()), headerPart(), true);
    const OmbrelLinearGradient gradient(40);
    m_header->setStripGradient(gradient);
    QPalette palette = m_header->palette();
    // The strip's text takes the gradient's contrast colour so that it stays readable on the
    // coloured background.
    palette.setColor(QPalette::WindowText, gradient.contrastColor());
    m_header->setPalette(palette);
    m_header->setFixedHeight(50);
    headerLayout->addWidget(m_header);

    auto *grid = new QGridLayout(mainPart());
    grid->setContentsMargins(10, 10, 10, 10);
    int row = 0;
    // Each call fills the next grid row, since row is captured by reference; the order of the
    // calls below is therefore the order on screen and of the labels.
    auto addRow = [&](const QString &label, QWidget *editor) {
        auto *l = new QLabel(label, mainPart());
        l->setBuddy(editor);
        grid->addWidget(l, row, 0, Qt::AlignTop);
        grid->addWidget(editor, row, 1);
        ++row;
    };
    auto lineEdit = [&](const char *objectName, const QString &description, const QString &text) {
        auto *e = new OmbrelLineEdit(text, mainPart(), objectName);
        e->setDescription(description);
        return e;
    };
    // The field's value serves directly as the index, and currentBookmark() stores the index back
    // as the value. The decorated entries therefore have to be listed in the order of the values
    // they stand for.
    auto combo = [&](const char *objectName, int field, int index) {
        auto *c = new OmbrelComboBox(false, mainPart(), objectName);
        c->insertDecoratedItems(Bookmark::decoratedEnumerates(field), OmbrelComboBox::PixmapAndText);
        c->setCurrentIndex(index);
        return c;
    };
    auto dateEdit = [&](const QDateTime &when) {
        auto *e = new QDateTimeEdit(mainPart());
        e->setCalendarPopup(true);
        // An entry without the date shows "None" (the editor's earliest date) instead of a
        // made-up one.
        e->setMinimumDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        // Qt shows this text whenever the editor holds its minimum, so a bookmark dated exactly at
        // the start of 1970 reads "None" as well.
        e->setSpecialValueText(QStringLiteral("None"));
        e->setDateTime(when.isValid() ? when : e->minimumDateTime());
        return e;
    };

    m_title = lineEdit("bookmark-title-edit:flat", QStringLiteral("Title"), bookmark.title());
    addRow(QStringLiteral("Title:"), m_title);
    m_url = lineEdit("bookmark-url-edit:flat", QStringLiteral("URL"), bookmark.url());
    addRow(QStringLiteral("URL:"), m_url);
    m_category = lineEdit("bookmark-category-edit:flat", QStringLiteral("Category"), bookmark.category());
    addRow(QStringLiteral("Category:"), m_category);
    m_importance = combo("bookmark-importance-combo:flat", Bookmark::Importance, bookmark.importance());
    addRow(QStringLiteral("Importance:"), m_importance);
    m_rating = combo("bookmark-rating-combo:flat", Bookmark::Rating, bookmark.rating());
    addRow(QStringLiteral("Rating:"), m_rating);
    m_channel = lineEdit("bookmark-channel-edit:flat", QStringLiteral("Channel"), bookmark.channel());
    addRow(QStringLiteral("Channel:"), m_channel);
    m_content = new QTextEdit(mainPart());
    m_content->setPlainText(bookmark.content());
    m_content->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_content->setLineWidth(1);
    m_content->setAcceptRichText(false);
    addRow(QStringLiteral("Content:"), m_content);
    m_created = dateEdit(bookmark.createDate());
    addRow(QStringLiteral("Create Date:"), m_created);
    m_published = dateEdit(bookmark.pubDate());
    addRow(QStringLiteral("Published Date:"), m_published);
    grid->setColumnStretch(1, 1);
    // Read back from the editors instead of taken from the bookmark, so that an untouched editor
    // compares equal in currentBookmark() even where it adjusted the value it was given.
    m_shownCreated = m_created->dateTime();
    m_shownPublished = m_published->dateTime();

    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
    connect(m_title, &QLineEdit::textChanged, this, &BookmarkEditDialog::titleTextChanged);
    m_title->setFocus(Qt::OtherFocusReason);
}

QString BookmarkEditDialog::headerText(const QString &title)
{
    // "  News " gives "News" and three spaces; a blank title leaves just the three spaces.
    return QStringLiteral("%1   ").arg(title.trimmed());
}

Bookmark BookmarkEditDialog::currentBookmark() const
{
    // Works on a copy and changes nothing in the dialog, so it can be called at any time and
    // repeatedly. Title, URL and channel are always written; category, content and dates only when
    // they differ.
    Bookmark b = m_bookmark;
    b.setField(Bookmark::Title, m_title->text());
    b.setField(Bookmark::Url, m_url->text());
    // The shown category of an entry without one is "Uncategorized": storing that text back
    // would change the entry though the user did not.
    if (m_category->text() != m_bookmark.category())
        b.setField(Bookmark::Category, m_category->text());
    // Importance is read from the rating the record keeps, so both boxes write one value: the
    // one the user changed wins (the rating when both were).
    const bool importanceEdited = m_importance->currentIndex() != m_bookmark.importance();
    // An importance moved from 1 to 3 with the rating untouched writes importance 3. In the other
    // three cases the rating is written, which for two untouched boxes is the value it already
    // had.
    const bool ratingEdited = m_rating->currentIndex() != m_bookmark.rating();
    if (importanceEdited && !ratingEdited)
        b.setField(Bookmark::Importance, m_importance->currentIndex());
    else
        b.setField(Bookmark::Rating, m_rating->currentIndex());
    b.setField(Bookmark::Channel, m_channel->text());
    // The comparison is on plain text, the form in which the editor was filled, so unchanged
    // content leaves the stored field alone.
    if (m_content->toPlainText() != m_bookmark.content())
        b.setField(Bookmark::Content, m_content->toPlainText());
    // A date editor shows an unset date as its earliest one and keeps whole seconds: only a
    // date the user changed is written.
    if (m_created->dateTime() != m_shownCreated)
        b.setField(Bookmark::Created, m_created->dateTime());
    if (m_published->dateTime() != m_shownPublished)
        b.setField(Bookmark::Published, m_published->dateTime());
    return b;
}

void BookmarkEditDialog::accept()
{
    // m_manager is a QPointer and turns null if the manager is destroyed while the dialog is open;
    // OK then only closes.
    if (m_manager) {
        // The original is removed first, so the old and the edited entry, which share one
        // identity, are never in the manager together. currentBookmark() reads only the dialog's
        // own state, so the removal doesn't affect it.
        m_manager->remove(m_bookmark);
        m_manager->addBookmark(currentBookmark());
    }
    OmbrelDialog::accept();
}

void BookmarkEditDialog::titleTextChanged(const QString &text)
{
    m_header->setText(headerText(text));
}
