#include "LocalHttpsServer.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

#include <memory>

// The test server's own behaviour, seen through a plain client that trusts its certificate.
class TestLocalHttpsServer : public QObject
{
    Q_OBJECT

private:
    struct Outcome
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0;
        QByteArray body;
    };

    Outcome get(const QUrl &url, int timeoutMs = 5000, QList<QSslCertificate> trusted = {})
    {
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(trusted.isEmpty() ? QList{m_server.certificate()} : trusted);
        request.setSslConfiguration(tls);
        request.setTransferTimeout(timeoutMs);
        // A fresh manager each time: a kept-alive connection would skip the handshake.
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QCoro::waitFor(qCoro(reply.get()).waitForFinished());
        return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->isOpen() ? reply->readAll() : QByteArray()};
    }

    QUrl url(const char *target) const
    {
        return QUrl(m_server.baseUrl().toString() + QString::fromLatin1(target));
    }

    LocalHttpsServer m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_server.clearReplies();
        m_server.clearRequests();
        m_server.setHandler({});
    }

    void servesPerPathAnswersAndRecordsRequests()
    {
        m_server.setReply("/a", LocalHttpsServer::Reply::json(R"({"a":1})"));
        m_server.setReplies("/seq", {LocalHttpsServer::Reply::html("one"),
                                     LocalHttpsServer::Reply::html("two", 500)});

        QCOMPARE(get(url("/a?x=%20y")).body, QByteArray(R"({"a":1})"));
        QCOMPARE(get(url("/seq")).body, QByteArray("one"));
        const Outcome second = get(url("/seq"));
        QCOMPARE(second.status, 500);
        QCOMPARE(second.body, QByteArray("two"));
        QCOMPARE(get(url("/seq")).body, QByteArray("two"));
        QCOMPARE(get(url("/missing")).status, 404);

        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), 5);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].target, QByteArray("/a?x=%20y"));
        QCOMPARE(requests[0].path, QByteArray("/a"));
        QCOMPARE(requests[0].query, QByteArray("x=%20y"));
        QCOMPARE(requests[0].header("host"), m_server.hostAndPort());
        QVERIFY(requests[0].answeredAtMs >= requests[0].receivedAtMs);
        QCOMPARE(m_server.requestsFor("/seq").size(), 3);
    }

    void handlerDecidesFirst()
    {
        m_server.setReply("/a", LocalHttpsServer::Reply::html("canned"));
        m_server.setHandler([](const LocalHttpsServer::Request &request) {
            return LocalHttpsServer::Reply::html("saw " + request.query);
        });
        QCOMPARE(get(url("/a?q=1")).body, QByteArray("saw q=1"));
    }

    void faults_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("never answers") << int(LocalHttpsServer::Action::NeverAnswer)
                                       << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("closes") << int(LocalHttpsServer::Action::CloseConnection)
                                << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("truncates") << int(LocalHttpsServer::Action::TruncateBody)
                                   << int(QNetworkReply::RemoteHostClosedError);
    }

    void faults()
    {
        QFETCH(int, action);
        QFETCH(int, expected);
        LocalHttpsServer::Reply reply = LocalHttpsServer::Reply::html("0123456789");
        reply.action = LocalHttpsServer::Action(action);
        m_server.setReply("/f", reply);
        QCOMPARE(int(get(url("/f"), 300).error), expected);
        // The client may resend a request whose connection closed unanswered.
        QVERIFY(!m_server.requests().isEmpty());
    }

    void delaysAnAnswer()
    {
        LocalHttpsServer::Reply reply = LocalHttpsServer::Reply::html("late");
        reply.delayMs = 150;
        m_server.setReply("/late", reply);
        QCOMPARE(get(url("/late")).body, QByteArray("late"));
        const auto request = m_server.requests().value(0);
        QVERIFY(request.answeredAtMs - request.receivedAtMs >= 150);
    }

    void untrustedClientAndUnusedPortFail()
    {
        const QSslCertificate other = QSslConfiguration::systemCaCertificates().value(0);
        if (!other.isNull())
            QCOMPARE(get(url("/a"), 5000, {other}).error, QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(get(QUrl(LocalHttpsServer::unusedLocalUrl().toString() + u"/a"_qs)).error,
                 QNetworkReply::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(TestLocalHttpsServer)
#include "tst_localhttpsserver.moc"
