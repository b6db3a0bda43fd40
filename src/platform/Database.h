#pragma once
// The encrypted game database ("game.data") and its record sets. This is the only code in the
// game that speaks SQLCipher's C API; everything else goes through these classes.
//
// - A connection is opened with a key and never creates a file: only an existing, readable,
//   correctly keyed database with at least one table counts as connected.
// - Every value that comes from outside the code reaches SQL as a bound parameter (SqlValue):
//   doubles as doubles (they come back bit for bit), booleans as 1 and 0.
// - A record set holds its statement and reads rows one at a time; it releases the statement when
//   it is destroyed, so let it go before dropping or altering a table it reads.
// - A statement text is prepared once: the connection keeps the statements of the texts it ran
//   last and runs them again for the same text with new values.
// - A NULL column reads as "", 0 or false; asking for a column the row does not have throws
//   MissingColumnError.
// - A read that fails is never taken for the end of the rows: a step that fails (a damaged
//   page, a file another program holds) throws ReadError, naming the table and the cause. A
//   select whose text does not fit the file (a table or column it lacks) gives nullptr instead,
//   so that a caller can tell a missing table from a damaged one.
// - Statements outside a transaction are committed as they run. A Database::Transaction groups
//   statements so that either all of them or none are written; transactions nest, and only the
//   outermost one commits to the file. The outermost one takes the file's write lock when it
//   begins, so that what it reads stays true until it commits, even with another program
//   writing to the same file.
// - A database that another program is writing is waited for (up to kBusyWaitMilliseconds)
//   before an operation gives up as busy.
// - ErrorMessage() is the database's own text, for the debug log; ErrorForPlayer() says the
//   same in words a player can act on.
//
// Used by the user-interface thread only; nothing here is locked.

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3_stmt;

// A value handed to or read from SQL: NULL, integer, double or text. Pass booleans as bool (they
// become 1 or 0) and 32-bit integers as they are.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// A failure of the database layer that the caller did not ask to have answered by a flag.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& what) : std::runtime_error(what) {}
};

// A column that the current row does not have.
class MissingColumnError : public DatabaseError {
public:
    explicit MissingColumnError(const std::string& column)
        : DatabaseError("No column named " + column), m_column(column) {}
    // The name asked for.
    const std::string& Column() const { return m_column; }

private:
    std::string m_column;
};

// Rows that could not be read: a damaged page, a file that another program holds, an I/O error.
// what() names the table and the database's own cause, for the log and for messages that say
// what is damaged; ForPlayer() says why in words a player can act on ("game.data is damaged.").
class ReadError : public DatabaseError {
public:
    ReadError(std::string table, int code, const std::string& cause, std::string forPlayer)
        : DatabaseError(SubjectOf(table) + " cannot be read (" + cause + ")"),
          m_table(std::move(table)), m_code(code), m_forPlayer(std::move(forPlayer))
    {
    }
    // The game's table that could not be read; empty when it was the file's own list of its
    // tables (or a query of no one table).
    const std::string& Table() const { return m_table; }
    // What could not be read, for a sentence: "the table Orders", "the file's list of its tables".
    std::string Subject() const { return SubjectOf(m_table); }
    // SQLite's result code (SQLITE_CORRUPT, SQLITE_BUSY, ...).
    int Code() const { return m_code; }
    const std::string& ForPlayer() const { return m_forPlayer; }

private:
    static std::string SubjectOf(const std::string& table)
    {
        return table.empty() ? "the file's list of its tables" : "the table " + table;
    }

    std::string m_table;
    int m_code = 0;
    std::string m_forPlayer;
};

// One column of the current row, read in the form the caller asks for. NULL reads as 0, 0.0, ""
// and false; text is read as a number the way SQL does (its leading number, else 0), and as a
// boolean "true"/"false" in any case or a number other than 0.
class FieldValue {
public:
    FieldValue() = default;
    explicit FieldValue(SqlValue value) : m_value(std::move(value)) {}
    // Builds the value in place (a column read straight into its field).
    template <class T, class... Args>
    FieldValue(std::in_place_type_t<T> type, Args&&... args) : m_value(type, std::forward<Args>(args)...)
    {
    }

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // The game's integers are 32-bit: a real is truncated toward zero, a larger value saturates.
    int32_t IntegerValue() const;
    int64_t Int64Value() const;
    double DoubleValue() const;
    std::string StringValue() const;
    bool BooleanValue() const;
    const SqlValue& Value() const { return m_value; }

private:
    SqlValue m_value;
};

// A new row of named values, for Database::InsertRecord.
class DatabaseRecord {
public:
    void Column(const std::string& name, SqlValue value);
    const std::vector<std::pair<std::string, SqlValue>>& Columns() const { return m_columns; }

private:
    std::vector<std::pair<std::string, SqlValue>> m_columns;
};

namespace database_detail {
struct Connection;
}

