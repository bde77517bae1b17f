#include "FaultServer.h"

#include "support/Deflate.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Bytes waiting in a socket, plain and encrypted, before a stream writes more.
qint64 pendingBytes(const QTcpSocket *socket)
{
    const auto *tls = qobject_cast<const QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

// `size` bytes of a streamed body from `sent` on: the route's body, then blanks.
QByteArray streamPiece(const QByteArray &body, qint64 sent, qint64 size)
{
    if (sent < body.size())
        return body.mid(sent, size);
    return QByteArray(size, ' ');
}

} // namespace

class FaultServer::Listener : public QTcpServer
{
public:
    explicit Listener(FaultServer *owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++m_owner->m_connections;
        QTcpSocket *socket = nullptr;
        if (m_owner->m_keyPair) {
            auto *tls = new QSslSocket(this);
            tls->setLocalCertificate(m_owner->m_keyPair->certificate);
            tls->setPrivateKey(m_owner->m_keyPair->key);
            socket = tls;
        } else {
            socket = new QTcpSocket(this);
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_owner->serve(socket);
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            tls->startServerEncryption();
    }

private:
    FaultServer *m_owner;
};

std::optional<FaultServer::KeyPair> FaultServer::makeKeyPair(QString *error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = u"cannot create a temporary folder"_qs;
        return std::nullopt;
    }
    const QString certPath = dir.filePath(u"cert.pem"_qs);
    const QString keyPath = dir.filePath(u"key.pem"_qs);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                                  u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-days"_qs,
                                  u"2"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs, u"-addext"_qs,
                                  u"subjectAltName=IP:127.0.0.1,DNS:localhost"_qs, u"-keyout"_qs,
                                  keyPath, u"-out"_qs, certPath});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error = u"openssl failed: "_qs + QString::fromLocal8Bit(openssl.readAll());
        return std::nullopt;
    }
    QFile cert(certPath);
    QFile key(keyPath);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        *error = u"cannot read what openssl wrote"_qs;
        return std::nullopt;
    }
    return KeyPair{QSslCertificate(cert.readAll()), QSslKey(key.readAll(), QSsl::Ec)};
}

