/*
 * Shows one process object of a page (picture, value label, alarm badge, overlays) and turns
 * clicks into tag writes or requests for a page or web link. A refresh pass reads the tags bound
 * to the slots into m_values, lets the macro change them, applies them to label and geometry, then
 * updates bounds, position, picture and badge. A write runs the macro over its value before
 * sending it. Dialogs and menus run nested event loops in which the object may be deleted, so code
 * after them tests for that or leaves the members alone.
 */
#include "scadaobject.h"

#include "noticeiconlabel.h"
#include "objectresources.h"
#include "stalelook.h"
#include "unloadnotice.h"
#include "writeaccess.h"
#include "writenotsent.h"

#include "alarms/alarmhandler.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/projectsettings.h"
#include "core/tagvaluetable.h"
#include "pages/layermanager.h"
#include "pages/pagestore.h"
#include "pages/scadapagedata.h"
#include "pages/scadascene.h"
#include "pages/sharedicon.h"
#include "pages/texts/printfformat.h"
#include "pages/texts/tagtext.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/imageguard.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDesktopWidget>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLocale>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "projectfiles/numberrange.h"
#include "widgets/kit/dialoghost.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// A whole number from a tag value without overflowing.
int truncToInt(double v)
{
    return NumberRange::toInt(v);
}

// Tag values that place, size or turn the object take the ranges a page
// file's geometry can take.
namespace B = NumberRange::Bounds;
int positionOf(double v)
{
    return NumberRange::toInt(v, int(-B::Position), int(B::Position));
}
int extentOf(double v)
{
    return NumberRange::toInt(v, 0, int(B::Extent));
}

quint32 secondsOf(double v)
{
    // Beyond the 64-bit range no date at all (0); NaN is 0 as well.
    return std::fabs(v) >= 9.2e18 ? 0
                                  : static_cast<quint32>(static_cast<quint64>(NumberRange::toInt<qint64>(v)));
}

// Inserts the system locale's group separator into the digits that end `text`.
QString groupDigits(const QString &text)
{
    int digitsStart = text.size();
    while (digitsStart > 0 && text.at(digitsStart - 1).isDigit())
        --digitsStart;
    const int n = text.size() - digitsStart;
    if (n <= 3)
        return text;
    const QString separator = QLocale::system().groupSeparator();
    QString result = text.left(digitsStart);
    // A separator goes in where a multiple of three digits is left. For "-1234567" the digits
    // start at 1 and n is 7, so i = 1 and i = 4 get one: "-1,234,567" where the locale groups with
    // a comma.
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += separator;
        result += text.at(digitsStart + i);
    }
    return result;
}