// The rows of one select, read forward one at a time. Stands on the first row when made.
class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // True once the rows are used up (or there were none).
    bool AtEnd() const { return m_atEnd; }
    bool EOF_() const { return m_atEnd; }
    // Steps to the next row. A step that fails ends the rows, sets the database's error and
    // throws ReadError: a caller never takes a failed read for the last row.
    void MoveNext();

    int FieldCount() const { return static_cast<int>(m_names.size()); }
    // The current row's column of that name (names compare without regard to case).
    const FieldValue& Field(const std::string& name) const;
    // The current row's column at that position; IdxField(0) is the first column.
    const FieldValue& IdxField(int index) const;

    // Edits the current row: SetField changes values, Update writes them to the row. Only a
    // select whose columns all come straight from one table can be edited; Edit throws
    // DatabaseError otherwise, or when there is no current row.
    void Edit();
    void SetField(const std::string& name, SqlValue value);
    // Writes the edited values; false (with the database's error set) when the write failed.
    bool Update();

private:
    friend class Database;
    RecordSet(std::shared_ptr<database_detail::Connection> connection, sqlite3_stmt* statement,
              int hiddenColumns, std::string sql);
    void ReadColumns();
    void ReadRow();
    int IndexOf(const std::string& name) const;

    std::shared_ptr<database_detail::Connection> m_connection;
    sqlite3_stmt* m_statement = nullptr;
    int m_hidden = 0;       // leading columns the caller did not ask for (the row's rowid)
    std::string m_sql;      // the select as the caller gave it
    std::string m_table;    // the table the rows come from, when they can be edited
    std::vector<std::string> m_names;   // the columns as the select names them
    std::vector<std::string> m_origins; // the table's own names of those columns
    std::vector<FieldValue> m_row;
    int64_t m_rowid = 0;
    bool m_atEnd = true;
    bool m_finished = false; // the statement has given its last row
    bool m_editing = false;
    std::vector<std::pair<int, SqlValue>> m_edits;
};

class Database {
public:
    // How long an operation waits for a file that another connection is writing.
    static constexpr int kBusyWaitMilliseconds = 5000;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file with its key. The file is never created; a missing file, a
    // wrong key, an empty key or a database without any table leave the database unconnected
    // with Error() set.
    bool Connect(const QString& path, const std::string& key);
    void Close();
    bool IsConnected() const;

    // Makes a new encrypted database file from SQL text (the build's compiler of game.data). Fails
    // when the file already exists; a half-made file is removed.
    static bool CreateEncrypted(const QString& path, const std::string& key,
                                const std::string& sqlText, std::string* errorMessage = nullptr);

    // One select with its parameters (?1, ?2, ... or ?), standing on its first row. nullptr,
    // with Error() set, when the text does not fit the file (a table or column that it lacks)
    // or the values do not fit the text; ReadError when the file cannot be read (its layout or
    // the first row is damaged, another program holds it, a function the game does not allow).
    std::unique_ptr<RecordSet> SQLSelect(const std::string& sql,
                                         const std::vector<SqlValue>& params = {});
    // One statement with its parameters; false on failure, with Error() set.
    bool SQLExecute(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Any number of statements without parameters (SQL text of our own, never outside values).
    bool ExecuteScript(const std::string& sqlText);
    // Inserts one row of named values into the table.
    bool InsertRecord(const std::string& table, const DatabaseRecord& record);
    // Commits a transaction begun with a plain BEGIN statement. Outside a transaction there is
    // nothing to commit, and inside a Transaction the outermost Transaction commits.
    void Commit();

    // Another wait for a busy file than kBusyWaitMilliseconds (tests).
    void SetBusyWait(int milliseconds);

    // The outcome of the last operation.
    bool Error() const;
    // The database's own text: for the debug log, not for the player.
    std::string ErrorMessage() const;
    int ErrorCode() const;
    // Whether the last operation failed on what the file holds: it could not be read as a
    // database with the key given (a wrong key, a damaged or cut-short file, no database at all).
    bool ContentUnreadable() const;
    // Why the last operation failed, in a sentence for the player naming the file (and its
    // folder when that is what cannot be written); empty after a success.
    std::string ErrorForPlayer() const;

    // Either all statements run while it is open are written, or none: Commit writes them
    // (the outermost transaction writes to the file, an inner one hands its statements to the
    // enclosing one); a transaction destroyed without Commit rolls them back.
    class Transaction {
    public:
        explicit Transaction(Database& database);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool Commit();
        void Rollback();
        bool Active() const { return m_active; }

    private:
        std::shared_ptr<database_detail::Connection> m_connection;
        int m_level = 0;
        bool m_active = false;
        bool m_begun = false; // outermost: began with BEGIN IMMEDIATE
    };

private:
    // Never null: an unconnected database still keeps the error of its last call.
    std::shared_ptr<database_detail::Connection> m_connection;
};

// Quotes a table or column name for SQL text.
std::string QuoteIdentifier(const std::string& name);
