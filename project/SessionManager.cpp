#include "project/SessionManager.h"

#include "project/SessionObject.h"
#include "project/SessionOpenFile.h"

#include "foundation/QTxFiles.h"
#include "foundation/Release.h"
#include "foundation/XmlObject.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

SessionManager::SessionManager(SessionWindow *window)
    : m_window(window)
{
}

void SessionManager::registerObject(SessionObject *object, const QString &name)
{
    m_objects.insert(name, object);
}

void SessionManager::unregisterObject(SessionObject *object)
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it.value() == object) {
            m_objects.erase(it);
            return;
        }
    }
}

QString SessionManager::getSessionFileId()
{
    QString id = QString::fromUtf8(Get_OMBREL_BRANDING()) + QStringLiteral(" Session File");
    id.replace(QRegularExpression(QStringLiteral("\\s")), QStringLiteral("_"));
    return id;
}

QByteArray SessionManager::toBytes()
{
    QDomDocument document(getSessionFileId());
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement session = document.createElement(QStringLiteral("session"));
    document.appendChild(session);

    QObject *front = m_window ? m_window->currentCodeEditor() : nullptr;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        QDomElement element = document.createElement(it.key());
        session.appendChild(element);
        it.value()->saveSession(document, element);
    }

    QDomElement files = document.createElement(QStringLiteral("Files"));
    session.appendChild(files);
    if (m_window) {
        const QList<QObject *> editors = m_window->editorList();
        for (QObject *editor : editors) {
            const QString path = m_window->editorFilePath(editor);
            if (path.isEmpty())
                continue;
            SessionOpenFile record;
            SessionWindow::CodeEditorState state;
            if (m_window->codeEditorState(editor, state)) {
                record.setX(state.x);
                record.setY(state.y);
                record.setTop(state.top);
                record.setLeft(state.left);
                record.setDebugPath(QDir::toNativeSeparators(state.debugPath));
                record.setSelected(editor == front ? 1 : 0);
                record.setUseTextEdit(state.kind == 0 ? 1 : 0);
            } else if (m_window->isBinaryEditor(editor)) {
                record.setUseBinaryEdit(1);
            }
            record.setPath(QDir::toNativeSeparators(path));
            // The record's own properties, then its object base's one: the name.
            QDomElement element;
            XmlObject::store(document, files, &record, element, "SessionOpenFile");
            element.setAttribute(QStringLiteral("name"), record.objectName());
        }
        if (QObject *properties = m_window->sessionProperties()) {
            QDomElement element;
            XmlObject::store(document, session, properties, element, m_window->sessionPropertiesStopClass());
        }
    }
    return document.toByteArray(1);
}

bool SessionManager::save(const QString &path)
{
    m_error.clear();
    const QByteArray bytes = toBytes();
    // A failure at any step leaves the old session file as it was.
    return QTx::saveFile(path, bytes, &m_error);
}

namespace {

// Older session files were written as Latin-1 without an XML declaration; files with one
// say their encoding in it.
bool parseSession(const QByteArray &bytes, QDomDocument &document, QString &error)
{
    QString message;
    int line = 0;
    int column = 0;
    const bool declared = bytes.trimmed().startsWith("<?xml") || bytes.startsWith("\xEF\xBB\xBF");
    // A nest deeper than any session holds is refused before a tree is built: the DOM takes
    // half a minute over a file nested 100,000 deep, the stream reader a moment.
    {
        QXmlStreamReader scan;
        if (declared)
            scan.addData(bytes);
        else
            scan.addData(QString::fromLatin1(bytes));
        int depth = 0;
        while (!scan.atEnd() && !scan.hasError()) {
            const QXmlStreamReader::TokenType token = scan.readNext();
            if (token == QXmlStreamReader::StartElement && ++depth > SessionManager::maxDepth) {
                error = QStringLiteral("%1: elements nested deeper than %2 levels (column %3)")
                            .arg(scan.lineNumber())
                            .arg(SessionManager::maxDepth)
                            .arg(scan.columnNumber());
                return false;
            }
            if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }
    bool ok;
    if (declared)
        ok = document.setContent(bytes, &message, &line, &column);
    else
        ok = document.setContent(QString::fromLatin1(bytes), &message, &line, &column);
    if (!ok)
        error = QStringLiteral("%1: %2 (column %3)").arg(line).arg(message).arg(column);
    return ok;
}

// The elements of a file cut short, up to where it ends, as a document whose open elements are
// closed there: what a truncated session still tells is kept. False (nothing kept) for a file
// damaged otherwise.
bool salvageSession(const QByteArray &bytes, QDomDocument &document)
{
    const bool declared = bytes.trimmed().startsWith("<?xml") || bytes.startsWith("\xEF\xBB\xBF");
    QXmlStreamReader reader;
    if (declared)
        reader.addData(bytes);
    else
        reader.addData(QString::fromLatin1(bytes));
    document = QDomDocument(SessionManager::getSessionFileId()); // (a named one: the default is null)
    QDomNode current = document;
    int depth = 0;
    const int maxDepth = SessionManager::maxDepth;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError() || depth > maxDepth)
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            QDomElement element = document.createElement(reader.name().toString());
            for (const QXmlStreamAttribute &a : reader.attributes())
                element.setAttribute(a.qualifiedName().toString(), a.value().toString());
            current = current.appendChild(element);
        } else if (token == QXmlStreamReader::EndElement && depth > 0) {
            --depth;
            current = current.parentNode();
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace() && depth > 0) {
            current.appendChild(document.createTextNode(reader.text().toString()));
        }
    }
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

} // namespace

