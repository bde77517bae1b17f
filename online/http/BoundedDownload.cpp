#include "online/http/BoundedDownload.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

#include <zlib.h>

namespace BoundedDownload {

namespace {

// What the HTTP stack may hold unread for one reply before it stops reading from the socket;
// without it a fast server fills memory faster than the limit below is checked.
constexpr qint64 readBufferBytes = qint64{64} * 1024;
// Output of one step of unpacking, so that the limit is checked between steps.
constexpr qsizetype unpackStepBytes = qsizetype{64} * 1024;

// A service may set cookies; none is kept, so none is ever sent back.
class DiscardingCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Unpacks a gzip or zlib body as it arrives. Qt would unpack it itself, but all that one
// read of the socket unpacks to at once, on the main thread: a megabyte of a bomb is a gigabyte.
class Unpacker
{
public:
    Unpacker() { m_valid = inflateInit2(&m_stream, MAX_WBITS + 32) == Z_OK; }
    ~Unpacker() { inflateEnd(&m_stream); }
    Unpacker(const Unpacker &) = delete;
    Unpacker &operator=(const Unpacker &) = delete;

    // Appends what `packed` unpacks to, stopping as soon as `out` holds more than `maxBytes`.
    // False when the data is damaged.
    bool feed(const QByteArray &packed, QByteArray &out, qint64 maxBytes)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        m_stream.avail_in = uInt(packed.size());
        while (m_valid && !m_ended && m_stream.avail_in > 0 && out.size() <= maxBytes) {
            const qsizetype before = out.size();
            out.resize(before + unpackStepBytes);
            m_stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
            m_stream.avail_out = uInt(unpackStepBytes);
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            out.resize(out.size() - qsizetype(m_stream.avail_out));
            if (status == Z_STREAM_END)
                m_ended = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                m_valid = false;
        }
        return m_valid;
    }
    // Whether the data seen so far made up a whole stream.
    bool isComplete() const { return m_ended; }

private:
    z_stream m_stream{};
    bool m_valid = false;
    bool m_ended = false;
};

struct Progress
{
    QByteArray body;
    std::unique_ptr<Unpacker> unpacker; // for a gzip or deflate body
    bool tooLarge = false;
    bool pastDeadline = false;
    bool damaged = false;
    bool unknownEncoding = false;
    bool started = false;
};

// Sets up unpacking from the answer's Content-Encoding; false for one the client did not ask for.
bool startDecoding(const QNetworkReply &reply, Progress &progress)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return true;
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate")
        return false;
    progress.unpacker = std::make_unique<Unpacker>();
    return true;
}

// QNetworkReply reports error statuses as errors; those answers still carry a body to read.
bool isStatusAnswer(const QNetworkReply &reply)
{
    // A content error of a successful status (a body that cannot be unpacked) is no answer.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 400)
        return false;
    switch (reply.error()) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

ServiceError exchangeError(const QNetworkReply &reply)
{
    // Only the deadline and the caller abort a request here, and both are reported before
    // this; so a cancelled one ran out of its transfer time-out.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        return {ServiceFault::Timeout,
                u"The request timed out: "_qs + reply.url().toDisplayString(),
                int(QNetworkReply::TimeoutError)};
    }
    return {ServiceFault::Network, reply.errorString(), int(reply.error())};
}

} // namespace

void secureSession(QNetworkAccessManager &session)
{
    session.setCookieJar(new DiscardingCookieJar(&session));
    session.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QCoro::Task<ServiceResult<QByteArray>> get(QNetworkAccessManager &session, QNetworkRequest request,
                                           RequestLimits limits, CancelToken cancel)
{
    if (isCancelled(cancel))
        co_return ServiceError::cancelled();
    request.setTransferTimeout(limits.silenceTimeoutMs);
    // Asking for the encoding ourselves keeps Qt from unpacking it (see Unpacker).
    request.setRawHeader("Accept-Encoding", "gzip");
    QPointer<QNetworkReply> reply = session.get(request);
    const auto deleteReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    QNetworkReply *watched = reply.data();
    watched->setReadBufferSize(readBufferBytes);

    // The body is taken as it arrives, so its size is known long before a huge one is whole.
    // Aborting finishes the reply at once, which resumes this coroutine.
    const auto progress = std::make_shared<Progress>();
    const qint64 maxBytes = limits.maxBytes;
    const auto take = [watched, progress, maxBytes] {
        const qint64 available = watched->bytesAvailable();
        if (available <= 0 || progress->tooLarge || progress->damaged || progress->unknownEncoding)
            return;
        if (!progress->started) {
            progress->started = true;
            progress->unknownEncoding = !startDecoding(*watched, *progress);
        }
        // Packed or not, the bytes that arrive are held to the limit too.
        progress->tooLarge = available > maxBytes - progress->body.size();
        if (!progress->unknownEncoding && !progress->tooLarge) {
            const QByteArray arrived = watched->read(available);
            if (progress->unpacker)
                progress->damaged = !progress->unpacker->feed(arrived, progress->body, maxBytes);
            else
                progress->body.append(arrived);
            progress->tooLarge = progress->body.size() > maxBytes;
        }
        if (progress->unknownEncoding || progress->tooLarge || progress->damaged)
            watched->abort();
    };
    QObject::connect(watched, &QIODevice::readyRead, watched, take);

    // Qt's transfer time-out only measures silence; a server sending a byte now and then
    // would hold the request for ever without this.
    auto *deadline = new QTimer(watched);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, watched, [watched, progress] {
        progress->pastDeadline = true;
        watched->abort();
    });
    deadline->start(limits.deadlineMs);

    // The caller gave the request up: its connection is freed at once.
    if (cancel)
        QObject::connect(cancel.get(), &Cancellation::cancelled, watched, &QNetworkReply::abort);

    co_await watched;
    if (isCancelled(cancel))
        co_return ServiceError::cancelled();
    if (!reply) {
        co_return ServiceError{ServiceFault::Network, u"The request was cancelled."_qs,
                               int(QNetworkReply::OperationCanceledError)};
    }
    deadline->stop();
    take();
    const QString address = reply->url().toDisplayString();
    if (progress->tooLarge) {
        co_return ServiceError{
            ServiceFault::TooLarge,
            u"The answer is larger than %1 bytes: %2"_qs.arg(maxBytes).arg(address)};
    }
    if (progress->pastDeadline) {
        co_return ServiceError{
            ServiceFault::Timeout,
            u"The request timed out (not finished within %1 ms): %2"_qs.arg(limits.deadlineMs)
                .arg(address),
            int(QNetworkReply::TimeoutError)};
    }
    const ServiceError unreadable{
        ServiceFault::UnreadableContent,
        (progress->unknownEncoding ? u"The answer is in an encoding the client did not ask for: "_qs
                                   : u"The answer's compressed data is damaged: "_qs) +
            address,
        int(QNetworkReply::UnknownContentError)};
    if (progress->unknownEncoding || progress->damaged)
        co_return unreadable;
    if (reply->error() != QNetworkReply::NoError && !isStatusAnswer(*reply))
        co_return exchangeError(*reply);
    if (progress->unpacker && !progress->unpacker->isComplete())
        co_return unreadable;
    co_return std::move(progress->body);
}

} // namespace BoundedDownload
