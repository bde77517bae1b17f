#include "LocalHttpsServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

struct LocalHttpsServer::Connection
{
    int index = 0;
    QByteArray buffer;
    bool waiting = false; // a request is being answered; later bytes wait for it
    bool silent = false;  // never answers again
};

namespace {

struct CertificateFiles
{
    QByteArray certificatePem;
    QByteArray keyPem;
    QString error;
};

// One key pair per process is enough: every server of a test run can share it.
const CertificateFiles &testCertificate()
{
    static const CertificateFiles files = [] {
        CertificateFiles result;
        QTemporaryDir dir;
        if (!dir.isValid()) {
            result.error = u"cannot create a temporary folder"_qs;
            return result;
        }
        const QString certPath = dir.filePath(u"cert.pem"_qs);
        const QString keyPath = dir.filePath(u"key.pem"_qs);
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(u"openssl"_qs,
                      {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                       u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-days"_qs, u"2"_qs,
                       u"-subj"_qs, u"/CN=127.0.0.1"_qs, u"-addext"_qs,
                       u"subjectAltName=IP:127.0.0.1,DNS:localhost"_qs, u"-keyout"_qs, keyPath,
                       u"-out"_qs, certPath});
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            result.error = u"openssl failed: "_qs + QString::fromLocal8Bit(openssl.readAll()) +
                           openssl.errorString();
            return result;
        }
        QFile cert(certPath);
        QFile key(keyPath);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            result.error = u"cannot read the files openssl wrote"_qs;
            return result;
        }
        result.certificatePem = cert.readAll();
        result.keyPem = key.readAll();
        return result;
    }();
    return files;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

QByteArray LocalHttpsServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LocalHttpsServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> LocalHttpsServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &entry : headers)
        names.append(entry.first.toLower());
    return names;
}

LocalHttpsServer::Reply LocalHttpsServer::Reply::json(QByteArray body, int status)
{
    return text(std::move(body), "application/json; charset=utf-8", status);
}

LocalHttpsServer::Reply LocalHttpsServer::Reply::html(QByteArray body, int status)
{
    return text(std::move(body), "text/html; charset=utf-8", status);
}

LocalHttpsServer::Reply LocalHttpsServer::Reply::text(QByteArray body, QByteArray contentType,
                                                      int status)
{
    Reply reply;
    reply.status = status;
    reply.headers.append({"Content-Type", std::move(contentType)});
    reply.body = std::move(body);
    return reply;
}

LocalHttpsServer::Reply LocalHttpsServer::Reply::neverAnswer()
{
    Reply reply;
    reply.action = Action::NeverAnswer;
    return reply;
}

LocalHttpsServer::Reply LocalHttpsServer::Reply::closeConnection(int delayMs)
{
    Reply reply;
    reply.action = Action::CloseConnection;
    reply.delayMs = delayMs;
    return reply;
}

LocalHttpsServer::LocalHttpsServer(QObject *parent) : QObject(parent)
{
    m_defaultReply = Reply::html("<html><body>Not Found</body></html>", 404);
}

LocalHttpsServer::~LocalHttpsServer()
{
    stop();
}

bool LocalHttpsServer::start()
{
    const CertificateFiles &files = testCertificate();
    if (!files.error.isEmpty()) {
        m_errorString = files.error;
        return false;
    }
    m_certificate = QSslCertificate(files.certificatePem, QSsl::Pem);
    m_key = QSslKey(files.keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (m_certificate.isNull() || m_key.isNull()) {
        m_errorString = u"the generated certificate or key cannot be read"_qs;
        return false;
    }

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    m_server = new QSslServer(this);
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &LocalHttpsServer::onPendingConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_errorString = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_clock.start();
    return true;
}

void LocalHttpsServer::stop()
{
    if (m_server)
        m_server->close();
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QSslSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QUrl LocalHttpsServer::baseUrl() const
{
    return QUrl(u"https://"_qs + QString::fromLatin1(hostAndPort()));
}

QByteArray LocalHttpsServer::hostAndPort() const
{
    return "127.0.0.1:" + QByteArray::number(port());
}

quint16 LocalHttpsServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QSslCertificate LocalHttpsServer::certificate() const
{
    return m_certificate;
}

void LocalHttpsServer::setReply(const QByteArray &path, Reply reply)
{
    m_replies.insert(path, {std::move(reply)});
}

void LocalHttpsServer::setReplies(const QByteArray &path, QList<Reply> replies)
{
    m_replies.insert(path, replies);
}

void LocalHttpsServer::setDefaultReply(Reply reply)
{
    m_defaultReply = std::move(reply);
}

void LocalHttpsServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void LocalHttpsServer::clearReplies()
{
    m_replies.clear();
}

QList<LocalHttpsServer::Request> LocalHttpsServer::requestsFor(const QByteArray &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

bool LocalHttpsServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= count;
}

QUrl LocalHttpsServer::unusedLocalUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"https://127.0.0.1:"_qs + QString::number(port));
}

void LocalHttpsServer::onPendingConnection()
{
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        auto connection = std::make_shared<Connection>();
        connection->index = m_connectionCount++;
        m_connections.insert(socket, connection);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LocalHttpsServer::onReadyRead(QSslSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.constEnd())
        return;
    const std::shared_ptr<Connection> &connection = found.value();
    connection->buffer += socket->readAll();
    if (connection->waiting || connection->silent)
        return;

    const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');

    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.httpVersion = requestLine.value(2);
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype bodyLength = request.header("Content-Length").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    if (connection->buffer.size() - bodyStart < bodyLength)
        return;
    request.body = connection->buffer.mid(bodyStart, bodyLength);
    connection->buffer.remove(0, bodyStart + bodyLength);
    request.connection = connection->index;
    request.receivedAtMs = m_clock.elapsed();

    m_requests.append(request);
    connection->waiting = true;
    Q_EMIT requestReceived(request);
    handleRequest(socket, int(m_requests.size() - 1));
}

LocalHttpsServer::Reply LocalHttpsServer::replyFor(const Request &request)
{
    if (m_handler)
        return m_handler(request);
    auto found = m_replies.find(request.path);
    if (found == m_replies.end() || found->isEmpty())
        return m_defaultReply;
    if (found->size() > 1)
        return found->takeFirst();
    return found->first();
}

void LocalHttpsServer::handleRequest(QSslSocket *socket, int requestIndex)
{
    const Reply reply = replyFor(m_requests[requestIndex]);
    if (reply.action == Action::NeverAnswer) {
        m_connections.value(socket)->silent = true;
        return;
    }
    if (reply.delayMs <= 0) {
        writeReply(socket, requestIndex, reply);
        return;
    }
    QPointer<QSslSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guarded, requestIndex, reply] {
        if (guarded && m_connections.contains(guarded.data()))
            writeReply(guarded.data(), requestIndex, reply);
    });
}

void LocalHttpsServer::writeReply(QSslSocket *socket, int requestIndex, const Reply &reply)
{
    if (requestIndex < m_requests.size())
        m_requests[requestIndex].answeredAtMs = m_clock.elapsed();
    if (reply.action == Action::CloseConnection) {
        m_connections.remove(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }

    const bool close = reply.closeAfterAnswer || reply.action == Action::TruncateBody;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      (reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.action == Action::TruncateBody)
        socket->write(reply.body.left(reply.body.size() / 2));
    else
        socket->write(reply.body);

    if (close) {
        m_connections.remove(socket);
        socket->disconnect(this);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    connection->waiting = false;
    if (!connection->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, guarded = QPointer<QSslSocket>(socket)] {
            if (guarded)
                onReadyRead(guarded.data());
        });
}
