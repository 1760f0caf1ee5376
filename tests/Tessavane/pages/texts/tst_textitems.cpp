#include "support/fakesession.h"
#include "support/paintedarea.h"
#include "support/tagtestenv.h"

#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/texts/dbquerytextitem.h"
#include "pages/texts/imageitem.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/textitem.h"
#include "pages/texts/valuesetdialog.h"
#include "pages/texts/webenginestart.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/weblinkpolicy.h"
#include "pages/texts/weblinkview.h"
#include "pages/texts/webpage.h"
#include "support/standinwebview.h"

#include "QorvexApi/user/dbqtextrequestmessage.h"
#include "QorvexApi/user/filerequestmessage.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlError>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace vorn::ruvo;

// Records for the items of one test, with the geometry record each needs.
struct TextFixture
{
    RootScadaData root;
    TextItemLoadData_t text;
    DbQueryTextItemLoadData_t dbq;
    ImageItemLoadData_t image;
    WebFrameItemLoadData_t web;
    TextFixture()
    {
        root.W = 100;
        root.H = 50;
        text.rootData = &root;
        text.TextColor = QStringLiteral("red");
        dbq.rootData = &root;
        dbq.labelText = QStringLiteral("Val is ");
        dbq.updateInterval = 100;
        dbq.reportTag = 3;
        dbq.reportType = 0x102; // only the low 8 bits travel
        dbq.reportUnit = 1;
        dbq.timeFactor = 100;
        image.rootData = &root;
        web.rootData = &root;
    }
};

class TstTextItems : public QObject
{
    Q_OBJECT
    // Two query texts of the same "Flow: %.1f" label in the scene.
    void twoFlowTexts(TextFixture &f, DbQueryTextItem **a, DbQueryTextItem **b)
    {
        f.dbq.labelText = QStringLiteral("Flow: %.1f");
        f.dbq.bgColor = QStringLiteral("-1");
        f.dbq.txtColor = QStringLiteral("#ff0000");
        *a = new DbQueryTextItem(m_scene.get(), &f.dbq);
        *b = new DbQueryTextItem(m_scene.get(), &f.dbq);
        m_scene->addItem(*a);
        m_scene->addItem(*b);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textItemShowsLiveValue();
    void textItemRotation_data();
    void textItemRotation();
    void textItemFontAndSize_data();
    void textItemFontAndSize();
    void textItemColour_data();
    void textItemColour();
    void textItemLooksAsPlainTextItem_data();
    void textItemLooksAsPlainTextItem();
    void textItemExpandedAtBuild_data();
    void textItemExpandedAtBuild();
    void shownTextLooksAsItsDocument_data();
    void shownTextLooksAsItsDocument();
    void shownTextMakesNoDocumentNorActions();
    void shownTextEditedAndItsActions();

    void dbqLabels_data();
    void dbqLabels();
    void dbqDateLabel();
    void dbqRequestsAndAnswers();
    void dbqPaintFollowsItsText();
    void dbqUnansweredSaysWhy();
    void requestCutByTheConnectionIsAskedAgain_data();
    void requestCutByTheConnectionIsAskedAgain();
    void dbqPeriod_data();
    void dbqPeriod();

    void scrollTextBuild();
    void scrollTextWaitsForValuesAndFollowsThem();
    void scrollTextDataTimerRunsFromConstruction();
    void scrollTextShowsSinglePrecisionValues_data();
    void scrollTextShowsSinglePrecisionValues();
    void scrollSteps();
    void scrollFadeMask_data();
    void scrollFadeMask();
    void scrollPlacement();
    void scrollStripShowsThePageBeneath();
    void scrollStripPicture();
    void scrollStripWaitsForThePageBuilt();
    void scrollStripUnderThePageBuiltShowsItsBackground();
    void scrollStripUnderAHeldPageDrawsNoItem_data();
    void scrollStripUnderAHeldPageDrawsNoItem();
    void scrollStripUnderAHeldPageMatchesTheSettledPage_data();
    void scrollStripUnderAHeldPageMatchesTheSettledPage();
    void idlePageRepaintsOnlyWhatChanged();
    void manyChangedTextsCostNoExposedParts();

    void imageMissingThenDelivered();
    void imageRefusedKeepsPlaceholderWithReason();
    void imageEscapingPath_data();
    void imageEscapingPath();

    void webLinks_data();
    void webLinks();
    void webFrameMakesNoViewUntilDrawn();
    void webPageReload();
    void webPageHostsTheQmlPage();
    void valueSetDialogLimits();

private:
    QList<std::pair<int, QByteArray>> sentOf(int msgId) const;

    std::unique_ptr<tvtest::TagTestEnv> m_env;
    std::unique_ptr<ScadaScene> m_scene;
    QList<std::pair<int, QByteArray>> m_sent;
};

void TstTextItems::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    fakeLoggedIn(Comm::instance()); // logged in: missing pictures are asked for
    Comm::instance()->setMessageTap([this](const msg::Message &m) {
        msg::Message copy(m);
        m_sent.append({m.getMsgId(), QByteArray(copy.getBuffer(), copy.getBufferSize())});
    });
}

void TstTextItems::init()
{
    m_scene = std::make_unique<ScadaScene>(nullptr, nullptr, nullptr);
    m_sent.clear();
}

void TstTextItems::cleanup()
{
    m_scene.reset();
}

QList<std::pair<int, QByteArray>> TstTextItems::sentOf(int msgId) const
{
    QList<std::pair<int, QByteArray>> out;
    for (const auto &s : m_sent) {
        if (s.first == msgId)
            out << s;
    }
    return out;
}

void TstTextItems::textItemShowsLiveValue()
{
    TextFixture f;
    f.text.ItemText = QStringLiteral("T=${7}");
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);
    QCOMPARE(item->type(), 65542);
    QCOMPARE(item->templateText(), QStringLiteral("T=${7}"));
    tvtest::TagTestEnv::setDouble(7, 12);
    item->object_update();
    QCOMPARE(item->noteText(), QStringLiteral("T=12"));
    tvtest::TagTestEnv::setDouble(7, 13.5);
    item->object_update();
    QCOMPARE(item->noteText(), QStringLiteral("T=13.5"));
    // The record keeps the template, so the item built on the next visit
    // shows the value of that moment, not the one of the last refresh.
    QCOMPARE(f.text.ItemText, QStringLiteral("T=${7}"));
    delete item;
    tvtest::TagTestEnv::setDouble(7, 20);
    auto *again = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(again);
    again->object_update();
    QCOMPARE(again->noteText(), QStringLiteral("T=20"));
    QCOMPARE(again->templateText(), QStringLiteral("T=${7}"));

    // An unchanged value leaves the text alone: no new layout, shown only or
    // in the document.
    for (bool withDocument : {false, true}) {
        if (withDocument)
            QVERIFY(again->document());
        QCOMPARE(again->hasDocument(), withDocument);
        QSignalSpy changes(again, &TextItem::noteTextChanged);
        again->object_update();
        QCOMPARE(changes.count(), 0);
        tvtest::TagTestEnv::setDouble(7, withDocument ? 15 : 14);
        again->object_update();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(again->noteText(), withDocument ? QStringLiteral("T=15") : QStringLiteral("T=14"));
    }
}

void TstTextItems::textItemRotation_data()
{
    QTest::addColumn<int>("rot");
    QTest::addColumn<qreal>("degrees");
    QTest::newRow("1") << 1 << qreal(90);
    QTest::newRow("5") << 5 << qreal(90);
    QTest::newRow("4") << 4 << qreal(0);
    QTest::newRow("-4") << -4 << qreal(0);
    QTest::newRow("-1") << -1 << qreal(-90);
    QTest::newRow("huge") << std::numeric_limits<int>::max() << qreal(270);
}

