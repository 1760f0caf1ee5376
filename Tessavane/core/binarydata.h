#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <limits>

// One received part of a transfer sent in numbered parts.
struct BinaryDataPart
{
    QByteArray data; // already unpacked by the message
    int partNo = 0;
    int totalCount = 0;
    quint16 checksum = 0; // kept, never compared
};

// One transfer being joined. Parts may come in any order; a part is counted
// once, so repeats and strays never complete a transfer with wrong data.
class BinaryData
{
public:
    // Far above any real transfer; guards against a hostile total count.
    static constexpr int MaxPartCount = 1 << 20;

    enum AddResult
    {
        PartAdded,        // accepted, transfer not yet complete
        TransferComplete, // accepted and the transfer is now joined
        PartIgnored,      // a repeat of a part already held, or any part once complete
        PartRejected,     // total count or part number out of range
        TooLarge,         // the parts so far exceed the byte limit; transfer dropped
    };

    // Joined bytes one transfer may hold; beyond it the transfer is dropped.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }

    AddResult addPart(const BinaryDataPart &part);

    bool isComplete() const { return m_complete; }
    // The joined payload, valid once complete.
    const QByteArray &data() const { return m_data; }
    int receivedCount() const { return m_receivedCount; }
    int totalCount() const { return m_totalCount; }
    quint16 checksum() const { return m_checksum; }

    // Back to an empty, incomplete transfer.
    void reset();
    // Drops the payload but keeps the completion state (a finished file
    // transfer stays listed without holding its bytes).
    void releaseData();

private:
    bool join();

    QList<BinaryDataPart> m_parts;
    QSet<int> m_partNumbers;
    QByteArray m_data;
    bool m_complete = false;
    int m_receivedCount = 0;
    int m_totalCount = 0;
    quint16 m_checksum = 0;
    qint64 m_heldBytes = 0;
    qint64 m_maxBytes = std::numeric_limits<int>::max();
};
