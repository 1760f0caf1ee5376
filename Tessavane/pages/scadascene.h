#pragma once

#include "core/tagvaluetable.h"

#include <QFont>
#include <QGraphicsScene>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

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

    // The moment of the tag table the page shows: its engine's refresh pass
    // reopens it at its first step, and the pass's items and what the page's
    // views work out as they paint (a table's formula cells) read the tags
    // through it, so one tag shows one value all over the page until the next
    // pass. Closed while the page is not refreshed.
    TagValueTable::Moment &tagMoment(const TagValueTable &table);
    const TagValueTable::Moment *shownMoment() const { return m_tagMoment.get(); }
    void closeTagMoment()
    {
        if (m_tagMoment)
            m_tagMoment->close();
    }
    // Has what a paint of the scene works out read the tags through the shown
    // moment, while `reading` lives; nothing when the scene (any scene) shows none.
    static void readAsShown(const QGraphicsScene *scene, std::optional<TagValueTable::Reading> &reading);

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
    std::unique_ptr<TagValueTable::Moment> m_tagMoment;
};
