#ifndef PAGETESTSUPPORT_H
#define PAGETESTSUPPORT_H

#include "projectfiles/scafileprocessor.h"

#include <QDomDocument>
#include <QTest>

#include <memory>

// A page read in a test owns its records (no page items are built on them).
struct PageDeleter
{
    void operator()(ScaFileData *page) const
    {
        if (page)
            page->deleteAllItemRecords();
        delete page;
    }
};
using PagePtr = std::unique_ptr<ScaFileData, PageDeleter>;

struct RecordDeleter
{
    template <class Rec>
    void operator()(Rec *rec) const
    {
        if (rec)
            delete rec->rootData;
        delete rec;
    }
};
template <class Rec>
using RecordPtr = std::unique_ptr<Rec, RecordDeleter>;

inline PagePtr readPage(const QByteArray &bytes, const QString &fileName = QString())
{
    return PagePtr(ScaFileProcessor::loadFileData(bytes, fileName));
}

inline QByteArray pageXml(const QString &items, const QString &properties = QString())
{
    return QStringLiteral("<ScadaFile><ItemList>%1</ItemList><PageProperties>%2</PageProperties></ScadaFile>")
        .arg(items, properties)
        .toUtf8();
}

// Hands the "Item" element of itemXml to one of the per-kind readers.
template <class Rec>
RecordPtr<Rec> readItem(Rec *(*reader)(QDomElement *), const QString &itemXml)
{
    QDomDocument document;
    if (!document.setContent(itemXml)) {
        qWarning("test item does not parse: %s", qPrintable(itemXml));
        return RecordPtr<Rec>();
    }
    QDomElement item = document.documentElement();
    return RecordPtr<Rec>(reader(&item));
}

// One expected value of a record field, for table-style checks.
struct Expect
{
    const char *field;
    QVariant actual;
    QVariant expected;
};

inline void checkAll(const QList<Expect> &table)
{
    for (const Expect &row : table) {
        if (row.actual != row.expected)
            QFAIL(qPrintable(
                QStringLiteral("%1: got %2, expected %3")
                    .arg(QLatin1String(row.field), row.actual.toString(), row.expected.toString())));
    }
}

#endif // PAGETESTSUPPORT_H
