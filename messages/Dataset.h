#pragma once

#include "DateTimeValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tessaro {

/// A failure of a dataset operation: unknown field, wrong state, bad layout.
class EDatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit EDatasetError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// The kind of a column; it decides how values are stored, compared and shown.
enum class FieldType {
    Boolean,
    SmallInt,
    Integer,
    Word,
    LargeInt,
    Float,
    Currency,
    Bcd,
    Date,
    DateTime,
    String,
    Memo,
    AutoInc,
};

bool IsTextType(FieldType type);
bool IsIntegerType(FieldType type); // SmallInt, Integer, Word, AutoInc
bool IsNumericType(FieldType type); // integers, LargeInt, Float, Currency, Bcd

/// One column of a layout.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // informative only: text columns are never cut
};

/// Case-insensitive, locale-aware ordering of two texts (negative, zero, positive).
int CompareTextLocale(const QString& a, const QString& b);

class Dataset;

/// A column of a dataset, read and written at the dataset's current row (or the row that a filter
/// predicate is testing). Owned by its dataset; references stay valid while the dataset lives.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const QString& FieldName() const;
    FieldType DataType() const;
    int Size() const;
    /// Position of the column in the layout, from 0.
    int Index() const { return m_index; }

    bool IsNull() const;
    /// The stored value: bool, int, qint64, double, QDate, QDateTime (UTC carrier) or QString; invalid when
    /// null.
    QVariant Value() const;
    /// The value as it was read (loaded rows); null for rows appended in memory.
    QVariant OldValue() const;

    /// The display text: "" for null, "True"/"False", decimals without trailing zeros,
    /// "yyyy-MM-dd" for dates and "yyyy-MM-dd HH:mm:ss" for date-times.
    QString AsString() const;
    /// Null and blank text give 0; numbers are rounded half away from zero; unreadable text raises
    /// EConvertError.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    /// Null gives "0"; text is read as a date or date-time, unreadable text raises EConvertError.
    TDateTime AsDateTime() const;
    /// Numbers: non-zero; text: "True"/"False"/a number, case-insensitive; null gives false.
    bool AsBoolean() const;

    // Writing needs the dataset in Edit or Insert state. Values are converted to the column's kind;
    // blank text and invalid QVariants make the field null.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    /// "0" makes the field null.
    void SetAsDateTime(const TDateTime& value);
    void SetAsBoolean(bool value);
    void Clear();

private:
    friend class Dataset;
    Field(Dataset* owner, int index) : m_owner(owner), m_index(index) {}

    Dataset* m_owner;
    int m_index;
};

enum class DatasetState { Browse, Edit, Insert };

/// What changed, for views over a dataset.
enum class DatasetEvent {
    LayoutChanged, // columns added or the layout replaced
    DataChanged,   // rows added, removed or reordered, filter switched, many rows at once
    RecordChanged, // the values of one row were posted (row = its record number - 1)
    Scrolled,      // the current row moved (row = its record number - 1, -1 when none)
};

struct LocateOptions {
    bool caseInsensitive = true;
    bool partialKey = false; // text keys match when the field starts with the sought text
};

/// A detached in-memory table: typed columns, rows of values with the values as read,
/// a cursor, sorting, locating and a predicate filter. Not shared between threads while in use.
class Dataset {
public:
    using FilterPredicate = std::function<bool(const Dataset&)>;
    using Listener = std::function<void(DatasetEvent event, int row)>;

    /// An empty dataset without columns; a dataset is always open.
    Dataset();
    /// An empty dataset with these columns.
    explicit Dataset(const std::vector<FieldDef>& layout);
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Layout
    /// Adds a column (null in every existing row); the dataset must be in Browse state.
    Field& AddField(const QString& name, FieldType type, int size = 0);
    /// Replaces columns and rows by an empty table of this layout.
    void SetLayout(const std::vector<FieldDef>& layout);
    std::vector<FieldDef> Layout() const;
    /// A new, empty dataset with the same columns.
    std::unique_ptr<Dataset> CloneLayout() const;
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& Fields(int index);
    const Field& Fields(int index) const;
    /// Raises EDatasetError "Field 'name' not found" when missing; the name is matched without regard to
    /// case.
    Field& FieldByName(const QString& name);
    const Field& FieldByName(const QString& name) const;
    /// nullptr when missing.
    Field* FindField(const QString& name);
    const Field* FindField(const QString& name) const;
    int FieldIndex(const QString& name) const; // -1 when missing
    QStringList FieldNames() const;

