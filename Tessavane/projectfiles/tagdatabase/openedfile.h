#pragma once

#include <QString>

class QAbstractItemModel;

// An editor's opened definitions document: the file it came from and the item
// models (columns of TagChannelItemModel) that hold its channels and tags.
// The models are not owned.
struct OpenedFile
{
    QString filePath;
    QAbstractItemModel *channelModel = nullptr;
    QAbstractItemModel *tagModel = nullptr;
};
