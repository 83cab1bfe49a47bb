// How a history menu turns a record into a group title, an entry text and a tool tip.
#pragma once

#include "foundation/Bookmark.h"

#include <QString>

class BookmarkPresenter
{
public:
    // Passed as numbers by the start-up code: append only.
    enum Presentation : int {
        TitleWithUrlTip = 0,
        TitleOnly = 1,
        FullUrl = 2,
        ShortPathAndTitle = 3,
        ShortPath = 4,
        SiteHost = 5,
    };

    BookmarkPresenter(Bookmark::Field field, Presentation presentation)
        : m_field(field), m_presentation(presentation)
    {
    }
    virtual ~BookmarkPresenter() = default;

    virtual QString group(const Bookmark &b) const;
    virtual QString entry(const Bookmark &b) const;
    // The URL for TitleWithUrlTip, else a null text (no tip).
    virtual QString tip(const Bookmark &b) const;

    Bookmark::Field field() const { return m_field; }
    Presentation presentation() const { return m_presentation; }

    // The site group of a URL: "<Computer>" for a local file, else "<name> (<host>)" where the
    // name is the host without "www.", its top-level domain, a second-level ".co", ".com",
    // ".org" ... label and the maker's own first label.
    static QString siteName(const QString &url);
    // The maker's own first domain label dropped by siteName ("dravoworks").
    static void setMakerLabel(const QString &label);
    static QString makerLabel();

private:
    Bookmark::Field m_field;
    Presentation m_presentation;
};
