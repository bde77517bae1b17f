#pragma once

#include <QString>

#include <optional>
#include <utility>

// What went wrong in an exchange with an online service. The kinds are the whole scheme: every
// failure has one, and only a transport failure or a JSON syntax error carries a code beyond it.
enum class ServiceFault {
    Cancelled,         // the caller gave the request up (see Cancellation): nothing to report
    Unavailable,       // no service to ask
    InvalidAddress,    // an address could not be built from the request
    InvalidData,       // the answer is not valid UTF-8 text
    EndpointsNotFound, // the climate page names none of the charts
    InvalidJson,       // a JSON answer whose top level is no object
    MalformedJson,     // an answer that is not JSON at all
    TooLarge,          // the answer passed its size limit
    Timeout,           // silent for too long, or not finished by its deadline
    UnreadableContent, // an encoding that was not asked for, or damaged compressed data
    Network,           // any other failed exchange
};

// A failure and its description, fit for the console.
struct ServiceError
{
    ServiceFault fault = ServiceFault::Unavailable;
    QString description;
    // A transport failure's QNetworkReply::NetworkError, a JSON syntax error's
    // QJsonParseError::ParseError; else 0.
    int detailCode = 0;

    // A failure with nothing to add to its kind: "The operation couldn't be completed.
    // (InvalidURL error 400.)".
    static ServiceError of(ServiceFault fault);
    static ServiceError cancelled() { return of(ServiceFault::Cancelled); }
    bool isCancellation() const { return fault == ServiceFault::Cancelled; }
};

// The fault's name and number as the console shows them ("InvalidURL", 400).
QString faultName(ServiceFault fault);
int faultNumber(ServiceFault fault);

// The value of an operation that may fail.
template <typename T>
class ServiceResult
{
public:
    // Neither a value nor an error; exists so that QCoro::waitFor can hold a result.
    ServiceResult() = default;
    ServiceResult(T value) : m_value(std::move(value)) {}
    ServiceResult(ServiceError error) : m_error(std::move(error)) {}

    bool hasValue() const { return m_value.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const ServiceError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    ServiceError m_error;
};
