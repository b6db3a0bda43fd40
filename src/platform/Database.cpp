#include "platform/Database.h"

#include "platform/ToInt32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace database_detail {

// A prepared statement not in use, kept to be run again.
struct IdleStatement {
    bool select = false;  // made by SQLSelect (perhaps in its rowid form), else by Execute
    std::string sql;      // the text it was asked for
    sqlite3_stmt* statement = nullptr;
    int hidden = 0;       // SQLSelect's leading rowid column
};

// The open handle and the outcome of the last call. Shared by the Database and its record sets,
// so that a record set outliving its Database still finalises its statement safely.
struct Connection {
    sqlite3* handle = nullptr;
    std::string path; // the file, for the player's messages
    int depth = 0; // open Transactions
    int errorCode = 0;
    std::string errorMessage;
    std::string errorTable; // the table an insert was refused by
    std::string deniedFunction; // the function the last prepare was refused for
    // Statements that have run, reset and ready to run again, the most recently used last. A
    // text that is run again and again (the same insert for every row of a save, the same
    // select for every unit of a restore) is prepared once. A statement whose tables have
    // changed since is prepared again by SQLite itself when it next runs.
    std::vector<IdleStatement> idle;
    static constexpr size_t IdleLimit = 32;

    bool Open() const { return handle != nullptr; }
    void Clear()
    {
        errorCode = 0;
        errorMessage.clear();
        errorTable.clear();
    }
    void Fail(int code, std::string message)
    {
        errorCode = code == SQLITE_OK ? SQLITE_ERROR : code;
        errorMessage = std::move(message);
    }
    void FailFromHandle(int code) { Fail(code, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code)); }
    // The idle statement of that text and kind, taken out of the list; null when there is none.
    sqlite3_stmt* TakeIdle(bool select, const std::string& sql, int* hidden = nullptr)
    {
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->select == select && it->sql == sql) {
                sqlite3_stmt* statement = it->statement;
                if (hidden)
                    *hidden = it->hidden;
                idle.erase(std::next(it).base());
                return statement;
            }
        }
        return nullptr;
    }
    // Takes back a statement that is done with: reset and kept while the handle is open (the
    // least recently used one goes when there are too many), else finalised.
    void Park(IdleStatement entry)
    {
        if (!entry.statement)
            return;
        if (!Open()) {
            sqlite3_finalize(entry.statement);
            return;
        }
        sqlite3_reset(entry.statement);
        idle.push_back(std::move(entry));
        if (idle.size() > IdleLimit) {
            sqlite3_finalize(idle.front().statement);
            idle.erase(idle.begin());
        }
    }
    void Close()
    {
        for (const IdleStatement& entry : idle)
            sqlite3_finalize(entry.statement);
        idle.clear();
        if (handle) {
            // A record set still alive keeps the handle until it finalises its statement.
            sqlite3_close_v2(handle);
            handle = nullptr;
        }
        depth = 0;
    }
    ~Connection() { Close(); }
};

} // namespace database_detail

using database_detail::Connection;

namespace {

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// Names compare as SQL compares them: ASCII letters without regard to case, every other byte as
// it is.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || AsciiLower(x) == AsciiLower(y);
           });
}

