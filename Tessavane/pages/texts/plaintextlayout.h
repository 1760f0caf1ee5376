#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// A plain text laid out and drawn line for line as a QTextDocument holding
// only that text lays it out at its natural width (text width -1, default
// margins and formats), without the document: the same lines at the same
// places, the same size, the same pixels. A text item that is only shown
// needs nothing more.
class PlainTextLayout
{
public:
    PlainTextLayout();
    ~PlainTextLayout();
    PlainTextLayout(PlainTextLayout &&) noexcept;
    PlainTextLayout &operator=(PlainTextLayout &&) noexcept;

    // Whether a document shows this text as this class does and gives it back
    // unchanged: it turns some separators into line breaks and no-break spaces
    // into spaces, and lays out tabs and object characters with its own rules.
    static bool handles(const QString &text);

    // Lays the text out in the font and alignment (Qt alignment flags).
    void setText(const QString &text, const QFont &font, int alignment);
    void clear();
    bool isEmpty() const { return m_lines.empty(); }
    // What a document of the text reports as its size, at the origin.
    QRectF boundingRect() const { return m_rect; }
    // Draws the text in the colour as the document's layout draws it, clipped
    // to the exposed rectangle when it is valid.
    void draw(QPainter *painter, const QColor &color, const QRectF &exposed) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_lines; // one per paragraph
    QRectF m_rect;
};
