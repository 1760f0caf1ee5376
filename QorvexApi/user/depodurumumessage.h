/*
 * Carries a 16-bit depoID followed by a 32-bit seviye, both 0 by default.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

// The fields sit in this base record because the CatalogueMessage constructor decodes into it; a
// field with an initialiser in the message class itself would be initialised only afterwards,
// losing what was decoded.
struct DepoDurumuMessageParams
{
    short depoID = 0;
    int seviye = 0;
    using P = DepoDurumuMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int16, &P::depoID>, wire::F<wire::Int32, &P::seviye>>;
};

// Id 14: a tank status report.
class DepoDurumuMessage : public CatalogueMessage<DepoDurumuMessage, DepoDurumuMessageParams>
{
public:
    static constexpr int MessageId = 14;
    static constexpr const char *MessageName = "DepoDurumuMessage";
    using CatalogueMessage::CatalogueMessage;

    short getDepoID() const { return depoID; }
    void setDepoID(short v) { changeParam(depoID, v); }
    int getSeviye() const { return seviye; }
    void setSeviye(int v) { changeParam(seviye, v); }

    std::string toString() const override
    {
        return (Describe() << "DepoID: " << depoID << ", Seviye: " << seviye).str();
    }
};

} // namespace vorn::ruvo::user