// The number at the start of a text, the way SQL reads text in a numeric context; 0 when none.
double LeadingDouble(std::string_view text)
{
    text = TrimLeft(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A number starts with a digit or a point: "inf" and "nan" are words to SQL, so "Infantry"
    // and "Nancy" read as 0, not as infinity or not-a-number.
    const std::string_view mantissa = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (mantissa.empty() ||
        !(std::isdigit(static_cast<unsigned char>(mantissa.front())) || mantissa.front() == '.'))
        return 0.0;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

int64_t SaturatedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t LeadingInteger(std::string_view text)
{
    std::string_view digits = TrimLeft(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    const bool wholeInteger =
        result.ec == std::errc() &&
        (result.ptr == end || (*result.ptr != '.' && *result.ptr != 'e' && *result.ptr != 'E'));
    return wholeInteger ? value : SaturatedInt64(LeadingDouble(text));
}

int32_t SaturatedInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string DoubleText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest exact form
    return std::string(buffer, result.ptr);
}

// Prepares exactly one statement; anything after it other than blanks is refused, so a text
// can never smuggle a second statement in.
sqlite3_stmt* Prepare(Connection& connection, const std::string& sql)
{
    if (!connection.Open()) {
        connection.Fail(SQLITE_MISUSE, "The database is not open.");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    connection.deniedFunction.clear();
    const int rc = sqlite3_prepare_v2(connection.handle, sql.c_str(),
                                      static_cast<int>(sql.size()) + 1, &statement, &tail);
    if (rc != SQLITE_OK) {
        // SQLite reports a refused function as a plain error; it is the file that asks for it.
        if (!connection.deniedFunction.empty())
            connection.Fail(SQLITE_AUTH, "the function " + connection.deniedFunction +
                                             " is not allowed");
        else
            connection.FailFromHandle(rc);
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (!statement) {
        connection.Fail(SQLITE_MISUSE, "The text holds no statement.");
        return nullptr;
    }
    const std::string_view rest = TrimLeft(tail ? std::string_view(tail) : std::string_view());
    if (!rest.empty()) {
        sqlite3_finalize(statement);
        connection.Fail(SQLITE_MISUSE, "Only one statement may be run at a time.");
        return nullptr;
    }
    return statement;
}

// The value itself, for Bind and Execute over a list of values.
struct AsValue {
    const SqlValue& operator()(const SqlValue& value) const { return value; }
};

// Binds the values, in order, to the statement's parameters; `valueOf` gives the SqlValue of an
// element (an inserted row binds its named columns' values where they are).
template <class Values, class ValueOf = AsValue>
bool Bind(Connection& connection, sqlite3_stmt* statement, const Values& params,
          ValueOf valueOf = {})
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != static_cast<int>(params.size())) {
        connection.Fail(SQLITE_RANGE, "The statement takes " + std::to_string(expected) +
                                          " values but " + std::to_string(params.size()) +
                                          " were given.");
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const SqlValue& value = valueOf(params[static_cast<size_t>(i)]);
        int rc = SQLITE_OK;
        if (const auto* integer = std::get_if<int64_t>(&value))
            rc = sqlite3_bind_int64(statement, i + 1, *integer);
        else if (const auto* real = std::get_if<double>(&value))
            rc = sqlite3_bind_double(statement, i + 1, *real);
        else if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text(statement, i + 1, text->data(), static_cast<int>(text->size()),
                                   SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(statement, i + 1);
        if (rc != SQLITE_OK) {
            connection.FailFromHandle(rc);
            return false;
        }
    }
    return true;
}

template <class Values = std::vector<SqlValue>, class ValueOf = AsValue>
bool Execute(Connection& connection, const std::string& sql, const Values& params,
             ValueOf valueOf = {})
{
    connection.Clear();
    sqlite3_stmt* statement = connection.TakeIdle(false, sql);
    if (!statement)
        statement = Prepare(connection, sql);
    if (!statement)
        return false;
    bool ok = Bind(connection, statement, params, valueOf);
    while (ok) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            connection.FailFromHandle(rc);
            ok = false;
        }
    }
    connection.Park({false, sql, statement, 0});
    return ok;
}

// The one table all columns of a select come straight from; empty for expressions, joins of
// several tables and the like.
std::string SourceTable(sqlite3_stmt* statement, int firstColumn)
{
    std::string table;
    const int count = sqlite3_column_count(statement);
    for (int i = firstColumn; i < count; ++i) {
        const char* name = sqlite3_column_table_name(statement, i);
        const char* origin = sqlite3_column_origin_name(statement, i);
        if (!name || !origin || (!table.empty() && table != name))
            return {};
        table = name;
    }
    return table;
}

// The table a select reads, for messages: the first name after FROM, without its quotes.
std::string TableOfSelect(std::string_view sql)
{
    for (size_t at = 0; at + 4 <= sql.size(); ++at) {
        const bool wordStart = at == 0 || std::isspace(static_cast<unsigned char>(sql[at - 1]));
        if (!wordStart || !EqualsNoCase(sql.substr(at, 4), "FROM") ||
            (at + 4 < sql.size() && !std::isspace(static_cast<unsigned char>(sql[at + 4]))))
            continue;
        std::string_view rest = TrimLeft(sql.substr(at + 4));
        std::string name;
        if (!rest.empty() && (rest.front() == '"' || rest.front() == '[' || rest.front() == '`')) {
            const char close = rest.front() == '[' ? ']' : rest.front();
            for (size_t i = 1; i < rest.size(); ++i) {
                if (rest[i] == close) {
                    if (close != ']' && i + 1 < rest.size() && rest[i + 1] == close) {
                        name += close; // a doubled quote stands for itself
                        ++i;
                        continue;
                    }
                    break;
                }
                name += rest[i];
            }
        } else {
            for (const char c : rest) {
                if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ')' || c == ';')
                    break;
                name += c;
            }
        }
        if (!name.empty())
            return name;
    }
    return "of the query";
}

