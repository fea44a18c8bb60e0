// gishost's File menu, drops and status bar: datasets added to the open
// document, the sources opened last, and passwords kept out of sight.

#include "GisTestSupport.h"
#include "TempStore.h"

#include "engine/core/Log.h"
#include "gishost/app/ConnectionDialog.h"
#include "gishost/app/MainWindow.h"
#include "gishost/app/Sources.h"
#include "gishost/sample/SampleData.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

using gishost::Credentials;

QAction* entry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

QStringList mapNames(const QTreeWidget& tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) names << tree.topLevelItem(i)->text(0);
    return names;
}

// Settings in a folder of the test's own, so that nobody's recent list is
// read or changed.
class TempSettings {
public:
    TempSettings()
    {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, dir_.path());
    }

private:
    QTemporaryDir dir_;
};

class FileMenu : public ::testing::Test {
protected:
    testsupport::TempStore store;
    TempSettings settings;
    QTemporaryDir folder;
    std::string geoPackage = write(gishost::sample::writeGeoPackage);
    gistest::Host host{{geoPackage}};
    gishost::MainWindow window{host.application};
    testsupport::Ui ui;

    std::string write(std::string (*writer)(const std::filesystem::path&)) const
    {
        return writer(folder.path().toStdString());
    }
    std::size_t mapCount() const { return host.application->document()->maps().size(); }
    QString status() const { return window.statusBar()->currentMessage(); }
};

TEST(Sources, PasswordsAreTakenOutOfConnectionsAndPutBack)
{
    struct Case {
        const char* source;
        const char* connection;
        const char* password;
    };
    const Case cases[] = {
        {"PG:host=h dbname=d password=s3cret", "PG:host=h dbname=d", "s3cret"},
        {"PG:dbname=d password = 'two words' user=u", "PG:dbname=d user=u", "two words"},
        {"pg:password='it\\'s \\\\ here' dbname=d", "pg:dbname=d", "it's \\ here"},
        {"postgresql://ann:pa%40ss@db.example/gis", "postgresql://ann@db.example/gis", "pa@ss"},
        {"postgresql://ann@db.example/gis?sslmode=require&password=qwerty", "postgresql://ann@db.example/gis?sslmode=require",
         "qwerty"},
        {"PG:host=h dbname=d", "PG:host=h dbname=d", ""},
        {"postgresql://%2Fvar%2Frun/gis", "postgresql://%2Fvar%2Frun/gis", ""},
        {"/data/password=x.gpkg", "/data/password=x.gpkg", ""},
    };
    for (const Case& c : cases) {
        const Credentials split = gishost::splitPassword(QString::fromUtf8(c.source));
        EXPECT_EQ(split.connection, QString::fromUtf8(c.connection)) << c.source;
        EXPECT_EQ(split.password, QString::fromUtf8(c.password)) << c.source;
        const Credentials again = gishost::splitPassword(gishost::withPassword(split));
        EXPECT_EQ(again.connection, split.connection) << c.source;
        EXPECT_EQ(again.password, split.password) << c.source;
    }
}

TEST(Sources, TheOpenFilterListsWhatGdalReadsThenAllFiles)
{
    const QStringList filters = gishost::openFilter().split(QStringLiteral(";;"));
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("All supported files (")));
    for (const char* pattern : {"*.gpkg", "*.shp", "*.tif", "*.sqlite"})
        EXPECT_TRUE(filters.front().contains(QLatin1String(pattern))) << pattern;
    EXPECT_TRUE(filters.contains(QStringLiteral("GeoPackage (*.gpkg *.gpkg.zip)")) ||
                filters.contains(QStringLiteral("GeoPackage (*.gpkg)")));
    EXPECT_EQ(filters.back(), QStringLiteral("All files (*)"));
}

