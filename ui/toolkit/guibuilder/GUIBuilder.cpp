#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "foundation/Seams.h"

#include <QDir>
#include <QDomNodeList>
#include <QMessageBox>
#include <QApplication>

GUIBuilder *guiBuilder = nullptr;

// The GUI definition the IDE's start-up loads (its step "GUI definition").
DRAVO_SEAM("guiBuilder", "GUI definition",
           "the window has no menus, toolbars or commands of the GUI definition, and a changed setting "
           "reaches none of them",
           [] { return guiBuilder != nullptr; });


namespace {

// The object registry: every registration under a name, oldest first. An entry whose object
// has been destroyed reads as null and is skipped, so a lookup never hands out a dangling
// pointer.
QHash<QString, QList<QPointer<QObject>>> &registry()
{
    static QHash<QString, QList<QPointer<QObject>>> objects;
    return objects;
}

// The catalogue text of an element: the character data of its first child when that is text,
// the empty text for an empty element, null when it begins with a child element.
QString elementText(const QDomElement &element)
{
    const QDomNode first = element.firstChild();
    if (first.isNull())
        return QStringLiteral("");
    if (first.isText())
        return first.toText().data();
    return QString();
}

// What QColor makes of a colour name or #rrggbb text, invalid for anything else (without the
// warning QColor gives for an unknown name).
QColor colorFromText(const QString &text)
{
    return QColor::isValidColorName(text) ? QColor::fromString(text) : QColor();
}

QDomElement firstElement(const QDomDocument &document, const QString &tag)
{
    return document.elementsByTagName(tag).item(0).toElement();
}

} // namespace

QString GUIStringProvider::message(const QString &key) const
{
    return guiBuilder ? guiBuilder->message(key) : QString();
}

GUIBuilder::GUIBuilder()
{
    static GUIStringProvider provider;
    stringProvider = &provider;
}

GUIBuilder::~GUIBuilder() = default;

bool GUIBuilder::load(const QString &path, bool /*flag*/)
{
    QString error;
    int line = 0;
    int column = 0;
    if (!m_preprocessor.load(path, QString(), false, error, &line, &column)) {
        m_errorText = QStringLiteral("'%1': cannot load the GUI definition").arg(QDir::toNativeSeparators(path));
        if (!error.isEmpty())
            m_errorText += QStringLiteral(": ") + error;
        if (line > 0)
            m_errorText += QStringLiteral(" at line %1, column %2").arg(line).arg(column);
        return false;
    }
    m_errorText.clear();
    const QDomDocument &document = m_preprocessor.document;

    const QDomNodeList schemes = document.elementsByTagName(QStringLiteral("colorscheme"));
    for (int i = 0; i < schemes.size(); ++i) {
        const QDomElement scheme = schemes.item(i).toElement();
        if (scheme.attribute(QStringLiteral("name")) != u"Office 2007")
            continue;
        for (QDomElement child = scheme.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == u"color")
                m_colors.insert(child.attribute(QStringLiteral("name")),
                                colorFromText(child.attribute(QStringLiteral("value"))));
            else if (tag == u"class")
                m_classElements.append(child);
            else if (tag == u"element")
                m_widgetElements.append(child);
        }
    }
    // The key scheme is read second, so its entries win over the message scheme's.
    readScheme(firstElement(document, QStringLiteral("messagescheme")));
    readScheme(firstElement(document, QStringLiteral("keyscheme")));
    indexDefinitions();
    return true;
}

namespace {

// Visits the node, its following siblings and all their descendants depth first in document
// order until visit returns true; an explicit walk, so a deeply nested file cannot exhaust the
// stack.
template <typename Visit>
void walkDocumentOrder(QDomNode node, Visit visit)
{
    int depth = 0;
    while (!node.isNull()) {
        if (node.isElement() && visit(node.toElement()))
            return;
        if (node.hasChildNodes()) {
            node = node.firstChild();
            ++depth;
            continue;
        }
        while (depth > 0 && node.nextSibling().isNull()) {
            node = node.parentNode();
            --depth;
        }
        node = node.nextSibling();
    }
}

bool isDefinition(const QDomElement &element)
{
    return element.tagName().startsWith(QLatin1String("define"));
}

} // namespace