// Picks one of four frames by the clock's second, so the picture turns only when the object is
// repainted; scadaobj_update() asks for that on each pass while an overlay holds. The side is a
// tenth of the shorter edge, kept within 16 to 32: 400 x 250 gives 25, 100 x 100 gives 16.
QPixmap notReadyIcon(int w, int h)
{
    const int side = qBound(16, qMin(w, h) / 10, 32);
    static const char *const frames[] = {":/images/loading1.png", ":/images/loading2.png",
                                         ":/images/loading3.png", ":/images/loading4.png"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return QPixmap(QLatin1String(frames[now % 4]))
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Borrows data and its rootData record. The base class works on that same record, so a size or
// place taken from a tag is written into it. Neither pointer may be null.
ScadaObject::ScadaObject(ScadaScene *scene, ScadaObjectLoadData_t *data, ScadaItemType subtype)
    : QGraphicsPixmapItem(nullptr)
    , RootItem(data->rootData)
    , m_scene(scene)
    , m_data(data)
    , m_subtype(subtype)
{
    construct();
}

// A schedule item gets a ScadaObjectLoadData_t of its own, so that the methods below can read
// m_data for both kinds of object. It shares the schedule's rootData record. This m_ownData is
// deleted in the destructor and is not the base class's private member of the same name.
ScadaObject::ScadaObject(ScadaScene *scene, ScheduleItemLoadData_t *data, ScadaItemType subtype)
    : QGraphicsPixmapItem(nullptr)
    , RootItem(data->rootData)
    , m_scene(scene)
    , m_schedule(data)
    , m_ownData(new ScadaObjectLoadData_t)
    , m_subtype(subtype)
{
    m_ownData->rootData = data->rootData;
    m_ownData->eventType = 0;
    m_ownData->eventAction = 0;
    m_ownData->lofx = 0;
    m_ownData->lofy = 0;
    m_ownData->userConst1 = 0;
    m_ownData->userConst2 = 0;
    m_data = m_ownData;
    construct();
}

// The order matters: the resources must be registered before init() loads icons from them, and
// init() must have laid out the label before updateBounds() can count it. The roles read last are
// the copy that clicks and menus test.
void ScadaObject::construct()
{
    initObjectResources();
    m_alarm = AlarmLog();
    init();
    updateBounds();
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
    readFromComm();
}

// The badge is detached first because a graphics item deletes its children with itself, and the
// badge's mouse handler may still be on the stack, running its menu. deleteLater() lets that
// handler return before the badge goes.
ScadaObject::~ScadaObject()
{
    m_retryTimer.stop();
    if (m_badge) {
        m_badge->clearFocus();
        m_badge->setParentItem(nullptr);
        m_badge->deleteLater();
    }
    delete m_macro;
    dropMovie();
    delete m_ownData;
}

void ScadaObject::init()
{
    // The position in this list is the slot number, so the order must match the Slot constants
    // that index m_slots and m_values. An id of -1 means that no tag is bound.
    const int ids[SlotCount] = {m_data->tagID_eventTarget, m_data->tagID_image,    m_data->tagID_label,
                                m_data->tagID_posx,        m_data->tagID_posy,     m_data->tagID_width,
                                m_data->tagID_height,      m_data->tagID_rotAng,   m_data->tagID_txtColor,
                                m_data->tagID_maskColor,   m_data->tagID_maskOpac, m_data->tagID_cusProp1,
                                m_data->tagID_cusProp2,    m_data->tagID_cusProp3, m_data->tagID_cusProp4,
                                m_data->tagID_cusProp5,    m_data->tagID_cusProp6, m_data->tagID_cusProp7};
    for (int i = 0; i < SlotCount; ++i)
        m_slots[i] = ids[i];
    m_values = MacroValues();
    // The component comes first, as objectRect() and the retry timer depend on whether it was
    // found. The slots are filled before the events and the label are set up, which both ask
    // whether their tag is bound.
    initComponent();
    initEvents();
    initItemGeometry();
    initOthers();
}

void ScadaObject::initComponent()
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    if (m_subtype == SCADA_ITEM_SCHEDULE) {
        // The clock picture is the schedule object's own component.
        QBuffer buffer(&m_clockBytes);
        buffer.open(QIODevice::WriteOnly);
        QPixmap(QStringLiteral(":/images/clock-icon2.png")).save(&buffer, "PNG");
        // The image list holds a pointer to a member of this object, and that member points to
        // another, so both live as long as the list needs them. This is also why retire() leaves a
        // schedule's list alone.
        m_clockImage.data = &m_clockBytes;
        m_clockImage.suffix = QStringLiteral("PNG");
        m_clockImage.index = 0;
        m_data->images = {&m_clockImage};
        m_data->componentUid = QStringLiteral("scheduler_uid");
        m_data->componentCategory = QStringLiteral("scheduler_cat");
        m_data->eventType = 0;
        m_componentFound = true;
        m_fullSize = true;
        qDebug() << "Schedule init done";
        return;
    }
    m_componentFound = updateComponentData();
}

// Looks the component up by its uid. When it is missing the loader's error picture takes its place
// and m_fullSize goes false, which limits objectRect() to 50 x 50. The pictures belong to the
// loader: this object drops its pointers and deletes nothing.
bool ScadaObject::updateComponentData()
{
    ComponentLoader *loader = ComponentLoader::instance();
    const QList<ScadaComponentData *> components = loader->componentsData();
    for (ScadaComponentData *component : components) {
        if (component->uid() != m_data->componentUid)
            continue;
        m_fullSize = true;
        m_data->images = loader->imagesFor(component->uid());
        m_data->componentUid = component->uid();
        m_data->componentCategory = component->category();
        // The image index may be the same as before, and scadaobj_imageindex_update() would then
        // skip the load; this flag makes it read the newly found pictures.
        m_geometryChanged = true;
        return true;
    }
    m_data->images.clear();
    if (ImageData *error = loader->loadErrorImage())
        m_data->images.append(error);
    m_fullSize = false;
    return false;
}

void ScadaObject::initEvents()
{
    if (m_data->weblinkActive) {
        m_webLinkAction =
            new QAction(sharedIcon(QStringLiteral(":/images/web-icon.png")), tr("Go to weblink"), this);
        connect(m_webLinkAction, &QAction::triggered, this, &ScadaObject::goWebLink);
    }
    // Action 3 writes through the context menu and a dialog, so scadaobj_event_Clicked() has no
    // case for it and a plain click leaves the tag as it is.
    m_hasSetValue = m_slots[SlotEventTarget] != -1 && m_data->eventAction == 3;
    if (m_hasSetValue) {
        m_setValueAction =
            new QAction(sharedIcon(QStringLiteral(":/images/keyboard-icon.png")), tr("Set value"), this);
        connect(m_setValueAction, &QAction::triggered, this, &ScadaObject::setRegisterValue);
    }
    // The event type decides which one signal acts: 0 the press, 1 the release, 2 a key. A
    // schedule opens its dialog on the press whatever its record says.
    const int eventType = m_subtype == SCADA_ITEM_SCHEDULE ? 0 : m_data->eventType;
    if (eventType == 0)
        connect(this, &ScadaObject::MousePressed, this, &ScadaObject::scadaobj_event_Clicked);
    else if (eventType == 1)
        connect(this, &ScadaObject::MouseReleased, this, &ScadaObject::scadaobj_event_Clicked);
    else if (eventType == 2)
        connect(this, &ScadaObject::KeyEntered, this, &ScadaObject::scadaobj_KeyReleased);
}

// Flips are a scale of -1 about the top-left corner and the rotation turns about the same corner,
// so the item leaves its stored box. The shifts from calculateRotation() bring it back when
// scadaobj_update() sets the position.
void ScadaObject::initItemGeometry()
{
    setZValue(scadaItemZVal());
    setTransform(QTransform::fromScale(scadaItemHFlipped() ? -1 : 1, scadaItemVFlipped() ? -1 : 1));
    QRect screen(0, 0, 1920, 1080);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry();
    // The limit is three screens in either direction: 5760 x 3240 on a 1920 x 1080 screen. It
    // bounds the scaled picture and the painting cache, and scadaobj_update() applies it again to
    // sizes that come from tags.
    m_maxWidth = qRound(screen.width() * 3.0);
    m_maxHeight = qRound(screen.height() * 3.0);
    if (scadaItemW() > m_maxWidth)
        setScadaItemW(m_maxWidth);
    if (scadaItemH() > m_maxHeight)
        setScadaItemH(m_maxHeight);
    initItemLabel();
    calculateRotation();
    setTransformOriginPoint(0, 0);
    setRotation(scadaItemRotation());
}

// A label needs both a bound tag and a format text; without either there is no document, and the
// code below tests for that. Until the first pass brings a value the format is shown with 0.0, or
// as it stands when it cannot be applied.
void ScadaObject::initItemLabel()
{
    m_labelText.clear();
    if (m_slots[SlotLabel] == -1 || m_data->labelText.isEmpty())
        return;
    m_labelDocument = new QTextDocument(this);
    // Nobody edits a label: each replaced value text would otherwise be kept
    // for an undo, without end while the page runs.
    m_labelDocument->setUndoRedoEnabled(false);
    m_labelDocument->setDefaultStyleSheet(QStringLiteral("table { %1 }").arg(m_data->labelStyleSheet));
    // One byte of the buffer is left for the closing zero, which the memset provides;
    // QString::fromLocal8Bit() reads up to it.
    const QByteArray format = m_data->labelText.toLocal8Bit().left(LabelFormatSize - 1);
    std::memset(m_labelFormat, 0, sizeof m_labelFormat);
    std::memcpy(m_labelFormat, format.constData(), static_cast<size_t>(format.size()));
    const QString applied =
        PrintfFormat::apply(QString::fromLocal8Bit(m_labelFormat), 0.0, PrintfFormat::Label);
    m_labelText = applied.isNull() ? QString::fromLocal8Bit(m_labelFormat) : applied;
    layOutLabel();
}

void ScadaObject::initOthers()
{
    m_macro = new ScaMacro(this);
    setToolTip(m_data->Tooltip);
    // A component may turn up after the page was built: the timer looks for it once a second until
    // it is found or the object is retired.
    connect(&m_retryTimer, &QTimer::timeout, this, &ScadaObject::checkComponentArrived);
    if (!m_componentFound)
        m_retryTimer.start(1000);
    const quint64 layerId = rootData()->LayerId;
    if (m_scene && m_scene->getLayerManager())
        m_scene->getLayerManager()->addItemToLayer(this, layerId);
    setData(LayerIdDataKey, layerId);
}

void ScadaObject::readFromComm()
{
    m_roles = Comm::instance()->getRoles();
}

// Cuts the object off from the component pictures while it still exists. From here on clicks, the
// value dialog and the context menu return at once on m_retired.
void ScadaObject::retire()
{
    m_retired = true;
    m_retryTimer.stop();
    // The movie reads its frames from a component picture.
    dropMovie();
    if (m_subtype != SCADA_ITEM_SCHEDULE)
        m_data->images.clear();
}

// The movie goes before the buffer it reads from. Both are deleted at once, as deleteLater() would
// leave a reader on the picture's bytes after the return, and std::exchange clears each member
// before its object is destroyed.
void ScadaObject::dropMovie()
{
    if (m_movie) {
        m_movie->stop();
        delete std::exchange(m_movie, nullptr);
    }
    if (m_device) {
        m_device->close();
        delete std::exchange(m_device, nullptr);
    }
}

// Refreshes whether or not the component was found, so a found one shows its picture without
// waiting for the next pass of the page.
void ScadaObject::checkComponentArrived()
{
    m_componentFound = updateComponentData();
    if (m_componentFound)
        m_retryTimer.stop();
    scadaobj_update();
}

// Refresh.

void ScadaObject::scadaobj_update()
{
    if (m_subtype == SCADA_ITEM_SCHEDULE) {
        readScheduleTags();
        updateBounds();
        // The clock's hands move with the time; its cached picture would
        // otherwise stay as first drawn.
        if (faceChanged())
            update();
        return;
    }
    // The macro runs between reading and applying, so that what it changes in m_values.o reaches
    // the label, the geometry and the picture in the same pass.
    readTagValues();
    updateTooltip();
    if (!m_data->MacroText.isEmpty())
        m_macro->execute_macro();

    const int imageCount = m_data->images.size();
    int k = truncToInt(m_values.o[SlotImage]);
    // Keeps the index inside the list: with 3 images a value of 7 shows image 2 and -4 shows image
    // 0. With no images a value of 0 or more becomes -1, which scadaobj_imageindex_update() turns
    // away.
    k = k < 0 ? 0 : qMin(k, imageCount - 1);

    const QString before = m_labelText;
    const QSize sizeBefore(scadaItemW(), scadaItemH());
    apply_tagValues();
    const bool labelChanged = m_labelText != before;

    // Limiting comes before the comparison with sizeBefore: a tag that stays above the limit ends
    // at the same size on each pass, and the picture is not loaded again.
    if (scadaItemW() > m_maxWidth)
        setScadaItemW(m_maxWidth);
    if (scadaItemH() > m_maxHeight)
        setScadaItemH(m_maxHeight);
    // The picture is scaled to the size: a move shows it as it is, a new size
    // has it read and scaled again.
    if (QSize(scadaItemW(), scadaItemH()) != sizeBefore)
        m_geometryChanged = true;
    // A size that follows a tag changes the bounds; the old extent is
    // repainted through the geometry change, the rest of the scene is left alone.
    updateBounds();
    setPos(scadaItemX() + rotationShiftX(), scadaItemY() + rotationShiftY());
    scadaobj_imageindex_update(k);

    // An object that opens a page also stands for that page's alarms: it gets the badge when the
    // page is marked as alarmed, even though none of its own tags is.
    m_pageAlarm = false;
    if (m_data->eventAction == 6 && m_data->showChildAlarms) {
        PageStore *store = PageStore::instance();
        if (ScadaPageData *page = store ? store->getPageWithID(m_data->userConst1) : nullptr)
            m_pageAlarm = page->pageData && page->pageData->linkedAlarm;
    }
    drawOverlayAlarmed(m_alarm);

    // While one of these states holds, each pass repaints, as the waiting picture changes with the
    // second and the cached painting would otherwise stand still.
    if (m_loading || m_notAllowed || (m_deviceLost && m_stale)) {
        m_repaint = true;
        update();
    } else {
        // One more update clears an overlay that just ended; a new label is
        // painted once, not again on the next unchanged pass.
        const bool overlayEnded = m_repaint;
        m_repaint = false;
        if (labelChanged || overlayEnded)
            update();
    }
}

// The values read are not used here; the pass wants the status, which decides whether paint()
// draws the no-access picture.
void ScadaObject::readScheduleTags()
{
    if (!m_schedule)
        return;
    Comm *comm = Comm::instance();
    for (int id : qAsConst(m_schedule->tagIds)) {
        if (id == -1)
            continue;
        QVariant value;
        m_notAllowed = comm->bus_read_etiket_value(&value, static_cast<unsigned long>(id)) ==
                       TagValueTable::NotAllowedStatus;
    }
}

// Fills m_values.i and m_values.o from the bound tags and sets the state flags that paint() and
// writeValue() test. Slots are read in order, and the first one found in alarm supplies the record
// for the badge.
void ScadaObject::readTagValues()
{
    Comm *comm = Comm::instance();
    AlarmHandler *alarms = AlarmHandler::instance();
    AlarmLog found;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const qint64 id = m_slots[slot];
        // Cast to unsigned, -1 becomes the largest 64-bit number, so one comparison turns away
        // unbound slots and ids past the table. m_values.o is left untouched, so a value that a
        // macro put into an unbound slot stays for the following passes.
        if (static_cast<quint64>(id) >= static_cast<quint64>(TagValueTable::TagCount)) {
            m_values.i[slot] = 0;
            continue;
        }
        const auto tagId = static_cast<unsigned long>(id);
        QVariant value;
        const int status = comm->bus_read_etiket_value(&value, tagId);
        if (found.logId == -1) {
            const AlarmLog log = alarms->isTagAlarmed(static_cast<int>(id));
            if (log.logId != -1)
                found = log;
        }
        m_loading = status == TagValueTable::NoValueStatus;
        m_notAllowed = status == TagValueTable::NotAllowedStatus;
        const pEtiketItem_t *item = comm->tagTable().peek(tagId);
        // Read as a signed 32-bit number, the type code is negative when its top bit is set, which
        // counts here as a lost device. m_stale is raised once the tag also counts as disconnected
        // and stays up until a tag with a non-negative code is read; the overlay needs both flags.
        if (item && static_cast<qint32>(item->typeCode) < 0) {
            if (comm->check_etiket_disconnected(tagId))
                m_stale = true;
            m_deviceLost = true;
        } else {
            if (m_deviceLost)
                m_stale = false;
            m_deviceLost = false;
        }
        // NaN for a tag the loaded project does not define: no 0 to compute
        // or show with.
        const double v = comm->tagTable().numberOf(value, tagId);
        m_values.i[slot] = v;
        m_values.o[slot] = v;
    }
    // Without showChildAlarms m_alarm keeps the empty record from construct(), so the object gets
    // no badge from its tags.
    if (m_data->showChildAlarms)
        m_alarm = found;
}

