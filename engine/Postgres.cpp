#include "engine/Postgres.h"

#include "engine/FieldTypes.h"
#include "engine/Log.h"
#include "engine/OgrStatus.h"
#include "engine/LockWait.h"
#include "engine/Transaction.h"

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cstdlib>

namespace engine::pg {

using runtime::HResult;

namespace {

// The database's message as GDAL passes it on ("ERROR:  ...\n"), on one line.
std::string databaseMessage()
{
    std::string text = CPLGetLastErrorMsg();
    if (text.rfind("ERROR:", 0) == 0) text.erase(0, 6);
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    return text.empty() ? "the database gave no reason" : text;
}

// One call's work: a transaction whose statements together wait for other
// sessions' locks at most the call's bound (LockWait); the first failure is
// explained, and the rest is skipped.
class Work {
public:
    Work(GDALDataset& dataset, std::string what) : dataset_(dataset), what_(std::move(what)), transaction_(dataset, false)
    {
        if (runtime::failed(transaction_.started())) fail(databaseMessage());
    }

    bool ok() const noexcept { return ok_; }

    void run(const std::string& sql)
    {
        if (ok_ && bound() && runtime::failed(executeSql(dataset_, sql))) fail(databaseMessage());
    }

    void query(const std::string& sql, const std::function<void(OGRFeature&)>& visit)
    {
        if (ok_ && bound() && runtime::failed(querySql(dataset_, sql, visit))) fail(databaseMessage());
    }

    void fail(const std::string& why)
    {
        if (!ok_) return;
        ok_ = false;
        explain(what_ + ": " + why);
    }

    // Refuses, as data the role may not write, a change the database would
    // refuse for want of rights: altering a table takes its owner (or a
    // member of the owning role), writing a column the right to update it,
    // and either a database that takes writes.
    void requireRights(const Table& table, const std::optional<std::string>& writtenColumn)
    {
        std::string readOnly;
        std::string owner;
        std::string update;
        std::string role;
        const std::string column = writtenColumn ? quoteLiteral(*writtenColumn) : "NULL";
        query("SELECT pg_catalog.current_setting('transaction_read_only'), "
              "pg_catalog.pg_has_role(c.relowner, 'USAGE')::text, "
              "coalesce((SELECT pg_catalog.has_column_privilege(c.oid, a.attnum, 'UPDATE') FROM "
              "pg_catalog.pg_attribute a WHERE a.attrelid = c.oid AND a.attname = " + column +
                  " AND NOT a.attisdropped), true)::text, current_user::text "
                  "FROM pg_catalog.pg_class c WHERE c.oid = " + quoteLiteral(quotedName(table)) +
                  "::pg_catalog.regclass",
              [&](OGRFeature& row) {
                  readOnly = row.GetFieldAsString(0);
                  owner = row.GetFieldAsString(1);
                  update = row.GetFieldAsString(2);
                  role = row.GetFieldAsString(3);
              });
        if (!ok_) return;
        if (readOnly == "on")
            deny("the database takes no changes (it is read-only)");
        else if (!writtenColumn && owner != "true")
            deny("the role " + role + " may not alter the table (only its owner may)");
        else if (writtenColumn && update != "true")
            deny("the role " + role + " may not change the values of \"" + *writtenColumn + "\"");
    }

    HResult finish()
    {
        if (ok_) {
            CPLErrorReset();
            if (runtime::failed(transaction_.commit())) fail(databaseMessage());
        }
        return ok_ ? runtime::S_OK : failure_;
    }

private:
    void deny(const std::string& why)
    {
        fail(why);
        failure_ = runtime::E_ACCESSDENIED;
    }

    // What is left of the call's bound, for the next statement; 0 would
    // mean no bound at all.
    bool bound()
    {
        const auto left = std::max<long long>(1, LockWait::remaining().count());
        if (runtime::failed(executeSql(dataset_, "SET LOCAL lock_timeout = " + std::to_string(left))))
            fail(databaseMessage());
        return ok_;
    }

