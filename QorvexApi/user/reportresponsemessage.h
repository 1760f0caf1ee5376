/*
 * Carries a finished report as one blob: the getter and setter pass the bytes through without
 * parsing them, and the field list puts them on the wire.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"

#include <QByteArray>

namespace vorn::ruvo::user {

struct ReportResponseMessageParams
{
    QByteArray reportData;
    using Wire = wire::FieldList<wire::F<wire::Blob, &ReportResponseMessageParams::reportData>>;
};

// Id 31: a report result, handed on unchanged.
class ReportResponseMessage : public CatalogueMessage<ReportResponseMessage, ReportResponseMessageParams>
{
public:
    static constexpr int MessageId = 31;
    static constexpr const char *MessageName = "ReportResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    QByteArray getReportData() const { return reportData; }
    void setReportData(const QByteArray &data) { reportData = data; }

    // The text is empty, so neither the content nor the size of a report shows in it.
    std::string toString() const override { return std::string(); }
};

} // namespace vorn::ruvo::user
