// Page texts evaluate their "#{...}" expressions in one script engine shared
// by every text item, table cell, object tooltip and map marker text of the
// client. Whatever one text's expressions do, a later text anywhere else
// computes as it would in a fresh engine: each text is expanded through the
// item that shows it, as a page refresh does.
#include "chartstestenv.h"

#include "charts/chartpageitems.h"
#include "charts/map/geoview.h"
#include "charts/table/tableitem.h"
#include "pages/items/scadaobject.h"
#include "pages/pageitemfactory.h"
#include "pages/scadascene.h"
#include "pages/texts/expressionworker.h"
#include "pages/texts/textitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int Tag = 77;

enum class Shown
{
    Text,
    TableCell,
    Tooltip,
    MapMarker,
};

const QList<QPair<const char *, Shown>> &allShown()
{
    static const QList<QPair<const char *, Shown>> kinds{{"text item", Shown::Text},
                                                         {"table cell", Shown::TableCell},
                                                         {"object tooltip", Shown::Tooltip},
                                                         {"map marker", Shown::MapMarker}};
    return kinds;
}

// A marker whose info text is the given one, as the map page's data gives it.
QString markerData(const QString &info)
{
    const QJsonObject properties{{"id", "m1"},  {"title", "Pump"},     {"icon", "pump.png"},
                                 {"link", "7"}, {"infocontent", info}, {"showalarms", false}};
    const QJsonObject point{{"type", "Point"}, {"coordinates", QJsonArray{16.4, 48.2}}};
    const QJsonObject feature{{"type", "Feature"}, {"geometry", point}, {"properties", properties}};
    const QJsonObject all{{"type", "FeatureCollection"}, {"features", QJsonArray{feature}}};
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

// The text as the item of the given kind shows it after one refresh. Every
// kind shows texts with a tag placeholder in them (a tooltip or a marker
// without one is never expanded), so each text starts with the tag's value.
QString shownThrough(Shown kind, const QString &expressions)
{
    const QString text = QStringLiteral("${%1}|").arg(Tag) + expressions;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords r;
    switch (kind) {
    case Shown::Text: {
        r.text.ItemText = text;
        r.text.TextColor = QStringLiteral("black");
        auto *item = new TextItem(&r.text, &scene);
        scene.addItem(item);
        item->object_update();
        return item->noteText();
    }
    case Shown::TableCell: {
        TableCellData cell;
        cell.text = text;
        r.table.rows = {{cell}};
        auto *item = dynamic_cast<TableItem *>(createPlugInItem(PlugInItemKind::Table, &scene, &r.table));
        if (!item)
            return QStringLiteral("no table");
        scene.addItem(item);
        updatePlugInItem(item);
        return item->tableDataText().section(QLatin1Char('\t'), 0, 0);
    }
    case Shown::Tooltip: {
        r.object.Tooltip = text;
        auto *item = new ScadaObject(nullptr, &r.object);
        scene.addItem(item);
        item->scadaobj_update();
        return item->toolTip();
    }
    case Shown::MapMarker: {
        GeoView view;
        view.markerTimer()->stop();
        view.setPageAlarmLookup([](int) { return 0; });
        view.getGeoDataFromGis(markerData(text));
        QSignalSpy scripts(&view, &GeoView::scriptRun);
        view.checkMarkerStates();
        const QString prefix = QStringLiteral("updateMarkerInfoDynamicContent('m1','");
        for (const QList<QVariant> &call : qAsConst(scripts)) {
            const QString script = call.first().toString();
            if (script.startsWith(prefix) && script.endsWith(QLatin1String("')")))
                return script.mid(prefix.size(), script.size() - prefix.size() - 2);
        }
        return QStringLiteral("no marker text");
    }
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Shown)

class TstTextIsolation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void textsComputeAsThePageSays_data();
    void textsComputeAsThePageSays();
    void noTextChangesWhatLaterTextsCompute_data();
    void noTextChangesWhatLaterTextsCompute();

private:
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstTextIsolation::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    registerChartPageItems();
    // These tests mean what the texts compute; how a start is waited for has its own.
    ExpressionWorker::forThisThread()->setWaitsForStart(true);
}

void TstTextIsolation::init()
{
    tvtest::TagTestEnv::setDouble(Tag, -1.5);
}

void TstTextIsolation::textsComputeAsThePageSays_data()
{
    QTest::addColumn<Shown>("kind");
    QTest::addColumn<QString>("expressions");
    QTest::addColumn<QString>("expected");
    const QList<QPair<QString, QString>> cases{
        {"#{1/3}", "0.33"},
        {"#{1/0}", "inf"},
        {"#{'a'}", "nan"},
        {"#{${77}*2}", "-3.00"},
        {"#{10-${77}}", "11.50"},
        {"#{Math.abs(${77})}", "1.50"},
        {"#{x=2}-#{x*3}", "2.00-6.00"},
        // A text's own assignments to a built-in's name are its variables.
        {"#{isNaN=1}-#{isNaN}", "1.00-1.00"},
        {"#{Math.k=7}", "7.00"},
        // The expressions of one text share what they assign, however it is
        // written, built-ins' members and functions included; Math.PI stays
        // read-only as it is in a fresh engine.
        {"#{Math.k=7}-#{Math.k}", "7.00-7.00"},
        {"#{Math.abs=Math.floor}|#{Math.abs(-2.5)}", "nan|-3.00"},
        {"#{Math.PI=3}-#{Math.PI}", "3.00-3.14"},
        {"#{(Math.k)=2}-#{Math.k}", "2.00-2.00"},
        {"#{Math.k/**/=2}-#{Math.k}", "2.00-2.00"},
        {"#{Math.k//=1\n=2}-#{Math.k}", "2.00-2.00"},
        {"#{++Math.k}-#{Math.k===undefined}", "nan-0.00"},
        {"#{Math.E+=1}-#{Math.E}", "3.72-2.72"},
        {"#{(x)=2}-#{x}", "2.00-2.00"},
        {"#{x/**/=2}-#{x}", "2.00-2.00"},
        {"#{f=Math.floor}-#{f(2.5)}", "nan-2.00"},
        {"#{y}", "nan"},
        // Nothing of what evaluates the expressions is a name they can read.
        {"#{scope?1:2}", "nan"},
        {"#{source>0}", "nan"},
        {"#{}", "#{}"},
    };
    for (const auto &kind : allShown()) {
        for (const auto &c : cases)
            QTest::addRow("%s: %s", kind.first,
                          qPrintable(QString(c.first).replace(QLatin1Char('\n'), QLatin1String("\\n"))))
                << kind.second << c.first << c.second;
    }
}

void TstTextIsolation::textsComputeAsThePageSays()
{
    QFETCH(Shown, kind);
    QFETCH(QString, expressions);
    QFETCH(QString, expected);
    QCOMPARE(shownThrough(kind, expressions), QStringLiteral("-1.5|") + expected);
}

void TstTextIsolation::noTextChangesWhatLaterTextsCompute_data()
{
    // What a text can reach from its expressions, and a later text that would
    // show it: the first is expanded through one kind of item, the later one
    // through every kind. Most of what reaches beyond arithmetic (objects,
    // prototypes, "this", declarations) is refused before any script runs;
    // those rows guard the engine should that check ever let more through.
    QTest::addColumn<Shown>("first");
    QTest::addColumn<QString>("poison");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("expected");
    const QString anyText = QStringLiteral("#{Math.max(2,${77})}#{x=3}#{x*2}");
    const QString anyResult = QStringLiteral("2.003.006.00");
    const QList<std::array<QString, 3>> cases{
        {"#{Math.k=7}", "#{Math.k}", "nan"},
        {"#{Math.abs=Math.floor}", "#{Math.abs(${77})}", "1.50"},
        {"#{Math.PI=3}", "#{Math.PI}", "3.14"},
        {"#{Math.max=Math.min}#{Math.random=Math.floor}", anyText, anyResult},
        {"#{isNaN=1}", "#{isNaN(${77})}", "0.00"},
        {"#{isFinite=0}", "#{isFinite(${77})}", "1.00"},
        {"#{NaN=1}#{Infinity=1}#{undefined=1}", "#{NaN}#{Infinity}#{undefined}", "naninfnan"},
        {"#{v=7}", "#{v}", "nan"},
        {"#{(v)=7}#{w/**/=7}", "#{v}#{w}", "nannan"},
        {"#{f=Math.floor}", "#{f(${77})}", "nan"},
        {"#{Math.k=7}#{Math.abs=Math.floor}#{Math.k}", "#{Math.k}#{Math.abs(${77})}", "nan1.50"},
        {"#{JSON=1}#{JSON.parse=1}", anyText, anyResult},
        {"#{Object.prototype.p=1}", "#{Math.p}", "nan"},
        {"#{Array.prototype.q=1}#{String.prototype.r=1}", anyText, anyResult},
        {"#{Object.defineProperty(this,'g',{value:1})}", "#{g}", "nan"},
        {"#{delete Math.abs}", "#{Math.abs(${77})}", "1.50"},
        {"#{this.t=1}", "#{t}", "nan"},
        {"#{var w=1}#{let l=1}#{const c=1}", "#{w}#{l}#{c}", "nannannan"},
        {"#{function f(){return 1}", "#{f()}", "nan"},
        {"#{Object.freeze(Math)}#{Object.preventExtensions(this)}", anyText, anyResult},
    };
    for (const auto &kind : allShown()) {
        for (const auto &c : cases) {
            QTest::addRow("%s: %s", kind.first, qPrintable(c[0]))
                << kind.second << c[0] << c[1] << QStringLiteral("-1.5|") + c[2];
        }
    }
}

void TstTextIsolation::noTextChangesWhatLaterTextsCompute()
{
    QFETCH(Shown, first);
    QFETCH(QString, poison);
    QFETCH(QString, later);
    QFETCH(QString, expected);
    shownThrough(first, poison);
    for (const auto &kind : allShown())
        QVERIFY2(shownThrough(kind.second, later) == expected,
                 qPrintable(QStringLiteral("%1 shows %2").arg(kind.first, shownThrough(kind.second, later))));
}

QTEST_MAIN(TstTextIsolation)
#include "tst_textisolation.moc"