bool SessionManager::load(const QString &path)
{
    m_error.clear();
    m_loadProblem.clear();
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
        it.value()->resetSession();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot open ") + path + QStringLiteral(" for reading.");
        return false;
    }
    if (file.size() > maxFileSize) {
        m_error = QStringLiteral("'%1': the session file is larger than %2 bytes").arg(path).arg(maxFileSize);
        return false;
    }
    const QByteArray bytes = file.read(maxFileSize + 1);
    file.close();
    QDomDocument document;
    QString parseError;
    if (!parseSession(bytes, document, parseError)) {
        m_error = path + u':' + parseError;
        // A file cut short restores what it holds; the damaged file is kept under a name no
        // save writes, before the session is saved again over it, and the user is told.
        const bool cut = salvageSession(bytes, document)
            && !document.firstChildElement(QStringLiteral("session")).isNull();
        const QString kept = QTx::keepDamagedCopy(path);
        m_loadProblem = QStringLiteral("The session file is damaged: %1. ").arg(m_error)
                        + (cut ? QStringLiteral("What could be read of it was restored; ")
                               : QStringLiteral("Nothing of it was restored; "))
                        + (kept.isEmpty() ? QStringLiteral("no copy of the damaged file could be kept.")
                                          : QStringLiteral("the damaged file was kept as %1.").arg(kept));
        if (!cut)
            return false;
    }

    QDomElement session = document.firstChildElement(QStringLiteral("session"));
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        QDomElement element = session.firstChildElement(it.key());
        it.value()->loadSession(document, element);
    }
    if (!m_window)
        return true;

    if (QObject *properties = m_window->sessionProperties()) {
        const QDomElement element =
            session.firstChildElement(QString::fromLatin1(properties->metaObject()->className()));
        if (!element.isNull())
            XmlObject::restore(document, element, properties);
    }

    QObject *selected = nullptr;
    int entries = 0;
    const QDomElement files = session.firstChildElement(QStringLiteral("Files"));
    for (QDomNode n = files.firstChild(); !n.isNull() && entries < maxOpenFiles; n = n.nextSibling()) {
        const QDomElement element = n.toElement();
        if (element.isNull())
            continue;
        ++entries;
        SessionOpenFile record;
        XmlObject::restore(document, element, &record);
        if (record.getPath().isEmpty() || !QFileInfo::exists(record.getPath()))
            continue;
        QObject *editor = nullptr;
        if (record.useBinaryEdit()) {
            editor = m_window->openBinaryFile(record.getPath());
        } else if (record.useTextEdit()) {
            editor = m_window->openTextFile(record.getPath(), record.getCodecName());
            SessionWindow::CodeEditorState state;
            if (editor && m_window->codeEditorState(editor, state)) {
                state.x = record.getX();
                state.y = record.getY();
                state.top = record.getTop();
                state.left = record.getLeft();
                state.debugPath = record.getDebugPath();
                m_window->restoreCodeEditor(editor, state);
            }
        } else {
            editor = m_window->openFile(record.getPath());
        }
        if (record.isSelected() && editor)
            selected = editor;
    }
    if (selected)
        m_window->focusEdit(selected);
    return true;
}

void SessionManager::clear()
{
    if (!m_window)
        return;
    m_window->clearBreakpoints();
    m_window->clearVariables();
}