QString ScadaObject::getTooltipString(const QString &text) const
{
    return TagText::getResultString(text);
}

QString ScadaObject::getTagValueString(int tagId) const
{
    return TagText::getTagValueString(tagId);
}

void ScadaObject::updateTooltip()
{
    // A text without "${" has nothing to fill in and stays as initOthers() set it.
    if (!m_data->Tooltip.contains(QLatin1String("${")))
        return;
    const QString text = getTooltipString(m_data->Tooltip);
    if (text != toolTip())
        setToolTip(text);
}

// Turns the label's format and a value into the text shown. A "%dt(" format takes the value as
// seconds since 1970 and is handled first, as its result replaces the whole text; other formats go
// through PrintfFormat.
QString ScadaObject::applyLabelFormat(const QByteArray &format, double value)
{
    const QString f = QString::fromLocal8Bit(format);
    const int dt = f.indexOf(QLatin1String("%dt("));
    if (dt >= 0) {
        if (value == 0)
            return tr("No connection");
        // For "%dt(dd.MM.yyyy)" the marker is at 0, so the date format starts at 4 and ends before
        // the bracket at 14. Without a closing bracket the rest of the text is the format.
        const int from = dt + 4;
        const int close = f.indexOf(QLatin1Char(')'), from);
        const QString dateFormat = close >= 0 ? f.mid(from, close - from) : f.mid(from);
        return QDateTime::fromSecsSinceEpoch(secondsOf(value), Qt::LocalTime).toString(dateFormat);
    }
    QString text = PrintfFormat::apply(f, value, PrintfFormat::Label);
    if (text.isNull())
        text = f;
    if (!text.contains(QLatin1String(":GROUP")))
        return text;
    // The marker is still in the formatted text and is cut out here. "1234567.50:GROUP" becomes
    // "1,234,567.50" in a locale with comma and point. A text without the locale's decimal point
    // is returned with its digits ungrouped.
    text.remove(QStringLiteral(":GROUP"));
    const QString point = QLocale::system().decimalPoint();
    const QStringList parts = text.split(point);
    if (parts.size() < 2)
        return text;
    return groupDigits(parts.at(0)) + point + parts.at(1);
}