    GDALDataset& dataset_;
    std::string what_;
    // The reason is explained once; GDAL's own report of the rollback (on a
    // lost connection) would only repeat it.
    QuietErrors quiet_;
    Transaction transaction_;
    bool ok_ = true;
    HResult failure_ = runtime::E_FAIL;
};

bool isQuotedLiteral(const std::string& text) { return text.size() >= 2 && text.front() == '\'' && text.back() == '\''; }

// Where a quoted literal at the start of `text` ends ('' is a quote inside it).
std::size_t literalEnd(const std::string& text)
{
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
        else
            return i;
    }
    return std::string::npos;
}

bool isNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool isTypeName(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_ (),[]\"", c)) return false;
    return true;
}

// 'x'::type, NULL::type, 12::type: the literal without the database's cast.
std::string withoutCast(const std::string& text)
{
    std::size_t end = text.find("::");
    if (!text.empty() && text.front() == '\'') {
        end = literalEnd(text);
        if (end != std::string::npos) ++end;
    }
    if (end == std::string::npos || text.compare(end, 2, "::") != 0 || !isTypeName(text.substr(end + 2))) return text;
    return text.substr(0, end);
}

bool isBoolean(const OGRFieldDefn& field) { return field.GetSubType() == OFSTBoolean; }

// A value every row already in the table can take while a new not-null
// column without a default is added; the copy of a rename overwrites it.
std::string neutralValue(const OGRFieldDefn& field)
{
    switch (field.GetType()) {
    case OFTInteger:
        return isBoolean(field) ? "false" : "0";
    case OFTInteger64:
    case OFTReal:
        return "0";
    case OFTDate:
        return "'1970-01-01'";
    case OFTTime:
        return "'00:00:00'";
    case OFTDateTime:
        return "'1970-01-01 00:00:00+00'";
    case OFTString:
        if (field.GetSubType() == OFSTJSON) return "'null'";
        if (field.GetSubType() == OFSTUUID) return "'00000000-0000-0000-0000-000000000000'";
        return "''";
    case OFTBinary:
        return "''";
    default:
        return "'{}'";
    }
}

// The OGR default literal in the database's SQL.
std::string sqlDefault(const OGRFieldDefn& field, const std::string& ogrLiteral)
{
    if (isBoolean(field) && (ogrLiteral == "1" || ogrLiteral == "0")) return ogrLiteral == "1" ? "true" : "false";
    return ogrLiteral;
}

} // namespace

std::string quotedName(const Table& table) { return quoteIdentifier(table.schema) + "." + quoteIdentifier(table.name); }

std::string displayName(const Table& table) { return table.schema + "." + table.name; }

namespace {

// The table's columns: name, type as the database writes it, comment.
std::string columnsSql(const Table& table)
{
    return "SELECT a.attname::text, pg_catalog.format_type(a.atttypid, a.atttypmod), "
           "pg_catalog.col_description(a.attrelid, a.attnum) FROM pg_catalog.pg_attribute a WHERE a.attrelid = " +
           quoteLiteral(quotedName(table)) + "::pg_catalog.regclass AND a.attnum > 0 AND NOT a.attisdropped";
}

// Passwords of a libpq keyword string: password=secret, password='se cret'.
void keywordPasswords(const std::string& text, std::vector<std::string>& out)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    while (i < text.size()) {
        skipBlanks();
        const std::size_t keyStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != ' ') ++i;
        const std::string key = text.substr(keyStart, i - keyStart);
        skipBlanks();
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        skipBlanks();
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i];
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') value += text[i++];
        }
        if (EQUAL(key.c_str(), "password") && !value.empty()) out.push_back(value);
    }
}

