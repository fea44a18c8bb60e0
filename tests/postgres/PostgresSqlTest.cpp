// The engine's PostgreSQL SQL on a real server: column types, defaults,
// not-null and aliases as GDAL reads them back, the copy, quoting, and the
// passwords that messages must never show. What is in the database is
// checked with the tests' own libpq queries.

#include "EngineWatch.h"
#include "PgServer.h"

#include "engine/core/Dataset.h"
#include "gdalhost/DefaultValue.h"
#include "gdalhost/FieldTypes.h"
#include "engine/core/LockWait.h"
#include "engine/postgres/PostgresSql.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

namespace {

using engine::pg::Table;
using pgtest::Cell;
using pgtest::Rows;

struct GdalDrivers : ::testing::Environment {
    void SetUp() override { GDALAllRegister(); }
};
[[maybe_unused]] const auto* gdalDrivers = ::testing::AddGlobalTestEnvironment(new GdalDrivers);

#define EXPECT_FAILED(call) EXPECT_TRUE(runtime::failed(call))

using gistest::Reasons;

class PostgresSql : public pgtest::DatabaseTest {
protected:
    GDALDatasetUniquePtr open() const
    {
        const char* options[] = {"LIST_ALL_TABLES=YES", nullptr};
        GDALDatasetUniquePtr dataset(GDALDataset::Open(gdalConnection().c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                                       nullptr, options, nullptr));
        if (!dataset) throw std::runtime_error("GDAL cannot open " + gdalConnection());
        return dataset;
    }

