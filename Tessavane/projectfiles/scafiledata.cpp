/*
 * Keeps the process-wide default web link and the operations that look up or free a page's
 * records. Freeing is explicit, since destroying a page frees only its lists.
 */
#include "projectfiles/scafiledata.h"

#include "projectfiles/pageitemkinds.h"

namespace {

QString &webLinkSetting()
{
    // Made on first use, so it is ready however early a web frame record is built.
    static QString link = QStringLiteral("about:blank");
    return link;
}

template <class Rec>
void deleteRecords(QList<Rec *> &records)
{
    for (Rec *record : qAsConst(records)) {
        // The geometry record goes first, while the record pointing to it still exists.
        if (record)
            delete record->rootData;
        delete record;
    }
    records.clear();
}

} // namespace

QString defaultWebLink()
{
    return webLinkSetting();
}

void setDefaultWebLink(const QString &link)
{
    webLinkSetting() = link;
}

ScaFileData::ScaFileData() = default;

ScaFileData::~ScaFileData() = default;

void ScaFileData::erase()
{
    // Geometry records and component images stay: the page items and the
    // component store still hold them.
    qDeleteAll(scadaObjects);
    scadaObjects.clear();
}

void ScaFileData::clear()
{
    scadaObjects.clear();
}

ScadaObjectLoadData_t *ScaFileData::getBlock(int uid) const
{
    for (ScadaObjectLoadData_t *object : scadaObjects) {
        if (object && object->Uid == uid)
            return object;
    }
    return nullptr;
}

void ScaFileData::deleteAllItemRecords()
{
    forEachPageItemKind([this](auto kind) {
        // Returning true moves on to the next kind.
        deleteRecords(this->*kind.list);
        return true;
    });
}
