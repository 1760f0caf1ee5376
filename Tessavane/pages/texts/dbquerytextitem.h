#pragma once

#include "core/sessionrequest.h"
#include "pages/items/rootitem.h"
#include "projectfiles/scafiledata.h"

#include "QorvexApi/user/pqueryvaluerequest.h"

#include <QGraphicsProxyWidget>
#include <QPixmap>
#include <QStaticText>
#include <QTimer>

class ScadaScene;

// One number that the server computes from a tag's logged history, asked for
// at construction and then every update interval, shown through its label.
class DbQueryTextItem : public QGraphicsProxyWidget, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = QGraphicsItem::UserType + 8
    };
    // Longest period a QTimer takes (ms), and the shortest we allow, so that
    // a broken interval neither spins the timer nor overflows.
    static constexpr qint64 MaxPeriodMs = 2147483647;
    static constexpr int MinIntervalMinutes = 1;

    DbQueryTextItem(ScadaScene *scene, DbQueryTextItemLoadData_t *data);
    ~DbQueryTextItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The shown text for a value under a label.
    static QString textForValue(const QString &label, double value);
    // The request record built from the load data.
    static pQueryValueRequest_t requestFor(const DbQueryTextItemLoadData_t &data);
    // The repeat period of an interval in minutes, kept to a usable range.
    static int periodMs(int updateIntervalMinutes);

    QString shownText() const { return m_text; }
    bool isReady() const { return !m_notReady; }
    // Why no value came (shown in place of "Loading..."); empty while one may still come.
    QString failure() const { return m_failure; }
    qint64 transactionNo() const { return m_transactionNo; }
    QTimer *repeatTimer() { return &m_timer; }
    // The page is gone from the project (it may live on under a dialog): no
    // more queries, neither at the period nor on a new login.
    void retire();

    void flipHorizontal(bool on);
    void flipVertical(bool on);
    void correctAngle();
    DbQueryTextItemLoadData_t *dbqdata() const { return m_data; }
    void setDbItemdata(DbQueryTextItemLoadData_t *data) { m_data = data; }

public slots:
    void scadaobj_update(double value);
    void requestValue();
    void responseValue(qint64 transactionNo, double value);
    void responseFailed(qint64 transactionNo, const QString &reason);

private:
    void applyTransform();
    const QStaticText &shownStaticText();
    const QPixmap &hourglass(int frame);

    DbQueryTextItemLoadData_t *m_data;
    ScadaScene *m_scene;
    QString m_text;
    QStaticText m_staticText;
    int m_staticTextWidth = -1;
    QPixmap m_hourglass[2];
    qint64 m_transactionNo = 0;
    SessionRequest m_session;
    bool m_notReady = true;
    QString m_failure;
    QTimer m_timer;
    bool m_retired = false;
};
