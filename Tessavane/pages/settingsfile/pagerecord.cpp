/*
 * Converts a page header between its bytes and the struct; both methods must keep the same field
 * order, integer widths and stream settings, or the fields after a mismatch are misread.
 */
#include "pagerecord.h"

#include <QDataStream>

void PageHeader::deserialize(const QByteArray &data, SceneLoadData_t *header)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_5_4);
    in.setByteOrder(QDataStream::BigEndian);
    QString pageName, relativePath, pageIcon;
    // Locals of fixed width make the stream take 4 bytes for each qint32 and 8 for each qint64,
    // whatever integer types the struct has.
    qint32 pageId = 0, pageType = 0, scaleToWindow = 0;
    bool geoView = false;
    qint64 rights = 0, rights2 = 0;
    in >> pageName >> relativePath >> pageId >> pageIcon >> geoView >> pageType >> rights >> rights2 >>
        scaleToWindow;
    // A stream that ran out leaves the later fields at their zero values.
    header->pageName = pageName;
    header->relativePath = relativePath;
    header->pageID = pageId;
    header->pageIcon = pageIcon;
    header->geoView = geoView;
    header->pageType = pageType;
    header->pageAccessRights = rights;
    header->pageAccessRights2 = rights2;
    header->scaleToWindow = scaleToWindow;
}

QByteArray PageHeader::serialize(const SceneLoadData_t &header)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_4);
    out.setByteOrder(QDataStream::BigEndian);
    // The casts write the widths deserialize reads: a page id of 5 becomes 00 00 00 05.
    out << header.pageName << header.relativePath << qint32(header.pageID) << header.pageIcon
        << header.geoView << qint32(header.pageType) << qint64(header.pageAccessRights)
        << qint64(header.pageAccessRights2) << qint32(header.scaleToWindow);
    return data;
}
