// The rows of the symbols window: the symbols of one object file, grouped by section, source
// file or type, or in one list sorted by name, narrowed by a filter; their column texts and
// sort order, their text form (export and printing) and their properties; and the item model
// the window's tree view shows.
#pragma once

#include "debugger/ObjectFileInterface.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct SymbolNode {
    // A category holds only its name; a symbol row owns its record.
    QString name;
    std::unique_ptr<SymbolInformation> symbol;
    SymbolNode *parent = nullptr;
    std::vector<std::unique_ptr<SymbolNode>> children;
    bool open = false;
    // A category without an image (made for a symbol type).
    bool folder = false;
    // Where the filter matched in the name, and its length (-1: no mark).
    int matchPosition = -1;
    int matchLength = 0;
    int depth() const;
    bool isCategory() const { return !symbol; }
};

class SymbolRows
{
public:
    enum Grouping { BySection = 0, BySourceFile = 1, ByType = 2, Alphabetical = 3 };
    enum Column { Name = 0, Value, Range, Size, Section, DataType };

    // The optional columns shown, in their order after the name.
    void setColumns(bool value, bool range, bool size, bool section, bool dataType);
    const std::vector<Column> &columns() const { return m_columns; }
    // The list column of an optional column; 0 when it is not shown.
    int position(Column c) const;
    static QString title(Column c);

    // Empties the rows and fills them from the object file (null: no rows). The filter is
    // trimmed and compared in lower case; a non-empty one lists the matching symbols flat.
    void fill(ObjectFileInterface *file, int grouping, const QString &filter);
    void clear();
    // Places one symbol (owned from now on; freed when filtered out or a repeated section).
    void addSymbol(SymbolInformation *symbol);
    // Sorts every level by a list column; categories keep their names' order among themselves.
    void sort(int listColumn, bool ascending);

    const std::vector<std::unique_ptr<SymbolNode>> &top() const { return m_top; }
    int rowCount() const;
    QString text(const SymbolNode &node, int listColumn) const;
    // The two rows' order by a list column: negative, 0 or positive. Addresses and sizes are
    // compared as unsigned numbers, names without regard to case.
    int compare(const SymbolNode &a, const SymbolNode &b, int listColumn) const;
    static QString categoryOfType(int itemType);

    // --- Text form ---
    // One line per row in tree order, closed categories included: each cell padded to its
    // column's widest, the name indented four blanks per depth level and padded to the deepest
    // level, each cell followed by four blanks.
    QStringList exportLines() const;
    // Lines per page of a print area (pixels high, bottom - top + 1) at a line spacing; 0 when
    // less than a line fits (printing is then refused with printAreaTooSmall()).
    static int linesPerPage(int areaHeight, int lineSpacing);
    static int pageCount(int rows, int linesPerPage);
    static QString printAreaTooSmall() { return QStringLiteral("Print area too small"); }
    // The lines of page `page` (0 first).
    QStringList pageLines(int page, int linesPerPage) const;

    // --- Properties of a row: (shown name, value) in the order the properties window lists ---
    static QList<QPair<QString, QString>> properties(const SymbolNode &node);

private:
    SymbolNode *category(const QString &name, bool folder, bool open);
    void walk(const std::function<void(const SymbolNode &)> &visit) const;

    std::vector<Column> m_columns{Value, Range};
    std::vector<std::unique_ptr<SymbolNode>> m_top;
    QHash<QString, SymbolNode *> m_categories;
    // The file being listed, while fill runs (the records of sections it leaves out).
    ObjectFileInterface *m_source = nullptr;
    int m_grouping = BySection;
    QString m_filter;
};

// The item model of the symbols window's tree: one column per list column, the symbol and
// category rows of a SymbolRows. Role SymbolTypeRole gives a symbol's item type and access
// (type | access << 16; 0 for a category), MatchRole the filter mark as QPoint(position,
// length).
class SymbolsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum { SymbolTypeRole = Qt::UserRole + 1, MatchRole, FolderRole };
    explicit SymbolsModel(QObject *parent = nullptr);

    SymbolRows &rows() { return m_rows; }
    // Refills, and sorts by name ascending.
    void fill(ObjectFileInterface *file, int grouping, const QString &filter);
    void setColumns(bool value, bool range, bool size, bool section, bool dataType);
    SymbolNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const SymbolNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    SymbolRows m_rows;
};
