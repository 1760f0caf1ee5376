#pragma once

#include "labelline.h"
#include "noticeiconlabel.h"
#include "rootitem.h"
#include "scamacro.h"

#include "QorvexApi/user/alarmlog.h"
#include "projectfiles/components/imagedata.h"
#include "projectfiles/scafiledata.h"

#include <QByteArray>
#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;
class QBuffer;
class QMenu;
class QMovie;
class QTextDocument;
class ScadaScene;
struct pAlarmItem_t;

// The process object: a component picture whose image, label, position, size
// and rotation follow up to 18 tags, run through the object's macro; it writes
// values on clicks, opens pages and web links, and carries an alarm badge.
class ScadaObject : public QObject, public QGraphicsPixmapItem, public RootItem
{
    Q_OBJECT
public:
    static constexpr int SlotCount = MacroValues::SlotCount;
    static constexpr int LabelFormatSize = 512;
    static constexpr int LayerIdDataKey = 259;

    // Slot numbers.
    enum Slot
    {
        SlotEventTarget = 0,
        SlotImage,
        SlotLabel,
        SlotPosX,
        SlotPosY,
        SlotWidth,
        SlotHeight,
        SlotRotation,
        SlotTextColor,
        SlotMaskColor,
        SlotMaskOpacity,
        SlotCustom1
    };

    ScadaObject(ScadaScene *scene, ScadaObjectLoadData_t *data, ScadaItemType subtype = SCADA_ITEM_OBJECT);
    // The schedule object's base: a process-object record of its own.
    ScadaObject(ScadaScene *scene, ScheduleItemLoadData_t *data, ScadaItemType subtype);
    ~ScadaObject() override;

    bool objectAddSuccesful() const { return m_componentFound; }
    void scadaobj_update();
    // The page has left the store: the object lets go of the project's
    // component pictures (freed when the next project's components load) and
    // takes no input, so what of a click still reaches it writes nothing.
    void retire();
    ScadaObjectLoadData_t *bLoadData() const { return m_data; }
    ScheduleItemLoadData_t *scheduleData() const { return m_schedule; }
    MacroValues &macroValues() { return m_values; }
    ScaMacro *macro() const { return m_macro; }
    qint64 tagSlot(int slot) const { return m_slots[slot]; }

    ScadaItemType subtype() const { return m_subtype; }
    void setSubtype(const ScadaItemType &type) { m_subtype = type; }

    // Taken and cleared by the page engine after each refresh.
    int pendingScreenNumber() const { return m_pendingScreen; }
    void setPendingScreenNumber(int screen) { m_pendingScreen = screen; }
    QString pendingWebLink() const { return m_pendingWebLink; }
    void setPendingWebLink(const QString &link) { m_pendingWebLink = link; }

    // What the object shows now.
    QString labelText() const { return m_labelText; }
    // The label document, brought up to the current text when a refresh
    // drew the text from its line alone.
    QTextDocument *labelDocument();
    int getImageIndex() const { return m_imageIndex; }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    bool isLoading() const { return m_loading; }
    bool isNotAllowed() const { return m_notAllowed; }
    bool isDeviceLost() const { return m_deviceLost; }
    bool isStale() const { return m_stale; }
    // Whether any tag slot is set: the object shows live values.
    bool showsTagValues() const;
    AlarmLog alarmRecord() const { return m_alarm; }
    bool hasPageAlarm() const { return m_pageAlarm; }
    bool getIsAlarmed() const { return m_alarm.logId != -1 || m_pageAlarm; }
    NoticeIconLabel *badge() const { return m_badge; }
    // What the schedule subtype's face shows, as far as a refresh changes
    // it (the schedule item's own); alike while the face is not repainted.
    virtual int faceShown() const { return 0; }
    // The badge's side for the object's present size.
    int badgeSize() const;
    // The mask colour worked out from o9 and o10 (not painted).
    QColor maskColor() const;

    // The label text of a format applied to one value.
    static QString applyLabelFormat(const QByteArray &format, double value);
    static QString labelHtml(int lofx, int lofy, const QString &text);
    static QString alarmTooltip(const pAlarmItem_t *alarm, const AlarmLog &log);