// Offsets of 20 and 10 give margins of 15 and 3. The text is put in last, so a "%1" inside it is
// not taken for a placeholder, and it goes in as HTML, so markup in a label takes effect.
QString ScadaObject::labelHtml(int lofx, int lofy, const QString &text)
{
    return QStringLiteral("<table style='margin-left: %1; margin-top: %2;' ><tbody><tr><td> %3 "
                          "</td></tr></tbody></table>")
        .arg(lofx - 5)
        .arg(lofy - 7)
        .arg(text);
}

// Must be called with a label tag bound, as the slot is used as a tag id. scadaobj_update()
// compares m_labelText before and after to decide on a repaint, so the text has to stay untouched
// when nothing changed.
void ScadaObject::setLabelFromFormat(double value)
{
    const auto tagId = static_cast<unsigned long>(m_slots[SlotLabel]);
    // A label tag the loaded project does not define has no number to format:
    // the label shows its no-value text.
    QString text = std::isnan(value) && Comm::instance()->tagTable().isUndefined(tagId)
                       ? getTagValueString(int(tagId))
                       : applyLabelFormat(QByteArray(m_labelFormat), value);
    // Laying out the label document is the dearest part of a refresh: done
    // only when the text changes.
    if (text == m_labelText)
        return;
    m_labelText = std::move(text);
    if (m_labelDocument)
        showLabelText();
}

// Slots without a tag leave the stored geometry as it is. The setters for width and height also
// recompute the rotation shifts, which setPos() uses later in the same pass.
void ScadaObject::apply_tagValues()
{
    if (m_slots[SlotLabel] >= 0)
        setLabelFromFormat(m_values.o[SlotLabel]);

    if (m_slots[SlotPosX] >= 0)
        setScadaItemX(positionOf(m_values.o[SlotPosX]));
    if (m_slots[SlotPosY] >= 0)
        setScadaItemY(positionOf(m_values.o[SlotPosY]));
    if (m_slots[SlotWidth] >= 0)
        setScadaItemW(extentOf(m_values.o[SlotWidth]));
    if (m_slots[SlotHeight] >= 0)
        setScadaItemH(extentOf(m_values.o[SlotHeight]));

    if (m_slots[SlotRotation] >= 0) {
        // The tag's angle is added to the stored one: 30 stored and 45 from the tag turn the
        // object to 75. The sum is not written back, or it would grow with each pass. Adding in 64
        // bits keeps it from overflowing.
        const qint64 angle =
            qint64(NumberRange::toInt(m_values.o[SlotRotation], int(-B::Angle), int(B::Angle))) +
            scadaItemRotation();
        setTransformOriginPoint(0, 0);
        setRotation(static_cast<qreal>(angle));
    }
}

