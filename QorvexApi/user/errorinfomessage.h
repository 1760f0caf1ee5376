/*
 * Carries two one-byte codes, the error's type and then its info, both 0 by default. Each setter
 * marks the frame stale through changeParam.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

struct ErrorInfoMessageParams
{
    qint8 errorTypeID = 0;
    qint8 errorInfoID = 0;
    using P = ErrorInfoMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int8, &P::errorTypeID>, wire::F<wire::Int8, &P::errorInfoID>>;
};

// Id 6: an error report.
class ErrorInfoMessage : public CatalogueMessage<ErrorInfoMessage, ErrorInfoMessageParams>
{
public:
    static constexpr int MessageId = 6;
    static constexpr const char *MessageName = "ErrorInfoMessage";
    using CatalogueMessage::CatalogueMessage;

    qint8 getErrorTypeID() const { return errorTypeID; }
    void setErrorTypeID(qint8 v) { changeParam(errorTypeID, v); }
    qint8 getErrorInfoID() const { return errorInfoID; }
    void setErrorInfoID(qint8 v) { changeParam(errorInfoID, v); }

    std::string toString() const override
    {
        // Both codes are signed 8-bit values that Describe widens to int, so type 2 with info -1
        // reads "ErrorTypeID: 2, ErrorInfoID: -1" and not two raw characters.
        return (Describe() << "ErrorTypeID: " << errorTypeID << ", ErrorInfoID: " << errorInfoID).str();
    }
};

} // namespace vorn::ruvo::user
