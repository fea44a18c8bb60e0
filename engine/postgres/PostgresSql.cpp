#include "engine/postgres/PostgresSql.h"
#include "engine/postgres/PostgresTypes.h"

#include "engine/core/FieldTypes.h"
#include "engine/core/Log.h"
#include "engine/core/OgrStatus.h"
#include "engine/core/LockWait.h"
#include "engine/postgres/PostgresSession.h"
#include "engine/core/Progress.h"
#include "engine/core/Reasons.h"
#include "engine/core/Settings.h"

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>


#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <random>

namespace engine::pg {

using runtime::HResult;

namespace {

std::string regclass(const Table& table) { return quoteLiteral(quotedName(table)) + "::pg_catalog.regclass"; }

// One call's work, on a session of the engine's own: a transaction whose
// statements together wait for other sessions' locks at most the call's
// bound (LockWait); the first failure is explained, and the rest is skipped.
class Work {
public:
    // On a session of its own, which ends with the work.
    Work(GDALDataset& dataset, const Table& table, std::string what) : Work(table, std::move(what))
    {
        std::string why;
        own_ = Session::open(dataset.GetDescription(), why);
        session_ = own_.get();
        if (!session_) fail(why);
        begin();
    }
    // On `session`, which outlives the work; without a transaction, each
    // statement is one, and waits at most the whole bound.
    Work(Session& session, const Table& table, std::string what, bool transaction = true)
        : Work(table, std::move(what))
    {
        session_ = &session;
        transaction_ = transaction;
        begin();
    }
    ~Work()
    {
        if (transaction_ && session_ && session_->alive()) session_->run("ROLLBACK");
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    bool ok() const noexcept { return ok_; }

    void run(const std::string& sql) { query(sql, nullptr); }

    void query(const std::string& sql, const std::function<void(const Row&)>& visit)
    {
        if (!ok_ || !bound()) return;
        const Answer answer = session_->run(sql);
        if (!answer.ok) return fail(answer);
        if (visit)
            for (const Row& row : answer.rows) visit(row);
    }

    void fail(const std::string& why)
    {
        if (!ok_) return;
        ok_ = false;
        explain(what_.empty() ? why : what_ + ": " + why);
    }

    // Refuses, as data the role may not write, a change the database would
    // refuse for want of rights: altering a table takes its owner (or a
    // member of the owning role), writing a column the right to update it,
    // and either a database that takes writes.
    void requireRights(const std::optional<std::string>& writtenColumn)
    {
        Row found;
        const std::string column = writtenColumn ? quoteLiteral(*writtenColumn) : "NULL";
        query("SELECT pg_catalog.current_setting('transaction_read_only'), "
              "pg_catalog.pg_has_role(c.relowner, 'USAGE')::text, "
              "coalesce((SELECT pg_catalog.has_column_privilege(c.oid, a.attnum, 'UPDATE') FROM "
              "pg_catalog.pg_attribute a WHERE a.attrelid = c.oid AND a.attname = " + column +
                  " AND NOT a.attisdropped), true)::text, current_user::text "
                  "FROM pg_catalog.pg_class c WHERE c.oid = " + regclass(table_),
              [&](const Row& row) { found = row; });
        if (!ok_) return;
        const auto is = [&](std::size_t i, const char* value) { return found.size() > i && found[i] == value; };
        const std::string role = found.size() > 3 ? found[3].value_or("") : "";
        if (is(0, "on"))
            deny("the database takes no changes (it is read-only)");
        else if (!writtenColumn && !is(1, "true"))
            deny("the role " + role + " may not alter the table (only its owner may)");
        else if (writtenColumn && !is(2, "true"))
            deny("the role " + role + " may not change the values of \"" + *writtenColumn + "\"");
    }

    HResult finish()
    {
        if (transaction_) {
            run("COMMIT");
            transaction_ = false;
        }
        return ok_ ? runtime::S_OK : failure_;
    }

private:
    Work(const Table& table, std::string what) : table_(table), what_(std::move(what)) {}

    void begin()
    {
        if (transaction_) run("BEGIN");
    }

    void fail(const Answer& answer)
    {
        if (!lockStoodInTheWay(answer)) return fail(answer.message);
        LockWait::noteLockMet();
        fail(reason::lockedBySession(displayName(table_), lockTimeout()));
    }

    void deny(const std::string& why)
    {
        fail(why);
        failure_ = runtime::E_ACCESSDENIED;
    }

    // What is left of the call's bound, for the next statement (0 would
    // mean no bound at all); a statement that is a transaction of its own
    // gets the whole bound.
    bool bound()
    {
        const auto left = transaction_ ? std::max<long long>(1, LockWait::remaining().count()) : lockTimeout().count();
        const Answer answer = session_->run("SET lock_timeout = " + std::to_string(left));
        if (!answer.ok) fail(answer);
        return ok_;
    }

    const Table& table_;
    std::string what_;
    std::unique_ptr<Session> own_;
    Session* session_ = nullptr;
    bool transaction_ = true;
    bool ok_ = true;
    HResult failure_ = runtime::E_FAIL;
};

bool isQuotedLiteral(const std::string& text) { return text.size() >= 2 && text.front() == '\'' && text.back() == '\''; }

bool isNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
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
           regclass(table) + " AND a.attnum > 0 AND NOT a.attisdropped";
}

// Passwords of a libpq keyword string: password=secret, password='se cret'.
void keywordPasswords(const std::string& text, std::vector<std::string>& out)
{
    for (const KeywordPair& pair : keywordPairs(text))
        if (EQUAL(pair.key.c_str(), "password") && !pair.value.empty()) out.push_back(pair.value);
}

// Passwords of a URI: postgresql://user:secret@host/db?password=secret,
// as written and percent-decoded. A password a person typed with a '/' or
// '@' in it, unencoded, is still found whole.
void uriPasswords(const std::string& text, std::vector<std::string>& out)
{
    const auto add = [&](const std::string& raw) {
        if (raw.empty()) return;
        out.push_back(raw);
        char* decoded = CPLUnescapeString(raw.c_str(), nullptr, CPLES_URL);
        if (decoded && raw != decoded) out.emplace_back(decoded);
        CPLFree(decoded);
    };
    const std::size_t start = text.find("://") + 3;
    const std::size_t query = text.find('?', start);
    const std::size_t at = text.rfind('@', query == std::string::npos ? std::string::npos : query - 1);
    if (at != std::string::npos && at >= start) {
        const std::string userInfo = text.substr(start, at - start);
        if (const std::size_t colon = userInfo.find(':'); colon != std::string::npos) add(userInfo.substr(colon + 1));
    }
    if (query == std::string::npos) return;
    const CPLStringList pairs(CSLTokenizeString2(text.c_str() + query + 1, "&", 0));
    for (int i = 0; i < pairs.size(); ++i)
        if (STARTS_WITH_CI(pairs[i], "password=")) add(pairs[i] + 9);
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

namespace {
void endSyncs(GDALDataset& dataset, const Table& table);
} // namespace

HResult addColumn(GDALDataset& dataset, const Table& table, const OGRFieldDefn& field,
                  const std::optional<std::string>& type)
{
    endSyncs(dataset, table);
    const std::string column = field.GetNameRef();
    const std::string alter = "ALTER TABLE " + quotedName(table) + " ";
    Work work(dataset, table, "Field \"" + column + "\" was not added to " + displayName(table));
    work.requireRights(std::nullopt);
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

namespace {

// A rename's copy keeps the target in step with the source until the
// rename deletes one of them: a trigger calling a temporary function of
// the session that made it, so that the database takes both away when the
// session ends (a crash, a cut connection). Our own copy's updates set the
// session's quillet.copy and do not fire it.
struct Sync {
    std::string connection;
    std::string table;
    std::string from;
    std::string to;
    std::string name;
    std::unique_ptr<Session> session;
};

std::mutex syncsMutex;
std::vector<Sync> syncs;

void keep(Sync sync)
{
    const std::lock_guard lock(syncsMutex);
    syncs.push_back(std::move(sync));
}

// The copy in step with `column` (its source or its target; any of the
// table's without one), taken over.
std::optional<Sync> takeSync(GDALDataset& dataset, const Table& table, const std::optional<std::string>& column)
{
    const std::lock_guard lock(syncsMutex);
    const auto it = std::find_if(syncs.begin(), syncs.end(), [&](const Sync& s) {
        return s.connection == dataset.GetDescription() && s.table == quotedName(table) &&
               (!column || s.from == *column || s.to == *column);
    });
    if (it == syncs.end()) return std::nullopt;
    Sync sync = std::move(*it);
    syncs.erase(it);
    return sync;
}

std::string dropSync(const Sync& sync)
{
    return "DROP TRIGGER " + quoteIdentifier(sync.name) + " ON " + sync.table + "; DROP FUNCTION pg_temp." +
           quoteIdentifier(sync.name) + "()";
}

// Any other change to the table means that no rename goes on: a copy made
// for one ends (its session's end would take the trigger too).
void endSyncs(GDALDataset& dataset, const Table& table)
{
    while (const auto sync = takeSync(dataset, table, std::nullopt))
        if (sync->session->alive()) sync->session->run(dropSync(*sync));
}

std::string newSyncName()
{
    static std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, "quillet_copy_%016llx", static_cast<unsigned long long>(random()));
    return name;
}

// The columns' types as the database names them, refusing a source whose
// values the database makes itself.
void checkCopyable(Work& work, const Table& table, const std::string& from, const std::string& to)
{
    std::map<std::string, Row> columns;
    work.query("SELECT a.attname::text, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attidentity::text, "
               "a.attgenerated::text FROM pg_catalog.pg_attribute a WHERE a.attrelid = " +
                   regclass(table) + " AND NOT a.attisdropped AND a.attname IN (" + quoteLiteral(from) + ", " +
                   quoteLiteral(to) + ")",
               [&](const Row& row) { columns[row[0].value_or("")] = row; });
    if (!work.ok()) return;
    for (const std::string& name : {from, to})
        if (!columns.count(name)) return work.fail("the table has no field \"" + name + "\"");
    const Row& source = columns[from];
    const Row& target = columns[to];
    if (source[2] != "")
        return work.fail("\"" + from + "\" is an identity column, whose values the database gives; it is not copied");
    for (const auto& [name, column] : {std::pair{from, source}, std::pair{to, target}})
        if (column[3] != "")
            return work.fail("\"" + name + "\" is a generated column, whose values the database computes; it is not "
                             "copied");
    const std::string fromType = source[1].value_or("");
    const std::string toType = target[1].value_or("");
    if (!holdsEveryValue(fromType, toType))
        work.fail("the field types differ (" + fromType + ", " + toType + ") and values could change");
}

// Sets the target from the source in every row, a few pages at a time, each
// batch its own short transaction, so that another editor's row waits for
// one batch at most; rows written meanwhile the trigger keeps in step.
void copyInBatches(Work& work, const Table& table, const std::string& from, const std::string& to)
{
    using Clock = std::chrono::steady_clock;
    std::uint64_t pages = 0;
    work.query("SELECT pg_catalog.pg_relation_size(" + regclass(table) +
                   ") / pg_catalog.current_setting('block_size')::bigint",
               [&](const Row& row) { pages = std::stoull(row[0].value_or("0")); });
    const std::string update = "UPDATE " + quotedName(table) + " SET " + quoteIdentifier(to) + " = " +
                               quoteIdentifier(from) + " WHERE ctid >= '(";
    // About 50 ms of work per batch, leaving room for a busy server.
    std::uint64_t step = 16;
    for (std::uint64_t page = 0; work.ok() && page < pages;) {
        const std::uint64_t end = std::min(pages, page + step);
        const auto started = Clock::now();
        work.run(update + std::to_string(page) + ",0)'::tid AND ctid < '(" + std::to_string(end) + ",0)'::tid");
        const auto took = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        step = std::clamp<std::uint64_t>(step * 50 / took, std::max<std::uint64_t>(1, step / 2), step * 2);
        page = end;
        if (progressWanted()) reportProgress("copy", page, pages);
    }
}

} // namespace

HResult dropColumn(GDALDataset& dataset, const Table& table, const std::string& column)
{
    const std::string what = "Field \"" + column + "\" was not deleted from " + displayName(table);
    // The copy of a rename ends with it: its trigger goes in the same
    // transaction, so that no edit of the source is left behind.
    const auto sync = takeSync(dataset, table, column);
    const bool synced = sync && sync->session->alive();
    std::optional<Work> work;
    if (synced)
        work.emplace(*sync->session, table, what);
    else
        work.emplace(dataset, table, what);
    work->requireRights(std::nullopt);
    if (synced) work->run(dropSync(*sync));
    work->run("ALTER TABLE " + quotedName(table) + " DROP COLUMN " + quoteIdentifier(column));
    return work->finish();
}

HResult copyColumn(GDALDataset& dataset, const Table& table, const std::string& from, const std::string& to)
{
    endSyncs(dataset, table);
    const std::string what =
        "The values of field \"" + from + "\" were not copied to \"" + to + "\" in " + displayName(table);
    std::string why;
    const std::string connection = dataset.GetDescription();
    Sync sync{connection, quotedName(table), from, to, newSyncName(), Session::open(connection, why)};
    if (!sync.session) {
        explain(what + ": " + why);
        return runtime::E_FAIL;
    }
    const std::string function = "pg_temp." + quoteIdentifier(sync.name);
    {
        Work work(*sync.session, table, what);
        work.requireRights(to);
        checkCopyable(work, table, from, to);
        const std::string body = "BEGIN NEW." + quoteIdentifier(to) + " := NEW." + quoteIdentifier(from) +
                                 "; RETURN NEW; EXCEPTION WHEN undefined_column THEN RETURN NEW; END";
        work.run("CREATE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql AS " + quoteLiteral(body));
        work.run("CREATE TRIGGER " + quoteIdentifier(sync.name) + " BEFORE INSERT OR UPDATE ON " + quotedName(table) +
                 " FOR EACH ROW WHEN (pg_catalog.current_setting('quillet.copy', true) IS DISTINCT FROM 'on') "
                 "EXECUTE FUNCTION " + function + "()");
        if (const HResult hr = work.finish(); runtime::failed(hr)) return hr;
    }
    Work batches(*sync.session, table, what, false);
    batches.run("SET quillet.copy = 'on'");
    copyInBatches(batches, table, from, to);
    batches.run("RESET quillet.copy");
    const HResult hr = batches.finish();
    if (runtime::succeeded(hr)) keep(std::move(sync));
    return hr;
}

HResult awaitTable(const std::string& connection, const std::string& layerName)
{
    std::string why;
    const auto session = Session::open(connection, why);
    if (!session) return runtime::S_OK; // GDAL's own connection tells why
    const Answer found = session->run(
        "SELECT n.nspname::text, c.relname::text FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE (n.nspname = current_schema() AND c.relname = " + quoteLiteral(layerName) +
        ") OR n.nspname || '.' || c.relname = " + quoteLiteral(layerName) +
        " ORDER BY n.nspname = current_schema() DESC LIMIT 1");
    if (!found.ok || found.rows.empty()) return runtime::S_OK;
    const Table table{found.rows[0][0].value_or(""), found.rows[0][1].value_or("")};
    Work work(*session, table, "");
    work.run("LOCK TABLE " + quotedName(table) + " IN ACCESS SHARE MODE");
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
        "a.attnotnull, d.adbin::text, pg_catalog.col_description(a.attrelid, a.attnum)), "
        "',' ORDER BY a.attrelid, a.attnum), '')) FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON "
        "c.oid = a.attrelid LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE "
        "c.relkind IN ('r', 'v', 'm', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped AND c.relnamespace NOT IN "
        "('pg_catalog'::regnamespace, 'information_schema'::regnamespace)",
        [&](OGRFeature& row) { version = row.GetFieldAsString(0); });
    return runtime::failed(hr) ? std::string() : version;
}

} // namespace engine::pg