// "SELECT rowid, ..." for a plain "SELECT ...", so that an edited row can be found again.
std::string WithRowid(const std::string& sql)
{
    const std::string_view text = TrimLeft(sql);
    if (text.size() < 7 || !EqualsNoCase(text.substr(0, 6), "SELECT") ||
        !std::isspace(static_cast<unsigned char>(text[6])))
        return {};
    const std::string_view rest = TrimLeft(text.substr(6));
    for (const std::string_view word : {std::string_view("DISTINCT"), std::string_view("ALL")}) {
        if (rest.size() > word.size() && EqualsNoCase(rest.substr(0, word.size()), word) &&
            std::isspace(static_cast<unsigned char>(rest[word.size()])))
            return {};
    }
    return "SELECT rowid, " + std::string(rest);
}

} // namespace

// ---- FieldValue ----

int32_t FieldValue::IntegerValue() const
{
    if (const auto* real = std::get_if<double>(&m_value))
        return ToInt32(*real);
    return SaturatedInt32(Int64Value());
}

int64_t FieldValue::Int64Value() const
{
    if (const auto* integer = std::get_if<int64_t>(&m_value))
        return *integer;
    if (const auto* real = std::get_if<double>(&m_value))
        return SaturatedInt64(*real);
    if (const auto* text = std::get_if<std::string>(&m_value))
        return LeadingInteger(*text);
    return 0;
}

double FieldValue::DoubleValue() const
{
    if (const auto* integer = std::get_if<int64_t>(&m_value))
        return static_cast<double>(*integer);
    if (const auto* real = std::get_if<double>(&m_value))
        return *real;
    if (const auto* text = std::get_if<std::string>(&m_value))
        return LeadingDouble(*text);
    return 0;
}

std::string FieldValue::StringValue() const
{
    if (const auto* integer = std::get_if<int64_t>(&m_value))
        return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&m_value))
        return DoubleText(*real);
    if (const auto* text = std::get_if<std::string>(&m_value))
        return *text;
    return {};
}

bool FieldValue::BooleanValue() const
{
    if (const auto* text = std::get_if<std::string>(&m_value)) {
        const std::string_view trimmed = TrimLeft(*text);
        if (EqualsNoCase(trimmed, "true"))
            return true;
        if (EqualsNoCase(trimmed, "false"))
            return false;
    }
    return DoubleValue() != 0;
}

// ---- DatabaseRecord ----

void DatabaseRecord::Column(const std::string& name, SqlValue value)
{
    if (m_columns.empty())
        m_columns.reserve(16); // a row of the game's tables has a few to forty columns
    m_columns.emplace_back(name, std::move(value));
}

namespace {
void AppendQuoted(std::string& text, const std::string& name)
{
    text += '"';
    if (name.find('"') == std::string::npos) {
        text += name;
    } else {
        for (const char c : name) {
            text += c;
            if (c == '"')
                text += '"';
        }
    }
    text += '"';
}
} // namespace

std::string QuoteIdentifier(const std::string& name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    AppendQuoted(quoted, name);
    return quoted;
}

