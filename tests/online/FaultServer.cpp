#include "FaultServer.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/socket.h>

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

void FaultServer::setRoute(const QByteArray &path, Route route)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, std::move(route));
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

        const QByteArray target = received->left(received->indexOf("\r\n")).split(' ').value(1);
        Route route = routeFor(target.split('?').constFirst())
                          .value_or(Route{Behaviour::Answer,
                                          "404 Not Found",
                                          "text/html",
                                          {},
                                          "<html><body>Not found</body></html>"});
        if (route.behaviour == Behaviour::NeverAnswer)
            return;

        QByteArray header = "HTTP/1.1 " + route.status + "\r\nContent-Type: " + route.contentType +
                            "\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                            "\r\nConnection: close\r\n";
        if (!route.location.isEmpty())
            header += "Location: " + route.location + "\r\n";
        header += "\r\n";

        switch (route.behaviour) {
        case Behaviour::Answer:
            socket->write(header + route.body);
            socket->disconnectFromHost();
            break;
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
        case Behaviour::NeverAnswer:
            break;
        }
    });
}
