// What a node of the project tree carries when it is dragged out of the tree: a drag text
// (empty: nothing in the system accepts a dropped node yet) offered under the node formats and
// as plain text.
#pragma once

#include <QMimeData>
#include <QPointer>

class ProjectElement;

class ProjectItemDrag : public QMimeData
{
    Q_OBJECT

public:
    // The formats, as the tree offers them and as other windows look for them.
    static QString itemFormat() { return QStringLiteral("x-brevane/brevane-project-item"); }
    static QString xmlFormat() { return QStringLiteral("brevane.project.xml"); }

    ProjectItemDrag(ProjectElement *element, QObject *source, const QString &name);

    // "x-brevane/brevane-project-item" for the index 0, null for any other.
    static QString format(int index);
    // True for "brevane.project.xml" and "text/plain".
    static bool provides(const QString &format);
    // The drag text as UTF-8, whatever format is asked for.
    QByteArray encodedData(const QString &format) const;

    ProjectElement *element() const { return m_element; }
    QObject *source() const { return m_source; }
    QString dragText() const { return m_text; }

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    ProjectElement *m_element;
    QPointer<QObject> m_source;
    QString m_text;
};
