#pragma once

#include "core/sessionrequest.h"
#include "pages/items/rootitem.h"
#include "projectfiles/scafiledata.h"

#include <QGraphicsPixmapItem>
#include <QObject>

class ScadaScene;

// A picture file of the project stretched over the item's rectangle; a
// picture not yet in the project folder is asked for from the server.
class ImageItem : public QObject, public QGraphicsPixmapItem, public RootItem
{
    Q_OBJECT
public:
    static constexpr int LayerIdDataKey = 259;

    ImageItem(ScadaScene *scene, ImageItemLoadData_t *data);
    ~ImageItem() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void flipHorizontal(bool on);
    void flipVertical(bool on);
    void rotateItem(double degrees);

    bool showsPlaceholder() const { return m_placeholder; }
    qint64 pendingTransaction() const { return m_transactionNo; }
    ImageItemLoadData_t *loadData() const { return m_data; }

public slots:
    void onFileReady(qint64 transactionNo);
    // The picture will not come: the placeholder stays and says why.
    void onFileFailed(qint64 transactionNo, const QString &reason);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // Shows the picture when it is in the project folder; false otherwise.
    bool loadPicture();
    void showPlaceholder();
    void applyFlips();
    // Asks the server for the picture file.
    void requestPicture();

    ImageItemLoadData_t *m_data;
    ScadaScene *m_scene;
    qint64 m_transactionNo = 0;
    SessionRequest m_session;
    bool m_placeholder = false;
};