// ---- RecordSet ----

namespace {
// Why the connection's last operation failed, in a sentence for the player naming the file.
std::string PlayerMessage(const Connection& connection)
{
    const QFileInfo file(QString::fromStdString(connection.path));
    const std::string name = connection.path.empty() ? "The game database"
                                                     : file.fileName().toStdString();
    const std::string folder = QDir::toNativeSeparators(file.absolutePath()).toStdString();
    switch (connection.errorCode & 0xff) {
    case SQLITE_OK:
        return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return name + " is in use by another program, perhaps another copy of Dunsmarrow. "
                      "Try again in a moment.";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return name + " cannot be written: check that you may write to it and to its folder \"" +
               folder + "\".";
    case SQLITE_FULL:
        return "The disk that holds " + name + " is full.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return name + " is damaged.";
    case SQLITE_AUTH:
        return name + " asks the game to run SQL that Dunsmarrow does not run: it may have been "
                      "made to harm your computer.";
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return name + " is not laid out as this version of Dunsmarrow expects" +
               (connection.errorTable.empty() ? std::string()
                                              : " (table " + connection.errorTable + ")") +
               ".";
    default:
        return name + " could not be read or written.";
    }
}

// A prepare that failed because the text does not fit the file or the caller's values (a table
// or column the file lacks, too few values), not because the file could not be read.
bool TextDoesNotFit(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_ERROR || primary == SQLITE_MISUSE || primary == SQLITE_RANGE;
}

// The SQL functions that the game's own statements call (and SQLite's own when it adds a column
// to a table). A view in the file that calls any other is refused when a statement reading it is
// prepared: a shared game.data runs none of SQLite's less common functions, some of which give
// away memory addresses or worse. SQLite reads a table's own definition (its defaults, checks
// and indexed expressions) without asking, so the game's tables are checked for those when the
// file is opened (modDatabase).
int AllowGameFunctionsOnly(void* connection, int action, const char*, const char* function,
                           const char*, const char*)
{
    if (action != SQLITE_FUNCTION)
        return SQLITE_OK;
    static constexpr std::string_view kAllowed[] = {"count", "max", "typeof", "substr"};
    const std::string_view name = function ? function : "";
    for (const std::string_view allowed : kAllowed) {
        if (EqualsNoCase(name, allowed))
            return SQLITE_OK;
    }
    static_cast<Connection*>(connection)->deniedFunction = std::string(name);
    return SQLITE_DENY;
}

// The read error the connection has just recorded, for the table the select reads.
ReadError ReadFailure(const Connection& connection, const std::string& sql)
{
    return ReadError(TableOfSelect(sql), connection.errorCode, connection.errorMessage,
                     PlayerMessage(connection));
}
} // namespace

RecordSet::RecordSet(std::shared_ptr<Connection> connection, sqlite3_stmt* statement,
                     int hiddenColumns, std::string sql)
    : m_connection(std::move(connection)), m_statement(statement), m_hidden(hiddenColumns),
      m_sql(std::move(sql))
{
}

RecordSet::~RecordSet()
{
    m_connection->Park({true, std::move(m_sql), m_statement, m_hidden});
}

void RecordSet::ReadColumns()
{
    // Read once the statement has run: a kept statement whose table changed since it was
    // prepared has been prepared again by then, with the table's columns as they are now.
    m_names.clear();
    m_origins.clear();
    const int count = sqlite3_column_count(m_statement);
    for (int i = m_hidden; i < count; ++i) {
        const char* name = sqlite3_column_name(m_statement, i);
        const char* origin = sqlite3_column_origin_name(m_statement, i);
        m_names.emplace_back(name ? name : "");
        m_origins.emplace_back(origin ? origin : "");
    }
    m_table = m_hidden > 0 ? SourceTable(m_statement, 0) : std::string();
}