    // State
    DatasetState State() const { return m_state; }
    /// Drops every row (and a pending edit) and keeps the columns.
    void EmptyDataSet();

    // Cursor (over the rows that the filter lets through)
    void First();
    void Last();
    void Next();
    void Prior();
    /// Moves by n rows, stopping at either end; returns how far it moved.
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const { return static_cast<int>(m_view.size()); }
    /// 1-based number of the current row; 0 when there is none (or while appending).
    int RecNo() const;
    /// Moves to the row with this 1-based number; out-of-range numbers raise EDatasetError.
    void SetRecNo(int recNo);

    // Editing
    /// Posts a pending edit, then starts a new row at the end (Insert state); its fields are null.
    void Append();
    /// Starts editing the current row; on an empty dataset starts a new row as Append does.
    void Edit();
    /// Stores the pending row; a new row is kept at the end and becomes current.
    void Post();
    /// Drops the pending changes; a new row is forgotten.
    void Cancel();
    /// Removes the current row; the next row becomes current. Without a next row the last row becomes
    /// current and Eof is set, so "while not Eof: delete or next" walks end cleanly.
    void Delete();
    /// Append, set the values by position (missing values stay null) and Post.
    void AppendRecord(const QVariantList& values);
    /// Adds a row as read from a source: its values are also its old values. No state change is needed.
    void LoadRecord(const QVariantList& values);
    /// Removes every row for which the predicate (evaluated as a filter) holds; returns how many.
    int DeleteWhere(const FilterPredicate& predicate);
    /// Makes the current values of every row for which the predicate holds its old values (as if just
    /// read); returns how many. The cursor stays where it was.
    int AcceptValuesWhere(const FilterPredicate& predicate);

    // Ordering and search
    /// Sorts the rows by the fields in order ("A;B", "," accepted; a name may end with " DESC").
    /// Text compares case-insensitively in locale order, numbers and dates by value, null first.
    /// The cursor goes to the first row.
    void Sort(const QString& fieldNames);
    QString SortFields() const { return m_sortFields; }
    /// Finds the first row (in view order) whose fields equal the values; moves there and returns
    /// true, else leaves the cursor and returns false. Fields are "A;B"; one value per field.
    bool Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});

    // Filter
    /// The predicate sees the dataset positioned on the row it tests; field reads give that row.
    void SetFilter(FilterPredicate predicate);
    /// The predicate set last (empty when none), so that a caller can narrow it and put it back.
    const FilterPredicate& Filter() const { return m_filter; }
    /// Switches the filter on or off; the cursor goes to the first row.
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }

    // Views
    /// While disabled (nested counts), no notification goes out; re-enabling sends one DataChanged.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    /// Registers a listener; the id removes it again.
    int AddListener(Listener listener);
    void RemoveListener(int id);

    /// Value of a column in the row shown at view position `row` (0-based), for views.
    QVariant ValueAt(int row, int column) const;

    /// A number that changes whenever a row's values, the rows, their order or the columns change (never
    /// when only the cursor moves), unique among all datasets of the process: a look-up index built over
    /// the rows holds while the number stays the same.
    quint64 Revision() const { return m_revision; }

