/*
 * Carries the project as one block of bytes, held exactly as given to setProjectData(). Unlike the
 * file and page messages, it neither packs nor unpacks, so sender and receiver have to agree on
 * the form of the bytes themselves.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"

#include <QByteArray>

namespace vorn::ruvo::user {

struct ProdatResponseMessageParams
{
    QByteArray projectData;
    using Wire = wire::FieldList<wire::F<wire::Blob, &ProdatResponseMessageParams::projectData>>;
};

// Id 33: project data in one piece (the client receives transfers instead).
class ProdatResponseMessage : public CatalogueMessage<ProdatResponseMessage, ProdatResponseMessageParams>
{
public:
    static constexpr int MessageId = 33;
    static constexpr const char *MessageName = "ProdatResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    QByteArray getProjectData() const { return projectData; }
    void setProjectData(const QByteArray &data) { projectData = data; }

    // Empty, so a log of this text shows nothing of the project.
    std::string toString() const override { return std::string(); }
};

} // namespace vorn::ruvo::user