void TstTextItems::textItemRotation()
{
    QFETCH(int, rot);
    QFETCH(qreal, degrees);
    TextFixture f;
    f.root.Rot = rot;
    f.text.ItemText = QStringLiteral("x");
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);
    QCOMPARE(item->rotation(), degrees);
    QCOMPARE(item->transformOriginPoint(), QPointF(0, 0));
}

void TstTextItems::textItemFontAndSize_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("expectedPixelSize");
    QTest::newRow("zero gives 14") << 0 << 14;
    QTest::newRow("given") << 30 << 30;
}

void TstTextItems::textItemFontAndSize()
{
    QFETCH(int, pixelSize);
    QFETCH(int, expectedPixelSize);
    TextFixture f;
    f.text.TextPixelSize = pixelSize;
    f.text.IsBold = true;
    f.text.ItemText = QStringLiteral("Level 12.5");
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);
    const QFont font = item->noteFont();
    QCOMPARE(font.pixelSize(), expectedPixelSize);
    QCOMPARE(font.weight(), 75);
    // Natural size: what a plain document lays the text out to in the same font, unwrapped.
    // (Font metrics alone differ from a laid-out line by the face's line gap.)
    QTextDocument plain;
    plain.setDefaultFont(font);
    plain.setPlainText(f.text.ItemText);
    QCOMPARE(item->boundingRect().size(), plain.size());
    QCOMPARE(item->document()->lineCount(), 1);
}

namespace {
// The item painted alone on white, at its bounding rectangle's size.
QImage renderItem(QGraphicsItem *what)
{
    QImage image(what->boundingRect().size().toSize() + QSize(1, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionGraphicsItem style;
    what->paint(&painter, &style, nullptr);
    return image;
}
} // namespace

void TstTextItems::textItemLooksAsPlainTextItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::newRow("one line") << "Level 12.5" << 0;
    QTest::newRow("lines, centred") << "Pump 3\nrunning since\n12:00" << int(Qt::AlignHCenter);
    QTest::newRow("lines, right") << "a\nmuch longer second line" << int(Qt::AlignRight);
    QTest::newRow("long line") << QString(200, QLatin1Char('w')) << 0;
    QTest::newRow("empty") << "" << 0;
    // Laid out by the document itself.
    QTest::newRow("tab") << "Flow\t12" << 0;
}

// The item skips sizing its text to an ideal width before setting the
// natural width: the result must be what a plain text item shows after both.
void TstTextItems::textItemLooksAsPlainTextItem()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    TextFixture f;
    f.text.TextPixelSize = 16;
    f.text.ItemText = text;
    f.text.Alignment = alignment;
    f.text.TextColor = QStringLiteral("#000000");
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);

    QGraphicsTextItem plain;
    plain.document()->setDefaultFont(item->noteFont());
    plain.document()->setPlainText(text);
    plain.setDefaultTextColor(Qt::black);
    QTextOption option = plain.document()->defaultTextOption();
    option.setAlignment(Qt::Alignment(alignment));
    plain.document()->setDefaultTextOption(option);
    plain.adjustSize();
    plain.setTextWidth(-1);

    QCOMPARE(item->boundingRect(), plain.boundingRect());
    QCOMPARE(renderItem(item), renderItem(&plain));
}

void TstTextItems::textItemExpandedAtBuild_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownTemplate");
    QTest::newRow("value") << "T=${7}"
                           << "T=${7}";
    QTest::newRow("lines, expression") << "a ${7}\n#{${7}*2}"
                                       << "a ${7}\n#{${7}*2}";
    QTest::newRow("no placeholder") << "Pump 3"
                                    << "Pump 3";
    QTest::newRow("empty") << ""
                           << "";
    // Characters the document turns into others: the template is what it gives back.
    QTest::newRow("carriage return") << "x\r\n${7}"
                                     << "x\n${7}";
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0${7}") << "a ${7}";
    QTest::newRow("separators") << QString::fromUtf8("a\u2028b\u2029${7}") << "a\nb\n${7}";
}

// The page engine's items take the first expansion at build: after the first
// pass they must be what an item built with its template shows, and follow
// the values alike from there on.
void TstTextItems::textItemExpandedAtBuild()
{
    QFETCH(QString, stored);
    QFETCH(QString, shownTemplate);
    tvtest::TagTestEnv::setDouble(7, 12);
    TextFixture f;
    f.text.TextPixelSize = 16;
    f.text.TextColor = QStringLiteral("#000000");
    f.text.ItemText = stored;
    auto *plain = new TextItem(&f.text, m_scene.get());
    auto *built = new TextItem(&f.text, m_scene.get(), TextItem::FirstText::Expanded);
    m_scene->addItem(plain);
    m_scene->addItem(built);
    QCOMPARE(built->templateText(), shownTemplate);
    QCOMPARE(plain->templateText(), shownTemplate);

    for (double value : {12.0, 12.0, 3.5}) {
        tvtest::TagTestEnv::setDouble(7, value);
        plain->object_update();
        built->object_update();
        QCOMPARE(built->noteText(), plain->noteText());
        QCOMPARE(built->boundingRect(), plain->boundingRect());
        QCOMPARE(renderItem(built), renderItem(plain));
    }
    if (shownTemplate.contains(QLatin1String("${")))
        QVERIFY(built->noteText().contains(QLatin1String("3.5")));
    QCOMPARE(f.text.ItemText, stored);
}