private:
    friend class Field;

    // Cells are kept by column, typed. A text column keeps the characters of all its rows in one buffer
    // and each row's place in it (a row repeating the row above shares its characters); every other
    // kind keeps one 8-byte number per row (Boolean and integers as themselves, Date as its Julian
    // day, DateTime as UTC milliseconds since the epoch).
    union Number {
        qint64 whole;
        double real;
    };
    struct Span {
        std::uint32_t offset = 0;
        std::int32_t length = 0; // -1: a null text in a cell that is not null
    };
    struct Column {
        std::vector<char16_t> chars;
        std::vector<Span> spans;
        std::size_t deadChars = 0; // characters of texts overwritten or removed since the last compaction
        std::vector<Number> number;
        std::vector<std::uint8_t> null;
        QStringView view(std::size_t row) const;
        Span append(QStringView text);
        void release(std::size_t row) {
            deadChars += static_cast<std::size_t>(std::max(0, spans[row].length));
        }
        void compactIfWasteful();
    };
    // One cell outside the columns: the pending row's.
    struct Cell {
        QString text;
        Number number{0};
        bool null = true;
    };
    // A row's values as read. Loaded rows hold them once, in their cells, until they are edited; rows
    // appended in memory have none (all null); only edited loaded rows keep a copy.
    struct Original {
        std::unique_ptr<std::vector<QVariant>> values;
        bool inCells = false;
        QVariant at(const Dataset& owner, int row, int column) const;
    };
    // Where a field reads now.
    struct CellRef {
        const Column* column = nullptr; // with `row`: a stored cell
        int row = -1;
        const Cell* pending = nullptr; // the pending row's cell
        bool isNull() const { return pending ? pending->null : (!column || column->null[row] != 0); }
        QString text() const;
        Number number() const { return pending ? pending->number : column->number[row]; }
    };

    void touch();
    void checkBrowse(const char* operation) const;
    void rebuildFields();
    void rebuildView();
    bool passes(int rowIndex) const;
    void positionAt(int viewPos);
    void notify(DatasetEvent event, int row);
    CellRef cellOf(int column) const;
    QVariant valueOf(int column) const;
    QVariant oldValueOf(int column) const;
    QVariant storedValue(int row, int column) const;
    QVariant cellValue(const CellRef& cell, FieldType type) const;
    Cell& pendingCell(int column);
    void setValueOf(int column, const QVariant& value);
    static void assign(Cell& cell, FieldType type, const QVariant& value);
    void setTextOf(int column, const QString& value);
    void storeRow(std::vector<Cell>& cells);
    void writeRow(int row, std::vector<Cell>& cells);
    void readRow(int row, std::vector<Cell>& cells) const;
    std::vector<QVariant> rowValues(int row) const;
    void eraseRow(int row);
    void keepRows(const std::vector<char>& keep);
    void reorderRows(const std::vector<int>& order);
    int rowCount() const { return static_cast<int>(m_original.size()); }
    std::vector<int> resolveFields(const QString& fieldNames) const;

    std::vector<FieldDef> m_defs;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_byName; // lower-case name -> column
    std::vector<Column> m_columns;
    std::vector<Original> m_original; // one per stored row
    std::vector<int> m_view;          // row indices in view order
    int m_pos = -1;                   // index into m_view
    bool m_eof = true;
    bool m_bof = true;
    DatasetState m_state = DatasetState::Browse;
    std::vector<Cell> m_buffer; // the pending row in Edit or Insert state
    Original m_bufferOriginal;
    mutable int m_probe = -1; // row under test by the filter predicate
    FilterPredicate m_filter;
    bool m_filtered = false;
    QString m_sortFields;
    int m_disableCount = 0;
    std::vector<qint64> m_autoIncNext; // per column, for AutoInc columns
    int m_nextListenerId = 1;
    std::vector<std::pair<int, Listener>> m_listeners;
    quint64 m_revision = 0;
};

/// Remembers a dataset's filter and whether it is on, and puts both back however the scope is left.
class TFilterScope {
public:
    explicit TFilterScope(Dataset& AData)
        : FData(AData), FPredicate(AData.Filter()), FFiltered(AData.Filtered()) {}
    ~TFilterScope();
    TFilterScope(const TFilterScope&) = delete;
    TFilterScope& operator=(const TFilterScope&) = delete;

    /// The filter in force when the scope began, or nothing when it was off.
    Dataset::FilterPredicate Previous() const { return FFiltered ? FPredicate : Dataset::FilterPredicate(); }
    /// Shows the rows APredicate keeps until the scope ends; nothing shows every row.
    void Show(const Dataset::FilterPredicate& APredicate);

private:
    Dataset& FData;
    Dataset::FilterPredicate FPredicate;
    bool FFiltered;
    bool FPredicateChanged = false;
};

/// Converts a value to the stored form of a column kind; raises EConvertError when it cannot.
QVariant ConvertToFieldType(const QVariant& value, FieldType type);

} // namespace tessaro
