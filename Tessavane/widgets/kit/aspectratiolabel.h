#pragma once

#include <QLabel>

// Logo label that rescales its picture to fill its size without distorting it.
class AspectRatioLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AspectRatioLabel(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap m_original;
    qint64 m_scaledKey = 0;
};
