// The word index as an item model: one row per word in index order, the word in column 0. The
// contents window keeps the index on a page of its own that is never raised, so a view over
// this model costs nothing per word.
#pragma once

#include <QAbstractListModel>

class HelpIndex;

class HelpIndexModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit HelpIndexModel(HelpIndex &index, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Call around every change of the index.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

private:
    HelpIndex &m_index;
};
