/*
 * Carries the two things that pick out a file, its kind and its name, from typed accessors to the
 * wire fields. The kind is stored as a plain int and turned into FileResponseType only on reading,
 * so a number without an enumerator, such as 2, passes through unchanged.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/fileresponsetype.h"

#include <QString>

namespace vorn::ruvo::user {

struct FileRequestMessageParams
{
    int responseType = 0; // a FileResponseType
    QString fileName;
    using P = FileRequestMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::responseType>, wire::F<wire::Text, &P::fileName>>;
};

// Id 39: asks for one project file by name.
class FileRequestMessage : public CatalogueMessage<FileRequestMessage, FileRequestMessageParams>
{
public:
    static constexpr int MessageId = 39;
    static constexpr const char *MessageName = "FileRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    FileResponseType getResponseType() const { return FileResponseType(responseType); }
    void setResponseType(const FileResponseType &type) { responseType = type; }
    QString getFileName() const { return fileName; }
    void setFileName(const QString &name) { fileName = name; }

    // A fixed text: neither the file name nor the kind shows in it.
    std::string toString() const override { return "FileRequestMessage: "; }
};

} // namespace vorn::ruvo::user