void GUIBuilder::indexDefinitions()
{
    // Context menus are populated by name each time they open: one walk now, not one per open.
    m_definitions.clear();
    walkDocumentOrder(m_preprocessor.document, [this](const QDomElement &element) {
        if (isDefinition(element)) {
            const QString name = element.attribute(QStringLiteral("name"));
            if (!m_definitions.contains(name))
                m_definitions.insert(name, element);
        }
        return false;
    });
}

void GUIBuilder::readScheme(const QDomElement &scheme)
{
    for (QDomElement item = scheme.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.tagName() != u"item")
            continue;
        const QString prefix = item.attribute(QStringLiteral("name")) + QLatin1Char('.');
        for (QDomElement entry = item.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement())
            m_messages.insert(prefix + entry.tagName(), elementText(entry));
    }
}

int GUIBuilder::loadAtStartup(const QString &rootDirectory,
                              const std::function<void(const QString &)> &report)
{
    if (load(rootDirectory + QStringLiteral("/bin/ombrel.xml"), true))
        return 0;
    if (report)
        report(m_errorText);
    else
        QMessageBox::critical(nullptr, QApplication::applicationName(), m_errorText);
    return 1;
}

QString GUIBuilder::message(const QString &key) const
{
    return m_messages.value(key);
}

QColor GUIBuilder::lookupColor(const QString &name) const
{
    const auto it = m_colors.constFind(name);
    if (it != m_colors.constEnd())
        return *it;
    return colorFromText(name);
}

OmbrelLinearGradient GUIBuilder::lookupGradient(const QString &text)
{
    const auto cached = m_gradients.constFind(text);
    if (cached != m_gradients.constEnd())
        return *cached;
    OmbrelLinearGradient gradient;
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList fields = part.split(QLatin1Char('='));
        const QString key = fields.value(0);
        const QString value = fields.size() > 1 ? fields[1] : QString();
        const QColor color = lookupColor(value);
        const QChar first = key.isEmpty() ? QChar() : key[0];
        if (first == u'a') {
            gradient.setColorAt(OmbrelLinearGradient::BorderAll, color);
        } else if (first == u't') {
            gradient.setColorAt(OmbrelLinearGradient::BorderTop, color);
        } else if (first == u'b') {
            gradient.setColorAt(OmbrelLinearGradient::BorderBottom, color);
        } else if (first == u'l') {
            gradient.setColorAt(OmbrelLinearGradient::BorderLeft, color);
        } else if (first == u'r') {
            gradient.setColorAt(OmbrelLinearGradient::BorderRight, color);
        } else {
            bool ok = false;
            const float position = key.toFloat(&ok);
            if (ok && color.isValid())
                gradient.setColorAt(position, color);
        }
    }
    m_gradients.insert(text, gradient);
    return gradient;
}

QDomElement GUIBuilder::widgetColorElement(const QString &name) const
{
    for (const QDomElement &e : m_widgetElements)
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    return QDomElement();
}

QDomElement GUIBuilder::classColorElement(const QString &name) const
{
    for (const QDomElement &e : m_classElements)
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    return QDomElement();
}

QDomElement GUIBuilder::findElement(const QDomNode &start, const QString &name) const
{
    if (start == m_preprocessor.document)
        return m_definitions.value(name);
    QDomElement found;
    walkDocumentOrder(start, [&](const QDomElement &element) {
        if (isDefinition(element) && element.attribute(QStringLiteral("name")) == name) {
            found = element;
            return true;
        }
        return false;
    });
    return found;
}

QStringList GUIBuilder::iterateAndCollect(const QString &tagName) const
{
    QStringList names;
    const QDomNodeList elements = m_preprocessor.document.elementsByTagName(tagName);
    for (int i = 0; i < elements.size(); ++i) {
        const QString name = elements.item(i).toElement().attribute(QStringLiteral("name"));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString GUIBuilder::baseName(const QString &objectName)
{
    const qsizetype colon = objectName.indexOf(QLatin1Char(':'));
    return colon < 0 ? objectName : objectName.left(colon);
}

void GUIBuilder::registerObject(QObject *object, const QString &name)
{
    if (!object)
        return;
    QList<QPointer<QObject>> &entries = registry()[name];
    entries.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    entries.append(object);
}

void GUIBuilder::registerObject(QObject *object)
{
    if (object)
        registerObject(object, baseName(object->objectName()));
}

QObject *GUIBuilder::findObject(const QString &name)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        return nullptr;
    for (auto entry = it->crbegin(); entry != it->crend(); ++entry)
        if (*entry)
            return entry->data();
    return nullptr;
}
