// The two status-bar icons that say something newer exists: a newer release of the product
// (from the maker's release index) and newer versions of installed support packages. Both stay
// hidden until an update is known and act on a mouse press.
#pragma once

#include "ide/packages/ReleaseCheck.h"

#include <QLabel>

#include <functional>

class OmbrelUpdateIcon : public QLabel
{
    Q_OBJECT

public:
    // A hidden child of the parent showing the update-available picture.
    explicit OmbrelUpdateIcon(QWidget *parent);

    void setUpdateAvailable(bool available) { setVisible(available); }

public slots:
    virtual void refresh() = 0;

protected:
    // Any button.
    virtual void clicked() = 0;
    void mousePressEvent(QMouseEvent *event) override;
};

class ReleaseUpdateIcon : public OmbrelUpdateIcon
{
    Q_OBJECT

public:
    // showPage opens the release's download page (the main window's link handling).
    ReleaseUpdateIcon(QWidget *parent, std::function<void(const QString &url)> showPage);

    QString updateUrl() const { return m_check.updateUrl(); }
    ReleaseCheck &check() { return m_check; }
    // Where the index is fetched from (the maker's by default; tests serve their own).
    void setIndexUrl(const QString &url) { m_indexUrl = url; }

public slots:
    // Hides the icon and fetches the index into the user data directory through the package
    // system's downloads; a matching release shows the icon when it arrives. Nothing without
    // the package system.
    void refresh() override;

signals:
    void newReleaseReady(const QString &url);

protected:
    void clicked() override;

private:
    ReleaseCheck m_check;
    QString m_indexUrl = ReleaseCheck::defaultIndexUrl();
    std::function<void(const QString &)> m_showPage;
};

class PackageUpdateIcon : public OmbrelUpdateIcon
{
    Q_OBJECT

public:
    // updatePackages opens the package manager on the updates (the main window's command).
    PackageUpdateIcon(QWidget *parent, std::function<void()> updatePackages);

public slots:
    // Shown exactly when an installed package has a newer version in the package list.
    void refresh() override;

protected:
    void clicked() override;

private:
    std::function<void()> m_updatePackages;
};
