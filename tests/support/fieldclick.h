#pragma once

#include <QLineEdit>
#include <QTest>

namespace tvtest {

// Clicks a line edit inside the given character of its text, where the
// edit's own font lays it out.
inline void clickCharacter(QLineEdit *line, int position)
{
    const int y = line->height() / 2;
    int x = 0;
    while (x < line->width() && line->cursorPositionAt(QPoint(x, y)) <= position)
        ++x;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x - 1, y));
}

} // namespace tvtest