QColor ScadaObject::maskColor() const
{
    QColor colour(50, 50, 50, 128);
    if (m_values.o[SlotMaskColor] > 0) {
        const int rgb = truncToInt(m_values.o[SlotMaskColor]);
        colour = QColor(QStringLiteral("#") + QString::number(rgb, 16));
        // An opacity counts from 1 to 254: 200 is taken as it is, while 0 and 255 both give the
        // half-transparent 128.
        const int alpha = truncToInt(m_values.o[SlotMaskOpacity]);
        colour.setAlpha(alpha > 0 && alpha < 255 ? alpha : 128);
    }
    return colour;
}

void ScadaObject::scadaobj_imageindex_update(int index)
{
    // Only what changes is repainted: a new image through its pixmap, a new
    // label or overlay through the repaint rule of the refresh.
    if (index == m_imageIndex && !m_geometryChanged)
        return;
    // Stored before the picture is looked for, so an index without a usable picture is not
    // searched again on each pass, only after a change of index, size or component.
    m_imageIndex = index;
    m_geometryChanged = false;
    const QList<ImageData *> &images = m_data->images;
    if (index < 0 || index >= images.size())
        return;

    ImageData *image = nullptr;
    if (m_data->indexOrder.isEmpty()) {
        for (ImageData *candidate : images) {
            if (candidate && candidate->index == index) {
                image = candidate;
                break;
            }
        }
    } else {
        // The order list may be shorter than the image list; missing positions are added at its
        // end in the record itself. With 4 images, 2,0 becomes 2,0,1,3, so index 1 picks the image
        // numbered 0 and index 2 the one numbered 1. The contains() test keeps a second run from
        // adding them again.
        QList<int> &order = m_data->indexOrder;
        for (int position = 0; position < images.size(); ++position) {
            if (!order.contains(position))
                order.append(position);
        }
        const int wanted = order.value(index, -1);
        if (wanted >= 0 && wanted < images.size()) {
            for (ImageData *candidate : images) {
                if (candidate && candidate->index == wanted) {
                    image = candidate;
                    break;
                }
            }
        }
    }
    if (image && image->data && !ImageGuard::acceptable(*image->data))
        image = nullptr; // declares a picture far beyond any page
    // Nothing usable was found: the picture shown so far stays, with its movie still running.
    if (!image || !image->data) {
        qDebug() << "Order:" << m_data->indexOrder;
        qDebug() << "index:" << index;
        qDebug() << " m_data->imageFileList.size():" << images.size();
        for (ImageData *candidate : images)
            qDebug() << (candidate ? candidate->index : -1) << ";";
        return;
    }

    if (m_device) {
        m_device->close();
        m_device->deleteLater();
    }
    if (m_movie) {
        m_movie->stop();
        m_movie->deleteLater();
    }
    // QBuffer works on the component's own bytes without copying them. They must outlive the
    // movie, which is why retire() drops the movie before it gives up the pictures.
    m_device = new QBuffer(image->data);
    m_device->open(QIODevice::ReadOnly);
    m_movie = new QMovie(m_device, QByteArray());
    setMovie(m_movie);
}

// Still pictures take this path as well: the first frame is shown at once, and later frames arrive
// through frameChanged(). The frames are scaled by the movie to objectRect(), so a new size needs
// a new movie. A movie that is not valid leaves the present pixmap in place.
void ScadaObject::setMovie(QMovie *movie)
{
    if (!movie || !movie->isValid())
        return;
    m_movie = movie;
    const QRectF box = objectRect();
    movie->setScaledSize(QSize(static_cast<int>(box.width()), static_cast<int>(box.height())));
    connect(movie, &QMovie::frameChanged, this, &ScadaObject::frameChanged, Qt::UniqueConnection);
    movie->setSpeed(50);
    // The movie has no current pixmap until a frame was read, so the first one is fetched before
    // it is shown.
    movie->jumpToFrame(0);
    setPixmap(movie->currentPixmap());
    movie->start();
}

void ScadaObject::frameChanged()
{
    if (m_movie)
        setPixmap(m_movie->currentPixmap());
}

// The error picture is kept small: an object of 200 x 30 whose component is missing gets 50 x 30.
// Picture, bounds, click area and badge position all follow from this box.
QRectF ScadaObject::objectRect() const
{
    if (m_subtype == SCADA_ITEM_SCHEDULE || m_fullSize)
        return QRectF(0, 0, scadaItemW(), scadaItemH());
    return QRectF(0, 0, qMin(scadaItemW(), 50), qMin(scadaItemH(), 50));
}

// Needs a document that was already filled from the HTML: on a new one there is no table yet, and
// false tells the caller to set the HTML. It also declines texts that would read differently as
// HTML, and documents that hold more than one single-cell table.
bool ScadaObject::replaceLabelText()
{
    if (!LabelLine::readsAsItsHtml(m_labelText))
        return false;
    const QList<QTextFrame *> frames = m_labelDocument->rootFrame()->childFrames();
    auto *table = frames.size() == 1 ? qobject_cast<QTextTable *>(frames.first()) : nullptr;
    if (!table || table->rows() != 1 || table->columns() != 1)
        return false;
    const QTextTableCell cell = table->cellAt(0, 0);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // The last text's format is the one to keep; the HTML keeps the blank
    // after the text.
    if (cursor.selectedText().isEmpty())
        return false;
    cursor.insertText(m_labelText + QLatin1Char(' '));
    return true;
}

// Readers of the document should come through here, as showLabelText() may have left it with an
// older text.
QTextDocument *ScadaObject::labelDocument()
{
    bringLabelDocumentUp();
    return m_labelDocument;
}

void ScadaObject::bringLabelDocumentUp()
{
    if (!m_labelDocumentBehind)
        return;
    m_labelDocumentBehind = false;
    // The line was taken from this document and draws as it would: only the
    // text is missing.
    if (!replaceLabelText())
        m_labelDocument->setHtml(labelHtml(m_data->lofx, m_data->lofy, m_labelText));
}

