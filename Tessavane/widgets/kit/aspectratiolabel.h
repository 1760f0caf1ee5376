#pragma once

#include <QLabel>

// Logo label that rescales its picture to its size, keeping the aspect ratio.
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
