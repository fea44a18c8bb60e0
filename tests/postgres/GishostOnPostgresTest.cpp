// The real add-in dialog deletes and renames fields of PostGIS tables through
// gishost; what the database then holds is read with the tests' own libpq
// queries. Other sessions hold locks, lack rights, and lose their
// connection in the middle of a copy.

#include "EngineWatch.h"
#include "GisTestSupport.h"
#include "PgServer.h"

#include "dialog/Messages.h"
#include "gishost/app/AttributeTable.h"
#include "gishost/app/MainWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QTreeWidget>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include <signal.h>

namespace {

using gistest::entries;
using gistest::messages;
using gistest::Rename;
using pgtest::Snapshot;
namespace text = quillet::text;

using gistest::Reasons;

// A PostGIS table with a column for every type gishost maps and some that
// only the database names exactly, aliases kept as comments, defaults,
// not-null constraints, and 2,000 rows of polygons with holes and values
// with nulls.
const char* const parcelsTable = R"(
CREATE TYPE land_use AS ENUM ('field', 'forest', 'urban');
CREATE TABLE parcels (
  id serial PRIMARY KEY,
  geom geometry(MultiPolygon, 4326),
  f_short smallint DEFAULT 3,
  f_long integer NOT NULL DEFAULT 0,
  f_single real,
  f_double double precision DEFAULT 0.5,
  f_numeric numeric(12,3),
  f_name character varying(40) NOT NULL DEFAULT 'none',
  f_memo text,
  f_stamp timestamp with time zone,
  f_blob bytea,
  f_flag boolean DEFAULT false,
  f_big bigint,
  f_day date DEFAULT '2024-02-29',
  f_time time without time zone,
  f_json json,
  f_uuid uuid,
  f_ints integer[],
  f_bigs bigint[],
  f_reals double precision[],
  f_texts text[],
  f_owner text NOT NULL,
  f_local timestamp without time zone,
  f_exact numeric,
  f_code character(5),
  f_doc jsonb,
  f_span interval NOT NULL DEFAULT '1 day',
  f_use land_use DEFAULT 'forest',
  f_small numeric(5,0),
  f_floats real[]);
COMMENT ON COLUMN parcels.f_name IS 'Parcel''s "name"';
COMMENT ON COLUMN parcels.f_numeric IS 'Area (ha)';
INSERT INTO parcels (geom, f_short, f_long, f_single, f_double, f_numeric, f_name, f_memo, f_stamp, f_blob, f_flag,
  f_big, f_day, f_time, f_json, f_uuid, f_ints, f_bigs, f_reals, f_texts, f_owner)
SELECT CASE WHEN i % 97 = 0 THEN NULL ELSE ST_Multi(ST_Difference(
         ST_Buffer(ST_SetSRID(ST_MakePoint(i % 360 - 180 + 0.5, (i * 7) % 170 - 85), 4326), 0.2 + (i % 5) * 0.05, 2 + i % 6),
         ST_Buffer(ST_SetSRID(ST_MakePoint(i % 360 - 180 + 0.5, (i * 7) % 170 - 85), 4326), 0.05))) END,
  NULLIF(i % 300, 7), i * 13, CASE WHEN i % 5 = 0 THEN NULL ELSE i / 3.0 END, i * 1.0e-7 + pi(),
  CASE WHEN i % 6 = 0 THEN NULL ELSE i * 12.345 END, 'Parcel ' || i || ' ''quoted'' ñ', repeat('memo ', i % 4),
  CASE WHEN i % 4 = 0 THEN NULL ELSE '2001-02-03 04:05:06+02'::timestamptz + i * interval '1 hour 7 seconds' END,
  CASE WHEN i % 3 = 0 THEN NULL ELSE decode(md5(i::text), 'hex') END, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 2 = 0 END,
  i * 4000000000, CASE WHEN i % 8 = 0 THEN NULL ELSE date '2000-01-01' + i END,
  CASE WHEN i % 9 = 0 THEN NULL ELSE time '00:00:01' + i * interval '13 seconds' END,
  CASE WHEN i % 10 = 0 THEN NULL ELSE json_build_object('n', i, 'tags', json_build_array('a', i)) END,
  md5(i::text)::uuid, ARRAY[i, NULL, -i], ARRAY[i * 10000000000, 1], ARRAY[i / 7.0, 1e-300],
  CASE WHEN i % 11 = 0 THEN NULL ELSE ARRAY['x' || i, 'with space', 'quote''s'] END, 'owner ' || (i % 17)
FROM generate_series(1, 2000) i;
UPDATE parcels SET f_local = CASE WHEN id % 4 = 1 THEN NULL ELSE timestamp '1999-12-31 23:59:59.123456' + id * interval '1 day' END,
  f_exact = CASE WHEN id % 5 = 1 THEN NULL ELSE 1234567890.123456789012345678 * id END, f_code = left('c' || id, 5),
  f_doc = jsonb_build_object('b', id, 'a', 'x'), f_span = id * interval '1 minute',
  f_use = (ARRAY['field', 'forest', 'urban'])[1 + id % 3]::land_use, f_small = NULLIF(id % 99999, 5),
  f_floats = ARRAY[id / 3.0, NULL]::real[];
)";