// Newest first, none twice, five at most, no password.
TEST(Sources, RecentSourcesKeepTheLastFiveWithoutPasswords)
{
    const TempSettings settings;
    EXPECT_TRUE(gishost::recentSources().isEmpty());
    for (const char* source : {"/d/a.gpkg", "/d/b.shp", "/d/a.gpkg", "PG:dbname=gis password=Secret-1", "/d/c.gdb",
                               "/d/d.tif", "/d/e.gpkg"})
        gishost::addRecentSource(QString::fromUtf8(source));
    EXPECT_EQ(gishost::recentSources(), (QStringList{QStringLiteral("/d/e.gpkg"), QStringLiteral("/d/d.tif"),
                                          QStringLiteral("/d/c.gdb"), QStringLiteral("PG:dbname=gis"),
                                          QStringLiteral("/d/a.gpkg")}));
    gishost::addRecentSource(QStringLiteral("PG:dbname=gis password=Secret-2"));
    EXPECT_EQ(gishost::recentSources().front(), QStringLiteral("PG:dbname=gis"));
    EXPECT_EQ(gishost::recentSources().count(QStringLiteral("PG:dbname=gis")), 1);
    QSettings stored = gishost::settings();
    stored.sync();
    QFile file(stored.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("/d/e.gpkg"));
    EXPECT_FALSE(written.contains("Secret")) << written.toStdString();
}

// The password is never shown, and one typed into the connection moves to
// its own field.
TEST(Sources, TheConnectionDialogKeepsThePasswordApart)
{
    gishost::ConnectionDialog dialog(QStringLiteral("postgresql://ann:pw@db.example/gis"));
    EXPECT_EQ(dialog.connectionField().text(), QStringLiteral("postgresql://ann@db.example/gis"));
    EXPECT_EQ(dialog.passwordField().echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.connection(), QStringLiteral("postgresql://ann:pw@db.example/gis"));

    dialog.connectionField().setText(QStringLiteral("PG:dbname=gis password=typed user=u"));
    emit dialog.connectionField().editingFinished();
    EXPECT_EQ(dialog.connectionField().text(), QStringLiteral("PG:dbname=gis user=u"));
    EXPECT_EQ(dialog.passwordField().text(), QStringLiteral("typed"));
    EXPECT_EQ(dialog.connection(), QStringLiteral("PG:dbname=gis user=u password='typed'"));
}

