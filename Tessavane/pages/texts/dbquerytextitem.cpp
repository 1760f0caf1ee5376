/*
 * Shows one number computed by the server as rich text on a page, and asks for it again on a
 * timer. Requests go out through Comm under a transaction number drawn once per item; answers and
 * failures arrive as signals of the shared Comm object, so both slots drop those carrying another
 * number. An accepted value becomes m_text through textForValue(), and paint() draws the laid-out
 * copy that shownStaticText() keeps. Until a first value arrives, m_notReady makes the item show a
 * loading text or the failure reason instead.
 */
#include "dbquerytextitem.h"

#include "pages/items/stalelook.h"

#include "pagetextresources.h"
#include "printfformat.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/scadascene.h"

#include <QDateTime>
#include <QPainter>
#include <QRegExp>
#include <QStaticText>

#include <cmath>

DbQueryTextItem::DbQueryTextItem(ScadaScene *scene, DbQueryTextItemLoadData_t *data)
    : QGraphicsProxyWidget()
    , RootItem(data->rootData)
    , m_data(data)
    , m_scene(scene)
{
    initPageTextResources();
    setScadaItemType(ScadaItemType(6));
    setZValue(scadaItemZVal());
    applyTransform();

    // Fills m_text with the label for zero; it stays unseen while m_notReady is set.
    scadaobj_update(0);

    // Must be set before requestValue() below. It stays the same for the item's life, so a late
    // answer to an earlier period's request is accepted too.
    m_transactionNo = CoreApp::getRandomNumber();
    connect(&m_timer, &QTimer::timeout, this, &DbQueryTextItem::requestValue);
    connect(Comm::instance(), &Comm::widgetValueUpdate, this, &DbQueryTextItem::responseValue);
    connect(Comm::instance(), &Comm::widgetValueFailed, this, &DbQueryTextItem::responseFailed);

    m_timer.setInterval(periodMs(m_data->updateInterval));
    m_timer.setSingleShot(false);
    m_timer.start();
    requestValue();
}

// The connection to Comm ends with the item; asking Comm::instance() here
// could make a new Comm while the program shuts down.
DbQueryTextItem::~DbQueryTextItem() = default;

int DbQueryTextItem::periodMs(int updateIntervalMinutes)
{
    // Multiplied in 64 bits, then capped: 0 or a negative interval gives 60000 ms, 5 gives 300000,
    // and 35792 (2147520000 ms) is cut to MaxPeriodMs.
    const qint64 minutes = qMax<qint64>(updateIntervalMinutes, MinIntervalMinutes);
    return int(qMin<qint64>(minutes * 60000, MaxPeriodMs));
}

pQueryValueRequest_t DbQueryTextItem::requestFor(const DbQueryTextItemLoadData_t &data)
{
    pQueryValueRequest_t request;
    // Only the low byte of the type and unit is sent: 0x101 becomes 1.
    request.reportType = static_cast<decltype(request.reportType)>(data.reportType & 0xFF);
    request.reportUnit = static_cast<decltype(request.reportUnit)>(data.reportUnit & 0xFF);
    request.timeFactor = data.timeFactor;
    request.reportTag = data.reportTag;
    return request;
}

void DbQueryTextItem::retire()
{
    // Stopping the timer is not enough: the callback handed to m_session can still call
    // requestValue(), which this flag turns away.
    m_retired = true;
    m_timer.stop();
}

void DbQueryTextItem::requestValue()
{
    if (m_retired)
        return;
    m_session.asked();
    Comm::instance()->onWidgetRequestValue(m_transactionNo, requestFor(*m_data));
}

void DbQueryTextItem::responseValue(qint64 transactionNo, double value)
{
    if (transactionNo != m_transactionNo)
        return;
    // Read before it is cleared: a first value of 0 gives the text the constructor already set, so
    // scadaobj_update() would not repaint.
    const bool wasLoading = m_notReady;
    m_notReady = false;
    m_failure.clear();
    setToolTip(QString());
    scadaobj_update(value);
    if (wasLoading)
        update(); // "Loading..." goes, even for a text equal to the last
}

void DbQueryTextItem::responseFailed(qint64 transactionNo, const QString &reason)
{
    if (transactionNo != m_transactionNo)
        return;
    // The item asks again at its next period, or as soon as the client is
    // logged in again when the connection ended it; meanwhile it says why it
    // has no value, or keeps the last one with the reason as its tool tip.
    m_session.askAgainIfSessionEnded(this, [this] { requestValue(); });
    m_failure = reason;
    setToolTip(reason);
    update();
}