// Passwords of a URI: postgresql://user:secret@host/db?password=secret
void uriPasswords(const std::string& text, std::vector<std::string>& out)
{
    const QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    const auto add = [&](const QString& raw) {
        if (raw.isEmpty()) return;
        out.push_back(raw.toStdString());
        const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toUtf8());
        if (decoded != raw.toUtf8()) out.push_back(decoded.toStdString());
    };
    add(url.password(QUrl::FullyEncoded));
    add(url.password(QUrl::FullyDecoded));
    const auto query = text.find('?');
    if (query == std::string::npos) return;
    for (const QString& pair : QString::fromStdString(text.substr(query + 1)).split(QLatin1Char('&')))
        if (pair.startsWith(QLatin1String("password="), Qt::CaseInsensitive)) add(pair.mid(9));
}

std::vector<std::string> passwordsIn(const std::string& connection)
{
    std::vector<std::string> out;
    std::string text = connection;
    if (STARTS_WITH_CI(text.c_str(), "PG:")) text.erase(0, 3);
    if (text.find("://") != std::string::npos)
        uriPasswords(text, out);
    else
        keywordPasswords(text, out);
    return out;
}

} // namespace

std::string hidePasswords(const std::string& text, const std::string& connection)
{
    std::vector<std::string> secrets = passwordsIn(connection);
    if (const char* env = std::getenv("PGPASSWORD"); env && *env) secrets.push_back(env);
    std::string out = text;
    for (const std::string& secret : secrets) {
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 8))
            out.replace(at, secret.size(), "********");
    }
    return out;
}

HResult currentDatabase(GDALDataset& dataset, std::string& name)
{
    const QuietErrors quiet;
    std::string found;
    if (runtime::failed(
            querySql(dataset, "SELECT current_database()", [&](OGRFeature& row) { found = row.GetFieldAsString(0); })) ||
        found.empty())
        return runtime::E_FAIL;
    name = found;
    return runtime::S_OK;
}

HResult readableTables(GDALDataset& dataset, std::vector<TableLayer>& tables)
{
    const QuietErrors quiet;
    std::vector<TableLayer> found;
    const HResult hr = querySql(
        dataset,
        "SELECT n.nspname::text, c.relname::text, (n.nspname = current_schema())::int "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') AND pg_catalog.has_schema_privilege(n.oid, 'USAGE') "
        "AND pg_catalog.has_table_privilege(c.oid, 'SELECT')",
        [&](OGRFeature& row) {
            Table table{row.GetFieldAsString(0), row.GetFieldAsString(1)};
            const bool current = row.GetFieldAsInteger(2) != 0;
            found.push_back({current ? table.name : displayName(table), std::move(table)});
        });
    if (runtime::failed(hr)) return hr;
    tables = std::move(found);
    return runtime::S_OK;
}

HResult readColumns(GDALDataset& dataset, const Table& table, std::map<std::string, ColumnFacts>& columns)
{
    const QuietErrors quiet;
    std::map<std::string, ColumnFacts> found;
    const HResult hr = querySql(dataset, columnsSql(table), [&](OGRFeature& row) {
        ColumnFacts& facts = found[row.GetFieldAsString(0)];
        facts.type = row.GetFieldAsString(1);
        if (row.IsFieldSetAndNotNull(2)) facts.comment = row.GetFieldAsString(2);
    });
    if (runtime::failed(hr)) return hr;
    columns = std::move(found);
    return runtime::S_OK;
}

std::optional<std::string> ogrDefault(const OGRFieldDefn& field)
{
    const char* raw = field.GetDefault();
    if (!raw) return std::nullopt;
    const std::string text = withoutCast(raw);
    if (isBoolean(field)) {
        if (EQUAL(text.c_str(), "true")) return "1";
        if (EQUAL(text.c_str(), "false")) return "0";
    }
    if (isNumeric(field.GetType()) && isQuotedLiteral(text) && isNumber(text.substr(1, text.size() - 2)))
        return text.substr(1, text.size() - 2);
    if (isQuotedLiteral(text) || isNumber(text) || EQUAL(text.c_str(), "NULL")) return text;
    for (const char* keyword : {"CURRENT_TIMESTAMP", "CURRENT_DATE", "CURRENT_TIME"})
        if (EQUAL(text.c_str(), keyword)) return text;
    // An expression (a sequence, a function call) is no value another
    // column could be given.
    return std::nullopt;
}