// Called after m_labelText has changed. It sets m_labelBounds but not the item's bounds: the
// caller has to follow with updateBounds(), or a longer text is cut off by the cached painting.
void ScadaObject::showLabelText()
{
    // Laying the label's table out again for a new value costs many times
    // shaping its one line; the document follows when something reads it.
    if (m_labelLine.isTaken() && LabelLine::fits(m_labelText)) {
        // The blank matches the one that follows the text in the document's cell, so that both
        // hold the same line.
        m_labelLine.setText(m_labelText + QLatin1Char(' '));
        m_labelBounds = m_labelLine.bounds();
        m_labelDocumentBehind = true;
        return;
    }
    layOutLabel();
}

// Brings document, bounds and line in step with m_labelText. The last step tries to take the line
// from the fresh layout: if that works, later texts can go the short way in showLabelText(),
// otherwise paint() draws the document.
void ScadaObject::layOutLabel()
{
    m_labelDocumentBehind = false;
    // The table and its style sheet are read from the HTML once; a value
    // label changing at every pass then only has its text replaced, at a
    // fraction of the cost of reading the HTML again.
    if (!replaceLabelText())
        m_labelDocument->setHtml(labelHtml(m_data->lofx, m_data->lofy, m_labelText));
    // Measured here, once per new text, not on every refresh.
    QRectF label(QPointF(0, 0), m_labelDocument->size());
    // Negative offsets move the label's table above or left of the origin,
    // which the document's size does not count; its frame's size is not to
    // be trusted then either, its text lines are, each at its own offset
    // from its block's place (an indent, a fixed line height).
    const QAbstractTextDocumentLayout *layout = m_labelDocument->documentLayout();
    for (QTextBlock block = m_labelDocument->begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, so 1 means a block without text, which adds
        // nothing to the extent.
        if (block.length() <= 1)
            continue;
        const QRectF placed = layout->blockBoundingRect(block);
        label |= placed;
        const QTextLayout *lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i)
            label |= lines->lineAt(i).naturalTextRect().translated(placed.topLeft());
    }
    m_labelBounds = m_labelLine.takeFrom(*m_labelDocument, label) ? m_labelLine.bounds() : label;
}

void ScadaObject::updateBounds()
{
    // The item caches its painting inside this rectangle: a label outside
    // the box must be inside it, or it is never seen.
    QRectF bounds = objectRect();
    if (m_labelDocument)
        bounds |= m_labelBounds;
    if (bounds == m_bounds)
        return;
    // Qt has to be told before the rectangle changes, as it repaints the old area from it.
    // Unchanged bounds return above, so a steady label costs nothing here.
    prepareGeometryChange();
    m_bounds = bounds;
}

// The click area is the box alone: a label hanging outside it widens the bounds but does not take
// clicks from its neighbours.
QPainterPath ScadaObject::shape() const
{
    QPainterPath path;
    path.addRect(objectRect());
    return path;
}

void ScadaObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Qt 5.15 pens are non-cosmetic by default and its antialiasing is the high-quality one.
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    QGraphicsPixmapItem::paint(painter, option, widget);
    // A taken line is preferred, since the document may be behind it and would show an older text.
    if (m_labelLine.isTaken())
        m_labelLine.draw(painter);
    else if (m_labelDocument)
        m_labelDocument->drawContents(painter, QRectF());
    // One overlay at most is drawn: waiting for a value goes before missing rights, and both
    // before a lost device, which the project settings can switch off.
    if (m_loading) {
        const QPixmap icon = notReadyIcon(scadaItemW(), scadaItemH());
        painter->drawPixmap(0, 0, icon);
    } else if (m_notAllowed) {
        painter->drawPixmap(QRect(0, 0, 16, 16), QPixmap(QStringLiteral(":/images/no-access.png")));
    } else if (m_deviceLost && m_stale && ProjectSettings::instance()->drawConnectFailOverlay()) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawPixmap(0, 0, notReadyIcon(scadaItemW(), scadaItemH()));
    }
    // The stale look covers the bounds, so a label outside the box is marked too. Objects without
    // a bound tag show nothing that could be out of date.
    if (showsTagValues() && StaleLook::active())
        StaleLook::paintOver(painter, boundingRect());
}

bool ScadaObject::showsTagValues() const
{
    for (const qint64 id : m_slots) {
        if (id >= 0 && id < TagValueTable::TagCount)
            return true;
    }
    return false;
}

// Events and actions.

bool ScadaObject::takesClicks() const
{
    // Objects that fail this test pass the press to the base class. Set-value objects pass it
    // through their bound target, although their click writes nothing.
    return m_slots[SlotEventTarget] != -1 || m_data->eventAction == 6 || m_data->eventAction == 7 ||
           m_subtype == SCADA_ITEM_SCHEDULE;
}

void ScadaObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && takesClicks()) {
        // Accepting the press makes this item the mouse grabber; without that the release, which
        // some objects act on, would not be delivered to it.
        event->accept();
        emit MousePressed();
        return;
    }
    QGraphicsPixmapItem::mousePressEvent(event);
}

void ScadaObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    qDebug() << "mouseDoubleClickEvent";
    // Qt sends the second press of a quick pair as a double click. Emitting the press again makes
    // two fast clicks count as two, so a toggle goes there and back.
    if (event->button() == Qt::LeftButton && takesClicks()) {
        event->accept();
        emit MousePressed();
    }
}

void ScadaObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && takesClicks())
        emit MouseReleased();
}

void ScadaObject::scadaobj_event_Clicked()
{
    if (m_retired)
        return;
    if (m_subtype == SCADA_ITEM_SCHEDULE) {
        runScheduleDialog();
        return;
    }
    qDebug() << "scadaobj_event_Clicked";
    const int action = m_data->eventAction;
    // A login without write rights only looks: its clicks change pages and open
    // links, and write nothing.
    if (action != 6 && action != 7 && !WriteAccess::rolesAllowWrites(m_roles))
        return;
    switch (action) {
    case 0:
        writeStep(1.0f);
        break;
    case 1:
        writeStep(0.0f);
        break;
    case 2: {
        // Toggles against the value read in the last pass: 0 writes 1, another number such as 5
        // writes 0.
        const float v = QVariant(m_values.i[SlotEventTarget]).toBool() ? 0.0f : 1.0f;
        qDebug() << " v value : " << v;
        writeStep(v);
        break;
    }
    case 6:
        // The page is not changed inside the event handler: the wish is recorded, as it is for the
        // web link below.
        m_pendingScreen = m_data->userConst1 + PageStore::ScreenOffset;
        break;
    case 7:
        m_pendingWebLink = m_data->weblink;
        break;
    default:
        break;
    }
}