    // The field as GDAL reads it from a fresh connection.
    std::unique_ptr<OGRFieldDefn> readField(const std::string& layer, const std::string& name) const
    {
        const auto dataset = open();
        const OGRFeatureDefn& definition = *dataset->GetLayerByName(layer.c_str())->GetLayerDefn();
        const int index = definition.GetFieldIndex(name.c_str());
        if (index < 0) throw std::runtime_error("no field " + name);
        return std::make_unique<OGRFieldDefn>(definition.GetFieldDefn(index));
    }
};

struct TypeCase {
    std::int32_t code;
    int width;
    int precision;
    const char* columnType;
};

std::ostream& operator<<(std::ostream& out, const TypeCase& c) { return out << c.code << " " << c.columnType; }

const TypeCase typeCases[] = {
    {0, 0, 0, "smallint"},
    {1, 0, 0, "integer"},
    {2, 0, 0, "real"},
    {3, 0, 0, "double precision"},
    {3, 12, 3, "numeric(12,3)"},
    {4, 0, 0, "text"},
    {4, 40, 0, "character varying(40)"},
    {5, 0, 0, "timestamp with time zone"},
    {8, 0, 0, "bytea"},
    {100, 0, 0, "boolean"},
    {101, 0, 0, "bigint"},
    {101, 18, 0, "numeric(18,0)"},
    {102, 0, 0, "date"},
    {103, 0, 0, "time without time zone"},
    {104, 0, 0, "json"},
    {105, 0, 0, "uuid"},
    {106, 0, 0, "integer[]"},
    {107, 0, 0, "bigint[]"},
    {108, 0, 0, "double precision[]"},
    {109, 0, 0, "text[]"},
};

// A field added from a host type code reads back with the same code (and
// size), so that a rename keeps the column's type.
TEST_F(PostgresSql, EveryTypeCodeMakesAColumnThatReadsBackAsTheSameType)
{
    session().exec("CREATE TABLE t (id serial PRIMARY KEY, geom geometry(Point, 4326))");
    const auto dataset = open();
    int n = 0;
    for (const TypeCase& c : typeCases) {
        const std::string name = "f" + std::to_string(n++);
        const auto type = gdalhost::ogrTypeOf(c.code);
        ASSERT_TRUE(type) << c;
        OGRFieldDefn field(name.c_str(), type->type);
        field.SetSubType(type->subType);
        field.SetWidth(c.width);
        field.SetPrecision(c.precision);
        ASSERT_EQ(engine::pg::addColumn(*dataset, {"public", "t"}, field), runtime::S_OK) << c;

        auto db = session();
        EXPECT_EQ(pgtest::snapshot(db, "t").columns.at(name)[0], c.columnType) << c;
        const auto back = readField("t", name);
        EXPECT_EQ(gdalhost::typeCodeOf(*back), c.code) << c;
        if (c.width > 0) {
            EXPECT_EQ(back->GetWidth(), c.width) << c;
            EXPECT_EQ(back->GetPrecision(), c.precision) << c;
        }
    }
}


struct DefaultCase {
    const char* column;    // a column definition of the source table
    bool defaultCarried;   // false: an expression, which no other column can be given
};

const DefaultCase defaultCases[] = {
    {"integer DEFAULT 7 NOT NULL", true},
    {"smallint DEFAULT -3", true},
    {"bigint DEFAULT 9000000000", true},
    {"numeric(6,2) DEFAULT -1.5", true},
    {"real DEFAULT 2.25", true},
    {"double precision DEFAULT 0.1", true},
    {"boolean DEFAULT true", true},
    {"boolean DEFAULT false NOT NULL", true},
    {"character varying(10) DEFAULT 'it''s'", true},
    {"text DEFAULT ''", true},
    {"text DEFAULT 'a::b'", true},
    {"text NOT NULL", true},
    {"date DEFAULT '2020-01-02'", true},
    {"date DEFAULT CURRENT_DATE", true},
    {"time DEFAULT '12:30:00'", true},
    {"timestamp with time zone DEFAULT CURRENT_TIMESTAMP", true},
    {"timestamp with time zone DEFAULT '2020-01-02 03:04:05+00' NOT NULL", true},
    {"json DEFAULT '{\"a\": 1}'", true},
    {"uuid DEFAULT '00000000-0000-0000-0000-000000000001'", true},
    {"integer DEFAULT nextval('seq')", false},
};

// A column added from another column's definition as the host reads it
// (GDAL's field, its default through the host's variant, its comment as
// alias) gets the same default, not-null constraint and comment; rows
// already in the table satisfy a not-null constraint without default.
TEST_F(PostgresSql, AddedColumnKeepsDefaultNotNullAndComment)
{
    std::string columns;
    for (std::size_t i = 0; i < std::size(defaultCases); ++i)
        columns += ", c" + std::to_string(i) + " " + defaultCases[i].column;
    auto db = session();
    db.exec("CREATE SEQUENCE seq; CREATE TABLE t (id serial PRIMARY KEY" + columns + ")");
    db.exec("INSERT INTO t (c11) VALUES ('x')");
    db.exec("COMMENT ON COLUMN t.c0 IS 'Count of \"things\", it''s';");

    const auto dataset = open();
    OGRFeatureDefn& definition = *dataset->GetLayerByName("t")->GetLayerDefn();
    std::map<std::string, engine::pg::ColumnFacts> facts;
    ASSERT_EQ(engine::pg::readColumns(*dataset, {"public", "t"}, facts), runtime::S_OK);
    for (std::size_t i = 0; i < std::size(defaultCases); ++i) {
        const std::string from = "c" + std::to_string(i), to = "n" + std::to_string(i);
        const OGRFieldDefn& source = *definition.GetFieldDefn(definition.GetFieldIndex(from.c_str()));
        const runtime::Variant value = gdalhost::variantFromDefault(
            engine::pg::ogrDefault(source) ? engine::pg::ogrDefault(source)->c_str() : nullptr, source.GetType());
        std::optional<std::string> literal;
        ASSERT_EQ(gdalhost::defaultFromVariant(value, source.GetType(), literal), runtime::S_OK) << from;

        OGRFieldDefn field(&source);
        field.SetName(to.c_str());
        field.SetDefault(literal ? literal->c_str() : nullptr);
        field.SetAlternativeName(facts[from].comment.value_or("").c_str());
        ASSERT_EQ(engine::pg::addColumn(*dataset, {"public", "t"}, field), runtime::S_OK) << defaultCases[i].column;

        // Type, default, not-null and comment, as the database holds them.
        const auto columns = pgtest::snapshot(db, "t").columns;
        if (defaultCases[i].defaultCarried)
            EXPECT_EQ(columns.at(to), columns.at(from)) << defaultCases[i].column;
        else
            EXPECT_FALSE(columns.at(to)[1]) << defaultCases[i].column;
    }
    // The row that was there takes each new column's default, or a neutral
    // value where the column is not-null without one.
    EXPECT_EQ(db.value("SELECT n0 = c0 AND n7 = c7 AND n8 = c8 AND n11 = '' FROM t"), "t");
}

// Names that must be quoted, and one that tries to end the statement, work
// as plain names: columns are added, copied into and dropped under their
// exact names, in a schema other than public, and nothing else is touched.
TEST_F(PostgresSql, NamesThatNeedQuotingCannotInjectSql)
{
    auto db = session();
    db.exec("CREATE SCHEMA \"Other Schema\"; CREATE TABLE \"Other Schema\".\"We \"\"ird\" (id serial PRIMARY KEY, "
            "geom geometry(LineString, 3857), \"Mixed Case\" integer); CREATE TABLE canary (id integer)");
    db.exec("INSERT INTO \"Other Schema\".\"We \"\"ird\" (geom, \"Mixed Case\") VALUES "
            "('SRID=3857;LINESTRING(0 0, 1 1)', 5), (NULL, NULL)");
    const Table table{"Other Schema", "We \"ird"};
    const auto dataset = open();
    const std::vector<std::string> names{"quo\"te", "a'b", "x\"; DROP TABLE canary; --", "Ünïcode naïve"};
    for (const std::string& name : names) {
        OGRFieldDefn field(name.c_str(), OFTInteger);
        field.SetAlternativeName(("alias of " + name + " ' \"").c_str());
        ASSERT_EQ(engine::pg::addColumn(*dataset, table, field), runtime::S_OK) << name;
        ASSERT_EQ(engine::pg::copyColumn(*dataset, table, "Mixed Case", name), runtime::S_OK) << name;
    }
    const std::string columns =
        "SELECT attname::text, col_description(attrelid, attnum) FROM pg_attribute WHERE attrelid = "
        "'\"Other Schema\".\"We \"\"ird\"'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum";
    Rows expected = {{"id", {}}, {"geom", {}}, {"Mixed Case", {}}};
    for (const std::string& name : names) expected.push_back({name, "alias of " + name + " ' \""});
    EXPECT_EQ(db.query(columns), expected);
    EXPECT_EQ(db.query("SELECT \"a'b\", \"x\"\"; DROP TABLE canary; --\" FROM \"Other Schema\".\"We \"\"ird\" ORDER BY id"),
              (Rows{{"5", "5"}, {{}, {}}}));

    for (const std::string& name : names) ASSERT_EQ(engine::pg::dropColumn(*dataset, table, name), runtime::S_OK);
    expected.resize(3);
    EXPECT_EQ(db.query(columns), expected);
    EXPECT_EQ(db.value("SELECT to_regclass('canary') IS NOT NULL"), "t");
}

// The copy writes every value, nulls included, and touches nothing else;
// into a column that cannot hold every value unchanged (another type, or
// a narrower one) it is refused before anything changes.
TEST_F(PostgresSql, CopyTakesEveryValueAndRefusesADifferentType)
{
    auto db = session();
    db.exec("CREATE TABLE t (id serial PRIMARY KEY, geom geometry(Polygon, 4326), a numeric(8,3), b numeric(8,3), "
            "c double precision, d text, e character varying, f numeric(10,4), g numeric(8,2), "
            "h character varying(12), k character varying(11), m character varying(40))");
    db.exec("INSERT INTO t (geom, a, d) SELECT ST_Buffer(ST_MakePoint(i, i / 7.0), 0.5 + i % 3, 2 + i % 5), "
            "CASE WHEN i % 4 = 0 THEN NULL ELSE i * 1.125 END, 'row ' || i FROM generate_series(1, 500) i");
    const std::string snapshot = "SELECT id, ST_AsEWKB(geom), a, c, d, e FROM t ORDER BY id";
    const Rows before = db.query(snapshot);
    const auto dataset = open();
    const Table t{"public", "t"};

    ASSERT_EQ(engine::pg::copyColumn(*dataset, t, "a", "b"), runtime::S_OK);
    EXPECT_EQ(db.value("SELECT count(*) FROM t WHERE b IS DISTINCT FROM a"), "0");
    EXPECT_EQ(db.value("SELECT count(*) FROM t WHERE b IS NULL"), "125");
    EXPECT_EQ(db.query(snapshot), before);
    // text and character varying hold the same values.
    EXPECT_EQ(engine::pg::copyColumn(*dataset, t, "d", "e"), runtime::S_OK);
    // Into wider columns of the same kind.
    EXPECT_EQ(engine::pg::copyColumn(*dataset, t, "a", "f"), runtime::S_OK);
    db.exec("UPDATE t SET h = d");
    EXPECT_EQ(engine::pg::copyColumn(*dataset, t, "h", "m"), runtime::S_OK);
    EXPECT_EQ(db.value("SELECT count(*) FROM t WHERE f IS DISTINCT FROM a OR m IS DISTINCT FROM h"), "0");

    Reasons reasons;
    EXPECT_FAILED(engine::pg::copyColumn(*dataset, t, "a", "c"));
    EXPECT_FAILED(engine::pg::copyColumn(*dataset, t, "a", "missing"));
    // Fewer decimals or characters: the database would round or cut.
    EXPECT_FAILED(engine::pg::copyColumn(*dataset, t, "a", "g"));
    EXPECT_FAILED(engine::pg::copyColumn(*dataset, t, "h", "k"));
    ASSERT_EQ(reasons.heard.size(), 4u);
    EXPECT_NE(reasons.heard[0].find("numeric(8,3), double precision"), std::string::npos) << reasons.heard[0];
    EXPECT_NE(reasons.heard[1].find("no field \"missing\""), std::string::npos) << reasons.heard[1];
    EXPECT_EQ(db.value("SELECT count(*) FROM t WHERE c IS NOT NULL OR g IS NOT NULL OR k IS NOT NULL"), "0");
}

// After a copy, rows other sessions write (updated or inserted) get the
// source's value in the target until the rename deletes either column; the
// table's next other change ends that too, and nothing of ours stays.
TEST_F(PostgresSql, ACopyKeepsTheTargetInStepUntilTheRenameEnds)
{
    auto db = session();
    db.exec("CREATE TABLE t (id serial PRIMARY KEY, a integer, b integer, c integer); "
            "INSERT INTO t (a) SELECT i FROM generate_series(1, 100) i");
    const auto ours = [&] { return pgtest::oursLeft(db); };
    const auto dataset = open();
    const Table t{"public", "t"};
    const auto inStep = [&] { return db.value("SELECT count(*) FROM t WHERE b IS DISTINCT FROM a"); };

    // Ended by deleting the source, as a rename does.
    ASSERT_EQ(engine::pg::copyColumn(*dataset, t, "a", "b"), runtime::S_OK);
    db.exec("UPDATE t SET a = -a WHERE id % 3 = 0; UPDATE t SET c = 1 WHERE id % 5 = 0; INSERT INTO t (a) VALUES (7)");
    EXPECT_EQ(inStep(), "0");
    ASSERT_EQ(engine::pg::dropColumn(*dataset, t, "a"), runtime::S_OK);
    EXPECT_EQ(ours(), "0");
    db.exec("INSERT INTO t (b) VALUES (8)");

    // Ended by the table's next other change.
    ASSERT_EQ(engine::pg::copyColumn(*dataset, t, "b", "c"), runtime::S_OK);
    EXPECT_EQ(ours(), "2");
    OGRFieldDefn added("d", OFTInteger);
    ASSERT_EQ(engine::pg::addColumn(*dataset, t, added), runtime::S_OK);
    EXPECT_EQ(ours(), "0");
    db.exec("UPDATE t SET b = 0");
    EXPECT_EQ(db.value("SELECT count(*) FROM t WHERE c = 0"), "0");
}

// A database that refuses new connections for a moment (a restart) is
// written to again once it takes them, rather than read-only for the rest
// of the session.
TEST_F(PostgresSql, ADatabaseAwayForAMomentIsNotReadOnlyForGood)
{
    auto db = session();
    const std::string role = addRole("editor", "editor pw");
    const std::string name = db.identifier(database());
    db.exec("CREATE TABLE t (id serial PRIMARY KEY, a integer); GRANT ALL ON t TO " + role +
            "; REVOKE CONNECT ON DATABASE " + name + " FROM PUBLIC; GRANT CONNECT ON DATABASE " + name + " TO " + role);
    std::string problem;
    const auto dataset = engine::Dataset::open("PG:" + conninfo() + " user=" + role + " password='editor pw'", problem);
    ASSERT_TRUE(dataset) << problem;
    GDALDataset* forUpdate = nullptr;

    db.exec("REVOKE CONNECT ON DATABASE " + name + " FROM " + role);
    {
        const engine::LockWait call;
        const Reasons reasons;
        EXPECT_EQ(dataset->forUpdate(forUpdate), runtime::E_FAIL);
        ASSERT_EQ(reasons.heard.size(), 1u);
        EXPECT_NE(reasons.heard[0].find("could not be opened for writing"), std::string::npos) << reasons.heard[0];
        EXPECT_EQ(reasons.heard[0].find("editor pw"), std::string::npos) << reasons.heard[0];
    }
    db.exec("GRANT CONNECT ON DATABASE " + name + " TO " + role);
    EXPECT_FALSE(dataset->readOnly());
    const engine::LockWait call;
    EXPECT_EQ(dataset->forUpdate(forUpdate), runtime::S_OK);
    EXPECT_TRUE(forUpdate);
}

// Layers are the tables and views the role may read, under GDAL's names.
TEST_F(PostgresSql, ReadableTablesAreNamedAsGdalNamesTheirLayers)
{
    auto db = session();
    const std::string role = addRole("reader", "reader pw");
    db.exec("CREATE SCHEMA open_s; CREATE SCHEMA closed_s; CREATE TABLE t (id integer); "
            "CREATE TABLE open_s.\"Roads A\" (id serial PRIMARY KEY, geom geometry(LineString, 4326)); "
            "CREATE TABLE open_s.private (id integer); CREATE TABLE closed_s.t2 (id integer); "
            "CREATE VIEW v AS SELECT * FROM t");
    db.exec("GRANT USAGE ON SCHEMA open_s TO " + role + "; GRANT SELECT ON t, v, open_s.\"Roads A\", closed_s.t2 TO " + role);

    const auto names = [](GDALDataset& dataset) {
        std::vector<engine::pg::TableLayer> tables;
        EXPECT_EQ(engine::pg::readableTables(dataset, tables), runtime::S_OK);
        std::map<std::string, std::string> out;
        for (const auto& t : tables)
            if (t.table.schema != "pg_catalog" && t.table.schema != "information_schema")
                out[t.layerName] = engine::pg::displayName(t.table);
        return out;
    };
    const std::map<std::string, std::string> all{{"t", "public.t"},
                                                 {"v", "public.v"},
                                                 {"open_s.Roads A", "open_s.Roads A"},
                                                 {"open_s.private", "open_s.private"},
                                                 {"closed_s.t2", "closed_s.t2"},
                                                 {"spatial_ref_sys", "public.spatial_ref_sys"},
                                                 {"geometry_columns", "public.geometry_columns"},
                                                 {"geography_columns", "public.geography_columns"}};
    EXPECT_EQ(names(*open()), all);

    const std::string asReader = "PG:" + conninfo() + " user=" + role + " password='reader pw'";
    const char* options[] = {"LIST_ALL_TABLES=YES", nullptr};
    GDALDatasetUniquePtr reader(GDALDataset::Open(asReader.c_str(), GDAL_OF_VECTOR, nullptr, options, nullptr));
    ASSERT_TRUE(reader);
    auto seen = names(*reader);
    EXPECT_EQ(seen.count("open_s.Roads A"), 1u);
    EXPECT_EQ(seen.count("t"), 1u);
    EXPECT_EQ(seen.count("open_s.private"), 0u);
    EXPECT_EQ(seen.count("closed_s.t2"), 0u);
}

struct PasswordCase {
    const char* connection;
    const char* text;
    const char* shown;
};

const PasswordCase passwordCases[] = {
    {"PG:host=h dbname=d password=s3cret", "PG:host=h dbname=d password=s3cret", "PG:host=h dbname=d password=********"},
    {"PG:dbname=d password = 'two words' user=u", "failed for 'two words'", "failed for '********'"},
    {"PG:password='it\\'s' dbname=d", "it's here", "******** here"},
    {"postgresql://ann:pa%40ss@db.example/gis", "postgresql://ann:pa%40ss@db.example/gis: no route; pa@ss",
     "postgresql://ann:********@db.example/gis: no route; ********"},
    {"postgresql://ann@db.example/gis?sslmode=require&password=qwerty", "qwerty and more", "******** and more"},
    {"PG:host=h dbname=d", "nothing secret", "nothing secret"},
};

TEST(PostgresPasswords, NeverShownInTexts)
{
    for (const PasswordCase& c : passwordCases)
        EXPECT_EQ(engine::pg::hidePasswords(c.text, c.connection), c.shown) << c.connection;
    setenv("PGPASSWORD", "from-env", 1);
    EXPECT_EQ(engine::pg::hidePasswords("PG:x from-env", "PG:x"), "PG:x ********");
    unsetenv("PGPASSWORD");
}

} // namespace