std::string columnType(const OGRFieldDefn& field)
{
    const OGRFieldSubType sub = field.GetSubType();
    const int width = field.GetWidth();
    switch (field.GetType()) {
    case OFTInteger:
        if (sub == OFSTBoolean) return "boolean";
        if (sub == OFSTInt16) return "smallint";
        return width > 0 ? "numeric(" + std::to_string(width) + ",0)" : "integer";
    case OFTInteger64:
        return width > 0 ? "numeric(" + std::to_string(width) + ",0)" : "bigint";
    case OFTReal:
        if (sub == OFSTFloat32) return "real";
        if (width > 0) return "numeric(" + std::to_string(width) + "," + std::to_string(field.GetPrecision()) + ")";
        return "double precision";
    case OFTString:
    case OFTWideString:
        if (sub == OFSTJSON) return "json";
        if (sub == OFSTUUID) return "uuid";
        return width > 0 ? "character varying(" + std::to_string(width) + ")" : "text";
    case OFTDate:
        return "date";
    case OFTTime:
        return "time without time zone";
    case OFTDateTime:
        return "timestamp with time zone";
    case OFTBinary:
        return "bytea";
    case OFTIntegerList:
        return sub == OFSTBoolean ? "boolean[]" : sub == OFSTInt16 ? "smallint[]" : "integer[]";
    case OFTInteger64List:
        return "bigint[]";
    case OFTRealList:
        return sub == OFSTFloat32 ? "real[]" : "double precision[]";
    case OFTStringList:
    case OFTWideStringList:
        return "text[]";
    }
    return "text";
}

HResult addColumn(GDALDataset& dataset, const Table& table, const OGRFieldDefn& field,
                  const std::optional<std::string>& type)
{
    const std::string column = field.GetNameRef();
    const std::string alter = "ALTER TABLE " + quotedName(table) + " ";
    Work work(dataset, "Field \"" + column + "\" was not added to " + displayName(table));
    work.requireRights(table, std::nullopt);
    std::string definition = "ADD COLUMN " + quoteIdentifier(column) + " " + type.value_or(columnType(field));
    const char* ogrLiteral = field.GetDefault();
    const bool neutralFill = !field.IsNullable() && !ogrLiteral;
    if (ogrLiteral) definition += " DEFAULT " + sqlDefault(field, ogrLiteral);
    if (neutralFill) definition += " DEFAULT " + neutralValue(field);
    if (!field.IsNullable()) definition += " NOT NULL";
    work.run(alter + definition);
    if (neutralFill) work.run(alter + "ALTER COLUMN " + quoteIdentifier(column) + " DROP DEFAULT");
    if (const std::string alias = field.GetAlternativeNameRef(); !alias.empty())
        work.run("COMMENT ON COLUMN " + quotedName(table) + "." + quoteIdentifier(column) + " IS " + quoteLiteral(alias));
    return work.finish();
}

HResult dropColumn(GDALDataset& dataset, const Table& table, const std::string& column)
{
    Work work(dataset, "Field \"" + column + "\" was not deleted from " + displayName(table));
    work.requireRights(table, std::nullopt);
    work.run("ALTER TABLE " + quotedName(table) + " DROP COLUMN " + quoteIdentifier(column));
    return work.finish();
}

// text and character varying without a length hold the same values.
bool sameColumnType(const std::string& a, const std::string& b)
{
    const auto plain = [](const std::string& type) { return type == "character varying" ? "text" : type; };
    return plain(a) == plain(b);
}