namespace {
// The item painted as the scene paints it into its cache: exposed rectangle set.
QImage renderExposed(QGraphicsItem *what)
{
    QImage image(what->boundingRect().size().toSize() + QSize(1, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionGraphicsItem style;
    style.exposedRect = what->boundingRect();
    what->paint(&painter, &style, nullptr);
    return image;
}
} // namespace

void TstTextItems::shownTextLooksAsItsDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("style"); // 1 bold, 2 italic, 4 underlined
    QTest::addColumn<QString>("colour");
    QTest::newRow("plain") << "Level 12.5" << 0 << 14 << "" << 0 << "#000000";
    QTest::newRow("rich text shown as written")
        << "<b>Pump</b> &amp; <i>valve</i><br/><font color=red>open</font>" << 0 << 14 << "" << 0
        << "#000000";
    QTest::newRow("lines, left") << "Pump 3\nrunning since\n12:00" << int(Qt::AlignLeft) << 16 << "" << 0
                                 << "#102030";
    QTest::newRow("lines, centred") << "a\nmuch longer line\nmid" << int(Qt::AlignHCenter) << 16 << "" << 0
                                    << "#000000";
    QTest::newRow("lines, right, vertical flag")
        << "a\nmuch longer line" << int(Qt::AlignRight | Qt::AlignVCenter) << 16 << "" << 0 << "#000000";
    QTest::newRow("justified") << "short\na much longer second line" << int(Qt::AlignJustify) << 12 << "" << 0
                               << "#000000";
    QTest::newRow("empty lines") << "\n\nthird\n" << 0 << 14 << "" << 0 << "#000000";
    QTest::newRow("trailing spaces") << "x   \n  y" << int(Qt::AlignRight) << 14 << "" << 0 << "#000000";
    QTest::newRow("empty") << "" << 0 << 14 << "" << 0 << "#000000";
    QTest::newRow("bold") << "Alarm 7" << 0 << 20 << "" << 1 << "#ff0000";
    QTest::newRow("italic overhang") << "fff/ VVV" << 0 << 30 << "" << 2 << "#00aa00";
    QTest::newRow("underlined") << "gap jig" << 0 << 18 << "" << 4 << "#0000ff";
    QTest::newRow("all styles, serif")
        << "Tank\nLevel" << int(Qt::AlignHCenter) << 22 << "Serif" << 7 << "#804000";
    QTest::newRow("monospace") << "0123\n45" << int(Qt::AlignRight) << 11 << "Monospace" << 0 << "#000000";
    QTest::newRow("small") << "tiny text" << 0 << 6 << "" << 0 << "#000000";
    QTest::newRow("right to left") << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd 12\nabc \u05d0") << 0 << 16
                                   << "" << 0 << "#000000";
    QTest::newRow("other scripts")
        << QString::fromUtf8("\u00c7ay \u015fi\u015fe\n\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u4e2d\u6587")
        << 0 << 16 << "" << 0 << "#000000";
}

// A text only shown is drawn without its document: it must look, size and
// read exactly as the document shows it.
void TstTextItems::shownTextLooksAsItsDocument()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, pixelSize);
    QFETCH(QString, family);
    QFETCH(int, style);
    QFETCH(QString, colour);
    TextFixture f;
    f.text.ItemText = text;
    f.text.Alignment = alignment;
    f.text.TextPixelSize = pixelSize;
    f.text.Family = family;
    f.text.IsBold = style & 1;
    f.text.IsItalic = style & 2;
    f.text.IsUnderlined = style & 4;
    f.text.TextColor = colour;
    auto *shown = new TextItem(&f.text, m_scene.get());
    auto *documented = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(shown);
    m_scene->addItem(documented);
    QVERIFY(documented->document());
    QVERIFY(!shown->hasDocument());

    QCOMPARE(shown->noteText(), documented->noteText());
    QCOMPARE(shown->boundingRect(), documented->boundingRect());
    QCOMPARE(shown->shape(), documented->shape());
    QCOMPARE(renderItem(shown), renderItem(documented));
    QCOMPARE(renderExposed(shown), renderExposed(documented));
    QCOMPARE(shown->noteFont(), documented->noteFont());
    QCOMPARE(shown->defaultTextColor(), documented->defaultTextColor());
    QVERIFY(!shown->hasDocument());
}

// What a page's text costs while it is only shown: no text control, no
// document and no actions, also when its value changes; hit tests find it.
void TstTextItems::shownTextMakesNoDocumentNorActions()
{
    tvtest::TagTestEnv::setDouble(7, 12);
    TextFixture f;
    f.text.ItemText = QStringLiteral("Level ${7} m\nTank 1");
    auto *item = new TextItem(&f.text, m_scene.get(), TextItem::FirstText::Expanded);
    item->setPos(40, 30);
    m_scene->addItem(item);
    QCOMPARE(item->noteText(), QStringLiteral("Level 12 m\nTank 1"));
    tvtest::TagTestEnv::setDouble(7, 3.25);
    item->object_update();
    QCOMPARE(item->noteText(), QStringLiteral("Level 3.25 m\nTank 1"));

    QGraphicsView view(m_scene.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QCOMPARE(m_scene->itemAt(item->mapToScene(item->boundingRect().center()), QTransform()), item);

    QVERIFY(!item->hasDocument());
    QCOMPARE(item->children().size(), 0); // no control, document or action
    QCOMPARE(item->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(item->boundingRect().width() > 0);
}

// Editing and the editor's actions work as ever: they make what they need.
void TstTextItems::shownTextEditedAndItsActions()
{
    TextFixture f;
    f.text.ItemText = QStringLiteral("Note");
    f.text.TextPixelSize = 14;
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);
    const QRectF shownRect = item->boundingRect();
    QVERIFY(!item->hasDocument());

    // Typing into the note, as the scene hands it keys.
    QSignalSpy edited(item, &TextItem::noteTextEdited);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_scene.get(), &activate);
    item->SetTextInteraction(true, true);
    QVERIFY(item->hasDocument());
    QCOMPARE(item->boundingRect(), shownRect);
    QVERIFY(item->textInteractionFlags() & Qt::TextEditable);
    QVERIFY(item->hasFocus());
    for (const char c : {'N', 'e', 'w'}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(c)));
        QCoreApplication::sendEvent(m_scene.get(), &key);
    }
    QCOMPARE(item->noteText(), QStringLiteral("New"));
    QCOMPARE(f.text.ItemText, QStringLiteral("New"));
    item->SetTextInteraction(false);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(item->textInteractionFlags(), Qt::NoTextInteraction);

    // The actions are made when asked for, and act.
    auto *other = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(other);
    QVERIFY(other->findChildren<QAction *>().isEmpty());
    const QList<QAction *> actions = other->editorActions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(other->findChildren<QAction *>().size(), 4);
    QCOMPARE(other->editorActions(), actions);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Bold"));
    QVERIFY(!other->hasDocument());
    actions.at(0)->trigger(); // bold
    QVERIFY(other->noteFont().bold());
    QVERIFY(f.text.IsBold);
    actions.at(1)->trigger(); // larger
    QCOMPARE(other->noteFont().pixelSize(), 15);
    QCOMPARE(f.text.TextPixelSize, 15);
    QCOMPARE(other->noteText(), QStringLiteral("New"));
    QCOMPARE(other->boundingRect().size(), other->document()->size());
    actions.at(3)->trigger(); // paper
    QVERIFY(f.text.DrawPaper);
}

void TstTextItems::textItemColour_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("name") << "red"
                          << "#ff0000";
    QTest::newRow("upper hex") << "#00FF7F"
                               << "#00ff7f";
    QTest::newRow("no colour") << "not a colour"
                               << "#000000";
}

void TstTextItems::textItemColour()
{
    QFETCH(QString, stored);
    QFETCH(QString, rewritten);
    TextFixture f;
    f.text.TextColor = stored;
    auto *item = new TextItem(&f.text, m_scene.get());
    m_scene->addItem(item);
    QCOMPARE(f.text.TextColor, rewritten);
    QCOMPARE(item->defaultTextColor().name(), rewritten);
}

void TstTextItems::dbqLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("number") << "Flow: %.1f m3/h" << 12.345 << "Flow: 12.3 m3/h";
    QTest::newRow("nan") << "Flow: %.1f m3/h" << nan << "Flow: ..... m3/h";
    QTest::newRow("d") << "Count %d" << 5.0 << "Count .....";
    QTest::newRow("no conversion") << "Val is " << 5.0 << "Val is ";
    QTest::newRow("two conversions") << "%f of %f" << 1.0 << "..... of .....";
    QTest::newRow("s") << "%s" << 1.0 << ".....";
    QTest::newRow("huge width") << "%999999999f" << 1.0 << ".....";
    QTest::newRow("grouping flag") << "%'+.2f" << 2.5 << "+2.50";
}

void TstTextItems::dbqLabels()
{
    QFETCH(QString, label);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DbQueryTextItem::textForValue(label, value), expected);
}

