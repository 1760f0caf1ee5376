#pragma once

#include <QMovie>

// A movie that re-emits each frame change without the frame number, so that it can drive
// a widget's repaint() slot directly.
class TsMovie : public QMovie
{
    Q_OBJECT
public:
    explicit TsMovie(const QString &fileName, QObject *parent = nullptr);

signals:
    void frameChanged();

public slots:
    void convertFrameChanged(int frameNumber);
};