QByteArray FaultServer::gzipBomb(const QByteArray &prefix)
{
    // Blocks ending in a full flush do not refer back to earlier data, so one deflated mebibyte
    // of blanks can be repeated as often as wanted; the trailer's checksum is combined.
    const QByteArray blanks(qsizetype{1024} * 1024, ' ');
    const QByteArray blanksBlock = deflated(blanks, -15, Z_FULL_FLUSH);
    const uLong blanksCrc =
        crc32(0, reinterpret_cast<const Bytef *>(blanks.constData()), uInt(blanks.size()));

    QByteArray bomb("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    bomb += deflated(prefix, -15, Z_FULL_FLUSH);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(prefix.constData()), uInt(prefix.size()));
    for (int i = 0; i < 1024; ++i) {
        bomb += blanksBlock;
        crc = crc32_combine(crc, blanksCrc, z_off_t(blanks.size()));
    }
    bomb += QByteArray("\x03\x00", 2); // an empty final block
    const quint32 length = quint32(prefix.size()) + (1u << 30);
    for (const quint32 word : {quint32(crc), length}) {
        for (int shift = 0; shift < 32; shift += 8)
            bomb += char((word >> shift) & 0xff);
    }
    return bomb;
}

FaultServer::FaultServer(std::optional<KeyPair> keyPair) : m_keyPair(std::move(keyPair))
{
    m_thread.start();
}

FaultServer::~FaultServer()
{
    // The listener and its connections belong to the server's thread.
    if (m_listener)
        QMetaObject::invokeMethod(
            m_listener.get(), [this] { m_listener.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool FaultServer::start()
{
    bool listening = false;
    QObject anchor;
    anchor.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &anchor,
        [this, &listening] {
            m_listener = std::make_unique<Listener>(this);
            listening = m_listener->listen(QHostAddress::LocalHost, 0);
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

QUrl FaultServer::baseUrl() const
{
    return QUrl((m_keyPair ? u"https://"_qs : u"http://"_qs) + QString::fromLatin1(hostAndPort()));
}

QByteArray FaultServer::hostAndPort() const
{
    return "127.0.0.1:" + QByteArray::number(m_port);
}

void FaultServer::setRoute(const QByteArray &path, const Route &route)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, route);
}

QList<QByteArray> FaultServer::requestHeads() const
{
    QMutexLocker lock(&m_mutex);
    return m_requestHeads;
}

std::optional<FaultServer::Route> FaultServer::routeFor(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_routes.constFind(path);
    if (it == m_routes.constEnd())
        return std::nullopt;
    return *it;
}

void FaultServer::serve(QTcpSocket *socket)
{
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype headerEnd = received->indexOf("\r\n\r\n");
        if (headerEnd < 0 || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);

        {
            QMutexLocker lock(&m_mutex);
            m_requestHeads.append(received->left(headerEnd));
        }
        const QByteArray target = received->left(received->indexOf("\r\n")).split(' ').value(1);
        Route notFound;
        notFound.status = "404 Not Found";
        notFound.contentType = "text/html";
        notFound.body = "<html><body>Not found</body></html>";
        Route route = routeFor(target.split('?').constFirst()).value_or(notFound);
        if (route.behaviour == Behaviour::NeverAnswer)
            return;

        const bool streamed =
            route.behaviour == Behaviour::Stream || route.behaviour == Behaviour::Drip;
        const bool endless = streamed && route.streamBytes < 0;
        const bool raw = route.behaviour == Behaviour::Raw;
        QByteArray header =
            "HTTP/1.1 " + route.status + "\r\nContent-Type: " + route.contentType + "\r\n" +
            (raw       ? QByteArray()
             : endless ? QByteArray("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " +
                             QByteArray::number(streamed ? route.streamBytes : route.body.size()) +
                             "\r\n") +
            "Connection: close\r\n";
        if (!route.location.isEmpty())
            header += "Location: " + route.location + "\r\n";
        for (const QByteArray &line : route.headers)
            header += line + "\r\n";
        header += "\r\n";

        switch (route.behaviour) {
        case Behaviour::ResetMidBody:
            socket->write(header + route.body.left(route.body.size() / 2));
            QTimer::singleShot(300, socket, [socket] {
                // No lingering: closing then sends a reset, not an orderly end.
                const linger immediately{1, 0};
                setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
                           sizeof immediately);
                socket->abort();
            });
            break;
        case Behaviour::OneBytePerSec: {
            socket->write(header);
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = route.body] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(1000);
            break;
        }
        case Behaviour::Answer:
        case Behaviour::Stream: {
            socket->write(header);
            auto sent = std::make_shared<qint64>(0);
            const qint64 total = streamed ? route.streamBytes : route.body.size();
            const auto pump = [socket, sent, endless, total, body = route.body] {
                // Only a little is queued at a time, so that the server's memory stays flat
                // however large the body.
                while (pendingBytes(socket) < qint64{256} * 1024 &&
                       socket->state() == QAbstractSocket::ConnectedState) {
                    if (!endless && *sent >= total) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const qint64 size = endless
                                            ? qint64{64} * 1024
                                            : std::min<qint64>(qint64{64} * 1024, total - *sent);
                    const QByteArray piece = streamPiece(body, *sent, size);
                    socket->write(endless ? QByteArray::number(piece.size(), 16) + "\r\n" + piece +
                                                "\r\n"
                                          : piece);
                    *sent += piece.size();
                }
            };
            connect(socket, &QIODevice::bytesWritten, socket, pump);
            if (auto *tls = qobject_cast<QSslSocket *>(socket))
                connect(tls, &QSslSocket::encryptedBytesWritten, socket, pump);
            pump();
            break;
        }
        case Behaviour::Drip: {
            socket->write(header);
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            connect(timer, &QTimer::timeout, socket, [socket, sent, body = route.body] {
                socket->write(streamPiece(body, (*sent)++, 1));
            });
            timer->start(100);
            break;
        }
        case Behaviour::Raw:
            socket->write(header + route.body);
            socket->disconnectFromHost();
            break;
        case Behaviour::NeverAnswer:
            break;
        }
    });
}
