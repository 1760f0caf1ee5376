#ifndef COMPONENTLOADER_H
#define COMPONENTLOADER_H

#include "projectfiles/components/imagedata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ScadaComponentData;

// The process-wide store of components: the built-in ones unpacked from
// "components.compro" beside the program, and the project's packages
// ("*.comx") of the load folder. Page objects share the ImageData records of
// the components; the store owns them. Folder components are deleted by the
// next setLoadPath, so the pages built on them must be gone before.
class ComponentLoader : public QObject
{
    Q_OBJECT
public:
    static ComponentLoader *instance();

    // A store with the built-in components of the given archive (instance()
    // uses the one beside the program). It owns its components and deletes
    // them with itself.
    explicit ComponentLoader(const QString &builtInArchive, QObject *parent = nullptr);
    ~ComponentLoader() override;

    // Makes `folder` (created if missing) the load folder and loads its
    // packages in place of the previous folder's components.
    void setLoadPath(const QString &folder);
    void loadComponents();
    // Reads one package of the load folder and adds it. Only a plain file
    // name ending in ".comx" is accepted (see ComponentFileProcessor).
    bool loadNewComponent(const QString &fileName);

    // Built-in components, then folder components, each in load order.
    QList<ScadaComponentData *> componentsData() const;
    bool checkComponent(const QString &uid) const;
    QString folderPath() const { return m_folderPath; }

    // The picture shown for a missing component; null when none could be made.
    ImageData *loadErrorImage() const { return m_errorImage; }
    // The images of the first component with that uid or, without one, the
    // load-error image alone (an empty list when there is none).
    QList<ImageData *> imagesFor(const QString &uid) const;

    // A 64 x 64 PNG of two circular arrows on a red ground: the load-error
    // picture, drawn here when the resource is missing.
    static QByteArray drawLoadErrorPicture();

signals:
    void loadingRange(int min, int max);
    void loadingComponents(int current);

private:
    void loadBuiltInComponents(const QString &archive);
    void createLoadErrorImage();

    QString m_folderPath;
    QList<ScadaComponentData *> m_folderComponents;
    // Per package file of the folder, a digest of the bytes it was loaded from: a package
    // the server sends again unchanged is neither decoded nor added again.
    QHash<QString, QByteArray> m_folderDigests;
    // Packages replaced by a newer copy of their file: pages may still show their images,
    // so they live, out of the look-ups, until the folder is loaded again.
    QList<ScadaComponentData *> m_replacedComponents;
    QList<ScadaComponentData *> m_builtInComponents;
    ImageData *m_errorImage = nullptr;
};

#endif // COMPONENTLOADER_H
