#ifndef SCADACOMPONENTDATA_H
#define SCADACOMPONENTDATA_H

#include "projectfiles/components/imagedata.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>

class QFile;

// A component: a named, categorised set of pictures with a unique id.
// It owns its ImageData records; page objects share them through copies of
// the list returned by images() and never delete them.
class ScadaComponentData : public QObject
{
    Q_OBJECT
public:
    explicit ScadaComponentData(QObject *parent = nullptr);
    ~ScadaComponentData() override;

    // Loads the images from fpath() on first use; a failed load is not retried.
    QList<ImageData *> images();
    // Takes ownership of the new records; the old ones are dropped from the
    // list but not deleted, so copies of the old list stay valid.
    void setImages(const QList<ImageData *> &images);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    QString uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }
    QSize defaultSize() const { return m_defaultSize; }
    void setDefaultSize(const QSize &size) { m_defaultSize = size; }
    QString fpath() const { return m_fpath; }
    void setFpath(const QString &path) { m_fpath = path; }
    QPixmap thumbNail() const;
    void setThumbNail(const QPixmap &thumb);
    bool imagesLoaded() const { return m_imagesLoaded; }

    // Re-reads the image list from the package at `path`; true when it parsed.
    // Does not change imagesLoaded().
    bool loadImagesData(const QString &path);
    // Thumbnail (at most 32 x 32) of the package `file`, cached in a ".thm"
    // file beside it. Uses this component's image list as scratch room.
    QPixmap getThumbForFile(QFile &file);

    // Name of the thumbnail cache of a package: the file-name part without
    // ".comx", plus ".thm", in the package's folder.
    static QString thumbnailPathFor(const QString &packagePath);

private:
    QList<ImageData *> m_images;
    // Records replaced by setImages/loadImagesData: copies of the old list
    // may still use them, so they live as long as the component.
    QList<ImageData *> m_retiredImages;
    QString m_name;
    QString m_category;
    QString m_uid;
    QSize m_defaultSize;
    QString m_fpath;
    // Made only when set: a QPixmap needs the GUI application, and packages
    // are also read where there is none.
    std::unique_ptr<QPixmap> m_thumbNail;
    bool m_imagesLoaded = false;
};

#endif // SCADACOMPONENTDATA_H
