/*
 * Carries one 64-bit project version, which stays 0 unless it is set or decoded.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

struct ClockUpdateMessageParams
{
    quint64 projectVersion = 0;
    using Wire = wire::FieldList<wire::F<wire::Int64, &ClockUpdateMessageParams::projectVersion>>;
};

// Id 2: keep-alive from the client; from the server, its project version.
class ClockUpdateMessage : public CatalogueMessage<ClockUpdateMessage, ClockUpdateMessageParams>
{
public:
    static constexpr int MessageId = 2;
    static constexpr const char *MessageName = "ClockUpdateMessage";
    using CatalogueMessage::CatalogueMessage;

    // The accessor has the same name as the inherited field and hides it, so both methods must
    // qualify the field with ClockUpdateMessageParams; unqualified, the name would mean this
    // method.
    quint64 projectVersion() const { return ClockUpdateMessageParams::projectVersion; }
    void setProjectVersion(quint64 version) { ClockUpdateMessageParams::projectVersion = version; }
};

} // namespace vorn::ruvo::user
