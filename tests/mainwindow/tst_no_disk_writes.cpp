#include "LocalHttpsServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Reply = LocalHttpsServer::Reply;

namespace {

// What the system's own libraries may leave in a fresh home: fontconfig keeps a cache of the
// fonts it scanned (in XDG_CACHE_HOME, or in the home folder on older set-ups), and Mesa a
// cache of compiled shaders. Nothing of this program's own.
const QStringList systemCaches = {
    u"xdg-cache/fontconfig"_qs,
    u"xdg-cache/mesa_shader_cache"_qs,
    u"home/.cache/fontconfig"_qs,
    u"home/.fontconfig"_qs,
};

// The folders handed to the session as its home, temporary, XDG and working folders.
const QStringList freshFolders = {
    u"home"_qs,     u"tmp"_qs,       u"xdg-config"_qs,  u"xdg-cache"_qs,
    u"xdg-data"_qs, u"xdg-state"_qs, u"xdg-runtime"_qs, u"work"_qs,
};

QByteArray chart(const char *series)
{
    QByteArray data;
    for (int i = 0; i < 16; ++i)
        data += (i ? "," : "") + QByteArray::number(5 + i);
    return "{\"series\":[{\"name\":\"" + QByteArray(series) + "\",\"data\":[" + data + "]}]}";
}

} // namespace

// The program keeps nothing between runs: a whole session, offline and online, writes no
// settings, cache, log or temporary file anywhere.
class TestNoDiskWrites : public QObject
{
    Q_OBJECT

private:
    LocalHttpsServer m_server;

    QByteArray climatePage() const
    {
        QByteArray page = "<html><body>\n";
        for (const char *word : {"wind_speeds", "wind_rose", "cloud_coverage"}) {
            page += "<div id=\"blooimage\" class=\"chart\" data-url=\"//" + m_server.hostAndPort() +
                    "/charts/" + word + "?type=" + word + "&amp;lat=44.5\"></div>\n";
        }
        return page + "</body></html>\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.setHandler([this](const LocalHttpsServer::Request &request) {
            if (request.path == "/en/server/search/query3") {
                return Reply::json(
                    "{\"results\":[{\"name\":\"Roma\",\"country\":\"Italy\",\"iso2\":\"IT\","
                    "\"lat\":41.89,\"lon\":12.51,\"url\":\"italy/roma\"},{\"name\":\"Bologna\","
                    "\"country\":\"Italy\",\"iso2\":\"IT\",\"lat\":44.49,\"lon\":11.34,"
                    "\"url\":\"italy/bologna\"}]}");
            }
            if (request.path.startsWith("/en/weather/forecast/modelclimate/"))
                return Reply::html(climatePage());
            if (request.path == "/charts/wind_speeds")
                return Reply::json(chart("10-20 km/h"));
            if (request.path == "/charts/wind_rose")
                return Reply::json(chart("5-10 km/h"));
            if (request.path == "/charts/cloud_coverage")
                return Reply::json(chart("Sunny days"));
            if (request.path == "/reverse")
                return Reply::json("{\"address\":{\"city\":\"Bologna\",\"state\":\"Emilia\"}}");
            return Reply::html("not found", 404);
        });
    }

    void sessionLeavesNothingBehind()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &folder : freshFolders)
            QVERIFY(QDir(root.path()).mkdir(folder));
        QVERIFY(QFile::setPermissions(root.filePath(u"xdg-runtime"_qs),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The certificate lies beside the fresh folders, not in them.
        QFile pem(root.filePath(u"server.pem"_qs));
        QVERIFY(pem.open(QIODevice::WriteOnly));
        pem.write(m_server.certificate().toPem());
        pem.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_qs, root.filePath(u"home"_qs));
        environment.insert(u"TMPDIR"_qs, root.filePath(u"tmp"_qs));
        environment.insert(u"XDG_CONFIG_HOME"_qs, root.filePath(u"xdg-config"_qs));
        environment.insert(u"XDG_CACHE_HOME"_qs, root.filePath(u"xdg-cache"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, root.filePath(u"xdg-data"_qs));
        environment.insert(u"XDG_STATE_HOME"_qs, root.filePath(u"xdg-state"_qs));
        environment.insert(u"XDG_RUNTIME_DIR"_qs, root.filePath(u"xdg-runtime"_qs));
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);

        QProcess session;
        session.setProcessEnvironment(environment);
        session.setWorkingDirectory(root.filePath(u"work"_qs));
        session.start(
            QStringLiteral(VENTORIA_SESSION_PROGRAM),
            {m_server.baseUrl().toString(), m_server.baseUrl().toString(), pem.fileName()});
        QVERIFY2(session.waitForStarted(), qPrintable(session.errorString()));
        // The server answers from this thread's event loop, so wait by running it.
        QVERIFY(QTest::qWaitFor([&] { return session.state() == QProcess::NotRunning; }, 120000));
        const QByteArray output = session.readAllStandardOutput();
        const QByteArray errors = session.readAllStandardError();
        QVERIFY2(session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0,
                 QByteArray(output + errors).constData());
        QVERIFY(output.contains("session complete"));
        QVERIFY2(!m_server.requestsFor("/reverse").isEmpty(), "the globe tap was not geocoded");

        QStringList written;
        QDirIterator entries(root.path(),
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = QDir(root.path()).relativeFilePath(entries.next());
            const bool expected =
                path == u"server.pem"_qs || freshFolders.contains(path) ||
                std::any_of(systemCaches.cbegin(), systemCaches.cend(),
                            [&path](const QString &cache) {
                                return path == cache || path.startsWith(cache + u'/');
                            });
            if (!expected)
                written.append(path);
        }
        QVERIFY2(written.isEmpty(), qPrintable(u"written: "_qs + written.join(u", "_qs)));
    }
};

QTEST_GUILESS_MAIN(TestNoDiskWrites)
#include "tst_no_disk_writes.moc"
