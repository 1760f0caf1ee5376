#pragma once

#include <QFont>
#include <QGraphicsScene>
#include <QMenu>
#include <QPointer>

class FancyTabWidget;
class LayerManager;
class ScaFileData;

// The scene of one graphics page: holds its items and its layer manager and
// hands the items their context menu.
class ScadaScene : public QGraphicsScene
{
    Q_OBJECT
public:
    ScadaScene(QMenu *itemMenu, QMenu *sceneMenu, FancyTabWidget *tabWidget, QObject *parent = nullptr);

    QMenu *getItemMenu() const { return m_itemMenu; }
    QMenu *getSceneMenu() const { return m_sceneMenu; }
    FancyTabWidget *tabWidget() const { return m_tabWidget; }
    LayerManager *getLayerManager() const { return m_layerManager; }
    void setTextEditingState(bool editing) { m_textEditing = editing; }
    bool textEditingState() const { return m_textEditing; }

    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color) { m_bgColor = color; }
    void setFileData(ScaFileData *data) { m_fileData = data; }
    ScaFileData *fileData() const { return m_fileData; }
    // Snaps a point to the 10-pixel grid.
    static QPointF gridedPt(const QPointF &point);

public slots:
    // Layers do not yet hide their items: a change only repaints.
    void onSetLayerVisible(quint64 layerId, bool visible, bool unused);

private:
    QPointer<QMenu> m_itemMenu;
    QPointer<QMenu> m_sceneMenu;
    FancyTabWidget *m_tabWidget;
    LayerManager *m_layerManager;
    bool m_textEditing = false;
    QColor m_bgColor;
    ScaFileData *m_fileData = nullptr;
};