void TstTextItems::dbqDateLabel()
{
    const QString shown =
        DbQueryTextItem::textForValue(QStringLiteral("At %dt(dd.MM.yyyy hh:mm) ok"), 1700000000000.0);
    QCOMPARE(shown, QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

void TstTextItems::dbqRequestsAndAnswers()
{
    TextFixture f;
    f.dbq.labelText = QStringLiteral("Flow: %.1f");
    auto *a = new DbQueryTextItem(m_scene.get(), &f.dbq);
    auto *b = new DbQueryTextItem(m_scene.get(), &f.dbq);
    m_scene->addItem(a);
    m_scene->addItem(b);
    QCOMPARE(a->type(), 65544);
    QVERIFY(a->transactionNo() != b->transactionNo());

    // One request each at construction, carrying the item's number.
    const auto requests = sentOf(user::DbqTextRequestMessage::MessageId);
    QCOMPARE(requests.size(), 2);
    msg::Message frame;
    frame.setBuffer(requests.first().second.constData(), requests.first().second.size());
    const user::DbqTextRequestMessage first(frame);
    QCOMPARE(first.getTransactionId(), a->transactionNo());
    QCOMPARE(int(first.getRequest().reportType), 0x02);
    QCOMPARE(first.getRequest().reportTag, 3);

    QVERIFY(!a->isReady());
    emit Comm::instance()->widgetValueUpdate(b->transactionNo(), 7.0);
    QVERIFY(!a->isReady());
    QCOMPARE(b->shownText(), QStringLiteral("Flow: 7.0"));
    emit Comm::instance()->widgetValueUpdate(a->transactionNo(), 12.34);
    QVERIFY(a->isReady());
    QCOMPARE(a->shownText(), QStringLiteral("Flow: 12.3"));
    QCOMPARE(b->shownText(), QStringLiteral("Flow: 7.0"));

    // The repeat timer asks again with the same number.
    m_sent.clear();
    QMetaObject::invokeMethod(a->repeatTimer(), "timeout");
    QCOMPARE(sentOf(user::DbqTextRequestMessage::MessageId).size(), 1);
    QVERIFY(a->repeatTimer()->isActive());

    // A deleted item no longer takes answers (no crash on a late one).
    const qint64 number = a->transactionNo();
    delete a;
    emit Comm::instance()->widgetValueUpdate(number, 1.0);
}

void TstTextItems::dbqPaintFollowsItsText()
{
    // An item painted before shows each new text as an item painted first
    // with that text does.
    TextFixture f;
    DbQueryTextItem *a = nullptr;
    DbQueryTextItem *b = nullptr;
    twoFlowTexts(f, &a, &b);
    const QImage loading = renderItem(a);
    emit Comm::instance()->widgetValueUpdate(a->transactionNo(), 12.34);
    const QImage first = renderItem(a);
    QVERIFY(first != loading);
    emit Comm::instance()->widgetValueUpdate(a->transactionNo(), 7.0);
    emit Comm::instance()->widgetValueUpdate(b->transactionNo(), 7.0);
    const QImage second = renderItem(a);
    QVERIFY(second != first);
    QCOMPARE(second, renderItem(b));
}

// A value that will not come: the item stops "Loading..." and says why,
// keeps an older value with the reason as its tool tip, and takes the next
// answer as always.
void TstTextItems::dbqUnansweredSaysWhy()
{
    TextFixture f;
    DbQueryTextItem *a = nullptr;
    DbQueryTextItem *b = nullptr;
    twoFlowTexts(f, &a, &b);
    const QImage loading = renderItem(a);
    const QString why = QStringLiteral("No answer from the server within 60 s.");
    emit Comm::instance()->widgetValueFailed(a->transactionNo(), why);
    QCOMPARE(a->failure(), why);
    QCOMPARE(a->toolTip(), why);
    QVERIFY(b->failure().isEmpty()); // another number
    QVERIFY(renderItem(a) != loading);
    QVERIFY(!b->isReady());

    emit Comm::instance()->widgetValueUpdate(a->transactionNo(), 12.34);
    QVERIFY(a->isReady());
    QVERIFY(a->failure().isEmpty());
    QVERIFY(a->toolTip().isEmpty());
    QCOMPARE(a->shownText(), QStringLiteral("Flow: 12.3"));

    const QImage valueShown = renderItem(a);
    emit Comm::instance()->widgetValueFailed(a->transactionNo(), why);
    QCOMPARE(a->shownText(), QStringLiteral("Flow: 12.3"));
    QCOMPARE(renderItem(a), valueShown);
    QCOMPARE(a->toolTip(), why);
}

// A request the lost connection ended is asked again as soon as the client is
// logged in again: the value text does not wait for its period (100 minutes
// here), the picture does not stay a placeholder for good. One the server let
// go unanswered within the session it was asked in is not.
void TstTextItems::requestCutByTheConnectionIsAskedAgain_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("connectionEnds");
    QTest::newRow("value text, connection ends") << false << true;
    QTest::newRow("value text, unanswered in the session") << false << false;
    QTest::newRow("picture, connection ends") << true << true;
    QTest::newRow("picture, unanswered in the session") << true << false;
}

void TstTextItems::requestCutByTheConnectionIsAskedAgain()
{
    QFETCH(bool, picture);
    QFETCH(bool, connectionEnds);
    CoreApp *core = CoreApp::instance();
    Comm *comm = Comm::instance();
    core->initPaths(QStringLiteral("imageproject"));
    QVERIFY(QDir().mkpath(core->projectFolder()));
    QFile::remove(core->projectFolder() + QStringLiteral("cut.png"));
    TextFixture f;
    f.image.ImageFile = QStringLiteral("cut.png");
    const int messageId =
        picture ? int(user::FileRequestMessage::MessageId) : int(user::DbqTextRequestMessage::MessageId);
    std::function<void(const QString &)> fail;
    if (picture) {
        auto *item = new ImageItem(m_scene.get(), &f.image);
        m_scene->addItem(item);
        fail = [core, item](const QString &why) {
            emit core->fileFailed(item->pendingTransaction(), why);
        };
    } else {
        auto *item = new DbQueryTextItem(m_scene.get(), &f.dbq);
        m_scene->addItem(item);
        fail = [comm, item](const QString &why) {
            emit comm->widgetValueFailed(item->transactionNo(), why);
        };
    }
    QCOMPARE(sentOf(messageId).size(), 1);

    if (connectionEnds) {
        comm->setConState(E_CLINETSTATE_DISCONNECTED);
        fail(QStringLiteral("The connection ended before the answer came."));
        QTest::qWait(50);
        QCOMPARE(sentOf(messageId).size(), 1); // nobody to ask while logged out
        fakeLoggedIn(comm);
        QTRY_COMPARE(sentOf(messageId).size(), 2);
    } else {
        fail(QStringLiteral("No answer from the server within 60 s."));
    }
    QTest::qWait(50);
    QCOMPARE(sentOf(messageId).size(), connectionEnds ? 2 : 1);
}

void TstTextItems::dbqPeriod_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("periodMs");
    QTest::newRow("1") << 1 << 60000;
    QTest::newRow("100") << 100 << 6000000;
    QTest::newRow("0 does not spin") << 0 << 60000;
    QTest::newRow("negative") << -5 << 60000;
    QTest::newRow("past 32 bits") << 40000 << 2147483647;
}

void TstTextItems::dbqPeriod()
{
    QFETCH(int, minutes);
    QFETCH(int, periodMs);
    QCOMPARE(DbQueryTextItem::periodMs(minutes), periodMs);
}

void TstTextItems::scrollTextBuild()
{
    tvtest::TagTestEnv::setDouble(12, 3.27); // shown through a float, as the strip reads it
    const QList<ScrollingText> entries{{-1, QStringLiteral("Pump 1 running")},
                                       {12, QStringLiteral("Level %.1f m")},
                                       {12, QStringLiteral("Flow %d")}};
    QCOMPARE(ScrollText::buildText(entries), QStringLiteral("Pump 1 running    Level 3.3 m    Flow %d    "));

    ScrollText strip;
    strip.setScrollingTextList(entries);
    QCOMPARE(strip.staticText(), strip.text() + QStringLiteral("   ---   "));
    strip.setScrollingTextList({});
    QCOMPARE(strip.staticText(), QStringLiteral("   ---   "));
}

