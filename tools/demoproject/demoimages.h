#ifndef DEMOPROJECT_DEMOIMAGES_H
#define DEMOPROJECT_DEMOIMAGES_H

#include <QByteArray>
#include <QColor>
#include <QList>

// The pictures of the demo project, drawn here so that no binary file is kept in the
// sources. Every function returns the bytes of a PNG file; the same call always gives
// the same bytes.
namespace DemoImages {

// Component state pictures, index 0 first.
QList<QByteArray> pumpStates();  // stopped, running, fault
QList<QByteArray> valveStates(); // closed, half open, open
QList<QByteArray> lampStates();  // off, green, red
QList<QByteArray> tankStates();  // empty, a quarter ... full

QByteArray logo();
QByteArray overviewBackground();
QByteArray overviewIcon();
QByteArray lateIcon();
QByteArray lateBackground();
QByteArray photo();
// A map marker icon in the given colour.
QByteArray mapIcon(const QColor &colour);

} // namespace DemoImages

#endif // DEMOPROJECT_DEMOIMAGES_H