namespace {

// "numeric(12,3)" -> {12, 3}; "character varying(40)" -> {40, 0}; none
// for a type without a size or of another name.
std::optional<std::pair<int, int>> sizeOf(const std::string& type, const std::string& name)
{
    if (type.rfind(name + "(", 0) != 0 || type.back() != ')') return std::nullopt;
    int first = 0;
    int second = 0;
    const char* begin = type.data() + name.size() + 1;
    const char* end = type.data() + type.size() - 1;
    auto [ptr, ec] = std::from_chars(begin, end, first);
    if (ec != std::errc()) return std::nullopt;
    if (ptr != end && (*ptr != ',' || std::from_chars(ptr + 1, end, second).ec != std::errc())) return std::nullopt;
    return std::make_pair(first, second);
}

// Whether every value of a column of type `from` is stored unchanged in
// one of type `to`: the same type, or a wider one of the same kind (the
// database would cut trailing blanks off text that is too long and round
// numbers to fewer decimals without a word).
bool holdsEveryValue(const std::string& from, const std::string& to)
{
    if (sameColumnType(from, to)) return true;
    const std::string text = "character varying";
    if (from.rfind(text, 0) == 0 && (to == "text" || to == text)) return true;
    if (const auto f = sizeOf(from, text), t = sizeOf(to, text); f && t) return t->first >= f->first;
    if (from.rfind("numeric", 0) == 0 && to == "numeric") return true;
    if (const auto f = sizeOf(from, "numeric"), t = sizeOf(to, "numeric"); f && t)
        return t->second >= f->second && t->first - t->second >= f->first - f->second;
    return (from == "smallint" && to == "integer") || (from == "real" && to == "double precision");
}

} // namespace

HResult copyColumn(GDALDataset& dataset, const Table& table, const std::string& from, const std::string& to)
{
    Work work(dataset, "The values of field \"" + from + "\" were not copied to \"" + to + "\" in " + displayName(table));
    work.requireRights(table, to);
    std::map<std::string, std::string> types;
    work.query(columnsSql(table) + " AND a.attname IN (" + quoteLiteral(from) + ", " + quoteLiteral(to) + ")",
               [&](OGRFeature& row) { types[row.GetFieldAsString(0)] = row.GetFieldAsString(1); });
    if (work.ok()) {
        for (const std::string& name : {from, to})
            if (!types.count(name)) work.fail("the table has no field \"" + name + "\"");
    }
    if (work.ok() && !holdsEveryValue(types[from], types[to]))
        work.fail("the field types differ (" + types[from] + ", " + types[to] + ") and values could change");
    work.run("UPDATE " + quotedName(table) + " SET " + quoteIdentifier(to) + " = " + quoteIdentifier(from));
    return work.finish();
}

std::optional<Table> tableOf(GDALDataset& dataset, const std::string& layerName)
{
    std::vector<TableLayer> tables;
    if (runtime::failed(readableTables(dataset, tables))) return std::nullopt;
    for (const TableLayer& t : tables)
        if (t.layerName == layerName) return t.table;
    return std::nullopt;
}

std::string schemaVersion(GDALDataset& dataset)
{
    const QuietErrors quiet;
    std::string version;
    const HResult hr = querySql(
        dataset,
        "SELECT md5(coalesce(string_agg(concat_ws(' ', a.attrelid, a.attnum, a.attname, a.atttypid, a.atttypmod, "
        "a.attnotnull, pg_catalog.pg_get_expr(d.adbin, d.adrelid), pg_catalog.col_description(a.attrelid, a.attnum)), "
        "',' ORDER BY a.attrelid, a.attnum), '')) FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON "
        "c.oid = a.attrelid LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE "
        "c.relkind IN ('r', 'v', 'm', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped AND c.relnamespace NOT IN "
        "('pg_catalog'::regnamespace, 'information_schema'::regnamespace)",
        [&](OGRFeature& row) { version = row.GetFieldAsString(0); });
    return runtime::failed(hr) ? std::string() : version;
}

} // namespace engine::pg