// Before its first values the strip says so instead of showing a value made
// up from an empty slot. Shown, it reads its values again with its data timer,
// every 3 s.
void TstTextItems::scrollTextWaitsForValuesAndFollowsThem()
{
    const QList<ScrollingText> entries{{13, QStringLiteral("Level %.1f m")}};
    tvtest::TagTestEnv::setStatus(13, 111111);
    QCOMPARE(ScrollText::buildText(entries), QStringLiteral("Loading..    "));
    tvtest::TagTestEnv::setStatus(13, 0, quint32(-3));
    QCOMPARE(ScrollText::buildText(entries), QStringLiteral("Disconnected    "));

    tvtest::TagTestEnv::setStatus(13, 111111);
    ScrollText strip;
    strip.setScrollingTextList(entries);
    strip.show();
    QCOMPARE(strip.text(), QStringLiteral("Loading..    "));
    QVERIFY(strip.dataTimer()->isActive());
    QCOMPARE(strip.dataTimer()->interval(), 3000);
    QString shown = strip.text();
    for (double value : {5.0, 6.25}) {
        tvtest::TagTestEnv::setDouble(13, value);
        emit Comm::instance()->tagValuesReceived();
        QCOMPARE(strip.text(), shown); // arrived, not yet read by the strip
        shown = QStringLiteral("Level %1 m    ").arg(value, 0, 'f', 1);
        QTRY_COMPARE_WITH_TIMEOUT(strip.text(), shown, TestWait::Ms);
        QCOMPARE(strip.staticText(), strip.text() + QStringLiteral("   ---   "));
    }
}

// The data timer runs from the strip's construction on, shown or hidden; a tick builds
// the text only while the strip is shown, and showing it builds nothing: a value that came
// while it was hidden shows with the next tick.
void TstTextItems::scrollTextDataTimerRunsFromConstruction()
{
    const QList<ScrollingText> entries{{13, QStringLiteral("Level %.1f m")}};
    tvtest::TagTestEnv::setDouble(13, 5.0);
    ScrollText strip;
    QVERIFY(strip.dataTimer()->isActive());
    QCOMPARE(strip.dataTimer()->interval(), 3000);
    strip.setScrollingTextList(entries);
    QCOMPARE(strip.text(), QStringLiteral("Level 5.0 m    "));

    tvtest::TagTestEnv::setDouble(13, 7.0);
    strip.updateData(); // a tick while hidden
    QCOMPARE(strip.text(), QStringLiteral("Level 5.0 m    "));
    strip.show();
    QCOMPARE(strip.text(), QStringLiteral("Level 5.0 m    "));
    QTRY_COMPARE_WITH_TIMEOUT(strip.text(), QStringLiteral("Level 7.0 m    "), TestWait::Ms);
    strip.hide();
    QVERIFY(strip.dataTimer()->isActive());
    QVERIFY(!strip.scrollTimer()->isActive());
}

void TstTextItems::scrollTextShowsSinglePrecisionValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.1") << 0.1 << "%.10f"
                         << "0.1000000015";
    QTest::newRow("rounded as a float") << 123456.789 << "%.4f"
                                        << "123456.7891";
    QTest::newRow("past a float's digits") << 16777217.0 << "%.0f"
                                           << "16777216";
    QTest::newRow("short format") << 3.27 << "Level %.1f m"
                                  << "Level 3.3 m";
    QTest::newRow("below a float's range") << 1e-50 << "%g"
                                           << "0";
    QTest::newRow("just past the largest float") << 3.4028235e38 << "%g"
                                                 << "3.40282e+38";
    QTest::newRow("halfway past the largest float") << 3.4028235677973366e38 << "%g"
                                                    << "inf";
    QTest::newRow("beyond a float's range") << 1e308 << "%g"
                                            << "inf";
    QTest::newRow("beyond, negative") << -1e308 << "%g"
                                      << "-inf";
}

// The strip shows a tag's value as a single-precision number, formatted.
void TstTextItems::scrollTextShowsSinglePrecisionValues()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QGraphicsView view;
    view.resize(400, 300);
    auto *strip = new ScrollText(&view);
    tvtest::TagTestEnv::setDouble(14, value);
    strip->setScrollingTextList({{-1, QStringLiteral("Tank")}, {14, format}});
    view.show();
    QCOMPARE(strip->text(), QStringLiteral("Tank    %1    ").arg(shown));
    QCOMPARE(strip->staticText(), strip->text() + QStringLiteral("   ---   "));
}

void TstTextItems::scrollSteps()
{
    ScrollText strip;
    strip.setText(QStringLiteral("abc"));
    const QFontMetrics metrics(strip.font());
    QCOMPARE(strip.height(), int(metrics.height() * 1.5));
    QCOMPARE(strip.leftMargin(), strip.height() / 3);
    // Scrolling costs nothing while the strip is off screen.
    QVERIFY(!strip.scrollTimer()->isActive());
    strip.show();
    QVERIFY(strip.scrollTimer()->isActive());
    strip.setText(QStringLiteral("abc"));
    QVERIFY(strip.scrollTimer()->isActive());
    strip.hide();
    QVERIFY(!strip.scrollTimer()->isActive());
    QCOMPARE(strip.scrollPosition(), -64);
    const int period = strip.period().width();
    QVERIFY(period > metrics.horizontalAdvance(QStringLiteral("abc   ---   ")));
    for (int i = 0; i < 32; ++i)
        strip.timer_timeout();
    QCOMPARE(strip.scrollPosition(), 0);
    int expected = 0;
    for (int i = 0; i < period; ++i) {
        strip.timer_timeout();
        expected = (expected + 2) % period;
        QCOMPARE(strip.scrollPosition(), expected);
    }
}

void TstTextItems::scrollFadeMask_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("alpha");
    QTest::newRow("narrow opaque") << 64 << 0 << 255;
    QTest::newRow("left end") << 300 << 0 << 4;
    QTest::newRow("left ramp") << 300 << 10 << 44;
    QTest::newRow("ramp end") << 300 << 62 << 252;
    QTest::newRow("opaque middle") << 300 << 150 << 255;
    QTest::newRow("right end") << 300 << 299 << 4;
}

void TstTextItems::scrollFadeMask()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(int, alpha);
    ScrollText strip;
    strip.resize(width, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QCOMPARE(strip.fadeMask().size(), strip.size());
    QCOMPARE(qAlpha(strip.fadeMask().pixel(x, strip.height() / 2)), alpha);
}

void TstTextItems::scrollPlacement()
{
    QGraphicsView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *strip = new ScrollText(&view);
    strip->show();
    strip->updateWidgetGeometry();
    const int hBar = view.horizontalScrollBar()->height();
    const int vBar = view.verticalScrollBar()->width();
    QCOMPARE(strip->geometry().left(), 0);
    QCOMPARE(strip->geometry().right(), view.width() - 1 - vBar);
    QCOMPARE(strip->geometry().bottom(), view.height() - 1 - hBar);

    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(500, 320); // the strip follows its parent's resize
    QTRY_COMPARE(strip->geometry().bottom(), view.height() - 1);
    QCOMPARE(strip->geometry().right(), view.width() - 1);
}