// True means that the write went out, not that the server accepted it. The refusals end in a modal
// loop in which this object may be deleted, so nothing of it is touched afterwards, and callers
// must check that it still exists before they use a member.
bool ScadaObject::writeValue(const QVariant &value)
{
    // The server decides who may write which tag; the client tells the
    // operator of every write that it did not send.
    if (m_deviceLost) {
        connectWarning();
        return false;
    }
    const qint64 tag = m_slots[SlotEventTarget];
    const auto result =
        tag < 0 ? Comm::WriteNoTag : Comm::instance()->writeTagValue(value, static_cast<unsigned long>(tag));
    if (result == Comm::WriteSent)
        return true;
    showWriteRefusal(writeNotSentText(result));
    return false;
}

// The value goes into both s and w, the macro may change it, and what w then holds is sent. The
// macro thus has the last word on a click's value.
void ScadaObject::writeStep(float value)
{
    m_values.s[SlotEventTarget] = static_cast<double>(value);
    m_values.w[SlotEventTarget] = static_cast<double>(value);
    m_macro->execute_macro();
    const QVariant variant(m_values.w[SlotEventTarget]);
    qDebug() << "bus_write_etiket_value:" << static_cast<float>(m_values.w[SlotEventTarget]);
    // The refusal warning runs a modal loop in which the page may drop this object.
    QPointer<ScadaObject> self(this);
    const bool sent = writeValue(variant);
    if (!self || !sent)
        return; // the picture shows a write only when one went out

    // Shows the click's effect before the server's answer: with two or more images, image 0 gives
    // way to 1 and a higher one to 0. The next pass chooses by the tag's value again.
    const int imageCount = m_data->images.size();
    const int shown = truncToInt(m_values.o[SlotImage]);
    const int k = imageCount <= 1 ? shown : (shown <= 0 ? 1 : 0);
    scadaobj_imageindex_update(k);
    qDebug() << "Sense clicked..";
}

// Repeats the tests made when the menu was built, as the object may have been retired since. The
// typed value then takes the same way through the macro as in writeStep().
void ScadaObject::setRegisterValue()
{
    if (m_retired || m_slots[SlotEventTarget] == -1 || m_data->eventAction != 3)
        return;
    if (!WriteAccess::rolesAllowWrites(m_roles))
        return;
    StatusMesageDialog dialog(StatusValueInput, DialogHost::windowFor(this));
    if (m_data->limitsActive)
        dialog.setLimits(m_data->lowLimit, m_data->highLimit);
    dialog.setInitialValue(static_cast<float>(m_values.i[SlotEventTarget]));
    dialog.showDialog(tr("New Value: "), tr("Sentrova Client - Set Input Value"), IconWriteValue,
                      QMessageBox::Ok | QMessageBox::Cancel);
    const std::optional<int> result = NestedLoop::exec(this, &dialog);
    if (!result) {
        // Closed by the unload of the pages, not by the operator: say so, or
        // the typed value would vanish without a word.
        if (NestedLoop::tearingDown())
            UnloadNotice::show();
        return;
    }
    // Cancel leaves the tag and m_values untouched.
    if (*result != QDialog::Accepted)
        return;
    const float typed = dialog.value();
    QPointer<ScadaObject> self(this);
    m_values.s[SlotEventTarget] = static_cast<double>(typed);
    m_values.w[SlotEventTarget] = static_cast<double>(typed);
    m_macro->execute_macro();
    const float written = static_cast<float>(m_values.w[SlotEventTarget]);
    const bool sent = writeValue(QVariant(written));
    // self is tested first, since the warning for an unsent write may have outlived the object.
    // The plain number differs from the formatted text in most formats, and the next pass sees
    // that and lays the label out again.
    if (self && sent && m_labelDocument) {
        // Shown until the next refresh brings the tag's own text.
        m_labelText = QString::number(written, 'g', 6);
        layOutLabel();
        updateBounds();
        update();
    }
}

void ScadaObject::goWebLink()
{
    m_pendingWebLink = m_data->weblink;
}

void ScadaObject::connectWarning()
{
    showWriteRefusal(writeNotSentText(Comm::WriteDeviceLost));
}

void ScadaObject::showWriteRefusal(const QString &text)
{
    StatusMesageDialog dialog(StatusMessage, DialogHost::windowFor(this));
    dialog.showDialog(text, tr("Sentrova Client"), IconWarning, QMessageBox::Ok);
    NestedLoop::exec(this, &dialog);
}

// The caller owns the menu. The actions stay with this object, as a menu does not take over
// actions added this way, so deleting the menu leaves them ready for the next one.
QMenu *ScadaObject::createPopupMenu()
{
    auto *menu = new QMenu;
    // Who may write which tag is the server's to judge: the entry is offered
    // to every login whose role does not bar writes.
    if (m_hasSetValue && m_setValueAction && WriteAccess::rolesAllowWrites(m_roles))
        menu->addAction(m_setValueAction);
    if (m_data->weblinkActive && m_webLinkAction)
        menu->addAction(m_webLinkAction);
    return menu;
}

void ScadaObject::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_retired) {
        event->ignore();
        return;
    }
    // The badge opens its own menu on a right press, so a press on a badge with an alarm record
    // must not bring up a second one. Its rectangle is mapped into this item's coordinates, in
    // which the event gives its position.
    const bool onBadge = m_badge && m_badge->isVisible() &&
                         m_badge->mapRectToParent(m_badge->boundingRect()).contains(event->pos());
    if (!(onBadge && m_alarm.logId != -1) && (m_data->weblinkActive || m_hasSetValue)) {
        // After the loop only the menu and the event are touched, both independent of this object,
        // which may be gone by then.
        const std::unique_ptr<QMenu> menu(createPopupMenu());
        NestedLoop::exec(this, menu.get(), event->screenPos());
    }
    event->ignore();
}

