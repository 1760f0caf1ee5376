#ifndef COMPONENTLOADER_H
#define COMPONENTLOADER_H

#include "projectfiles/components/imagedata.h"

#include <QByteArray>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ComponentDecodeQueue;
class ScadaComponentData;
struct DecodedComponentPackage;

// The process-wide store of components: the built-in ones unpacked from
// "components.compro" beside the program, and the project's packages
// ("*.comx") of the load folder. Page objects share the ImageData records of
// the components; the store owns them. Folder components are deleted by the
// next setLoadPath, so the pages built on them must be gone or retired before
// (a retired page's objects let go of them).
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
    // The same for a package that came from the server as `bytes` (already saved as
    // that file): decoded on a worker, added on this thread, and told by
    // packageLoaded. A newer package of the file arriving meanwhile supersedes it;
    // until then the last good one stays. False, and nothing told, for a name
    // that is no package file name.
    bool loadNewComponent(const QString &fileName, const QByteArray &bytes);
    // Packages being decoded or waiting for it.
    bool isDecoding() const;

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
    // The last package of `fileName` given to loadNewComponent(name, bytes) is in
    // (or was in already); not `loaded`: it did not parse (logged), and the last
    // good one of that file stays.
    void packageLoaded(const QString &fileName, bool loaded);

private:
    void loadBuiltInComponents(const QString &archive);
    void createLoadErrorImage();
    void onPackageDecoded(const DecodedComponentPackage &result);
    QString packagePath(const QString &fileName) const { return m_folderPath + QLatin1Char('/') + fileName; }
    // Adds the decoded package in place of the older copy of its file; false
    // when it did not parse. The one hand-over of both ways of loading.
    bool install(const DecodedComponentPackage &decoded);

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
    ComponentDecodeQueue *m_decoder = nullptr;
};

#endif // COMPONENTLOADER_H
