/*
 * Presents the word index to item views as a flat list that keeps no rows of its own: each call
 * reads the index as it is at that moment.
 */
#include "ide/help/model/HelpIndexModel.h"

#include "ide/help/model/HelpIndex.h"

HelpIndexModel::HelpIndexModel(HelpIndex &index, QObject *parent) : QAbstractListModel(parent), m_index(index) {}

int HelpIndexModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_index.size();
}

QVariant HelpIndexModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_index.size() || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_index.at(index.row()).word;
    // The index's at() first completes page references that were kept back, so the number includes
    // them.
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1 pages").arg(m_index.at(index.row()).pages.size());
    return QVariant();
}

QVariant HelpIndexModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Word");
    return QVariant();
}