// The file dialog's answer is added to the document as one more map, its
// first layer shown, and it heads the recent list.
TEST_F(FileMenu, OpenAddsTheChosenFilesAsMaps)
{
    const std::string shapefile = write(gishost::sample::writeShapefile);
    QString offered;
    window.askers.files = [&](const QString& filter) {
        offered = filter;
        return QStringList{QString::fromStdString(shapefile)};
    };
    QAction* open = entry(window.fileMenu(), QStringLiteral("&Open…"));
    ASSERT_TRUE(open);
    open->trigger();
    EXPECT_EQ(offered, gishost::openFilter());
    ASSERT_EQ(mapCount(), 2u);
    ASSERT_EQ(window.tree().topLevelItemCount(), 2);
    ASSERT_TRUE(window.tree().currentItem());
    EXPECT_EQ(window.tree().currentItem()->parent(), window.tree().topLevelItem(1)) << "the new map's layer is shown";
    EXPECT_TRUE(status().startsWith(QStringLiteral("Opened "))) << status().toStdString();
    EXPECT_EQ(gishost::recentSources(), QStringList{QString::fromStdString(shapefile)});
    EXPECT_TRUE(ui.messages.empty());

    // Opened again, through the recent entry or by another name for the
    // same file, it is shown, not opened twice.
    window.tree().setCurrentItem(window.tree().topLevelItem(0)->child(0));
    emit window.fileMenu().aboutToShow();
    ASSERT_EQ(window.recentMenu().actions().size(), 1);
    window.recentMenu().actions()[0]->trigger();
    EXPECT_EQ(window.tree().currentItem()->parent(), window.tree().topLevelItem(1));
    window.open({folder.filePath(QStringLiteral("./")) + QFileInfo(QString::fromStdString(shapefile)).fileName(),
                 QString::fromStdString(geoPackage)});
    EXPECT_EQ(mapCount(), 2u);
    EXPECT_EQ(window.tree().currentItem()->parent(), window.tree().topLevelItem(0));
    EXPECT_EQ(gishost::recentSources().size(), 2) << "the same file by another name, once";

    window.show();
    entry(window.fileMenu(), QStringLiteral("&Quit"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

// A FileGDB is a folder.
TEST_F(FileMenu, OpenFolderOpensAFileGdb)
{
    const std::string gdb = write(gishost::sample::writeFileGdb);
    window.askers.folder = [&] { return QString::fromStdString(gdb); };
    entry(window.fileMenu(), QStringLiteral("Open &Folder…"))->trigger();
    ASSERT_EQ(mapCount(), 2u);
    EXPECT_EQ(mapNames(window.tree()).back().toStdString(), std::filesystem::path(gdb).filename().string());
}

// What cannot be opened is named in a message and changes nothing; the
// others given with it are opened.
TEST_F(FileMenu, SourcesThatCannotBeOpenedAreNamedAndChangeNothing)
{
    const QString missing = folder.filePath(QStringLiteral("missing.gpkg"));
    const QString notData = folder.filePath(QStringLiteral("notes.txt"));
    QFile text(notData);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a dataset\n");
    text.close();
    const QStringList before = mapNames(window.tree());

    QStringList chosen{missing, notData};
    window.askers.files = [&](const QString&) { return chosen; };
    entry(window.fileMenu(), QStringLiteral("&Open…"))->trigger();
    EXPECT_EQ(mapCount(), 1u);
    EXPECT_EQ(mapNames(window.tree()), before);
    EXPECT_TRUE(gishost::recentSources().isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    const QString said = ui.messages[0].text;
    EXPECT_TRUE(said.contains(missing) && said.contains(notData)) << said.toStdString();

    chosen = {missing, QString::fromStdString(write(gishost::sample::writeGeoTiff))};
    entry(window.fileMenu(), QStringLiteral("&Open…"))->trigger();
    EXPECT_EQ(mapCount(), 2u);
    EXPECT_EQ(gishost::recentSources().size(), 1);
    EXPECT_EQ(ui.messages.size(), 2u);
}

// A connection that fails names no password anywhere: not in the message,
// the status bar, the title or the recent list. A recent connection asks
// again, without its password.
TEST_F(FileMenu, ConnectionsNeverShowTheirPassword)
{
    QStringList asked;
    window.askers.connection = [&](const QString& connection) {
        asked << connection;
        return QStringLiteral("PG:host=127.0.0.1 port=1 dbname=nowhere password=Hidden-Secret-7");
    };
    entry(window.fileMenu(), QStringLiteral("Open &Database Connection…"))->trigger();
    EXPECT_EQ(asked, QStringList{QString()});
    EXPECT_EQ(mapCount(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    for (const QString& shown : {ui.messages[0].text, status(), window.windowTitle()})
        EXPECT_FALSE(shown.contains(QStringLiteral("Hidden-Secret"))) << shown.toStdString();
    EXPECT_TRUE(gishost::recentSources().isEmpty());

    gishost::addRecentSource(QStringLiteral("PG:dbname=gis password=Hidden-Secret-8"));
    emit window.fileMenu().aboutToShow();
    ASSERT_EQ(window.recentMenu().actions().size(), 1);
    EXPECT_EQ(window.recentMenu().actions()[0]->text(), QStringLiteral("PG:dbname=gis"));
    window.askers.connection = [&](const QString& connection) {
        asked << connection;
        return QString();
    };
    window.recentMenu().actions()[0]->trigger();
    EXPECT_EQ(asked.back(), QStringLiteral("PG:dbname=gis"));
    EXPECT_EQ(ui.messages.size(), 1u) << "a cancelled connection says nothing";
}

// Files and folders dropped on the window are opened; what is not a local
// file is refused.
TEST_F(FileMenu, DroppedFilesAndFoldersAreOpened)
{
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(write(gishost::sample::writeShapefile))),
                     QUrl::fromLocalFile(QString::fromStdString(write(gishost::sample::writeFileGdb)) + QLatin1Char('/'))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(mapCount(), 3u);
    EXPECT_EQ(gishost::recentSources().size(), 2);

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/data.gpkg"))});
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// "Ready" whenever nothing else is to be said: at the start, and once a
// message has had its time.
TEST_F(FileMenu, TheStatusBarSaysReadyWhenNothingIsLeftToSay)
{
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    engine::explain("The map is read-only.");
    EXPECT_EQ(status(), QStringLiteral("The map is read-only."));
    window.statusBar()->clearMessage();
    EXPECT_EQ(status(), QStringLiteral("Ready"));
}

} // namespace