void RecordSet::ReadRow()
{
    m_row.clear();
    const int count = sqlite3_column_count(m_statement);
    for (int i = m_hidden; i < count; ++i) {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
            m_row.emplace_back(std::in_place_type<int64_t>, sqlite3_column_int64(m_statement, i));
            break;
        case SQLITE_FLOAT:
            m_row.emplace_back(std::in_place_type<double>, sqlite3_column_double(m_statement, i));
            break;
        case SQLITE_NULL:
            m_row.emplace_back();
            break;
        default: { // text, and a blob read as its bytes
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
            const int size = sqlite3_column_bytes(m_statement, i);
            m_row.emplace_back(std::in_place_type<std::string>, bytes ? bytes : "", static_cast<size_t>(size));
        }
        }
    }
    m_rowid = m_hidden > 0 ? sqlite3_column_int64(m_statement, 0) : 0;
}

void RecordSet::MoveNext()
{
    m_editing = false;
    m_edits.clear();
    if (m_finished)
        return;
    const int rc = m_connection->Open() ? sqlite3_step(m_statement) : SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        m_atEnd = false;
        ReadRow();
        return;
    }
    m_atEnd = true;
    m_finished = true;
    m_row.clear();
    if (rc != SQLITE_DONE)
        m_connection->FailFromHandle(rc);
    if (m_connection->Open())
        sqlite3_reset(m_statement); // the rows are done: let go of the table
    if (rc != SQLITE_DONE)
        throw ReadFailure(*m_connection, m_sql);
}

