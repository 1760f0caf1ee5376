#ifndef IMAGEDATA_H
#define IMAGEDATA_H

#include <QByteArray>
#include <QString>

// One picture of a component: the bytes of a complete image file.
// Whoever owns the record (a component or the component store) also owns `data`.
struct ImageData
{
    QByteArray *data = nullptr;
    QString suffix;
    int index = 0;
};

#endif // IMAGEDATA_H