class GishostOnPostgres : public pgtest::TablesTest {
protected:
    GishostOnPostgres() : TablesTest(parcelsTable) {}

    // What the table would hold after these deletions and renames.
    static Snapshot changed(const Snapshot& s, const std::vector<std::string>& deleted, const std::vector<Rename>& renames)
    {
        std::vector<std::pair<std::string, std::string>> renamed;
        for (const Rename& r : renames) renamed.emplace_back(r.from, r.to);
        return pgtest::changed(s, deleted, renamed);
    }

    // A table of bigRows rows whose v is three times its id.
    static constexpr int bigRows = 200000;
    void makeBig()
    {
        db->exec("CREATE TABLE big (id integer PRIMARY KEY, v integer); INSERT INTO big SELECT i, i * 3 FROM "
                 "generate_series(1, " + std::to_string(bigRows) + ") i");
    }
};

TEST_F(GishostOnPostgres, DeletesAndRenamesEveryTypeKeepingValuesGeometriesAndDefinitions)
{
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    const std::vector<std::string> deleted{"f_memo", "f_big"};
    const std::vector<Rename> renames{
        {"f_short", "r_short"}, {"f_long", "r_long"},   {"f_single", "r_single"}, {"f_double", "r_double"},
        {"f_numeric", "Area_ha"}, {"f_name", "Name"},   {"f_stamp", "r_stamp"},   {"f_flag", "r_flag"},
        {"f_day", "r_day"},     {"f_time", "r_time"},   {"f_json", "r_json"},     {"f_uuid", "r_uuid"},
        {"f_ints", "r_ints"},   {"f_bigs", "r_bigs"},   {"f_reals", "r_reals"},   {"f_texts", "r_texts"},
        {"f_owner", "r_owner"}, {"f_local", "r_local"}, {"f_exact", "r_exact"},   {"f_code", "r_code"},
        {"f_doc", "r_doc"},     {"f_span", "r_span"},   {"f_use", "r_use"},       {"f_small", "r_small"},
        {"f_floats", "r_floats"}};
    {
        const gistest::Host host({gdalConnection()});
        ASSERT_TRUE(host.loaded.problems.empty()) << host.loaded.problems[0];
        gistest::Dialog dialog;
        for (const char* hidden : {"id", "geom"})
            EXPECT_FALSE(entries(*dialog.form.lstAvailableFields).contains(QLatin1String(hidden)));
        dialog.deleteFields("parcels", deleted);
        for (const Rename& r : renames) dialog.rename("parcels", r);
        // A blob field is copied, but the deletion leaves blobs alone.
        dialog.rename("parcels", {"f_blob", "r_blob"});

        std::vector<std::string> expected{text::confirmDelete.toStdString(), text::deletedAll.toStdString()};
        expected.resize(expected.size() + renames.size(), text::renamed.toStdString());
        expected.push_back(text::duplicatedNotDeleted.toStdString());
        EXPECT_EQ(messages(dialog.ui), expected);
        EXPECT_TRUE(entries(*dialog.form.cboCurrentFieldName).contains(QStringLiteral("Area_ha")));
    }
    Snapshot expected = changed(before, deleted, renames);
    expected.columns["r_blob"] = expected.columns["f_blob"];
    for (auto& [id, row] : expected.rows) row["r_blob"] = row["f_blob"];
    const Snapshot after = pgtest::snapshot(*db, "parcels");
    EXPECT_EQ(after.columns, expected.columns);
    EXPECT_EQ(after.rows, expected.rows);
}

