/*
 * Points the running program at another directory by building a program path inside it, remembers
 * the old directory, and restores it on destruction.
 */
#include "BuildCatalogueSupport.h"

#include "foundation/QTxHost.h"

#include <QFile>

ProgramDirectory::ProgramDirectory(const QString &directory)
    : m_previous(QTx::applicationDirectory())
{
    QTx::setApplicationPath(QFile::encodeName(directory + QStringLiteral("/dravoombrel")).constData(), 0);
}

ProgramDirectory::~ProgramDirectory()
{
    QTx::setApplicationPath(QFile::encodeName(m_previous + QStringLiteral("/dravoombrel")).constData(), 0);
}