    // Steps of construction and refresh.
    void init();
    void initComponent();
    void initEvents();
    void initItemGeometry();
    void initItemLabel();
    void initOthers();
    void readTagValues();
    void updateTooltip();
    void apply_tagValues();
    void scadaobj_imageindex_update(int index);
    void setMovie(QMovie *movie);
    bool updateComponentData();
    void drawOverlayAlarmed(const AlarmLog &log);
    void initAlarmWarningIcon();
    void connectWarning();
    QMenu *createPopupMenu();
    QString getTooltipString(const QString &text) const;
    QString getTagValueString(int tagId) const;

    // The object's own box (its picture, its clicks); the bounding rectangle
    // also holds the label, which the page may place outside the box.
    QRectF objectRect() const;
    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Called by the badge while its menu runs, so the badge outlives it.
    void setBadgeMenuOpen(bool open) { m_badgeMenuOpen = open; }

signals:
    void MousePressed();
    void MouseReleased();
    void KeyEntered();

public slots:
    void scadaobj_event_Clicked();
    void scadaobj_KeyReleased() {}
    void readFromComm();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    // The schedule subtype's click: its dialog and writes (the schedule item's own).
    virtual void runScheduleDialog() {}
    // Whether the schedule subtype's face would be drawn otherwise than last
    // time (the schedule item's own).
    virtual bool faceChanged() { return true; }
    // Tells the operator that a write was not sent (modal).
    void showWriteRefusal(const QString &text);

private slots:
    void checkComponentArrived();
    void goWebLink();
    void setRegisterValue();
    void frameChanged();

private:
    void dropMovie();
    void construct();
    bool takesClicks() const;
    void writeStep(float value);
    bool writeValue(const QVariant &value);
    void setLabelFromFormat(double value);
    void removeBadge();
    void readScheduleTags();
    void updateBounds();
    // Sets the label document to the current text and measures it.
    void layOutLabel();
    // Shows the current text: from the label's line where the document would
    // draw it so, leaving the document behind; otherwise through the document.
    void showLabelText();
    void bringLabelDocumentUp();
    // Puts the current text into the label's table cell in place of the
    // last; false when only the label's HTML gives the text as it reads.
    bool replaceLabelText();

    qint64 m_slots[SlotCount] = {};
    MacroValues m_values;
    char m_labelFormat[LabelFormatSize] = {};
    int m_pendingScreen = 0;
    QString m_pendingWebLink;
    ScadaScene *m_scene = nullptr;
    ScadaObjectLoadData_t *m_data = nullptr;
    ScheduleItemLoadData_t *m_schedule = nullptr;
    ScadaObjectLoadData_t *m_ownData = nullptr; // the schedule object's record
    QByteArray m_clockBytes;                    // and its clock picture
    ImageData m_clockImage;
    QMovie *m_movie = nullptr;
    QBuffer *m_device = nullptr;
    QTextDocument *m_labelDocument = nullptr;
    LabelLine m_labelLine;
    bool m_labelDocumentBehind = false; // the line shows a text the document does not hold yet
    QPointer<NoticeIconLabel> m_badge;
    AlarmLog m_badgeTipLog;         // the record the badge's tool tip tells of
    bool m_badgeTipDefined = false; // with its alarm's definition
    ScaMacro *m_macro = nullptr;
    QAction *m_webLinkAction = nullptr;
    QAction *m_setValueAction = nullptr;
    QTimer m_retryTimer;
    ScadaItemType m_subtype = SCADA_ITEM_OBJECT;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_imageIndex = -1;
    QString m_labelText;
    bool m_componentFound = false;
    bool m_retired = false;
    bool m_deviceLost = false;
    bool m_stale = false;
    bool m_notAllowed = false;
    bool m_loading = false;
    AlarmLog m_alarm;
    bool m_pageAlarm = false;
    bool m_geometryChanged = false;
    bool m_hasSetValue = false;
    bool m_badgeMenuOpen = false;
    int m_roles = 0;
    bool m_repaint = true;
    bool m_fullSize = true;
    QRectF m_bounds;
    QRectF m_labelBounds; // what the label document covers, as last laid out
};
