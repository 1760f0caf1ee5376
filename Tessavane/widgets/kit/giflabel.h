#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

class QMovie;

// A label that plays an animated image (any image file; a still image is one frame) and can
// draw connector lines from a point to other widgets.
class GifLabel : public QLabel
{
public:
    enum DrawDir
    {
        HorizontalFirst,
        VerticalFirst
    };

    explicit GifLabel(QWidget *parent = nullptr);

    void setGif(const QString &path);
    QMovie *gifMovie() const { return m_movie; }
    int imageWidth() const { return m_imageWidth; }

    void addLine(const QPoint &start, QWidget *target, const QColor &color, DrawDir direction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct LineDef
    {
        QPoint start;
        QPointer<QWidget> target;
        QColor color;
        DrawDir direction;
    };

    QMovie *m_movie = nullptr;
    int m_imageWidth = 0;
    QList<LineDef> m_lines;
};
