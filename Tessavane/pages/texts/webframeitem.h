#pragma once

#include "pages/items/rootitem.h"
#include "projectfiles/scafiledata.h"

#include <QGraphicsProxyWidget>

#include <functional>

class ScadaScene;

// A web view embedded in the page, showing the item's link. The view is
// made the first time the item is drawn, so pages that are never shown
// start no browser; a blank link never starts one.
class WebFrameItem : public QGraphicsProxyWidget, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = QGraphicsItem::UserType + 12
    };
    static constexpr int LayerIdDataKey = 259;

    WebFrameItem(ScadaScene *scene, WebFrameItemLoadData_t *data);
    ~WebFrameItem() override;

    static WebFrameItem *createObject(ScadaScene *scene, WebFrameItemLoadData_t *data);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    WebFrameItemLoadData_t *imgdata() const { return m_data; }
    void setimgdata(WebFrameItemLoadData_t *data) { m_data = data; }
    // The address the view loads (or will load when it is made).
    QUrl url() const;
    QWidget *view() const { return m_view; }

    // Makes the browser view (tests hand in a plain widget).
    using ViewFactory = std::function<QWidget *()>;
    static void setViewFactory(ViewFactory factory);
    // A blank page needs no browser: the item paints it white itself.
    bool needsBrowser() const;

public slots:
    void createView();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    WebFrameItemLoadData_t *m_data;
    ScadaScene *m_scene;
    QWidget *m_view = nullptr;
    bool m_viewRequested = false;
};