namespace {

using tvtest::PaintedArea;

qint64 areaOf(const QRect &r)
{
    return qint64(r.width()) * r.height();
}

// The strip's band, blue at alpha 200, over a colour of the page.
QColor bandOver(const QColor &page)
{
    const auto over = [](int band, int under) {
        return (band * 200 + under * 55 + 127) / 255;
    };
    return QColor(over(10, page.red()), over(10, page.green()), over(255, page.blue()));
}

// Whether a pixel on screen is that colour, give or take rounding.
bool shows(QWidget *window, const QPoint &at, const QColor &expected)
{
    const QColor seen = window->screen()->grabWindow(window->winId()).toImage().pixelColor(at);
    return qAbs(seen.red() - expected.red()) <= 2 && qAbs(seen.green() - expected.green()) <= 2 &&
           qAbs(seen.blue() - expected.blue()) <= 2;
}

// A 600 x 400 page in a view without scroll bars, under a strip with the
// text whose steps and data the test makes itself; null when not shown.
ScrollText *stripOnPage(ScadaView &view, ScadaScene *scene, const QString &text)
{
    view.setScadaScene(scene);
    scene->setSceneRect(0, 0, 600, 400);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(620, 420);
    auto *strip = new ScrollText(&view);
    strip->setText(text);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    strip->show();
    strip->scrollTimer()->stop();
    strip->dataTimer()->stop();
    return strip;
}

// The empty page under a strip: a plain colour, or a background picture
// of one colour.
const QColor PageColour(0, 128, 0);
const QColor PictureColour(40, 60, 80);

QColor emptyPage(ScadaView &view, ScadaScene &scene, bool picture)
{
    if (!picture) {
        scene.setBackgroundBrush(PageColour);
        return PageColour;
    }
    QPixmap background(600, 400);
    background.fill(PictureColour);
    view.setBgim(background);
    return PictureColour;
}

} // namespace

void TstTextItems::scrollStripPicture()
{
    // At any scroll position the strip shows its band with the copies of its
    // text a period apart, faded at both ends, over what lies beneath it.
    ScrollText strip;
    strip.setText(QStringLiteral("jolly Level 3.3 m    Pump 1 running"));
    strip.resize(700, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.scrollTimer()->stop(); // the test steps it
    strip.dataTimer()->stop();
    const int period = strip.period().width();
    for (int steps : {0, 1, 31, 32, 33, 40, period / 2 + 7, period / 2 + 40}) {
        while (steps-- > 0)
            strip.timer_timeout();
        QImage band(strip.size(), QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        QPainter p(&band);
        p.fillRect(band.rect(), QColor(10, 10, 255, 200));
        p.setPen(Qt::white);
        p.setFont(strip.font());
        QStaticText text(strip.staticText());
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), strip.font());
        const int y = (strip.height() - strip.period().height()) / 2 + 2;
        for (int x = qMin(-strip.scrollPosition(), 0) + strip.leftMargin(); x < strip.width(); x += period)
            p.drawStaticText(QPointF(x + 2, y), text);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setClipRect(strip.width() - ScrollText::FadeWidth, 0, ScrollText::FadeWidth, strip.height());
        p.drawImage(0, 0, strip.fadeMask());
        p.setClipRect(0, 0, ScrollText::FadeWidth, strip.height());
        if (strip.scrollPosition() < 0)
            p.setOpacity((qMax(-8, strip.scrollPosition()) + 8) / 8.0);
        p.drawImage(0, 0, strip.fadeMask());
        p.end();
        QImage expected(strip.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(strip.palette().color(QPalette::Window));
        QPainter over(&expected);
        over.drawImage(0, 0, band);
        over.end();
        const QImage shown = strip.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), expected.size());
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("at position %1").arg(strip.scrollPosition())));
    }
}

void TstTextItems::scrollStripShowsThePageBeneath()
{
    // The strip draws the page beneath it itself: its scroll steps repaint
    // nothing of the page, and what it shows through its band follows the
    // page, an item that comes, changes or leaves under it included.
    ScadaView view;
    const QColor page(0, 128, 0);
    m_scene->setBackgroundBrush(page);
    ScrollText *strip = stripOnPage(view, m_scene.get(), QString());
    QVERIFY(strip);
    const auto step = [strip] {
        strip->timer_timeout();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    step();
    // The strip's top row, in its middle: clear of its text and its fades.
    const QPoint probe = strip->geometry().topLeft() + QPoint(strip->width() / 2, 0);
    QVERIFY(shows(&view, probe, bandOver(page)));

    PaintedArea pagePainted(view.viewport());
    PaintedArea stripPainted(strip);
    for (int i = 0; i < 5; ++i)
        step();
    QCOMPARE(pagePainted.paints, 0);
    QCOMPARE(stripPainted.paints, 5);

    const QPointF probeOnPage = view.mapToScene(view.viewport()->mapFrom(&view, probe));
    auto *item = m_scene->addRect(QRectF(probeOnPage - QPointF(20, 20), QSizeF(40, 40)), Qt::NoPen, Qt::red);
    step();
    QVERIFY(shows(&view, probe, bandOver(Qt::red)));
    item->setBrush(Qt::yellow);
    step();
    QVERIFY(shows(&view, probe, bandOver(Qt::yellow)));
    item->setPos(-200, -200);
    step();
    QVERIFY(shows(&view, probe, bandOver(page)));
    delete item;
}

void TstTextItems::scrollStripWaitsForThePageBuilt()
{
    // While the page is being built (its view's busy indicator shown), the
    // strip's steps paint neither the strip nor the page beneath it, which
    // would be drawn anew under the strip at every step;
    // the page, once built, is painted, and the steps paint the strip again.
    ScadaView view;
    ScrollText *strip = stripOnPage(view, m_scene.get(), QStringLiteral("Ticker"));
    QVERIFY(strip);
    QCoreApplication::processEvents();

    // The page view's indicator has no picture: showing it paints the page
    // at once, so the page shown before gives way to this one before the build.
    PaintedArea pagePainted(view.viewport());
    view.showAndStartAnimation();
    QVERIFY(view.isAnimationVisible());
    QCOMPARE(pagePainted.paints, 1);
    pagePainted.paints = 0;
    PaintedArea stripPainted(strip);
    const int start = strip->scrollPosition();
    for (int i = 0; i < 5; ++i) {
        strip->timer_timeout();
        QCoreApplication::processEvents();
    }
    QVERIFY(strip->scrollPosition() != start); // it keeps its pace
    QCOMPARE(stripPainted.paints, 0);
    QCOMPARE(pagePainted.paints, 0);

    // A pass of the build that repaints the strip has it stand on the page's
    // colour, without drawing the unfinished page beneath itself.
    strip->repaint();
    QCOMPARE(stripPainted.paints, 1);
    QCOMPARE(pagePainted.paints, 0);

    view.stopAndHideAnimation();
    QVERIFY(pagePainted.paints > 0);
    strip->timer_timeout();
    QTRY_VERIFY(stripPainted.paints > 0);
}

void TstTextItems::scrollStripUnderThePageBuiltShowsItsBackground()
{
    // While the page is built the strip stands on what lies beneath it when
    // the page is empty: the page's colour, or its background picture.
    for (const bool picture : {false, true}) {
        ScadaScene scene(nullptr, nullptr, nullptr);
        ScadaView view;
        const QColor under = emptyPage(view, scene, picture);
        ScrollText *strip = stripOnPage(view, &scene, QString());
        QVERIFY(strip);
        view.showAndStartAnimation();
        strip->repaint();
        const QPoint probe = strip->geometry().topLeft() + QPoint(strip->width() / 2, 0);
        QVERIFY2(shows(&view, probe, bandOver(under)), picture ? "picture" : "colour");
        view.stopAndHideAnimation();
    }
}

void TstTextItems::scrollStripUnderAHeldPageDrawsNoItem_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("colour") << false;
    QTest::newRow("picture") << true;
}

