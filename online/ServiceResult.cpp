#include "online/ServiceResult.h"

QString faultName(ServiceFault fault)
{
    switch (fault) {
    case ServiceFault::Cancelled:
        return u"RequestCancelled"_qs;
    case ServiceFault::Unavailable:
        return u"ServiceUnavailable"_qs;
    case ServiceFault::InvalidAddress:
        return u"InvalidURL"_qs;
    case ServiceFault::InvalidData:
        return u"InvalidData"_qs;
    case ServiceFault::EndpointsNotFound:
        return u"EndpointsNotFound"_qs;
    case ServiceFault::InvalidJson:
        return u"InvalidJSON"_qs;
    case ServiceFault::MalformedJson:
        return u"JSONParseError"_qs;
    case ServiceFault::TooLarge:
        return u"ResponseTooLargeError"_qs;
    case ServiceFault::Timeout:
        return u"TimeoutError"_qs;
    case ServiceFault::UnreadableContent:
        return u"UnknownContentError"_qs;
    case ServiceFault::Network:
        break;
    }
    return u"NetworkError"_qs;
}

int faultNumber(ServiceFault fault)
{
    switch (fault) {
    case ServiceFault::Cancelled:
        return 499;
    case ServiceFault::Unavailable:
        return 503;
    case ServiceFault::InvalidAddress:
        return 400;
    case ServiceFault::InvalidData:
    case ServiceFault::EndpointsNotFound:
        return 404;
    case ServiceFault::InvalidJson:
        return 500;
    case ServiceFault::TooLarge:
        return 413;
    case ServiceFault::MalformedJson:
    case ServiceFault::Timeout:
    case ServiceFault::UnreadableContent:
    case ServiceFault::Network:
        break;
    }
    return 0;
}

ServiceError ServiceError::of(ServiceFault fault)
{
    if (fault == ServiceFault::Cancelled)
        return {fault, u"The request was cancelled by a newer one."_qs};
    return {fault, u"The operation couldn't be completed. ("_qs + faultName(fault) + u" error "_qs +
                       QString::number(faultNumber(fault)) + u".)"_qs};
}
