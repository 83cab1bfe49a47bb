#include "PropertySupport.h"

namespace dravo::test {

namespace {

QStringList *capturedWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && capturedWarnings) {
        capturedWarnings->append(text);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

WarningCapture::WarningCapture()
{
    capturedWarnings = new QStringList;
    m_previous = qInstallMessageHandler(captureHandler);
    previousHandler = m_previous;
}

WarningCapture::~WarningCapture()
{
    qInstallMessageHandler(m_previous);
    delete capturedWarnings;
    capturedWarnings = nullptr;
}

QStringList WarningCapture::take()
{
    QStringList result = *capturedWarnings;
    capturedWarnings->clear();
    return result;
}

FakeCatalogue::FakeCatalogue(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
    , m_previous(stringProvider)
{
    stringProvider = this;
}

FakeCatalogue::~FakeCatalogue()
{
    stringProvider = m_previous;
}

QString FakeCatalogue::message(const QString &key) const
{
    asked.append(key);
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? QString() : *it;
}

} // namespace dravo::test
