#include "ServerClient.h"
#include "support/TempPostgres.h"
#include "support/TestMain.h"
#include "support/Waiting.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

namespace {
QByteArray gameBytes(const QByteArray& id, const QList<QByteArray>& stats) {
    QByteArray bytes;
    wire::putInt(bytes, 6);
    wire::putString(bytes, id);
    bytes += framedStream("stats", stats) + framedStream("info", {"info of " + id});
    wire::putInt(bytes, 7);
    return bytes;
}

QByteArray digestOf(const QByteArray& id, const QList<QByteArray>& stats) {
    return Protocol::gameDigest(framedStream("stats", stats) + framedStream("info", {"info of " + id}));
}

QString serverProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../vazazo-server");
}

// The server program's exit code and output, after it ran with the arguments.
std::pair<int, QByteArray> runServer(const QStringList& arguments) {
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(serverProgram(), arguments);
    return server.waitForFinished(30000) ? std::pair(server.exitCode(), server.readAll()) : std::pair(-1, QByteArray());
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
} // namespace

class PostgresTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    TempPostgres cluster;
    int databases = 0;

    // A fresh database in the shared cluster; its spec over TCP.
    QString freshDatabase() {
        const QString name = QStringLiteral("db%1").arg(++databases);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(cluster.port());
            admin.setUserName(QStringLiteral("postgres"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (admin.open()) {
                QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + name);
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(cluster.port()).arg(name);
    }

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules("vazazo.server.info=false");
        QString error;
        QVERIFY2(cluster.start(&error), qPrintable(error));
    }

    void thePasswordComesFromTheFileOrLibpqAndNeverShows() {
        TempPostgres locked;
        QString error;
        const QString password = QStringLiteral("Pw-7f3k9-secret");
        QVERIFY2(locked.start(&error, password), qPrintable(error));
        const QString plain = QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(locked.port());
        const QString wrong = QStringLiteral("postgresql://postgres:Wrong-9x2q@127.0.0.1:%1/postgres").arg(locked.port());
        {
            ServerDatabase db;
            QVERIFY(!db.open(wrong, &error));
            QVERIFY2(!error.contains("Wrong-9x2q") && error.contains("postgres@127.0.0.1"), qPrintable(error));
            QVERIFY(!displayedDatabase(wrong).contains("Wrong-9x2q"));
        }
        {
            ServerDatabase db;
            QVERIFY(!db.open(plain, &error));
        }
        const QString file = writeFile(locked.filePath("password"), password.toUtf8() + "\n");
        {
            ServerDatabase db;
            QVERIFY2(db.open(plain, &error, ServerDatabase::Schema::Create, file), qPrintable(error));
        }
        // libpq's own ways: the environment and a password file.
        const auto openedWith = [&](const char* variable, const QByteArray& value) {
            qputenv(variable, value);
            ServerDatabase db;
            const bool opened = db.open(plain, &error);
            qunsetenv(variable);
            return opened;
        };
        QVERIFY2(openedWith("PGPASSWORD", password.toUtf8()), qPrintable(error));
        const QString pgpass = writeFile(locked.filePath("pgpass"),
                                         QStringLiteral("127.0.0.1:%1:*:postgres:%2\n").arg(locked.port()).arg(password).toUtf8());
        QVERIFY2(openedWith("PGPASSFILE", pgpass.toLocal8Bit()), qPrintable(error));
        // The program itself: a wrong password in the address shows nowhere in its output.
        const auto [exitCode, output] = runServer({"--check", "--db", wrong});
        QCOMPARE(exitCode, 1);
        QVERIFY2(!output.contains("Wrong-9x2q") && output.contains("postgres@127.0.0.1"), output.constData());
    }

    void queryOptionsReachTheDriver() {
        const QString spec = freshDatabase();
        QString error;
        {
            ServerDatabase db;
            QVERIFY2(!db.open(spec + "?sslmode=require", &error), "the cluster has no TLS");
            QVERIFY2(error.contains("SSL"), qPrintable(error));
        }
        ServerDatabase db;
        QVERIFY2(db.open(spec + "?sslmode=disable&connect_timeout=7&application_name=vazazo%20test", &error),
                 qPrintable(error));
        ServerDatabase withPassword;
        QVERIFY(!withPassword.open(spec + "?password=x", &error));
        QVERIFY(error.contains("--db-password-file"));
        // The Unix socket folder as libpq's host option.
        ServerDatabase socket;
        QVERIFY2(socket.open(cluster.socketSpec(), &error), qPrintable(error));
    }

    void checkTellsAUsableDatabaseFromAnEmptyOne() {
        const QString spec = freshDatabase();
        const auto [emptyExit, emptyOutput] = runServer({"--check", "--db", spec});
        QCOMPARE(emptyExit, 1);
        QVERIFY(emptyOutput.contains("lacks table streams"));
        {
            OPEN_VIEW(db, spec);
        }
        QCOMPARE(runServer({"--check", "--db", spec}).first, 0);
        QCOMPARE(runServer({"--check", "--db", folder.filePath("none.sqlite")}).first, 1);
        QVERIFY(!QFile::exists(folder.filePath("none.sqlite")));
    }

    // Logs go to stderr without colour; SIGHUP leaves the server running, SIGTERM ends it.
    void theProgramBehavesAsAService() {
        QProcess server;
        server.start(serverProgram(), {"--db", folder.filePath("service.sqlite"), "--port", "0", "--http-port", "0"});
        QVERIFY(server.waitForStarted(10000));
        QByteArray errors;
        QVERIFY(waitUntil([&] {
            errors += server.readAllStandardError();
            return errors.contains("score server");
        }, 20000));
        ::kill(pid_t(server.processId()), SIGHUP);
        QVERIFY(waitUntil([&] {
            errors += server.readAllStandardError();
            return errors.contains("SIGHUP");
        }, 10000));
        QCOMPARE(server.state(), QProcess::Running);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        errors += server.readAllStandardError();
        QVERIFY(server.readAllStandardOutput().isEmpty());
        QVERIFY2(!errors.contains('\x1b'), errors.constData());
    }

    // The database goes away during an upload and comes back within the outage limit: the client
    // waits, gets its receipt, and nothing is stored twice.
    void aShortOutageCostsNoClientAndDuplicatesNothing() {
        const QString spec = freshDatabase();
        START_SERVER(server, testConfig(spec));
        QString error;
        Client client(server.tcpPort());
        QVERIFY(client.hello());
        const QByteArray whole = gameBytes("outage-1", {"1", "2"});
        const qsizetype cut = whole.indexOf(framedStream("info", {"info of outage-1"}));
        client.socket.write(whole.left(cut));
        client.flush();
        QTest::qWait(300);
        QVERIFY2(cluster.stop(&error), qPrintable(error));
        client.socket.write(whole.mid(cut));
        client.flush();
        QTest::qWait(1500);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        QVERIFY2(cluster.restart(&error), qPrintable(error));
        QCOMPARE(client.takeInt(20000), qint32(Protocol::receiptStored));
        QCOMPARE(client.takeString(), digestOf("outage-1", {"1", "2"}));
        client.put(3);
        QCOMPARE(client.takeInt(), 3);

        OPEN_VIEW(view, spec);
        QCOMPARE(view.games().size(), 1);
        const QList<StoredStream> streams = view.streams();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[1].lines, (QList<QByteArray>{"info of outage-1"}));
        QVERIFY(streams[0].complete && streams[1].complete);
    }

    void aLongOutageEndsTheExchangeCleanly() {
        const QString spec = freshDatabase();
        ServerConfig config = testConfig(spec);
        config.limits.outageMs = 1500;
        START_SERVER(server, config);
        QString error;
        Client client(server.tcpPort());
        QVERIFY(client.hello());
        QVERIFY2(cluster.stop(&error), qPrintable(error));
        client.socket.write(gameBytes("outage-2", {"1"}));
        client.flush();
        QVERIFY(client.closedByServer(15000));
        QVERIFY2(cluster.restart(&error), qPrintable(error));
        Client after(server.tcpPort());
        QVERIFY(after.hello());
        after.socket.write(gameBytes("outage-2", {"1"}));
        after.flush();
        QCOMPARE(after.takeInt(20000), qint32(Protocol::receiptStored));
    }

    void twoServersShareOneDatabase() {
        const QString spec = freshDatabase();
        START_SERVER(first, testConfig(spec));
        START_SERVER(second, testConfig(spec));

        std::vector<std::thread> players;
        std::atomic<int> served{0};
        for (int i = 0; i < 24; ++i) {
            players.emplace_back([&, i] {
                Client client(i % 2 ? first.tcpPort() : second.tcpPort());
                if (client.hello() &&
                    synchronize(client, {{0, table({{QString("p%1").arg(i), 100 + i, -1}})},
                                         {1, table({{QString("q%1").arg(i), 200 - i, -1}})}})
                            .size() == tableCount) {
                    ++served;
                }
            });
        }
        for (std::thread& player : players) {
            player.join();
        }
        QCOMPARE(served.load(), 24);
        OPEN_VIEW(view, spec);
        QSet<qint32> numbers;
        for (int t : {0, 1}) {
            const ServerTable stored = view.table(t);
            for (int place = 0; place < 10; ++place) {
                numbers.insert(stored[place].unique);
                QCOMPARE(stored[place].score, t == 0 ? 123 - place : 200 - place);
            }
        }
        QCOMPARE(numbers.size(), 20);

        // The same game sent to both at once: one stores it, the other acknowledges it.
        Client left(first.tcpPort());
        Client right(second.tcpPort());
        QVERIFY(left.hello() && right.hello());
        left.socket.write(gameBytes("shared-2", {"b"}));
        right.socket.write(gameBytes("shared-2", {"b"}));
        left.flush();
        right.flush();
        const qint32 a = left.takeInt(10000);
        const qint32 b = right.takeInt(10000);
        QCOMPARE(QSet<qint32>({a, b}), QSet<qint32>({Protocol::receiptStored, Protocol::receiptAlreadyStored}));
        QCOMPARE(view.games().size(), 1);
        QCOMPARE(view.streams().size(), 2);
    }
};

VAZAZO_TEST(PostgresTest)
#include "test_Postgres.moc"