// A table outside public is the layer "schema.table"; names that need
// quoting are deleted and renamed like any other.
TEST_F(GishostOnPostgres, TablesOfOtherSchemasAndNamesThatNeedQuoting)
{
    db->exec(R"(CREATE SCHEMA "Field Survey";
        CREATE TABLE "Field Survey"."Plots ""B""" (id serial PRIMARY KEY, geom geometry(Point, 3857),
          "Mixed Case" integer DEFAULT 4, "it's" text, "semi;colon --" integer);
        INSERT INTO "Field Survey"."Plots ""B""" (geom, "Mixed Case", "it's", "semi;colon --")
          SELECT ST_SetSRID(ST_MakePoint(i * 10, -i), 3857), NULLIF(i, 3), 'v' || i, i FROM generate_series(1, 50) i;
        CREATE TABLE canary (id integer);)");
    const std::string table = R"("Field Survey"."Plots ""B""")";
    const std::string layer = "Field Survey.Plots \"B\"";
    const Snapshot before = pgtest::snapshot(*db, table);
    const std::vector<Rename> renames{{"Mixed Case", "MixedCase"}, {"it's", "Quo\"te"}};
    {
        const gistest::Host host({gdalConnection()});
        gistest::Dialog dialog;
        const QStringList layers = entries(*dialog.form.cboTargetLayer);
        EXPECT_TRUE(layers.contains(QString::fromStdString(layer))) << layers.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(layers.contains(QStringLiteral("parcels")));
        EXPECT_FALSE(layers.contains(QStringLiteral("spatial_ref_sys")));
        dialog.deleteFields(layer, {"semi;colon --"});
        for (const Rename& r : renames) dialog.rename(layer, r);
        EXPECT_EQ(messages(dialog.ui),
                  (std::vector<std::string>{text::confirmDelete.toStdString(), text::deletedAll.toStdString(),
                                            text::renamed.toStdString(), text::renamed.toStdString()}));
    }
    const Snapshot after = pgtest::snapshot(*db, table);
    const Snapshot expected = changed(before, {"semi;colon --"}, renames);
    EXPECT_EQ(after.columns, expected.columns);
    EXPECT_EQ(after.rows, expected.rows);
    EXPECT_EQ(db->value("SELECT to_regclass('canary') IS NOT NULL"), "t");
}

// Another session's open transaction on the table: the rename and the
// deletion wait no longer than the lock bound, report failure naming the
// table, and change nothing.
TEST_F(GishostOnPostgres, ALockHeldByAnotherSessionRefusesWithinTheBoundAndChangesNothing)
{
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    pgtest::Session other = session();
    other.exec("BEGIN; SELECT count(*) FROM parcels");
    const gistest::LockTimeout shortWait(std::chrono::milliseconds(300));
    Reasons reasons;
    {
        const gistest::Host host({gdalConnection()});
        gistest::Dialog dialog;
        const auto start = std::chrono::steady_clock::now();
        dialog.rename("parcels", {"f_name", "Name"});
        dialog.deleteFields("parcels", {"f_memo"});
        // Two statements waited; a hang would take the test's whole time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(messages(dialog.ui),
                  (std::vector<std::string>{text::addFieldFailed(QStringLiteral("f_name")).toStdString(),
                                            text::confirmDelete.toStdString(),
                                            text::notDeleted(QStringLiteral("f_memo")).toStdString()}));
    }
    EXPECT_TRUE(reasons.mention("public.parcels is locked by another session"))
        << (reasons.heard.empty() ? "" : reasons.heard[0]);
    other.exec("ROLLBACK");
    const Snapshot after = pgtest::snapshot(*db, "parcels");
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.rows, before.rows);
}

// ACCESS EXCLUSIVE (what ALTER TABLE, VACUUM FULL or CLUSTER take), taken
// while the dialog is open: on the table, the change fails within the bound
// and a margin, naming the table, and the same change succeeds once the
// lock goes, the layer still chosen; on another table that has a default,
// the change does not wait at all.
TEST_F(GishostOnPostgres, AnExclusiveLockDelaysOnlyChangesToItsOwnTable)
{
    db->exec("CREATE TABLE other (id serial PRIMARY KEY, n integer DEFAULT 4)");
    const auto margin = std::chrono::seconds(3);
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    const gistest::Host host({gdalConnection()});
    gistest::Dialog dialog;
    dialog.chooseLayer(dialog.form.cboTargetLayerRename, "parcels");

    pgtest::Session locker = session();
    locker.exec("BEGIN; LOCK TABLE other IN ACCESS EXCLUSIVE MODE");
    auto start = std::chrono::steady_clock::now();
    {
        // Any wait for the lock would run the whole bound out.
        const gistest::LockTimeout longWait(std::chrono::seconds(30));
        dialog.renameChosen({"f_memo", "Memo"});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    locker.exec("ROLLBACK");

    const std::chrono::milliseconds bound(500);
    const gistest::LockTimeout shortWait(bound);

    Reasons reasons;
    locker.exec("BEGIN; LOCK TABLE parcels IN ACCESS EXCLUSIVE MODE");
    start = std::chrono::steady_clock::now();
    dialog.renameChosen({"f_name", "Name"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound + margin);
    locker.exec("ROLLBACK");
    EXPECT_TRUE(reasons.mention("public.parcels is locked by another session"))
        << (reasons.heard.empty() ? "" : reasons.heard[0]);
    const Snapshot locked = pgtest::snapshot(*db, "parcels");
    const Snapshot renamedMemo = changed(before, {}, {{"f_memo", "Memo"}});
    EXPECT_EQ(locked.columns, renamedMemo.columns);
    EXPECT_EQ(locked.rows, renamedMemo.rows);

    dialog.renameChosen({"f_name", "Name"});
    EXPECT_EQ(messages(dialog.ui),
              (std::vector<std::string>{text::renamed.toStdString(),
                                        text::addFieldFailed(QStringLiteral("f_name")).toStdString(),
                                        text::renamed.toStdString()}));
    const Snapshot after = pgtest::snapshot(*db, "parcels");
    const Snapshot expected = changed(before, {}, {{"f_memo", "Memo"}, {"f_name", "Name"}});
    EXPECT_EQ(after.columns, expected.columns);
    EXPECT_EQ(after.rows, expected.rows);
}

// While a change waits for another session's lock, the windows are
// painted: a window asked to repaint meanwhile is.
TEST_F(GishostOnPostgres, WindowsArePaintedWhileAChangeWaitsForALock)
{
    struct Counted : QWidget {
        int painted = 0;
        void paintEvent(QPaintEvent*) override { ++painted; }
    } window;
    window.resize(100, 100);
    window.show();
    QCoreApplication::processEvents();
    const gistest::Host host({gdalConnection()});
    gistest::Dialog dialog;
    dialog.chooseLayer(dialog.form.cboTargetLayerRename, "parcels");
    const gistest::LockTimeout wait(std::chrono::seconds(3));
    pgtest::Session locker = session();
    locker.exec("BEGIN; LOCK TABLE parcels IN ACCESS EXCLUSIVE MODE");
    const int before = window.painted;
    std::thread asker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QMetaObject::invokeMethod(&window, [&] { window.update(); }, Qt::QueuedConnection);
    });
    dialog.renameChosen({"f_name", "Name"});
    asker.join();
    locker.exec("ROLLBACK");
    EXPECT_GT(window.painted, before);
    EXPECT_EQ(messages(dialog.ui),
              std::vector<std::string>{text::addFieldFailed(QStringLiteral("f_name")).toStdString()});
}

// Each column renamed through the dialog keeps its exact declared type, its
// modifiers and their absence; a column whose values the database makes is
// refused with the reason.
TEST_F(GishostOnPostgres, RenamesKeepTheExactDeclaredType)
{
    db->exec(R"(CREATE DOMAIN positive AS integer CHECK (VALUE > 0);
        CREATE TYPE mood AS ENUM ('sad', 'ok');
        CREATE TABLE typed (id serial PRIMARY KEY, geom geometry(Point, 4326),
          t_varchar character varying, t_varchar80 character varying(80), t_numeric numeric,
          t_numeric102 numeric(10,2), t_ints integer[], t_varchars character varying(20)[], t_domain positive,
          t_enum mood, t_tstz timestamptz, t_ts3 timestamp(3) without time zone, t_char character(5),
          t_small smallint NOT NULL DEFAULT 7, t_ident integer GENERATED BY DEFAULT AS IDENTITY,
          t_made integer GENERATED ALWAYS AS (id * 2) STORED);
        INSERT INTO typed (geom, t_varchar, t_varchar80, t_numeric, t_numeric102, t_ints, t_varchars, t_domain,
          t_enum, t_tstz, t_ts3, t_char)
        SELECT ST_SetSRID(ST_MakePoint(i, i), 4326), 'v' || i, repeat('w', i), i / 7.0, i / 3.0, ARRAY[i, -i],
          ARRAY['a' || i], i, CASE WHEN i % 2 = 0 THEN 'ok' ELSE 'sad' END::mood,
          '2020-01-01 00:00:00+00'::timestamptz + i * interval '1 hour', '2020-01-01 00:00:00.123', 'c' || i
        FROM generate_series(1, 50) i;)");
    const std::vector<std::string> kept{"t_varchar", "t_varchar80", "t_numeric", "t_numeric102", "t_ints",
                                        "t_varchars", "t_domain", "t_enum", "t_tstz", "t_ts3", "t_char", "t_small"};
    const Snapshot before = pgtest::snapshot(*db, "typed");
    Reasons reasons;
    {
        const gistest::Host host({gdalConnection()});
        gistest::Dialog dialog;
        for (std::size_t i = 0; i < kept.size(); ++i) dialog.rename("typed", {kept[i], "x" + std::to_string(i)});
        for (const char* made : {"t_ident", "t_made"}) dialog.rename("typed", {made, "made"});
        std::vector<std::string> shown(kept.size(), text::renamed.toStdString());
        for (const char* made : {"t_ident", "t_made"})
            shown.push_back(text::copyFailed(QString::fromLatin1(made)).toStdString());
        EXPECT_EQ(messages(dialog.ui), shown);
    }
    const auto typeOf = [&](const std::string& column) {
        return db->value("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'typed'::regclass "
                         "AND attname = " + db->literal(column) + " AND NOT attisdropped");
    };
    std::vector<Rename> renames;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(typeOf("x" + std::to_string(i)), before.columns.at(kept[i])[0]) << kept[i];
        renames.push_back({kept[i], "x" + std::to_string(i)});
    }
    const Snapshot after = pgtest::snapshot(*db, "typed");
    const Snapshot expected = changed(before, {}, renames);
    EXPECT_EQ(after.columns, expected.columns);
    EXPECT_EQ(after.rows, expected.rows);
    EXPECT_TRUE(reasons.mention("\"t_ident\" is an identity column"))
        << (reasons.heard.empty() ? "" : reasons.heard[0]);
    EXPECT_TRUE(reasons.mention("\"t_made\" is a generated column"));
}

// Another session updates random rows of the old column all through a
// rename of a 200,000-row table: every update it committed is in the new
// column afterwards.
TEST_F(GishostOnPostgres, EditsOfAnotherSessionDuringARenameReachTheNewColumn)
{
    makeBig();
    std::map<int, int> committed;
    std::atomic<bool> stop = false;
    std::atomic<bool> started = false;
    std::thread editor([&] {
        pgtest::Session other = session();
        std::mt19937 random(7);
        for (int value = -1; !stop; --value) {
            const int id = 1 + static_cast<int>(random() % bigRows);
            try {
                other.exec("UPDATE big SET v = " + std::to_string(value) + " WHERE id = " + std::to_string(id));
                committed[id] = value;
                started = true;
            } catch (const std::exception&) {
                return; // the old column is gone
            }
        }
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        const gistest::Host host({gdalConnection()});
        gistest::Dialog dialog;
        dialog.rename("big", {"v", "w"});
        EXPECT_EQ(messages(dialog.ui), std::vector<std::string>{text::renamed.toStdString()});
    }
    stop = true;
    editor.join();
    EXPECT_GT(committed.size(), 10u);
    std::map<int, int> expected;
    for (int id = 1; id <= bigRows; ++id) expected[id] = id * 3;
    for (const auto& [id, value] : committed) expected[id] = value;
    std::map<int, int> after;
    for (const pgtest::Row& row : db->query("SELECT id, w FROM big")) after[std::stoi(*row[0])] = std::stoi(*row[1]);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(db->value("SELECT count(*) FROM pg_trigger WHERE tgname LIKE 'quillet%'"), "0");
}

// The host killed at the start, the middle and the end of a rename's copy:
// the old column is whole (or the rename done), and once the database is
// opened again no trigger or function of ours is left.
TEST_F(GishostOnPostgres, AKilledRenameLeavesTheOldColumnWholeAndNothingOfOursBehind)
{
    makeBig();
    const auto whole = [&](const std::string& column) {
        return db->value("SELECT count(*) FROM big WHERE " + column + " = id * 3") == std::to_string(bigRows);
    };
    // When to kill, by the copy's report "copy done total".
    const std::vector<std::pair<const char*, std::function<bool(double, double)>>> points{
        {"start", [](double done, double) { return done > 0; }},
        {"middle", [](double done, double total) { return done >= total / 2; }},
        {"end", [](double done, double total) { return done >= total; }}};
    for (const auto& [when, reached] : points) {
        SCOPED_TRACE(when);
        QProcess child;
        child.start(QStringLiteral(QUILLET_CRASH_CHILD),
                    {QString::fromStdString(gdalConnection()), QStringLiteral("big"), QStringLiteral("v"),
                     QStringLiteral("w")});
        bool killed = false;
        while (!killed && child.waitForReadyRead(60000)) {
            while (!killed && child.canReadLine()) {
                const QStringList words = QString::fromUtf8(child.readLine()).split(QLatin1Char(' '));
                if (words.size() == 3 && words[0] == QLatin1String("copy") &&
                    reached(words[1].toDouble(), words[2].toDouble()))
                    killed = kill(static_cast<pid_t>(child.processId()), SIGKILL) == 0;
            }
        }
        ASSERT_TRUE(killed);
        child.waitForFinished(10000);
        {
            const gistest::Host again({gdalConnection()});
            ASSERT_TRUE(again.loaded.problems.empty()) << again.loaded.problems[0];
        }
        // The killed session's end may take the server a moment.
        std::string left;
        for (int i = 0; i < 100; ++i) {
            left = *pgtest::oursLeft(*db);
            if (left == "0") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(left, "0");
        if (db->value("SELECT count(*) FROM pg_attribute WHERE attrelid = 'big'::regclass AND attname = 'v' "
                      "AND NOT attisdropped") == "1") {
            EXPECT_TRUE(whole("v"));
            db->exec("ALTER TABLE big DROP COLUMN IF EXISTS w");
        } else {
            EXPECT_STREQ(when, "end");
            EXPECT_TRUE(whole("w"));
            db->exec("ALTER TABLE big RENAME w TO v");
        }
    }
}

// A role that may edit the rows but not alter the table gets failures,
// never a half-done change; it connects with PGPASSWORD.
TEST_F(GishostOnPostgres, ARoleWithoutAlterRightsChangesNothing)
{
    const std::string clerk = addRole("clerk", "clerk pw");
    db->exec("GRANT SELECT, INSERT, UPDATE, DELETE ON parcels TO " + clerk);
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    setenv("PGPASSWORD", "clerk pw", 1);
    Reasons reasons;
    {
        const gistest::Host host({gdalConnection() + " user=" + clerk});
        ASSERT_TRUE(host.loaded.problems.empty()) << host.loaded.problems[0];
        gistest::Dialog dialog;
        dialog.rename("parcels", {"f_name", "Name"});
        dialog.deleteFields("parcels", {"f_memo", "f_big"});
        EXPECT_EQ(messages(dialog.ui),
                  (std::vector<std::string>{text::addFieldFailed(QStringLiteral("f_name")).toStdString(),
                                            text::confirmDelete.toStdString(),
                                            text::notDeleted(QStringLiteral("f_memo\rf_big")).toStdString()}));
    }
    unsetenv("PGPASSWORD");
    EXPECT_TRUE(reasons.mention("the role " + clerk + " may not alter the table"))
        << (reasons.heard.empty() ? "" : reasons.heard[0]);
    const Snapshot after = pgtest::snapshot(*db, "parcels");
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.rows, before.rows);
}

// The server ends gishost's session while the copy of a rename runs (held
// up halfway by a trigger that waits for a lock another session holds):
// the copy fails, gishost connects again to take the added field away, and
// the table is as it was.
TEST_F(GishostOnPostgres, AConnectionKilledInTheMiddleOfACopyLeavesTheTableAsItWas)
{
    db->exec("CREATE FUNCTION hold_up() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.id = 1500 THEN "
             "PERFORM pg_advisory_xact_lock_shared(4242); END IF; RETURN NEW; END $$; CREATE TRIGGER hold_up "
             "BEFORE UPDATE ON parcels FOR EACH ROW EXECUTE FUNCTION hold_up()");
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    pgtest::Session blocker = session();
    blocker.exec("SELECT pg_advisory_lock(4242)");
    const gistest::LockTimeout longWait(std::chrono::seconds(60));
    std::atomic<bool> killed = false;
    std::thread killer([&] {
        pgtest::Session watcher = session();
        for (int i = 0; i < 3000 && !killed; ++i) {
            const pgtest::Rows copying = watcher.query(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                "wait_event_type = 'Lock' AND query LIKE 'UPDATE%'");
            killed = !copying.empty();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        const gistest::Host host({gdalConnection()});
        gistest::Dialog dialog;
        dialog.rename("parcels", {"f_numeric", "Area_ha"});
        EXPECT_EQ(messages(dialog.ui),
                  (std::vector<std::string>{text::copyFailed(QStringLiteral("f_numeric")).toStdString()}));
        EXPECT_TRUE(entries(*dialog.form.cboCurrentFieldName).contains(QStringLiteral("f_numeric")));
    }
    killer.join();
    EXPECT_TRUE(killed);
    blocker.exec("SELECT pg_advisory_unlock(4242)");
    const Snapshot after = pgtest::snapshot(*db, "parcels");
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.rows, before.rows);
}

// Two gishost processes rename the same field at once: one succeeds, the
// other fails cleanly, and every value is in the field that took its place.
TEST_F(GishostOnPostgres, TwoProcessesRenamingOneFieldOneSucceedsAndNoValueIsLost)
{
    const Snapshot before = pgtest::snapshot(*db, "parcels");
    const QStringList targets{QStringLiteral("NameA"), QStringLiteral("NameB")};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& target : targets) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(QStringLiteral(QUILLET_RENAME_CHILD),
                               {QString::fromStdString(gdalConnection()), QStringLiteral("parcels"),
                                QStringLiteral("f_name"), target});
    }
    for (const auto& child : children) {
        ASSERT_TRUE(child->waitForReadyRead(60000));
        ASSERT_EQ(child->readLine().trimmed(), "ready");
    }
    for (const auto& child : children) child->write("go\n");
    std::vector<QString> outputs;
    for (const auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        outputs.push_back(QString::fromUtf8(child->readAllStandardOutput()));
    }
    const QString renamed = text::renamed + QLatin1Char('\n');
    ASSERT_EQ(int(outputs[0] == renamed) + int(outputs[1] == renamed), 1)
        << outputs[0].toStdString() << "|" << outputs[1].toStdString();
    const int winner = outputs[0] == renamed ? 0 : 1;
    const std::string loser = targets[1 - winner].toStdString();

    const Snapshot after = pgtest::snapshot(*db, "parcels");
    Snapshot expected = changed(before, {}, {{"f_name", targets[winner].toStdString()}});
    // The other may have copied the values before its deletion was refused.
    if (outputs[1 - winner].contains(text::duplicatedNotDeleted)) {
        expected.columns[loser] = before.columns.at("f_name");
        for (auto& [id, row] : expected.rows) row[loser] = before.rows.at(id).at("f_name");
    }
    EXPECT_EQ(after.columns, expected.columns) << outputs[1 - winner].toStdString();
    EXPECT_EQ(after.rows, expected.rows);
}

// gishost's tree lists a database's layers by schema, then table; its
// table view shows a layer's rows in its key's order, also after updates
// moved them on disk.
TEST_F(GishostOnPostgres, TheTreeListsLayersByNameAndTheTableShowsRowsByKey)
{
    db->exec(R"(CREATE SCHEMA zz; CREATE SCHEMA a_s;
        CREATE TABLE zz.t (id integer PRIMARY KEY); CREATE TABLE m (id integer PRIMARY KEY);
        CREATE TABLE a_s.q (id integer PRIMARY KEY);
        CREATE TABLE a (id integer PRIMARY KEY, v text);
        INSERT INTO a SELECT i, 'v' || i FROM generate_series(1, 300) i;
        UPDATE a SET v = v || '!' WHERE id % 2 = 1;)");
    const gistest::Host host({gdalConnection()});
    gishost::MainWindow window(host.application);
    QTreeWidgetItem* map = window.tree().topLevelItem(0);
    ASSERT_TRUE(map);
    QStringList layers;
    for (int i = 0; i < map->childCount(); ++i) layers << map->child(i)->text(0);
    EXPECT_EQ(layers, (QStringList{QStringLiteral("a_s.q"), QStringLiteral("a"), QStringLiteral("m"),
                                   QStringLiteral("parcels"), QStringLiteral("zz.t")}));

    gishost::AttributeTableModel rows;
    rows.open(gdalConnection(), "a");
    ASSERT_TRUE(rows.problem().isEmpty()) << rows.problem().toStdString();
    ASSERT_EQ(rows.rowCount(), 300);
    for (int r = 0; r < 300; ++r) ASSERT_EQ(rows.data(rows.index(r, 0), Qt::DisplayRole).toInt(), r + 1) << r;
}

// The map is named after the database; a password never shows, neither in
// the map's name nor in the problem reported when it is wrong.
TEST_F(GishostOnPostgres, MapNamedAfterTheDatabaseAndPasswordsNeverShown)
{
    const std::string keywords = conninfo();
    const auto at = keywords.find("port=") + 5;
    const std::string port = keywords.substr(at, keywords.find(' ', at) - at);
    const std::string uri = "postgresql://quillet@127.0.0.1:" + port + "/" + database();
    // GDAL takes no postgres:// URI: it is no dataset, and its password stays hidden all the same.
    const gistest::Host host({gdalConnection(), uri, gdalConnection() + " password=wrong-Secret-1",
                              "postgres://quillet:other-Secret-2@127.0.0.1:" + port + "/" + database()});
    ASSERT_EQ(host.loaded.problems.size(), 2u);
    for (const std::string& problem : host.loaded.problems)
        for (const char* secret : {"wrong-Secret-1", "other-Secret-2"})
            EXPECT_EQ(problem.find(secret), std::string::npos) << problem;
    EXPECT_NE(host.loaded.problems[0].find("password authentication failed"), std::string::npos)
        << host.loaded.problems[0];
    std::int32_t maps = 0;
    ASSERT_EQ(host.loaded.document->get_Count(&maps), runtime::S_OK);
    ASSERT_EQ(maps, 2);
    for (std::int32_t i = 0; i < maps; ++i) {
        runtime::ComPtr<host::IMap> map;
        std::u16string name;
        ASSERT_EQ(host.loaded.document->get_Item(i, map.put()), runtime::S_OK);
        map->get_Name(&name);
        EXPECT_EQ(QString::fromStdU16String(name).toStdString(), database());
    }
}

} // namespace
