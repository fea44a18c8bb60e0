#pragma once

// What gishost can be asked to open: files and folders GDAL reads, and
// database connections, whose passwords are kept out of everything shown or
// stored.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace gishost {

// A file dialog's filter: every extension of GDAL's vector and raster
// drivers, together and by driver, then all files.
QString openFilter();

// A "PG:" string or a URI rather than a file.
bool isConnection(const QString& source);

struct Credentials {
    QString connection; // without its password
    QString password;
};
// A connection's password taken out of it, from either form:
// password=... (quoted or not) or postgresql://user:secret@host/db, also
// ?password=... A file's path comes back whole.
Credentials splitPassword(const QString& source);
// The connection to open: `password` put back into it, if there is one.
QString withPassword(const Credentials& credentials);

// A file by its real path (as given when it does not exist), so that two
// names of one file are one source.
QString fileKey(const QString& path);

// gishost's own settings.
QSettings settings();

// The last sources opened, newest first, none twice (a file by its real
// path), no passwords; kept in gishost's settings.
inline constexpr int recentKept = 5;
QStringList recentSources();
void addRecentSource(const QString& source);

} // namespace gishost
