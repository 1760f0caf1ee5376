#ifndef SIMSERVER_LARGEPLANTOPTION_H
#define SIMSERVER_LARGEPLANTOPTION_H

#include <QString>
#include <QStringList>

namespace simserver {

// "--large-plant DIR": serve LargePlant from DIR, generating it there first when DIR does
// not hold it yet. The generator draws images, so a program that takes the switch makes a
// GUI application (offscreen) before calling `expandLargePlantOption`.
bool wantsLargePlant(const QStringList &arguments);

// Replaces the switch by the folders of the plant (--demo, --project, --project-name).
// False with a message when DIR is missing or the plant cannot be written.
bool expandLargePlantOption(QStringList *arguments, QString *error);

} // namespace simserver

#endif // SIMSERVER_LARGEPLANTOPTION_H
