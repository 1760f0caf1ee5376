#pragma once

#include <QIcon>
#include <QPixmap>

// Pictures drawn for the gallery only: tab icons and a logo.
namespace GalleryIcons {
QIcon monitor();
QIcon chart();
QIcon bell();
QIcon report();
QIcon globe();
QPixmap logo();
} // namespace GalleryIcons
