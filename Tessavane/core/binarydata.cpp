#include "binarydata.h"

#include <algorithm>
#include <limits>

BinaryData::AddResult BinaryData::addPart(const BinaryDataPart &part)
{
    // Part numbers count from 0 or from 1 depending on the sender; both fit.
    if (part.totalCount < 1 || part.totalCount > MaxPartCount || part.partNo < 0 ||
        part.partNo > part.totalCount)
        return PartRejected;

    // A finished transfer takes nothing more: a server sending its answer again must
    // neither replace what its requester may not have read yet nor have it handled twice.
    if (m_complete)
        return PartIgnored;
    // Parts of another transfer (other total count) start over: parts of two transfers
    // are never joined.
    if (m_receivedCount > 0 && part.totalCount != m_totalCount)
        reset();

    if (m_partNumbers.contains(part.partNo))
        return PartIgnored;
    if (m_heldBytes + part.data.size() > m_maxBytes) {
        reset();
        return TooLarge;
    }
    m_heldBytes += part.data.size();

    m_parts.append(part);
    m_partNumbers.insert(part.partNo);
    m_totalCount = part.totalCount;
    m_checksum = part.checksum;
    ++m_receivedCount;

    if (m_receivedCount < m_totalCount)
        return PartAdded;

    // With both 0 and total present the numbers have a gap: a broken transfer.
    const auto [lo, hi] = std::minmax_element(m_partNumbers.cbegin(), m_partNumbers.cend());
    if (*hi - *lo + 1 != m_totalCount) {
        reset();
        return PartRejected;
    }
    if (!join()) {
        reset();
        return PartRejected;
    }
    return TransferComplete;
}

bool BinaryData::join()
{
    std::stable_sort(m_parts.begin(), m_parts.end(),
                     [](const BinaryDataPart &a, const BinaryDataPart &b) { return a.partNo < b.partNo; });
    qsizetype size = 0;
    for (const BinaryDataPart &p : qAsConst(m_parts))
        size += p.data.size();
    if (size > std::numeric_limits<int>::max())
        return false; // cannot be held in one byte array
    m_data.clear();
    m_data.reserve(static_cast<int>(size));
    // Free each part as it is appended so a large transfer is not held twice.
    for (BinaryDataPart &p : m_parts) {
        m_data.append(p.data);
        p.data = QByteArray();
    }
    m_parts.clear();
    m_partNumbers.clear();
    m_receivedCount = 0;
    m_complete = true;
    return true;
}

void BinaryData::reset()
{
    m_parts.clear();
    m_partNumbers.clear();
    m_data = QByteArray();
    m_complete = false;
    m_receivedCount = 0;
    m_totalCount = 0;
    m_checksum = 0;
    m_heldBytes = 0;
}

void BinaryData::releaseData()
{
    m_heldBytes = 0;
    m_parts.clear();
    m_partNumbers.clear();
    m_data = QByteArray();
}
