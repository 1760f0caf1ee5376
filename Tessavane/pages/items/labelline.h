#pragma once

#include <QBrush>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

class QPainter;
class QTextDocument;

// A value label's text drawn where its document draws it, without the
// document: laying out the label's table again for each new value costs many
// times shaping one line. The place and look of the text are taken from the
// document as it is laid out; only a label the document shows as one plain
// left-aligned line of a steady height in an in-flow table cell with nothing
// else drawn qualifies, as the table then moves none of the text's pixels
// when the text changes.
class LabelLine
{
public:
    // Whether a text put into the label's cell reads as the label HTML holding
    // it would: no markup, entities or runs of white space.
    static bool readsAsItsHtml(const QString &text);
    // Whether a text would be drawn as the document draws it in the same cell:
    // one line, read as it is (no markup, entities or runs of white space) and
    // left to right.
    static bool fits(const QString &text);

    // Takes the line from the document as laid out now, with what its
    // drawing covers; false, and nothing taken, when the document shows more
    // than one plain line.
    bool takeFrom(QTextDocument &document, const QRectF &covered);
    bool isTaken() const { return m_taken; }

    // The cell's new text, as fits() accepts it.
    void setText(const QString &text);
    // What the drawing covers: the document's extent when taken, joined with
    // the current text's line.
    QRectF bounds() const;
    // Draws the text as the document's drawContents() would.
    void draw(QPainter *painter) const;

private:
    void layOut();

    bool m_taken = false;
    QTextLayout m_layout;
    QPointF m_blockPos; // where the document draws the cell's block
    QPointF m_linePos;  // the line's place in its block
    bool m_leadingIncluded = false;
    QBrush m_foreground;
    QRectF m_takenBounds;
    qreal m_takenWidth = 0; // the text's width when taken
};