void TstTextItems::scrollStripUnderAHeldPageDrawsNoItem()
{
    // While a page's items are made its view's paint is held, and the strip,
    // repainted meanwhile, stands on the empty page (its colour or picture):
    // drawing the unfinished page beneath it would paint the view's whole
    // background anew, at a scale the page may not keep. Once the hold ends
    // the strip shows the page as before.
    QFETCH(bool, picture);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaView view;
    const QColor under = emptyPage(view, scene, picture);
    ScrollText *strip = stripOnPage(view, &scene, QString());
    QVERIFY(strip);
    const QPoint probe = strip->geometry().topLeft() + QPoint(strip->width() / 2, 0);
    const QPointF probeOnPage = view.mapToScene(view.viewport()->mapFrom(&view, probe));
    QCoreApplication::processEvents();

    view.viewport()->setUpdatesEnabled(false); // as the page's build holds it
    scene.addRect(QRectF(probeOnPage - QPointF(20, 20), QSizeF(40, 40)), Qt::NoPen, Qt::red);
    PaintedArea pagePainted(view.viewport());
    strip->repaint();
    QCOMPARE(pagePainted.paints, 0);
    QVERIFY(shows(&view, probe, bandOver(under)));

    view.viewport()->setUpdatesEnabled(true);
    strip->timer_timeout(); // its next step
    QTRY_VERIFY(shows(&view, probe, bandOver(Qt::red)));
}

void TstTextItems::scrollStripUnderAHeldPageMatchesTheSettledPage_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("picture as built") << true << 1.0 << QPointF(300, 200);
    QTest::newRow("picture zoomed in, scrolled") << true << 1.37 << QPointF(410, 260);
    QTest::newRow("picture zoomed out") << true << 0.61 << QPointF(300, 200);
    QTest::newRow("colour zoomed out") << false << 0.61 << QPointF(300, 200);
}

void TstTextItems::scrollStripUnderAHeldPageMatchesTheSettledPage()
{
    // The empty page the strip stands on while the page is held is what the
    // view shows beneath the strip (its frame, the surround, the page's
    // colour or picture): once the hold ends and the strip draws the page
    // itself, an empty page shows just as it did.
    QFETCH(bool, picture);
    QFETCH(double, zoom);
    QFETCH(QPointF, centre);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaView view;
    if (picture) {
        // Cells small enough that a picture drawn off by a pixel, or drawn
        // otherwise than the view draws it, shows at many of their edges.
        QImage cells(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < cells.height(); ++y) {
            for (int x = 0; x < cells.width(); ++x)
                cells.setPixelColor(x, y,
                                    ((x / 25 + y / 20) % 2) ? QColor(230, 200, 40) : QColor(20, 90, 160));
        }
        view.setBgim(QPixmap::fromImage(cells));
    } else {
        scene.setBackgroundBrush(QColor(0, 128, 0));
    }
    ScrollText *strip = stripOnPage(view, &scene, QString());
    QVERIFY(strip);
    view.setScaleFact(zoom, centre);
    QCoreApplication::processEvents();

    view.viewport()->setUpdatesEnabled(false); // as the page's build holds it
    const QImage held = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    view.viewport()->setUpdatesEnabled(true);
    QCoreApplication::processEvents();
    const QImage settled = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QCOMPARE(held.size(), settled.size());
    int differing = 0;
    for (int y = 0; y < held.height(); ++y) {
        for (int x = 0; x < held.width(); ++x) {
            const QColor a = held.pixelColor(x, y);
            const QColor b = settled.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) > 3 || qAbs(a.green() - b.green()) > 3 ||
                qAbs(a.blue() - b.blue()) > 3)
                ++differing;
        }
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void TstTextItems::idlePageRepaintsOnlyWhatChanged()
{
    // A page of texts, one of them live, under the scrolling strip: what a
    // pass or a scroll step repaints must stay with what it changed.
    ScadaView view;
    view.setScadaScene(m_scene.get());
    m_scene->setSceneRect(0, 0, 600, 400);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(620, 420);
    std::vector<std::unique_ptr<TextFixture>> records;
    QList<TextItem *> texts;
    for (int i = 0; i < 12; ++i) {
        records.push_back(std::make_unique<TextFixture>());
        TextFixture &f = *records.back();
        f.text.ItemText = i == 0 ? QStringLiteral("T=${7}") : QStringLiteral("Fixed %1").arg(i);
        auto *item = new TextItem(&f.text, m_scene.get());
        item->setPos((i % 4) * 150, (i / 4) * 100);
        m_scene->addItem(item);
        texts << item;
    }
    // A database text answered every second with the same value.
    TextFixture dbqRecord;
    dbqRecord.dbq.labelText = QStringLiteral("Flow: %.1f");
    auto *dbq = new DbQueryTextItem(m_scene.get(), &dbqRecord.dbq);
    dbq->setPos(0, 300);
    m_scene->addItem(dbq);
    tvtest::TagTestEnv::setDouble(7, 1);
    auto *strip = new ScrollText(&view);
    strip->setText(QStringLiteral("Ticker"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    strip->show();
    strip->scrollTimer()->stop(); // the test steps it
    strip->dataTimer()->stop();
    const auto refresh = [&texts, dbq] {
        for (TextItem *text : qAsConst(texts))
            text->object_update();
        dbq->scadaobj_update(4.25);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    refresh();

    PaintedArea painted(view.viewport());
    // A pass in which nothing changed paints nothing.
    refresh();
    QCOMPARE(painted.paints, 0);

    // A changed value repaints its text, not the page.
    tvtest::TagTestEnv::setDouble(7, 123456);
    refresh();
    QCOMPARE(texts.first()->noteText(), QStringLiteral("T=123456"));
    QVERIFY(painted.paints > 0);
    const QRect textOnScreen =
        view.mapFromScene(texts.first()->sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
    QVERIFY2(
        painted.area <= areaOf(textOnScreen),
        qPrintable(
            QStringLiteral("%1 px painted for a text of %2 px").arg(painted.area).arg(areaOf(textOnScreen))));

    // A scroll step repaints none of the page.
    painted.area = 0;
    for (int i = 0; i < 5; ++i) {
        strip->timer_timeout();
        QCoreApplication::processEvents();
    }
    QCOMPARE(painted.area, 0);
}

void TstTextItems::manyChangedTextsCostNoExposedParts()
{
    // A pass that changes a thousand texts leaves the view a region of about
    // as many rectangles. An item that asks for its exposed part has the
    // scene map every rectangle of that region for it, so the repaint grows
    // with texts times rectangles; a page text is small and is drawn whole.
    TextFixture f;
    f.text.ItemText = QStringLiteral("T=${7}");
    TextItem text(&f.text, m_scene.get());
    QVERIFY(!(text.flags() & QGraphicsItem::ItemUsesExtendedStyleOption));
}

void TstTextItems::imageMissingThenDelivered()
{
    CoreApp::instance()->initPaths(QStringLiteral("imageproject"));
    const QString folder = CoreApp::instance()->projectFolder();
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(folder + QStringLiteral("pic.png"));

    TextFixture f;
    f.root.Rot = 45;
    f.image.ImageFile = QStringLiteral("pic.png");
    auto *item = new ImageItem(m_scene.get(), &f.image);
    m_scene->addItem(item);
    QVERIFY(item->showsPlaceholder());
    QVERIFY(!item->pixmap().isNull());
    QCOMPARE(item->rotation(), 45.0);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 100, 50));
    const auto requests = sentOf(user::FileRequestMessage::MessageId);
    QCOMPARE(requests.size(), 1);
    msg::Message frame;
    frame.setBuffer(requests.first().second.constData(), requests.first().second.size());
    QCOMPARE(user::FileRequestMessage(frame).getFileName(), QStringLiteral("pic.png"));

    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(folder + QStringLiteral("pic.png")));
    emit CoreApp::instance()->fileReady(item->pendingTransaction() + 1);
    QVERIFY(item->showsPlaceholder());
    emit CoreApp::instance()->fileReady(item->pendingTransaction());
    QVERIFY(!item->showsPlaceholder());
    QCOMPARE(item->pixmap().size(), QSize(200, 200));
    QCOMPARE(sentOf(user::FileRequestMessage::MessageId).size(), 1);

    // Drawn squeezed into its 100 x 50 rectangle.
    QImage canvas(100, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->paint(&painter, nullptr, nullptr);
    painter.end();
    QCOMPARE(canvas.pixelColor(99, 49), QColor(Qt::green));
    QCOMPARE(canvas.pixelColor(0, 0), QColor(Qt::green));
    QFile::remove(folder + QStringLiteral("pic.png"));
}

// A picture the server will not send leaves the placeholder saying why, and
// waits for nothing more.
void TstTextItems::imageRefusedKeepsPlaceholderWithReason()
{
    CoreApp::instance()->initPaths(QStringLiteral("imageproject"));
    const QString folder = CoreApp::instance()->projectFolder();
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(folder + QStringLiteral("gone.png"));
    TextFixture f;
    f.image.ImageFile = QStringLiteral("gone.png");
    auto *item = new ImageItem(m_scene.get(), &f.image);
    m_scene->addItem(item);
    const qint64 transaction = item->pendingTransaction();
    QVERIFY(transaction);
    emit CoreApp::instance()->fileFailed(transaction + 1, QStringLiteral("not mine"));
    QVERIFY(item->toolTip().isEmpty());
    emit CoreApp::instance()->fileFailed(transaction, QStringLiteral("gone.png: refused"));
    QVERIFY(item->showsPlaceholder());
    QCOMPARE(item->toolTip(), QStringLiteral("gone.png: refused"));
    QCOMPARE(item->pendingTransaction(), 0);
}

void TstTextItems::imageEscapingPath_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("parent") << "../secret.png";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("resource") << ":/images/placeholder_image.png";
}

void TstTextItems::imageEscapingPath()
{
    QFETCH(QString, file);
    CoreApp::instance()->initPaths(QStringLiteral("imageproject"));
    TextFixture f;
    f.image.ImageFile = file;
    auto *item = new ImageItem(m_scene.get(), &f.image);
    m_scene->addItem(item);
    QVERIFY(item->showsPlaceholder());
    QVERIFY(sentOf(user::FileRequestMessage::MessageId).isEmpty());
}

void TstTextItems::webLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("https") << "https://example.org/a?b=1"
                           << "https://example.org/a?b=1";
    QTest::newRow("bare host") << "example.org"
                               << "http://example.org";
    QTest::newRow("about") << "about:blank"
                           << "about:blank";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "about:blank";
    QTest::newRow("local path") << "/etc/passwd"
                                << "about:blank";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "about:blank";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "about:blank";
    QTest::newRow("empty") << ""
                           << "about:blank";
}