// Alarm badge.

int ScadaObject::badgeSize() const
{
    // Half the shorter edge, at most 32: 40 x 100 gives 20, 200 x 100 gives 32.
    return qMin(qMin(scadaItemW(), scadaItemH()) / 2, 32);
}

void ScadaObject::initAlarmWarningIcon()
{
    const int size = badgeSize();
    m_badge = new NoticeIconLabel(this);
    m_badge->setNoticeIcon(QStringLiteral(":/images/imageNotFound.png"));
    m_badge->setPos(objectRect().width() - size, 0);
    m_badge->hide();
    m_badge->setTransformOriginPoint(size / 2.0, size / 2.0);
    // As a child the badge turns with the object; turning it back by the stored angle about its
    // own centre keeps the icon upright.
    m_badge->setRotation(-scadaItemRotation());
}

// An open badge menu puts the removal off: the badge stays until a later pass finds the menu
// closed.
void ScadaObject::removeBadge()
{
    if (!m_badge || m_badgeMenuOpen)
        return;
    m_badge->hide();
    m_badge->setParentItem(nullptr);
    m_badge->deleteLater();
    m_badge = nullptr;
}

// The object's own alarm goes before one on the page it opens. While a value is awaited the badge
// stays as it is. It blinks by the clock: on odd seconds the icon is empty, on even ones it shows,
// so badges refreshed in the same second blink together.
void ScadaObject::drawOverlayAlarmed(const AlarmLog &log)
{
    if (m_loading)
        return;
    if (log.logId == -1 && !m_pageAlarm) {
        removeBadge();
        return;
    }
    if (!m_badge)
        initAlarmWarningIcon();
    const bool odd = QDateTime::currentSecsSinceEpoch() % 2 != 0;
    if (log.logId == -1) {
        m_badge->setNoticeIcon(odd ? QString() : QStringLiteral(":/images/alarmChild.png"));
        m_badge->show();
        m_badge->setToolTip(tr("Some values are in alarm state !"));
        // Forgets the last record, so that an alarm of the object's own that follows does not
        // match it and keep this general text.
        m_badgeTipLog = AlarmLog();
        return;
    }
    const QString icon = log.state == AlarmAcknowledged ? QStringLiteral(":/images/imageNotFound.png")
                                                        : QStringLiteral(":/images/alarm2.png");
    m_badge->setNoticeIcon(odd ? QString() : icon);
    m_badge->show();
    // Made anew only for another record, or while the definitions had not told
    // of it: finding the definition and writing the times out cost a pass of a
    // page of alarmed objects more than the rest of it.
    if (m_badgeTipLog != log || !m_badgeTipDefined || m_badge->toolTip().isEmpty()) {
        // An empty tool tip means a new badge: removeBadge() leaves m_badgeTipLog standing, so the
        // same record coming back would otherwise match and the badge would stay without a text.
        const pAlarmItem_t *alarm = AlarmHandler::instance()->alarmWithID(log.alarmId);
        m_badgeTipLog = log;
        m_badgeTipDefined = alarm != nullptr;
        m_badge->setToolTip(alarmTooltip(alarm, log));
    }
}

QString ScadaObject::alarmTooltip(const pAlarmItem_t *alarm, const AlarmLog &log)
{
    if (!alarm)
        return tr("Alarm %1 is active; its definition is not in the loaded project.").arg(log.alarmId);
    // time1 is taken unless it is -1, which leaves time2; both count milliseconds.
    const qint64 ms = log.time1 != -1 ? log.time1 : log.time2;
    const QString eventTime =
        QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // This piece closes the heading before it, adds the text as a paragraph and opens the tags of
    // the next heading, so the parts below have to stay in their order.
    const QString descriptionPart =
        QStringLiteral("</span></strong></p>\r\n<p>%1<br /><br /><strong><span style=\"color: #0000ff;\">");

    QString condition;
    const QString limit = QString::number(alarm->limitVal, 'g', 6);
    const QString low = QString::number(alarm->checkVal1, 'g', 6);
    const QString high = QString::number(alarm->checkVal2, 'g', 6);
    // The comparison type picks the wording and the limits used: types 0 to 2 name limitVal, 3 and
    // 4 the pair of check values. Type 3 with 10 and 20 gives " between  10 and 20"; an unknown
    // type leaves the reason empty.
    switch (alarm->comp_type) {
    case 0:
        condition = tr(" equal to %1").arg(limit);
        break;
    case 1:
        condition = tr(" greater than %1").arg(limit);
        break;
    case 2:
        condition = tr(" smaller than %1").arg(limit);
        break;
    case 3:
        condition = tr(" between  %1 and %2").arg(low, high);
        break;
    case 4:
        condition = tr(" out of  %1 and %2 range").arg(low, high);
        break;
    default:
        break;
    }
    QString tagName = QStringLiteral("None");
    if (TagChannelItemModel *model = CoreApp::instance()->getTagChannelItemModel())
        tagName = model->getTagNameWithID(alarm->tagID);

    QString text = tr("<h1> <span style=\"color: #ff0000;\"> Warning! </span></h1>\r\n");
    text += QStringLiteral("<h3><span style=\"color: #ff0000;\"><strong><span style=\"color: #000000;\">");
    text += tr("Alarm %1 / %2 has occured.").arg(alarm->alarm_class, alarm->alarm_name);
    text += QStringLiteral("</span></strong></span></h3>\r\n<p><strong><span style=\"color: #0000ff;\">");
    text += tr("Description:");
    text += descriptionPart.arg(alarm->alarm_desc);
    text += tr("Event Time:");
    text += descriptionPart.arg(eventTime);
    text += tr("Alarm Reason:");
    text += QStringLiteral("</span><span style=\"color: #0000ff;\"></span></strong></p>\r\n<p>");
    text += tr("Tag '%1' with tagID ' %2 ' is %3").arg(tagName).arg(alarm->tagID).arg(condition);
    text += QStringLiteral("</p>");
    return text;
}
