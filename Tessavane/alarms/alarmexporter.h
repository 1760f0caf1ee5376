#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractItemModel;

// The alarm views' file exports. The client's one export implementation lives in a
// library above this one, so the application hands it in at start-up; until then every
// export fails (and the view says so).
class AlarmExporter
{
public:
    // The export implementation's format numbers.
    enum Format
    {
        Csv = 0,
        Html = 1,
        Xml = 2,
        Xlsx = 3
    };
    // Writes the model's rows to the file without the hidden columns; true on success.
    using Writer = std::function<bool(int format, QAbstractItemModel *model, const QString &fileName,
                                      const QList<int> &hiddenColumns)>;

    static void setWriter(Writer writer);
    static bool hasWriter();
    static bool write(int format, QAbstractItemModel *model, const QString &fileName,
                      const QList<int> &hiddenColumns);
};