int RecordSet::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (EqualsNoCase(m_names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

const FieldValue& RecordSet::Field(const std::string& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        throw MissingColumnError(name);
    return IdxField(index);
}

const FieldValue& RecordSet::IdxField(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw MissingColumnError("#" + std::to_string(index));
    if (m_atEnd)
        throw DatabaseError("The record set has no current row.");
    return m_row[static_cast<size_t>(index)];
}

void RecordSet::Edit()
{
    if (m_atEnd)
        throw DatabaseError("The record set has no current row to edit.");
    if (m_table.empty())
        throw DatabaseError("These rows do not come from one table and cannot be edited.");
    m_editing = true;
    m_edits.clear();
}

void RecordSet::SetField(const std::string& name, SqlValue value)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw MissingColumnError(name);
    if (!m_editing)
        throw DatabaseError("Edit the row before setting " + name + ".");
    for (auto& edit : m_edits) {
        if (edit.first == index) {
            edit.second = std::move(value);
            return;
        }
    }
    m_edits.emplace_back(index, std::move(value));
}

bool RecordSet::Update()
{
    if (!m_editing)
        throw DatabaseError("Edit the row before updating it.");
    m_editing = false;
    if (m_edits.empty())
        return true;
    std::string sql = "UPDATE " + QuoteIdentifier(m_table) + " SET ";
    std::vector<SqlValue> params;
    for (const auto& [index, value] : m_edits) {
        sql += (params.empty() ? "" : ", ") + QuoteIdentifier(m_origins[static_cast<size_t>(index)]) + " = ?";
        params.push_back(value);
    }
    sql += " WHERE rowid = ?";
    params.emplace_back(m_rowid);
    const bool ok = Execute(*m_connection, sql, params);
    if (ok) {
        for (const auto& [index, value] : m_edits)
            m_row[static_cast<size_t>(index)] = FieldValue(value);
    }
    m_edits.clear();
    return ok;
}

// ---- Database ----

Database::Database() : m_connection(std::make_shared<Connection>()) {}

Database::~Database() = default;

bool Database::Connect(const QString& path, const std::string& key)
{
    Close();
    m_connection = std::make_shared<Connection>();
    Connection& connection = *m_connection;
    connection.path = path.toStdString();
    if (key.empty()) {
        connection.Fail(SQLITE_AUTH, "The database key is missing.");
        return false;
    }
    // Never SQLITE_OPEN_CREATE: a missing file must not become an empty database.
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        connection.Fail(rc, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close(handle);
        return false;
    }
    connection.handle = handle;
    // Another program (another copy of the game, say) may be writing: wait for it a while
    // before giving up with "busy".
    sqlite3_busy_timeout(handle, kBusyWaitMilliseconds);
    // The key is given only to a handle whose open succeeded.
    rc = sqlite3_key(handle, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        connection.FailFromHandle(rc);
        connection.Close();
        return false;
    }
    // The file is outside input (players share it): what it holds runs only the functions that
    // the game's own statements call.
    sqlite3_set_authorizer(handle, AllowGameFunctionsOnly, &connection);
    // The first read derives the key: a wrong key fails here, and an empty file reads as a
    // database without tables.
    bool hasTables = false;
    try {
        auto probe = SQLSelect("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        hasTables = probe && !probe->AtEnd() && probe->IdxField(0).Int64Value() >= 1;
        if (probe && !hasTables)
            connection.Fail(SQLITE_NOTADB, "The database holds no tables.");
    } catch (const ReadError&) {
        // The connection keeps the cause.
    }
    if (!hasTables) {
        connection.Close();
        return false;
    }
    connection.Clear();
    return true;
}

void Database::Close()
{
    m_connection->Close();
}

bool Database::IsConnected() const
{
    return m_connection->Open();
}

bool Database::CreateEncrypted(const QString& path, const std::string& key,
                               const std::string& sqlText, std::string* errorMessage)
{
    auto fail = [&](const std::string& message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    if (key.empty())
        return fail("The database key is missing.");
    if (QFileInfo::exists(path))
        return fail("The file already exists: " + path.toStdString());
    Connection connection;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &connection.handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_key(connection.handle, key.data(), static_cast<int>(key.size()));
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(connection.handle, sqlText.c_str(), nullptr, nullptr, &message);
    std::string failure;
    if (rc != SQLITE_OK)
        failure = message ? message : (connection.handle ? sqlite3_errmsg(connection.handle) : sqlite3_errstr(rc));
    sqlite3_free(message);
    connection.Close();
    if (rc != SQLITE_OK) {
        QFile::remove(path); // ours: the file did not exist before
        return fail(failure);
    }
    return true;
}

std::unique_ptr<RecordSet> Database::SQLSelect(const std::string& sql,
                                               const std::vector<SqlValue>& params)
{
    Connection& connection = *m_connection;
    connection.Clear();
    int hidden = 0;
    sqlite3_stmt* statement = connection.TakeIdle(true, sql, &hidden);
    if (!statement) {
        // A select whose columns all come straight from one table reads the rowid along with
        // the rows, so that Edit and Update find the row again. The rowid form is tried first;
        // the text as given is prepared only when that form does not stand.
        const std::string withRowid = WithRowid(sql);
        if (!withRowid.empty()) {
            statement = Prepare(connection, withRowid);
            connection.Clear();
            if (statement && !SourceTable(statement, 0).empty()) {
                hidden = 1;
            } else {
                sqlite3_finalize(statement);
                statement = nullptr;
            }
        }
    }
    if (!statement) {
        statement = Prepare(connection, sql);
        if (!statement) {
            if (TextDoesNotFit(connection.errorCode))
                return nullptr;
            throw ReadFailure(connection, sql);
        }
    }
    // From here on the record set owns the statement, and gives it back when it goes.
    std::unique_ptr<RecordSet> records(new RecordSet(m_connection, statement, hidden, sql));
    if (!Bind(connection, statement, params))
        return nullptr;
    try {
        records->MoveNext(); // a first row that cannot be read throws
    } catch (const ReadError& error) {
        // A kept statement is prepared again at its first step when its tables have changed
        // since: a table or column that has gone since is a text that no longer fits.
        if (TextDoesNotFit(error.Code()))
            return nullptr;
        throw;
    }
    records->ReadColumns();
    return records;
}

bool Database::SQLExecute(const std::string& sql, const std::vector<SqlValue>& params)
{
    return Execute(*m_connection, sql, params);
}

bool Database::ExecuteScript(const std::string& sqlText)
{
    Connection& connection = *m_connection;
    connection.Clear();
    if (!connection.Open()) {
        connection.Fail(SQLITE_MISUSE, "The database is not open.");
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(connection.handle, sqlText.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        connection.Fail(rc, message ? message : sqlite3_errmsg(connection.handle));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool Database::InsertRecord(const std::string& table, const DatabaseRecord& record)
{
    // The same table and columns give the same text, and so the same kept statement.
    const auto& columns = record.Columns();
    std::string sql = "INSERT INTO ";
    sql.reserve(64 + 24 * columns.size());
    AppendQuoted(sql, table);
    if (columns.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        for (const auto& column : columns) {
            sql += &column == &columns.front() ? " (" : ", ";
            AppendQuoted(sql, column.first);
        }
        sql += ") VALUES (?";
        for (size_t i = 1; i < columns.size(); ++i)
            sql += ", ?";
        sql += ')';
    }
    // The values are bound where the record holds them.
    const bool ok = Execute(*m_connection, sql, columns,
                            [](const std::pair<std::string, SqlValue>& column) -> const SqlValue& {
                                return column.second;
                            });
    if (!ok)
        m_connection->errorTable = table;
    return ok;
}

void Database::Commit()
{
    Connection& connection = *m_connection;
    if (connection.Open() && connection.depth == 0 && !sqlite3_get_autocommit(connection.handle))
        Execute(connection, "COMMIT", {});
}

bool Database::Error() const
{
    return m_connection->errorCode != 0;
}

std::string Database::ErrorMessage() const
{
    return m_connection->errorMessage;
}

int Database::ErrorCode() const
{
    return m_connection->errorCode;
}

bool Database::ContentUnreadable() const
{
    const int primary = m_connection->errorCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void Database::SetBusyWait(int milliseconds)
{
    if (m_connection->Open())
        sqlite3_busy_timeout(m_connection->handle, milliseconds);
}

std::string Database::ErrorForPlayer() const
{
    return PlayerMessage(*m_connection);
}

// ---- Transaction ----
// The outermost transaction is a BEGIN IMMEDIATE: it takes the file's write lock before its
// first statement, waiting for another program's writer as long as any busy database. So what
// it reads (the largest save number, say) stays true until it commits, and it never has to
// give up half-way because another writer got in between its reading and its writing. An inner
// transaction is a savepoint, whose RELEASE merges its statements into the enclosing one. A
// plain BEGIN run as a statement counts as an enclosing transaction.

namespace {
std::string SavepointName(int level)
{
    return "dunsmarrow_" + std::to_string(level);
}

// Runs clean-up statements without losing the error that made the caller give up.
template <class Steps>
void KeepingError(Connection& connection, Steps steps)
{
    const int code = connection.errorCode;
    const std::string message = connection.errorMessage;
    const std::string table = connection.errorTable;
    steps();
    connection.errorCode = code;
    connection.errorMessage = message;
    connection.errorTable = table;
}
} // namespace

Database::Transaction::Transaction(Database& database) : m_connection(database.m_connection)
{
    m_level = m_connection->depth + 1;
    m_begun = m_connection->Open() && sqlite3_get_autocommit(m_connection->handle);
    m_active = Execute(*m_connection,
                       m_begun ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + SavepointName(m_level),
                       {});
    if (m_active)
        m_connection->depth = m_level;
}

Database::Transaction::~Transaction()
{
    Rollback();
}

bool Database::Transaction::Commit()
{
    if (!m_active)
        return false;
    m_active = false;
    const bool ok = Execute(*m_connection,
                            m_begun ? std::string("COMMIT") : "RELEASE " + SavepointName(m_level), {});
    if (ok) {
        m_connection->depth = m_level - 1;
        return true;
    }
    // A refused commit leaves nothing half-written.
    m_active = true;
    KeepingError(*m_connection, [this] { Rollback(); });
    return false;
}

void Database::Transaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_connection->Open())
        return;
    KeepingError(*m_connection, [this] {
        if (m_begun) {
            // Some failures (a full disk, say) have rolled the whole transaction back already.
            if (!sqlite3_get_autocommit(m_connection->handle))
                Execute(*m_connection, "ROLLBACK", {});
        } else {
            Execute(*m_connection, "ROLLBACK TO " + SavepointName(m_level), {});
            Execute(*m_connection, "RELEASE " + SavepointName(m_level), {});
        }
    });
    m_connection->depth = m_level - 1;
}
