/*
 * The constructor wires QMovie's numbered frame signal to a slot that emits the one without
 * arguments.
 */
#include "widgets/kit/tsmovie.h"

TsMovie::TsMovie(const QString &fileName, QObject *parent)
    : QMovie(fileName, QByteArray(), parent)
{
    connect(this, qOverload<int>(&QMovie::frameChanged), this, &TsMovie::convertFrameChanged);
}

void TsMovie::convertFrameChanged(int frameNumber)
{
    Q_UNUSED(frameNumber)
    emit frameChanged();
}
