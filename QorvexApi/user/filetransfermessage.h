/*
 * Carries one part of a file together with its place in the whole. Bytes given to setFileData()
 * are packed at once, and that packed form is what the Wire list names; getFileData() unpacks it
 * again for the receiver. Putting the parts together by number and count is left to the caller.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/fileresponsetype.h"
#include "QorvexApi/user/packeddata.h"

#include <QByteArray>
#include <QString>

namespace vorn::ruvo::user {

struct FileTransferMessageParams
{
    int mResponseType = 0; // a FileResponseType
    // Neither computed nor compared in this class: setFileData() leaves it as it was, so it has to
    // be set separately.
    quint16 mChecksum = 0;
    int mTotalPartCount = 0;
    int mCurrentPartNo = 0;
    QByteArray mFileData; // packed, as on the wire
    QString mFileName;
    // Absent from Wire. A copied message starts with it empty, and an assigned one keeps its own
    // old bytes, so it matches mFileData only right after getFileData() has refilled it.
    UnpackedCopy mUnpackedData;
    using P = FileTransferMessageParams;
    using Wire =
        wire::FieldList<wire::F<wire::Int32, &P::mResponseType>, wire::F<wire::Int16, &P::mChecksum>,
                        wire::F<wire::Int32, &P::mTotalPartCount>, wire::F<wire::Int32, &P::mCurrentPartNo>,
                        wire::F<wire::Blob, &P::mFileData>, wire::F<wire::Text, &P::mFileName>>;
};

// Id 34: one packed part of a transfer.
class FileTransferMessage : public CatalogueMessage<FileTransferMessage, FileTransferMessageParams>
{
public:
    static constexpr int MessageId = 34;
    static constexpr const char *MessageName = "FileTransferMessage";
    using CatalogueMessage::CatalogueMessage;

    FileResponseType getResponseType() const { return FileResponseType(mResponseType); }
    void setResponseType(const FileResponseType &type) { mResponseType = type; }
    quint16 getChecksum() const { return mChecksum; }
    void setChecksum(const unsigned short &checksum) { mChecksum = checksum; }
    int getTotalPartCount() const { return mTotalPartCount; }
    void setTotalPartCount(int count) { mTotalPartCount = count; }
    int getCurrentPartNo() const { return mCurrentPartNo; }
    void setCurrentPartNo(int number) { mCurrentPartNo = number; }
    QString getFileName() const { return mFileName; }
    void setFileName(const QString &name) { mFileName = name; }

    // Packs the given bytes into the part.
    void setFileData(const QByteArray &data) { mFileData = packTransferData(data); }
    // Unpacks the part anew on every call; empty when it is corrupt or too large.
    QByteArray getFileData()
    {
        // Overwrites the stored copy, which is why the method is not const. A part packed from no
        // data also gives an empty array, so emptiness alone does not prove corruption.
        mUnpackedData.bytes = unpackTransferData(mFileData);
        return mUnpackedData.bytes;
    }
    // The part as it travels.
    QByteArray packedFileData() const { return mFileData; }

    std::string toString() const override
    {
        return (Describe() << "FileTransferMessage: "
                           << "mTotalPartCount: " << mTotalPartCount << "mCurrentPartNo: " << mCurrentPartNo)
            .str();
    }
};

} // namespace vorn::ruvo::user
