// Making a new suite database on a server: connect, test that it does not
// exist yet, create it, run the schema script and the seed rows in one
// transaction, test a connection to it and record it in query.ini.
// The database is built under a temporary name and renamed to the
// catalogue's when complete, so a creation killed half way never leaves an
// empty database that later looks like the real one.
#pragma once

#include <QString>
#include <functional>

#include "setup/core/seeds.h"

namespace lume::setup {

// How one step of the creation ended and what the user is told.
struct StepResult {
    enum Kind {
        Ok,
        Refused,   // told in an information box ("提示信息")
        Error,     // the server's or file system's own text, in the program's error box
        Failed,    // the script or the seed rows failed and were rolled back
    };
    Kind kind = Ok;
    QString message;   // the text the user sees (empty when Ok)
    QString detail;    // the server's error behind a failure, for a log line
    QString note;      // told along with a success (an unfinished database removed)

    bool ok() const { return kind == Ok; }
};

// The phases of the creation step, so a window can show where it is.
enum class CreationPhase {
    Created,        // the empty database exists under its temporary name
    Initialising,   // the script has run; the seed rows are being written
    Built,          // all is committed; only the rename to the catalogue's name is left
};

// The longest catalogue name: its temporary name must still fit PostgreSQL's 63.
inline constexpr int kCatalogueMaxLength = 40;
// Refused (with the text to show) unless `catalogue` is letters, digits and
// underscores, starting with a letter or underscore, at most 40 long.
StepResult checkCatalogueName(const QString& catalogue);
// The name the catalogue's database has while it is built; no catalogue
// name can take it.
QString unfinishedNameFor(const QString& catalogue);

class DatabaseCreator {
public:
    explicit DatabaseCreator(const QString& catalogue = kDefaultCatalogue);
    ~DatabaseCreator();
    DatabaseCreator(const DatabaseCreator&) = delete;
    DatabaseCreator& operator=(const DatabaseCreator&) = delete;

    // The catalogue as shown and stored ("OSkfdata"); its database is the
    // lower-case name.
    const QString& catalogue() const { return m_catalogue; }

    // Connects to the server's maintenance database as sa. Every step first
    // refuses a catalogue name that checkCatalogueName refuses.
    StepResult connectServer(const QString& server, const QString& password);
    bool serverConnected() const;

    // Creates the catalogue's database from the schema script at
    // `scriptPath` and seeds it. A database this step made and could not
    // complete is dropped again; one left unfinished by an earlier attempt
    // that was killed is dropped first (said in the result's note), and so is
    // an empty database under the catalogue's name.
    StepResult createDatabase(const QString& scriptPath,
                              const std::function<void(CreationPhase)>& phase = {});

    // Opens a connection to the catalogue's database as sa.
    StepResult testConnection(const QString& server, const QString& password);

    // Makes the catalogue's existing database hold the map of references
    // itself (what a database made before the map's triggers lacks), or
    // makes them again after the map changed; one transaction.
    StepResult installReferences(const QString& server, const QString& password);

private:
    // Connects to the new database and runs the script and the seed rows in
    // one transaction there; false when it cannot connect. *failure tells
    // what went wrong, empty when all is committed.
    bool buildIn(const QString& database, const QString& script, const std::function<void(CreationPhase)>& phase,
                 QString* failure);
    bool dropDatabase(const QString& database, QString* error);
    // True when `database` can be opened and holds no table, view or sequence.
    bool holdsNothing(const QString& database);

    QString m_catalogue;
    QString m_serverConnection;
    QString m_buildConnection;
    QString m_testConnection;
    QString m_server;
    QString m_password;
};

// Writes `servername` and `serverpass` of section "query" in the INI file at
// `path` (mode 0600), leaving its other sections and keys as they are.
bool recordConnection(const QString& path, const QString& server, const QString& password);

} // namespace lume::setup
