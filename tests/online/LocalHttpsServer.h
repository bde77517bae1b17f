#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QSslServer;
class QSslSocket;
class QTcpSocket;

// A small HTTPS/1.1 server on 127.0.0.1 for the tests of the online client. It serves canned
// answers per path, records every request it receives, and can delay an answer, never answer
// or close the connection instead. Its certificate is made at run time with openssl and is
// trusted only by clients that are handed `certificate()`.
//
// Runs in the thread that created it, driven by that thread's event loop, so a test that
// awaits the client (QCoro::waitFor) also drives the server.
class LocalHttpsServer : public QObject
{
    Q_OBJECT

public:
    // One request as it arrived on the wire.
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path, then "?" and the query, still percent-encoded
        QByteArray path;   // target up to "?", still percent-encoded
        QByteArray query;  // target after "?", still percent-encoded; empty without "?"
        QByteArray httpVersion;
        QList<std::pair<QByteArray, QByteArray>> headers; // in order, names as sent
        QByteArray body;
        int connection = 0;       // index of the connection it came on, from 0
        qint64 receivedAtMs = 0;  // monotonic, since the server started
        qint64 answeredAtMs = -1; // when the answer was written; -1 while none was

        // The value of the first header of that name (case-insensitive), or a null array.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // Header names in lower case, in order.
        QList<QByteArray> headerNames() const;
    };

    // What the server does with a request.
    enum class Action {
        Answer,          // write the answer (after `delayMs`)
        NeverAnswer,     // keep the connection open and stay silent
        CloseConnection, // close the connection without writing anything (after `delayMs`)
        TruncateBody,    // announce the whole body, send half of it, then close
    };

    struct Reply
    {
        Action action = Action::Answer;
        int status = 200;
        QByteArray reason;                                // empty: a standard phrase for `status`
        QList<std::pair<QByteArray, QByteArray>> headers; // besides Content-Length, Connection
        QByteArray body;
        int delayMs = 0;
        bool closeAfterAnswer = false; // answer with "Connection: close" and close

        static Reply json(QByteArray body, int status = 200);
        static Reply html(QByteArray body, int status = 200);
        static Reply text(QByteArray body, QByteArray contentType, int status = 200);
        static Reply neverAnswer();
        static Reply closeConnection(int delayMs = 0);
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit LocalHttpsServer(QObject *parent = nullptr);
    ~LocalHttpsServer() override;

    // Makes the certificate (once per process) and listens on 127.0.0.1 on a free port.
    // False, with `errorString()`, when that fails.
    bool start();
    // Stops listening and closes every open connection.
    void stop();
    QString errorString() const { return m_errorString; }

    // "https://127.0.0.1:<port>", without a trailing slash.
    QUrl baseUrl() const;
    QByteArray hostAndPort() const; // "127.0.0.1:<port>"
    quint16 port() const;
    QSslCertificate certificate() const;

    // The answer for a path (the target up to "?", compared as sent, e.g. "/reverse").
    // Several answers for one path are used one per request, the last one for all later ones.
    void setReply(const QByteArray &path, Reply reply);
    void setReplies(const QByteArray &path, QList<Reply> replies);
    // Answers every request whose path has no answer of its own; by default a 404 page.
    void setDefaultReply(Reply reply);
    // Decides every request, before the per-path answers; clear it with an empty handler.
    void setHandler(Handler handler);
    void clearReplies();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsFor(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionCount; }

    // Runs the event loop until `count` requests in all have arrived; false after `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs = 5000);

    // A "https://127.0.0.1:<port>" address where nothing listens (the port was free a moment
    // ago), for refused connections.
    static QUrl unusedLocalUrl();

Q_SIGNALS:
    void requestReceived(const LocalHttpsServer::Request &request);

private:
    struct Connection;

    void onPendingConnection();
    void onReadyRead(QSslSocket *socket);
    void handleRequest(QSslSocket *socket, int requestIndex);
    void writeReply(QSslSocket *socket, int requestIndex, const Reply &reply);
    Reply replyFor(const Request &request);

    QSslServer *m_server = nullptr;
    QString m_errorString;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QElapsedTimer m_clock;
    QHash<QByteArray, QList<Reply>> m_replies;
    Reply m_defaultReply;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QSslSocket *, std::shared_ptr<Connection>> m_connections;
    int m_connectionCount = 0;
};