QString DbQueryTextItem::textForValue(const QString &label, double value)
{
    const int dt = label.indexOf(QLatin1String("%dt("));
    // A date label yields the formatted date alone, without the text around "%dt(...)". The value
    // counts milliseconds since the epoch: 90500 becomes second 90. With no closing parenthesis
    // the rest of the label is the format.
    if (dt >= 0) {
        const int open = dt + 4;
        const int close = label.indexOf(QLatin1Char(')'), open);
        const QString format = close < 0 ? label.mid(open) : label.mid(open, close - open);
        // NaN and infinity have no integer value, so they are shown as second 0.
        const qint64 secs = std::isfinite(value) ? qint64(value / 1000) : 0;
        return QDateTime::fromSecsSinceEpoch(secs).toString(format);
    }
    if (!std::isnan(value)) {
        const QString formatted = PrintfFormat::apply(label, value, PrintfFormat::Label);
        if (!formatted.isNull())
            return formatted;
    }
    // Reached for NaN or when the label could not be formatted: each conversion becomes dots, so
    // "P: %.2f kW" reads "P: ..... kW".
    static const QRegExp conversion(
        QStringLiteral("%(?:\\d+\\$)?[+-]?(?:[ 0]|'.{1})?-?\\d*(?:\\.\\d+)?[bcdeEufFgGosxX]"));
    QString text = label;
    return text.replace(conversion, QStringLiteral("....."));
}

void DbQueryTextItem::scadaobj_update(double value)
{
    // Answered every period, mostly with the value already shown.
    const QString text = textForValue(m_data->labelText, value);
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QRectF DbQueryTextItem::boundingRect() const
{
    return QRectF(0, 0, scadaItemW(), scadaItemH());
}

void DbQueryTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The colour string "-1" means that no background is filled.
    if (m_data->bgColor != QLatin1String("-1"))
        painter->fillRect(boundingRect(), QColor(m_data->bgColor));
    painter->setPen(QColor(m_data->txtColor));
    const QStaticText &text = shownStaticText();
    if (m_notReady && m_failure.isEmpty()) {
        // The picture follows the parity of the clock's second, so it changes only when a repaint
        // falls in another second.
        const bool odd = QDateTime::currentSecsSinceEpoch() % 2 != 0;
        painter->drawPixmap(QRect(0, 0, 16, 16), hourglass(odd ? 1 : 0));
        painter->drawStaticText(QPointF(22, m_data->lofy), text);
    } else {
        painter->drawStaticText(QPointF(m_data->lofx, m_data->lofy), text);
    }
    if (StaleLook::active())
        StaleLook::paintOver(painter, boundingRect());
}

const QStaticText &DbQueryTextItem::shownStaticText()
{
    // Other items repaint over this one far more often than its text changes:
    // the rich text is laid out once per text, not at every paint.
    const QString shown = !m_notReady           ? m_text
                          : m_failure.isEmpty() ? tr("Loading...")
                                                : m_failure.toHtmlEscaped();
    // Both strings go into one arg() call, so a "%2" inside the style is not taken for a
    // placeholder.
    const QString html = QStringLiteral("<p style=\"%1\">%2</p>").arg(m_data->labelStyleSheet, shown);
    const int width = scadaItemW();
    if (html != m_staticText.text() || width != m_staticTextWidth) {
        m_staticText = QStaticText(html);
        m_staticText.setTextFormat(Qt::RichText);
        m_staticText.setTextWidth(width);
        m_staticTextWidth = width;
    }
    return m_staticText;
}

const QPixmap &DbQueryTextItem::hourglass(int frame)
{
    // Loaded at first use and kept by the item.
    QPixmap &picture = m_hourglass[frame];
    if (picture.isNull())
        picture = QPixmap(frame ? QStringLiteral(":/images/glasshour2.png")
                                : QStringLiteral(":/images/glasshour1.png"));
    return picture;
}

void DbQueryTextItem::applyTransform()
{
    setTransformOriginPoint(0, 0);
    // Quarter turns: 5 gives 90 degrees and -1 gives -90. Flips mirror about the origin, not the
    // centre, so an unturned item flipped horizontally covers x from -w to 0.
    qint64 degrees = (qint64(scadaItemRotation()) % 4) * 90;
    setRotation(qreal(degrees));
    setTransform(QTransform::fromScale(scadaItemHFlipped() ? -1 : 1, scadaItemVFlipped() ? -1 : 1));
}

void DbQueryTextItem::flipHorizontal(bool on)
{
    setScadaItemHFlipped(on);
    applyTransform();
}

void DbQueryTextItem::flipVertical(bool on)
{
    setScadaItemVFlipped(on);
    applyTransform();
}

void DbQueryTextItem::correctAngle()
{
    applyTransform();
}