void TstTextItems::webLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, loaded);
    QCOMPARE(WebLinkPolicy::safeUrl(link).toString(), loaded);
}

void TstTextItems::webFrameMakesNoViewUntilDrawn()
{
    TextFixture f;
    f.web.Weblink = QStringLiteral("file:///etc/passwd");
    auto *frame = new WebFrameItem(m_scene.get(), &f.web);
    m_scene->addItem(frame);
    QCOMPARE(frame->type(), 65548);
    QCOMPARE(f.root.scadaItemType, ScadaItemType(9));
    QCOMPARE(frame->boundingRect(), QRectF(0, 0, 100, 50));
    QCOMPARE(frame->url(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(frame->view() == nullptr);

    // A blank page is painted by the item itself: no browser is started.
    QImage canvas(100, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    QStyleOptionGraphicsItem option;
    frame->paint(&painter, &option, nullptr);
    painter.end();
    QCoreApplication::processEvents();
    QVERIFY(frame->view() == nullptr);
    QCOMPARE(canvas.pixelColor(50, 25), QColor(Qt::white));
    QVERIFY(!frame->needsBrowser());
    f.web.Weblink = QStringLiteral("https://example.org/");
    QVERIFY(frame->needsBrowser());
}

void TstTextItems::webPageReload()
{
    WebPage page;
    page.setViewFactory([](QWidget *host) { return new QWidget(host); });
    page.setViewHidden(true);
    QVERIFY(!page.hasView());
    page.goHomePage(); // no view yet: nothing happens
    QVERIFY(page.viewUrl().isEmpty());
    // Reload on a tab that has no view yet makes it and shows the home page.
    page.on_toolButton_clicked();
    QVERIFY(page.hasView());
    QCOMPARE(page.viewUrl(), QUrl(WebPage::defaultHomePage()));
    page.setViewHidden(true);
    page.on_toolButton_home_clicked();
    QVERIFY(page.hasView());
    QCOMPARE(page.viewUrl(), QUrl(WebPage::defaultHomePage()));

    page.setRequestPage(QStringLiteral("https://example.org/x"));
    page.goRequestPage();
    QCOMPARE(page.viewUrl(), QUrl(QStringLiteral("https://example.org/x")));
    page.goHomePage();
    QCOMPARE(page.viewUrl(), QUrl(WebPage::defaultHomePage()));
    page.on_toolButton_clicked();
    QCOMPARE(page.viewUrl(), QUrl(QStringLiteral("https://example.org/x")));

    page.setHomePage(QString()); // a null text keeps the home address
    QCOMPARE(page.homePage(), WebPage::defaultHomePage());
    page.setRequestPage(QStringLiteral("file:///etc/passwd"));
    page.goRequestPage();
    QCOMPARE(page.viewUrl(), QUrl(QStringLiteral("about:blank")));
}

// The Webview tab shows its links through the QML host page, as the map does.
// A stand-in QtWebView module takes the browser's place: it records the address
// and reports every load as finished.
void TstTextItems::webPageHostsTheQmlPage()
{
    StandInWebView module;
    QVERIFY(module.isValid());
    // The stand-in module starts no browser engine, so it needs none of the engine's
    // conditions (a root user's sandbox, an OpenGL context) while it is not drawn.
    WebEngineStart::setCheck([] { return QString(); });
    const auto checksBack = qScopeGuard([] { WebEngineStart::setCheck({}); });

    WebPage page;
    page.setViewHidden(false);
    auto *view = page.findChild<WebLinkView *>();
    QVERIFY2(view, "the Webview tab has no QML host page");
    QCOMPARE(view->source(), WebLinkView::hostPage());
    QVERIFY2(view->isUsable(),
             qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString()));
    QSignalSpy loaded(view, &WebLinkView::pageLoaded);
    page.setRequestPage(QStringLiteral("https://example.org/plant"));
    page.goRequestPage();
    QCOMPARE(view->url(), QUrl(QStringLiteral("https://example.org/plant")));
    QCOMPARE(loaded.count(), 1);

    page.setViewHidden(true);
    QVERIFY(!page.hasView());
}

void TstTextItems::valueSetDialogLimits()
{
    ValueSetDialog dialog;
    dialog.setLimits(-1.5, 10);
    const QList<std::pair<double, bool>> cases{
        {-1.5, true}, {10, true}, {10.0001, false}, {-2, false}, {3.1416, true}};
    for (const auto &c : cases) {
        dialog.setValue(c.first);
        QCOMPARE(dialog.value(), c.first);
        QCOMPARE(dialog.okEnabled(), c.second);
    }
}

QTEST_MAIN(TstTextItems)
#include "tst_textitems.moc"
