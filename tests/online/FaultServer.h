#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

// A web server on 127.0.0.1 that misbehaves on purpose, for the fault tests of the online
// client. It runs in a thread of its own, so that writing a large or slow answer never takes
// time from the client's thread, whose event-loop stalls the tests measure. HTTPS with the key
// pair it is given, or plain HTTP without one.
class FaultServer : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,        // the whole answer, as fast as the client reads it, then close
        ResetMidBody,  // the header announcing the whole body, half of the body, then a reset
        NeverAnswer,   // read the request and stay silent
        OneBytePerSec, // the header at once, then the body one byte a second
        // The body, then blanks up to `streamBytes` in all, written as fast as the client reads
        // them and never held in memory; with a negative `streamBytes` a chunked body that
        // never ends.
        Stream,
        // A header announcing `streamBytes`, then the body and blanks one byte every 100 ms.
        Drip,
        // The header without a length (`headers` may say "Transfer-Encoding: chunked"), then the
        // body exactly as given, then close: for bodies the HTTP framing itself gets wrong.
        Raw,
    };

    struct Route
    {
        Behaviour behaviour = Behaviour::Answer;
        QByteArray status = "200 OK";
        QByteArray contentType = "application/json";
        QByteArray location; // a Location header when not empty
        QByteArray body;
        QList<QByteArray> headers; // further header lines, without their line end
        qint64 streamBytes = 0;    // Stream and Drip only
    };

    struct KeyPair
    {
        QSslCertificate certificate;
        QSslKey key;
    };

    // A self-signed certificate for 127.0.0.1 made with openssl; absent when that fails.
    static std::optional<KeyPair> makeKeyPair(QString *error);

    // A gzip body of about 1 MB that unpacks to `prefix` and then 1 GiB of blanks.
    static QByteArray gzipBomb(const QByteArray &prefix);

    // Plain HTTP when `keyPair` is absent.
    explicit FaultServer(std::optional<KeyPair> keyPair = std::nullopt);
    ~FaultServer() override;

    bool start();
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" (or "http://...").
    QUrl baseUrl() const;
    QByteArray hostAndPort() const;

    // The route of a path (the request target up to "?"); other paths get a 404.
    void setRoute(const QByteArray &path, const Route &route);
    // Connections accepted so far.
    int connectionCount() const { return m_connections.load(); }
    // The request line and header lines of every request so far, in order.
    QList<QByteArray> requestHeads() const;

private:
    class Listener;
    void serve(class QTcpSocket *socket);
    std::optional<Route> routeFor(const QByteArray &path);

    std::optional<KeyPair> m_keyPair;
    QThread m_thread;
    std::unique_ptr<Listener> m_listener;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QByteArray, Route> m_routes;
    QList<QByteArray> m_requestHeads;
    std::atomic<int> m_connections{0};
};
