/*
 * Drives a process object the way the running client does and checks what it shows, sends and
 * refuses. setTag() feeds a tag state through Comm, scadaobj_update() makes the object read its
 * tags, and press() sends it mouse events. Write requests that leave Comm are caught by a message
 * tap into m_sent and decoded by writes(). One CoreApp, one Comm and one alarm hub serve the whole
 * run, while init() logs in again and builds a new fixture for each test row. Modal dialogs are
 * answered by timers that must be queued before the call that opens the dialog.
 */
#include "pages/items/scadaobject.h"
#include "support/fakesession.h"

#include "Tessavane/alarms/alarmtestdb.h"
#include "Tessavane/core/coretestenv.h"
#include "alarms/activealarmmodelmanager.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/items/writerefusalnotice.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "widgets/kit/statusmesagedialog.h"

#include "QorvexApi/user/messages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace vorn::ruvo;

namespace {

// The type code setTag() encodes with and writes() decodes with; both must use the same one, or
// the bytes of a write would be read back as another number.
constexpr quint32 DoubleType = 7;

// A process object over its own load data, in a plain scene.
struct ObjectFixture
{
    RootScadaData root;
    ScadaObjectLoadData_t data;
    // Ownership runs in a chain: the object's data points to images, and each of those points to
    // an entry of pictures. Neither list may grow once the pointers are taken.
    QList<QByteArray> pictures;
    QList<ImageData> images;
    QGraphicsScene scene;
    ScadaObject *object = nullptr;

    ObjectFixture()
    {
        root.W = 100;
        root.H = 50;
        root.ZVAL = 5;
        data.rootData = &root;
    }
    // The object goes first, while the record, the load data and the pictures it points to still
    // exist. Deleting a graphics item takes it out of its scene, so the scene does not delete it a
    // second time. A test that deletes the object itself has to set the pointer to null.
    ~ObjectFixture() { delete object; }

    // Three distinct one-colour pictures with indexes 0..2.
    void withImages(int count)
    {
        const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        pictures.clear();
        images.clear();
        for (int i = 0; i < count; ++i) {
            QPixmap pixmap(8, 8);
            pixmap.fill(colours[i % 4]);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            pixmap.save(&buffer, "PNG");
            pictures.append(bytes);
        }
        // A loop of its own, after the last picture is in: appending can move the list's elements,
        // so an address taken while the list still grew could point to freed memory.
        for (int i = 0; i < count; ++i) {
            ImageData image;
            image.data = &pictures[i];
            image.suffix = QStringLiteral("PNG");
            image.index = i;
            images.append(image);
        }
    }

    // Builds the object over the fixture's data and puts it into the scene without refreshing it.
    // Tag values show only after the test calls scadaobj_update(), so whatever a test sets in data
    // beforehand is what the constructor sees.
    ScadaObject *make()
    {
        object = new ScadaObject(nullptr, &data);
        // The pictures come in after the constructor has run, into an emptied list, so that a
        // position in the list equals the picture's index. Without withImages() the list stays as
        // the constructor left it.
        if (!images.isEmpty()) {
            data.images.clear();
            for (ImageData &image : images)
                data.images.append(&image);
        }
        scene.addItem(object);
        return object;
    }

    // Sends the event straight to the object, with no view and no hit test in between. The handler
    // has run when this returns, so a test can check its effects on the next line.
    void press(Qt::MouseButton button = Qt::LeftButton, QEvent::Type type = QEvent::GraphicsSceneMousePress)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(button);
        // In a release event button() names the button let go, while buttons() lists those still
        // held, which is none.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        event.setPos(QPointF(5, 5));
        scene.sendEvent(object, &event);
    }
};

} // namespace

// The process object driven from a tag table filled directly: what each tag
// slot does, the label rule, the click actions and writes, the value dialog,
// the page and web-link requests, the write refusals and the alarm badge.
class TstScadaObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void labelRule_data();
    void labelRule();
    void labelSlotAndLongFormat();
    void newLabelTextReadsAsItsHtml();
    void labelDrawsAsItsDocument_data();
    void labelDrawsAsItsDocument();
    void refreshRepaintsOnlyChanges();
    void imageSlot_data();
    void imageSlot();
    void imageOrderList();
    void geometrySlots();
    void moveKeepsPictureResizeScalesIt();
    void noTagSlotFollowsMacro();
    void sizeCutToScreen();
    void rotationSlot();
    void readCodesSetFlags_data();
    void readCodesSetFlags();
    void tooltipPlaceholders();
    void missingComponentShowsSmallErrorImage();
    void componentArrivesLater();

    void clickWrites_data();
    void clickWrites();
    void doubleClickWritesTwice();
    void clickFeedbackImage_data();
    void clickFeedbackImage();
    void pageAndWebLinkRequests();
    void noWritesRole();
    void deviceLostRefusesWrite();
    void refusedWriteIsToldNotShown_data();
    void refusedWriteIsToldNotShown();
    void serverSilenceIsTold();
    void valueDialogWritesFloat();
    void tagOfNoProjectShowsNoNumber();
    void labelOutsideTheBoxIsPainted_data();
    void labelOutsideTheBoxIsPainted();
    void alarmBadge();
    void unchangedBadgeIconIsNotSetAgain();
    void tagAlarmFromHub_data();
    void tagAlarmFromHub();
    void badgeMenuAcknowledges_data();
    void badgeMenuAcknowledges();
    void badgeTipFollowsTheDefinitions();
    void alarmTooltip();

private:
    void setTag(int id, double value, qint32 status = 0, quint32 type = DoubleType);
    void login(int roles, qint64 rights = 0);
    QList<std::pair<int, double>> writes() const;
    // Answers the next modal dialog from a timer: OK (with a value) or the default button.
    void answerNextDialog(double value, bool accept);
    // Closes the next modal dialog from a timer, keeping its message.
    void closeNextDialog(QString *message);
    // Makes the hub hold these active alarms (its model is the alarm test database).
    void deliverAlarms(const QList<AlarmLog> &alarms);

    // Created before the core and released only with the test object, so it is still there when
    // cleanupTestCase() deletes the core.
    std::unique_ptr<CoreTestEnv> m_env;
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    // The raw bytes of the write requests since the last clear, in the order they were sent. Tests
    // that expect a refusal check that it is empty; the others decode it with writes().
    QList<QByteArray> m_sent;
    std::unique_ptr<ObjectFixture> f;
};

void TstScadaObject::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    // One client core for the run, as in the program: the alarm hub keeps it.
    m_core = CoreApp::instance();
    m_comm = Comm::instance();
}

// Runs before each data row as well. The login comes first, then the tap is set, which also brings
// the write capture back after badgeMenuAcknowledges() has put in a tap of its own.
void TstScadaObject::init()
{
    login(0);
    m_sent.clear();
    m_comm->setMessageTap([this](const msg::Message &m) {
        if (m.getMsgId() != user::DataWriteRequestMessage().getMsgId())
            return;
        // The tapped message is const and belongs to the sender. The buffer is taken from a local
        // copy, and the QByteArray then holds bytes of its own that stay valid after the call.
        msg::Message copy(m);
        m_sent.append(QByteArray(copy.getBuffer(), copy.getBufferSize()));
    });
    f = std::make_unique<ObjectFixture>();
}

// The object goes while Comm and the core still live, and before the next row's init() logs in
// again.
void TstScadaObject::cleanup()
{
    f.reset();
}

void TstScadaObject::cleanupTestCase()
{
    delete m_core;
}

// Defines the tag as the project would, then hands over a state as if the server had reported it.
// The order matters: defining sets a type code too, so a definition after the state could wipe out
// a lost-device code given in type. The value is encoded as a double whatever type says.
void TstScadaObject::setTag(int id, double value, qint32 status, quint32 type)
{
    m_comm->defineTag(static_cast<unsigned long>(id), DoubleType);
    pEtiketItem_t item{};
    item.tagId = static_cast<quint32>(id);
    item.typeCode = type;
    item.status = status;
    // A state with time 0 or one far in the past counts as stale in the tag table, so the test's
    // states carry the present time.
    item.time = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    QVariant v(value);
    Comm::writeToBuffer(&v, DoubleType, item.rawValue);
    m_comm->on_comm_etiket_recv(item);
}

// Walks the connection through connecting, acceptance and a login request, then feeds in the
// server's answer. In these tests role 0 may write, role 4 may not, and role 2 has all rights.
void TstScadaObject::login(int roles, qint64 rights)
{
    // The answer counts only for a login the connection asked for.
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    m_sent.clear();
    user::UserAuthAcceptMessage answer;
    answer.setAuthState(true);
    answer.setRoles(roles);
    answer.setRights(rights);
    answer.writeMessage();
    // The answer is serialized and read into a second message, so Comm parses it from bytes as it
    // would one from the network.
    msg::Message in;
    in.setBuffer(answer.getBuffer(), answer.getBufferSize());
    m_comm->onMessageReceived(in);
    fakeLoggedIn(m_comm);
}

// Decodes the caught requests into pairs of tag id and value, oldest first. The value is read as a
// double, which fits because setTag() defines its tags with that type.
QList<std::pair<int, double>> TstScadaObject::writes() const
{
    QList<std::pair<int, double>> result;
    for (const QByteArray &frame : m_sent) {
        msg::Message in;
        in.setBuffer(frame.constData(), frame.size());
        user::DataWriteRequestMessage write(in);
        QVariant value;
        Comm::readFromBuffer(&value, DoubleType, reinterpret_cast<unsigned char *>(write.getData()));
        result.append({write.getTagID(), value.toDouble()});
    }
    return result;
}

// Call this before the action that opens the dialog. A modal dialog runs an event loop of its own
// and the caller is stuck in it, so only a timer already queued can reach the dialog. With no
// dialog up, the QVERIFY records a failure and leaves just the lambda.
void TstScadaObject::answerNextDialog(double value, bool accept)
{
    QTimer::singleShot(0, this, [value, accept] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A plain message dialog has no number field, and value is then ignored.
        if (auto *box = dialog->findChild<QDoubleSpinBox *>())
            box->setValue(value);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Like answerNextDialog(), to be queued before the dialog opens. The string must still exist when
// the timer fires, and it stays untouched if the dialog has no label_info.
void TstScadaObject::closeNextDialog(QString *message)
{
    QTimer::singleShot(0, this, [message] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (auto *info = dialog->findChild<QLabel *>(QStringLiteral("label_info")))
            *message = info->text();
        dialog->reject();
    });
}

// Label formats.

void TstScadaObject::labelRule_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("precision") << QByteArray("%.1f") << 12.345 << "12.3";
    QTest::newRow("width and text") << QByteArray("%5.2f bar") << 3.0 << " 3.00 bar";
    // The value is a double, and printf-style formatting with %d or %s would read it as something
    // else. Such a format is shown as text instead of being used.
    QTest::newRow("integer conversion shown as written") << QByteArray("%d") << 3.0 << "%d";
    QTest::newRow("string conversion shown as written") << QByteArray("%s") << 3.0 << "%s";
    // One value is at hand, so a second conversion would have nothing to read; the whole format is
    // shown as it stands.
    QTest::newRow("two conversions shown as written") << QByteArray("%f %f") << 3.0 << "%f %f";
    QTest::newRow("percent sign") << QByteArray("Level %.0f%%") << 50.0 << "Level 50%";
    QTest::newRow("grouping") << QByteArray("%.2f:GROUP") << 1234567.891 << "1,234,567.89";
    // Grouping shows only together with a decimal part: the row above puts commas into 1234567.89,
    // while the same number without decimals stays 1234567.
    QTest::newRow("grouping without decimals") << QByteArray("%.0f:GROUP") << 1234567.0 << "1234567";
    QTest::newRow("grouping negative") << QByteArray("%.2f:GROUP") << -123456.5 << "-123,456.50";
    QTest::newRow("grouping short") << QByteArray("%.1f:GROUP") << 123.0 << "123.0";
    // Zero seconds means that no time has arrived. The message replaces the entire label, the
    // words around the date included.
    QTest::newRow("date of no value") << QByteArray("at %dt(hh:mm) h") << 0.0 << "No connection";
    // The expected texts are formatted from the same seconds in local time, so the rows hold in
    // every time zone.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1614834367);
    // Only the date is shown: the "at " before it and the " h" after it are not part of the
    // expected text.
    QTest::newRow("date") << QByteArray("at %dt(yyyy-MM-dd hh:mm) h") << 1614834367.0
                          << t.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    // Without the closing bracket the rest of the format is taken as the date pattern, here
    // "yyyy".
    QTest::newRow("date without close")
        << QByteArray("%dt(yyyy") << 1614834367.0 << t.toString(QStringLiteral("yyyy"));
}

void TstScadaObject::labelRule()
{
    QFETCH(QByteArray, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(ScadaObject::applyLabelFormat(format, value), expected);
}

void TstScadaObject::labelSlotAndLongFormat()
{
    setTag(3, 12.345);
    f->data.tagID_label = 3;
    f->data.labelText = QStringLiteral("%.1f");
    f->data.lofx = 10;
    f->data.lofy = 20;
    ScadaObject *o = f->make();
    QCOMPARE(o->labelText(), QStringLiteral("0.0")); // the format applied to 0 at construction
    o->scadaobj_update();
    QCOMPARE(o->labelText(), QStringLiteral("12.3"));
    QVERIFY(o->labelDocument()->toHtml().contains(QStringLiteral("12.3")));
    // The margins are the label offsets less a fixed amount: 10 - 5 = 5 from the left and 20 - 7 =
    // 13 from the top.
    QCOMPARE(
        ScadaObject::labelHtml(10, 20, QStringLiteral("x")),
        QStringLiteral("<table style='margin-left: 5; margin-top: 13;' ><tbody><tr><td> x </td></tr></tbody>"
                       "</table>"));

    // A format longer than the buffer is cut, not overrun.
    ObjectFixture longLabel;
    longLabel.data.tagID_label = 3;
    longLabel.data.labelText = QString(600, QLatin1Char('x'));
    ScadaObject *l = longLabel.make();
    // The 600 characters hold no conversion, so the label is the cut format itself; one place of
    // the buffer is left for the terminator.
    QCOMPARE(l->labelText().size(), ScadaObject::LabelFormatSize - 1);

    // No label tag: no label at all.
    ObjectFixture none;
    QVERIFY(!none.make()->labelDocument());
}

void TstScadaObject::newLabelTextReadsAsItsHtml()
{
    // A value label changes at every pass: its table is read from the HTML
    // once and then only its text is replaced, laid out as the HTML would be.
    f->data.tagID_label = 3;
    f->data.labelText = QStringLiteral("SP %.2f");
    f->data.labelStyleSheet = QStringLiteral("font: 16px \"Arial\"; color: #e0e0e0;");
    f->data.lofx = 10;
    f->data.lofy = 90;
    setTag(3, 1.5);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // The address of the label's table is kept as a witness. Setting the HTML again would build a
    // new frame, so finding this one after each value shows that the table was edited in place.
    const QTextFrame *table = o->labelDocument()->rootFrame()->childFrames().value(0);
    QVERIFY(table);
    for (double value : {12345.678, -3.25, 0.0, 7.5}) {
        setTag(3, value);
        o->scadaobj_update();
        QTextDocument html;
        // The style sheet has to be set before the HTML, because a text document applies it only
        // to HTML inserted afterwards.
        html.setDefaultStyleSheet(o->labelDocument()->defaultStyleSheet());
        html.setHtml(ScadaObject::labelHtml(10, 90, o->labelText()));
        QCOMPARE(o->labelDocument()->toPlainText(), html.toPlainText());
        QCOMPARE(o->labelDocument()->size(), html.size());
        // The document starts with an empty block ahead of the table, so the value's text is in
        // the second block. Its 16 pixels come from the label's style sheet and must survive the
        // text being replaced.
        QCOMPARE(o->labelDocument()->begin().next().charFormat().font().pixelSize(), 16);
        QCOMPARE(o->labelDocument()->rootFrame()->childFrames().value(0), table);
    }
    // Replaced texts are not kept for an undo nobody can ask for: a label
    // changing at every pass for days would hold every text it ever showed.
    QCOMPARE(o->labelDocument()->availableUndoSteps(), 0);
}

namespace {

// What of an object is painted, at (100, 100) of a transparent image: all
// of it as the view paints it; its picture with its label from the label
// document, as the page's text engine draws it; its picture alone.
enum class Painted
{
    Object,
    PictureAndDocument,
    Picture
};

// Draws into a fresh transparent image so that two results can be compared pixel by pixel. The
// origin at (100, 100) leaves room for labels placed left of or above the object, such as one at
// -40, -30.
QImage paintedObject(ScadaObject *o, Painted what)
{
    QImage image(700, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(100, 100);
    QStyleOptionGraphicsItem option;
    option.exposedRect = o->boundingRect();
    if (what == Painted::Object) {
        o->paint(&painter, &option, nullptr);
        return image;
    }
    // Render hints change the pixels of text edges and scaled pictures. This path has to use the
    // ones the object's own paint uses, or an exact comparison would fail on smoothing alone.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The qualified call goes past ScadaObject's own paint and draws the pixmap alone, without
    // label or overlays.
    o->QGraphicsPixmapItem::paint(&painter, &option, nullptr);
    if (what == Painted::PictureAndDocument)
        o->labelDocument()->drawContents(&painter, QRectF());
    return image;
}

// The smallest rectangle, in item coordinates, holding what the label drew:
// the pixels that differ from the object's picture alone.
QRectF labelInk(const QImage &drawn, ScadaObject *o)
{
    const QImage picture = paintedObject(o, Painted::Picture);
    // Starts as a null rectangle, which a union ignores; if no pixel differs it stays empty, and
    // the caller takes that as a label that was not drawn.
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != picture.pixel(x, y))
                ink |= QRect(x - 100, y - 100, 1, 1);
        }
    }
    // The 100 taken off each coordinate undoes the shift in paintedObject(): a pixel at (110, 120)
    // of the image is (10, 20) in the item.
    return QRectF(ink);
}

} // namespace

void TstScadaObject::labelDrawsAsItsDocument_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("lofx");
    QTest::addColumn<int>("lofy");
    // Whether new values leave the document alone until it is read.
    QTest::addColumn<bool>("fromLine");
    // The application palette's text colour, when not the default.
    QTest::addColumn<QColor>("paletteText");
    const QString font = QStringLiteral("font: 16px \"Arial\"; color: #e0e0e0;");
    // A default QColor is invalid, which tells the test to leave the application palette alone.
    const QColor standard;
    QTest::newRow("value") << font << QStringLiteral("%.2f") << 10 << 20 << true << standard;
    QTest::newRow("no style") << QString() << QStringLiteral("%.1f") << 60 << 0 << true << standard;
    // The style names no colour, so the text takes the palette's, and both ways of drawing have to
    // pick up the same red.
    QTest::newRow("no colour, red text palette")
        << QStringLiteral("font-size: 18px;") << QStringLiteral("%.1f") << 10 << 20 << true
        << QColor(Qt::red);
    QTest::newRow("unit and words") << QStringLiteral("font-size: 20px; font-weight: bold; color: red;")
                                    << QStringLiteral("Pump %.0f rpm \u00b0C") << 0 << 30 << true << standard;
    // Negative offsets put the text left of and above the object's origin, so the bounds have to
    // grow in those directions too.
    QTest::newRow("italic, above left") << QStringLiteral("font-style: italic; font-size: 14px;")
                                        << QStringLiteral("%.3f") << -40 << -30 << true << standard;
    QTest::newRow("letter spacing") << QStringLiteral("letter-spacing: 3px; color: #3050a0;")
                                    << QStringLiteral("%.1f") << 5 << 7 << true << standard;
    // The line at an offset of its own within the cell.
    QTest::newRow("indent") << QStringLiteral("text-indent: 30px;") << QStringLiteral("%.1f") << 10 << 10
                            << true << standard;
    // Drawn by the document alone: a table with a border and a background,
    // tables placed by their width, a line placed by its glyphs' height,
    // underlined text (also indented, above left of the object), markup in
    // the format, a right-to-left text.
    QTest::newRow("border and background")
        << QStringLiteral("border: 2px solid #000000; background-color: #ffff00;") << QStringLiteral("%.1f")
        << 10 << 10 << false << standard;
    QTest::newRow("centred table, far left") << QStringLiteral("text-align: center;")
                                             << QStringLiteral("%.3f") << -100 << -30 << false << standard;
    QTest::newRow("floating right") << QStringLiteral("float: right;") << QStringLiteral("%.1f") << 10 << 10
                                    << false << standard;
    QTest::newRow("line height") << QStringLiteral("line-height: 40px;") << QStringLiteral("%.1f") << 10 << 10
                                 << false << standard;
    QTest::newRow("underlined, indented, above left")
        << QStringLiteral("text-decoration: underline; text-indent: 30px;") << QStringLiteral("%.1f") << -40
        << -30 << false << standard;
    QTest::newRow("underlined") << QStringLiteral("text-decoration: underline;") << QStringLiteral("%.1f")
                                << 10 << 10 << false << standard;
    QTest::newRow("markup") << font << QStringLiteral("<b>%.1f</b>") << 10 << 10 << false << standard;
    QTest::newRow("right to left") << font << QStringLiteral("\u05d8\u05de\u05e4 %.1f") << 10 << 10 << false
                                   << standard;
}

void TstScadaObject::labelDrawsAsItsDocument()
{
    QFETCH(QString, styleSheet);
    QFETCH(QString, format);
    QFETCH(int, lofx);
    QFETCH(int, lofy);
    QFETCH(bool, fromLine);
    QFETCH(QColor, paletteText);
    const QPalette palette = QGuiApplication::palette();
    // A failed QCOMPARE returns from the function at once. The guard puts the palette back on that
    // path too, so a red text colour cannot leak into later tests.
    const auto restore = qScopeGuard([&palette] { QGuiApplication::setPalette(palette); });
    if (paletteText.isValid()) {
        QPalette coloured = palette;
        coloured.setColor(QPalette::Text, paletteText);
        QGuiApplication::setPalette(coloured);
    }
    // A label shows each new value exactly as its document would, whether
    // the refresh drew it from its one line or through the document, and
    // its bounds hold every pixel it drew.
    f->data.tagID_label = 3;
    f->data.labelText = format;
    f->data.labelStyleSheet = styleSheet;
    f->data.lofx = lofx;
    f->data.lofy = lofy;
    setTag(3, 1.5);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    int edits = 0;
    // Connected after the first refresh, so that only the edits caused by the values below are
    // counted.
    connect(o->labelDocument(), &QTextDocument::contentsChanged, this, [&edits] { ++edits; });
    // Consecutive values give different texts in every format above, even with %.0f (12346, -3, 0,
    // 8, 99). An equal text would need no edit and would upset the rows that expect one.
    for (double value : {12345.678, -3.25, 0.0, 7.5, 99.0}) {
        setTag(3, value);
        // Taken anew in each round, since reading the document further down may bring it up to
        // date and add an edit of its own.
        const int before = edits;
        o->scadaobj_update();
        QCOMPARE(edits == before, fromLine);
        // The object is painted before its document is read. The other way round, the document
        // could already hold the new text and the drawing from the line would not be put to the
        // test.
        const QImage drawn = paintedObject(o, Painted::Object);
        QCOMPARE(drawn, paintedObject(o, Painted::PictureAndDocument));
        const QRectF ink = labelInk(drawn, o);
        QVERIFY2(!ink.isEmpty(), qPrintable(o->labelText()));
        QVERIFY2(o->boundingRect().contains(ink), qPrintable(o->labelText()));
    }
}

// Image selection.

void TstScadaObject::refreshRepaintsOnlyChanges()
{
    // An unchanged value repaints nothing and lays out no label; a changed
    // one repaints the object alone, not the whole page.
    setTag(3, 1.5);
    setTag(4, 100);
    f->data.tagID_label = 3;
    f->data.labelText = QStringLiteral("%.1f");
    f->data.tagID_width = 4;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // A scene reports its changes from the event loop, not at once. The reports of the first
    // refresh are let out here, before the spy starts to count.
    QCoreApplication::processEvents();
    QSignalSpy changed(&f->scene, &QGraphicsScene::changed);
    int layouts = 0;
    connect(o->labelDocument(), &QTextDocument::contentsChanged, this, [&layouts] { ++layouts; });
    // Unites the areas of all reports since the last clear, because one refresh can be reported in
    // several rectangles or signals.
    auto repainted = [&changed] {
        QRectF all;
        for (const QList<QVariant> &signal : qAsConst(changed))
            for (const QRectF &rect : signal.first().value<QList<QRectF>>())
                all |= rect;
        return all;
    };

    o->scadaobj_update();
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(layouts, 0);

    setTag(3, 2.5);
    o->scadaobj_update();
    QCoreApplication::processEvents();
    QCOMPARE(o->labelText(), QStringLiteral("2.5"));
    QVERIFY(o->labelDocument()->toPlainText().contains(QStringLiteral("2.5")));
    QVERIFY(changed.count() > 0);
    // The repainted area stays inside the object's bounds; a repaint of the whole page would reach
    // beyond them.
    QVERIFY(o->sceneBoundingRect().contains(repainted()));

    // A size bound to a tag: the old, larger extent is repainted too.
    changed.clear();
    // Taken before the width drops from 100 to 20. If only the new extent were repainted, the
    // right part of the old picture would stay on the page.
    const QRectF before = o->sceneBoundingRect();
    setTag(4, 20);
    o->scadaobj_update();
    QCoreApplication::processEvents();
    QCOMPARE(o->scadaItemW(), 20);
    QVERIFY(repainted().contains(before));
}

void TstScadaObject::imageSlot_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");
    // With three pictures the valid indexes are 0 to 2: a value beyond either end takes the
    // nearest picture, and 1.9 is cut to 1, not rounded to 2.
    QTest::newRow("in range") << 1.0 << 1;
    QTest::newRow("above: last") << 7.0 << 2;
    QTest::newRow("below: first") << -2.0 << 0;
    QTest::newRow("fraction truncated") << 1.9 << 1;
}

void TstScadaObject::imageSlot()
{
    QFETCH(double, value);
    QFETCH(int, index);
    setTag(4, value);
    f->data.tagID_image = 4;
    f->withImages(3);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QCOMPARE(o->getImageIndex(), index);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // The index alone would not show that the picture changed with it. Each picture has a single
    // colour, so one pixel tells which is shown, scaled or not.
    QCOMPARE(o->pixmap().toImage().pixelColor(2, 2), colours[index]);
}

void TstScadaObject::imageOrderList()
{
    setTag(4, 0);
    f->data.tagID_image = 4;
    // The list names one of three pictures. The missing positions follow in rising order, so value
    // 0 shows picture 2, value 1 picture 0 and value 2 picture 1.
    f->data.indexOrder = {2};
    f->withImages(3);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // The order list is completed with the missing positions; value 0 shows image 2.
    QCOMPARE(f->data.indexOrder, (QList<int>{2, 0, 1}));
    QCOMPARE(o->pixmap().toImage().pixelColor(2, 2), QColor(Qt::blue));
}

// Geometry.

void TstScadaObject::geometrySlots()
{
    setTag(10, 30);
    setTag(11, 40);
    setTag(12, 200);
    setTag(13, 80);
    f->data.tagID_posx = 10;
    f->data.tagID_posy = 11;
    f->data.tagID_width = 12;
    f->data.tagID_height = 13;
    f->root.Rot = 90;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QCOMPARE(f->root.X, 30);
    QCOMPARE(f->root.Y, 40);
    QCOMPARE(f->root.W, 200);
    QCOMPARE(f->root.H, 80);
    // The offsets follow the new size: at 90 degrees the x shift is about H.
    QCOMPARE(o->rotationShiftX(), 79);
    // The record keeps the tags' own 30 and 40; the shift is added only to the place in the scene,
    // which becomes (109, 40). The 79 is 80 cut down by the same truncation as in the root item's
    // offsets.
    QCOMPARE(o->pos(), QPointF(30 + 79, 40 + 0));
}

void TstScadaObject::moveKeepsPictureResizeScalesIt()
{
    // A place that follows a tag moves the picture as it is; only a new size
    // has it read and scaled again.
    setTag(10, 30);
    setTag(12, 40);
    setTag(4, 1);
    f->data.tagID_posx = 10;
    f->data.tagID_width = 12;
    f->data.tagID_image = 4;
    f->withImages(3);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // A pixmap gets a new cache key when its content is replaced or changed, so an equal key after
    // the move shows that the picture was not scaled again.
    const qint64 shown = o->pixmap().cacheKey();
    QCOMPARE(o->pixmap().width(), 40);

    setTag(10, 70);
    o->scadaobj_update();
    QCOMPARE(o->pos().x(), 70.0);
    QCOMPARE(o->pixmap().cacheKey(), shown);

    setTag(12, 30);
    o->scadaobj_update();
    QCOMPARE(o->pixmap().width(), 30);
    // The new size keeps the picture that tag 4 selects: value 1 is the green one.
    QCOMPARE(o->pixmap().toImage().pixelColor(2, 2), QColor(Qt::green));
}

void TstScadaObject::noTagSlotFollowsMacro()
{
    f->root.X = 7;
    // Id 64000 has no slot in the tag table but still counts as a bound slot, unlike the default
    // -1. That lets the macro's output set the x position without any tag: 0 + 250 goes into X.
    f->data.tagID_posx = 64000;
    f->data.MacroText = QStringLiteral("[o3 = 0 + 250] [o4 = 0 + 99] [E]");
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QCOMPARE(f->root.X, 250);
    QCOMPARE(f->root.Y, 0); // slot 4 unbound (-1): the macro's o4 is not applied
    // No tag stands behind the slot, so its macro input reads 0 and not the id or the old X of 7.
    QCOMPARE(o->macroValues().i[3], 0.0);
}

void TstScadaObject::sizeCutToScreen()
{
    f->root.W = 100000;
    ScadaObject *o = f->make();
    QVERIFY(o->maxWidth() > 0);
    // The record itself is cut while the object is built, before any refresh has run.
    QCOMPARE(f->root.W, o->maxWidth());
    QCOMPARE(o->maxWidth(), qRound(QGuiApplication::primaryScreen()->geometry().width() * 3.0));

    // 1e12 does not fit into an int, so the limit has to hold for the tag's value before it
    // becomes a width; the result is the maximum and not an overflowed number.
    setTag(12, 1e12);
    f->data.tagID_width = 12;
    ObjectFixture g;
    g.data.tagID_width = 12;
    ScadaObject *p = g.make();
    p->scadaobj_update();
    QCOMPARE(g.root.W, p->maxWidth());
}

void TstScadaObject::rotationSlot()
{
    setTag(14, 30);
    f->data.tagID_rotAng = 14;
    f->root.Rot = 90;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // The tag's angle is added to the stored rotation, 90 + 30 = 120, and does not replace it.
    QCOMPARE(o->rotation(), 120.0);
    QCOMPARE(o->rotationShiftX(), 49); // the offsets follow the stored rotation only
}

// The flags follow the last slot that is read and not the worst one: a first slot still loading is
// forgotten once the last slot has a value.
void TstScadaObject::readCodesSetFlags_data()
{
    QTest::addColumn<qint32>("firstStatus");
    QTest::addColumn<qint32>("lastStatus");
    QTest::addColumn<bool>("lastLost");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("notAllowed");
    QTest::addColumn<bool>("lost");
    QTest::newRow("values") << 0 << 0 << false << false << false << false;
    QTest::newRow("last loading") << 0 << 111111 << false << true << false << false;
    QTest::newRow("first loading, last has a value") << 111111 << 0 << false << false << false << false;
    QTest::newRow("last not allowed") << 0 << -1 << false << false << true << false;
    // A lost device comes in the type code and not in the status: 0x80000007 is the double type
    // with its top bit set, while the status stays 0.
    QTest::newRow("last device lost") << 0 << 0 << true << false << false << true;
}

void TstScadaObject::readCodesSetFlags()
{
    QFETCH(qint32, firstStatus);
    QFETCH(qint32, lastStatus);
    QFETCH(bool, lastLost);
    QFETCH(bool, loading);
    QFETCH(bool, notAllowed);
    QFETCH(bool, lost);
    setTag(20, 1, firstStatus);
    setTag(21, 1, lastStatus, lastLost ? 0x80000007u : DoubleType);
    f->data.tagID_image = 20;
    f->data.tagID_cusProp7 = 21; // the last slot read
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QCOMPARE(o->isLoading(), loading);
    QCOMPARE(o->isNotAllowed(), notAllowed);
    QCOMPARE(o->isDeviceLost(), lost);
    // Painting with any overlay must not fail.
    QImage canvas(120, 60, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QStyleOptionGraphicsItem option;
    o->paint(&painter, &option, nullptr);
}

void TstScadaObject::tooltipPlaceholders()
{
    setTag(30, 2.5);
    f->data.Tooltip = QStringLiteral("Level ${30}");
    ScadaObject *o = f->make();
    // Building the object leaves the placeholder as written; the tag's value goes in at the first
    // refresh.
    QCOMPARE(o->toolTip(), QStringLiteral("Level ${30}"));
    o->scadaobj_update();
    QCOMPARE(o->toolTip(), QStringLiteral("Level 2.5"));

    ObjectFixture plain;
    plain.data.Tooltip = QStringLiteral("Pump 1");
    ScadaObject *p = plain.make();
    // A tooltip without placeholders has nothing to follow, so a refresh must not set it again; a
    // text put there by other code stays.
    p->setToolTip(QStringLiteral("kept"));
    p->scadaobj_update();
    QCOMPARE(p->toolTip(), QStringLiteral("kept"));
}

void TstScadaObject::missingComponentShowsSmallErrorImage()
{
    f->data.componentUid = QStringLiteral("no-such-component");
    f->root.W = 300;
    f->root.H = 200;
    ScadaObject *o = f->make();
    QVERIFY(!o->objectAddSuccesful());
    // The error picture takes its own 50 x 50 and not the record's 300 x 200, so the object's
    // bounds tell whether its component was found.
    QCOMPARE(o->boundingRect(), QRectF(0, 0, 50, 50));
}

void TstScadaObject::componentArrivesLater()
{
    QTemporaryDir folder;
    ComponentLoader *loader = ComponentLoader::instance();
    // The folder is still empty, so the component's uid cannot be found when the object is built.
    loader->setLoadPath(folder.path());
    f->data.componentUid = QStringLiteral("pump-uid");
    f->root.W = 300;
    f->root.H = 200;
    ScadaObject *o = f->make();
    QVERIFY(!o->objectAddSuccesful());

    // The package arrives: the retry picks it up within a second.
    ScadaComponentData component;
    component.setName(QStringLiteral("pump"));
    component.setUid(QStringLiteral("pump-uid"));
    component.setCategory(QStringLiteral("motors"));
    // Made after make(), so these pictures do not go into the object's data directly. The two
    // images found there at the end can only have come from the package.
    f->withImages(2);
    QList<ImageData *> images;
    for (const ImageData &image : qAsConst(f->images)) {
        // The component gets heap copies of its own; the fixture's images stay with the fixture.
        auto *copy = new ImageData;
        copy->data = new QByteArray(*image.data);
        copy->suffix = image.suffix;
        copy->index = image.index;
        images.append(copy);
    }
    component.setImages(images);
    QVERIFY(ComponentFileProcessor::saveFileData(&component, folder.filePath(QStringLiteral("pump.comx")),
                                                 false));
    // The package must be in the loader's folder before this call, which takes the bare file name
    // and not a path.
    QVERIFY(loader->loadNewComponent(QStringLiteral("pump.comx")));
    QTRY_VERIFY_WITH_TIMEOUT(o->objectAddSuccesful(), TestWait::Ms);
    QCOMPARE(o->boundingRect(), QRectF(0, 0, 300, 200));
    QCOMPARE(f->data.componentCategory, QStringLiteral("motors"));
    QCOMPARE(f->data.images.size(), 2);
    QCOMPARE(o->pixmap().size(), QSize(300, 200));

    delete f->object; // before the store drops the folder's components
    f->object = nullptr;
    // The temporary folder is gone again once this statement ends, so the loader is left with an
    // empty place and later tests do not find the pump component.
    loader->setLoadPath(QTemporaryDir().path());
}

// Clicks and writes.

void TstScadaObject::clickWrites_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<double>("current");
    QTest::addColumn<QString>("macro");
    QTest::addColumn<bool>("onRelease");
    QTest::addColumn<QList<double>>("written");
    // The action numbers used here are 0 for writing 1, 1 for writing 0, 2 for toggling and 3 for
    // the value dialog; event type 0 acts on the press and 1 on the release.
    QTest::newRow("write 1 on press") << 0 << 0 << 0.0 << QString() << false << QList<double>{1.0};
    QTest::newRow("write 1 on release: press writes nothing")
        << 0 << 1 << 0.0 << QString() << false << QList<double>{};
    QTest::newRow("write 1 on release") << 0 << 1 << 0.0 << QString() << true << QList<double>{1.0};
    QTest::newRow("write 0") << 1 << 0 << 5.0 << QString() << false << QList<double>{0.0};
    // Any value other than 0 counts as on, so 3.7 toggles to 0, and only 0 toggles to 1.
    QTest::newRow("toggle from 3.7") << 2 << 0 << 3.7 << QString() << false << QList<double>{0.0};
    QTest::newRow("toggle from 0") << 2 << 0 << 0.0 << QString() << false << QList<double>{1.0};
    // The macro gets the value the click is about to write as s0 and sends its own result instead:
    // 1 * 100 = 100.
    QTest::newRow("macro scales the write")
        << 0 << 0 << 0.0 << "[w0 = s0 * 100] [E]" << false << QList<double>{100.0};
    QTest::newRow("value-dialog object: no write on click")
        << 3 << 0 << 0.0 << QString() << false << QList<double>{};
    QTest::newRow("key event type: nothing") << 0 << 2 << 0.0 << QString() << false << QList<double>{};
}

void TstScadaObject::clickWrites()
{
    QFETCH(int, action);
    QFETCH(int, eventType);
    QFETCH(double, current);
    QFETCH(QString, macro);
    QFETCH(bool, onRelease);
    QFETCH(QList<double>, written);
    setTag(40, current);
    f->data.tagID_eventTarget = 40;
    f->data.eventAction = action;
    f->data.eventType = eventType;
    f->data.MacroText = macro;
    ScadaObject *o = f->make();
    // The refresh gives the object the tag's present value; a toggle takes its direction from that
    // value.
    o->scadaobj_update();
    f->press();
    if (onRelease)
        f->press(Qt::LeftButton, QEvent::GraphicsSceneMouseRelease);
    QList<double> got;
    for (const auto &w : writes()) {
        QCOMPARE(w.first, 40);
        got.append(w.second);
    }
    QCOMPARE(got, written);

    // A right press never acts.
    m_sent.clear();
    f->press(Qt::RightButton);
    QVERIFY(m_sent.isEmpty());
}

void TstScadaObject::doubleClickWritesTwice()
{
    setTag(40, 0);
    f->data.tagID_eventTarget = 40;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    f->press();
    // On a double click Qt sends this event in place of the second press. The object treats it as
    // a press, or every second of two quick clicks would be lost.
    f->press(Qt::LeftButton, QEvent::GraphicsSceneMouseDoubleClick);
    QCOMPARE(writes().size(), 2);
}

void TstScadaObject::clickFeedbackImage_data()
{
    QTest::addColumn<double>("shown");
    QTest::addColumn<int>("index");
    // The object answers a click by changing its picture before the server does: index 0 goes to
    // 1, and any other index goes back to 0.
    QTest::newRow("o1 0 shows 1") << 0.0 << 1;
    QTest::newRow("o1 2 shows 0") << 2.0 << 0;
}

void TstScadaObject::clickFeedbackImage()
{
    QFETCH(double, shown);
    QFETCH(int, index);
    setTag(40, 0);
    setTag(41, shown);
    f->data.tagID_eventTarget = 40;
    f->data.tagID_image = 41;
    f->withImages(3);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    f->press();
    // No refresh has run since the press, so the index comes from the click itself and not from
    // tag 41, which still has its old value.
    QCOMPARE(o->getImageIndex(), index);
}

void TstScadaObject::pageAndWebLinkRequests()
{
    f->data.eventAction = 6;
    f->data.userConst1 = 12;
    ScadaObject *o = f->make();
    f->press();
    // The page number is the object's constant plus 3: 12 gives 15 here, and 1 gives 4 in
    // noWritesRole().
    QCOMPARE(o->pendingScreenNumber(), 15);

    ObjectFixture web;
    web.data.eventAction = 7;
    web.data.eventType = 1;
    web.data.weblink = QStringLiteral("https://example.org/plant");
    ScadaObject *w = web.make();
    web.press();
    // Event type 1 holds for links as well as for writes: the press leaves no request, the release
    // does.
    QVERIFY(w->pendingWebLink().isNull());
    web.press(Qt::LeftButton, QEvent::GraphicsSceneMouseRelease);
    QCOMPARE(w->pendingWebLink(), QStringLiteral("https://example.org/plant"));
}

void TstScadaObject::noWritesRole()
{
    login(4);
    setTag(40, 0);
    f->data.tagID_eventTarget = 40;
    f->data.tagID_image = 40;
    f->withImages(3);
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // A viewer's click on a pump writes nothing and asks nothing.
    bool dialogShown = false;
    // Not answerNextDialog(), which fails when no dialog is open: here none may appear. If one
    // does, it is noted and closed so that the test does not hang in it.
    QTimer::singleShot(0, this, [&dialogShown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    f->press();
    // Lets the timer run before the test goes on, so that dialogShown is settled when it is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(m_sent.isEmpty());
    QVERIFY(!dialogShown);
    // Without a write there is no feedback either; the picture stays as the tag has it.
    QCOMPARE(o->getImageIndex(), 0);

    ObjectFixture dialogObject;
    dialogObject.data.tagID_eventTarget = 40;
    dialogObject.data.eventAction = 3;
    dialogObject.data.weblinkActive = true;
    // The menu belongs to the caller. Action 3 would bring an entry for setting the value, as in
    // valueDialogWritesFloat(), but this role must not be offered it.
    std::unique_ptr<QMenu> menu(dialogObject.make()->createPopupMenu());
    QCOMPARE(menu->actions().size(), 1); // only "Go to weblink"
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Go to weblink"));

    ObjectFixture page;
    page.data.eventAction = 6;
    page.data.userConst1 = 1;
    ScadaObject *p = page.make();
    page.press();
    // The role stops writes and not navigation, so a page button still works.
    QCOMPARE(p->pendingScreenNumber(), 4);
}

void TstScadaObject::deviceLostRefusesWrite()
{
    setTag(40, 0, 0, 0x80000007u);
    f->data.tagID_eventTarget = 40;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QVERIFY(o->isDeviceLost());
    // The refusal is told in a modal dialog, so its answer is queued before the press; otherwise
    // press() would not return. The dialog has no number field, and the 0 is not used.
    answerNextDialog(0, true);
    f->press();
    QVERIFY(m_sent.isEmpty());
}

void TstScadaObject::refusedWriteIsToldNotShown_data()
{
    // Each click would flip the picture from index 0 to 1 if it wrote.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("told"); // empty: the write goes out, nothing told
    QTest::newRow("written") << QString() << QString();
    QTest::newRow("not logged in") << QStringLiteral("offline") << QStringLiteral("Not connected");
    QTest::newRow("device lost") << QStringLiteral("device") << QStringLiteral("Device connection error");
    QTest::newRow("object without a tag") << QStringLiteral("notag") << QStringLiteral("no tag");
    // A page of another project version names a tag this project lacks: even
    // with the server reporting it and an all-rights login, nothing goes out.
    QTest::newRow("tag the project does not define")
        << QStringLiteral("undefined") << QStringLiteral("does not define");
    // The admin's role reaches the server; only the server refuses.
    QTest::newRow("all-rights role") << QStringLiteral("admin") << QString();
}

void TstScadaObject::refusedWriteIsToldNotShown()
{
    QFETCH(QString, refusal);
    QFETCH(QString, told);
    setTag(40, 0);
    setTag(41, 0);
    // Id 64000 stands for an object without a tag, since the table has no slot for it.
    f->data.tagID_eventTarget = refusal == QLatin1String("notag") ? 64000 : 40;
    f->data.tagID_image = 41;
    f->withImages(3);
    if (refusal == QLatin1String("admin"))
        login(2);
    // The state is handed over without defining the tag, so a value is there while the project
    // does not know the id. Tag 42 must not be defined by a test that runs earlier, because all
    // tests share one Comm.
    if (refusal == QLatin1String("undefined")) {
        pEtiketItem_t reported{};
        reported.tagId = 42;
        reported.typeCode = DoubleType;
        reported.time = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
        m_comm->on_comm_etiket_recv(reported);
        f->data.tagID_eventTarget = 42;
        login(2);
    }
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // The connection goes down after the refresh. The object still shows good values, and the
    // refusal has to come at the moment of the click.
    if (refusal == QLatin1String("offline"))
        m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
    if (refusal == QLatin1String("device")) {
        // Lost between two refreshes: the table says so when the write is encoded.
        setTag(40, 0, 0, 0x80000007u);
    }
    QCOMPARE(o->getImageIndex(), 0);
    QString message;
    if (!told.isEmpty())
        closeNextDialog(&message);
    f->press();
    // A request goes out exactly when nothing is told: no silent refusal, and no message about a
    // write that was sent.
    QCOMPARE(m_sent.isEmpty(), !told.isEmpty());
    QCOMPARE(o->getImageIndex(), told.isEmpty() ? 1 : 0);
    if (!told.isEmpty())
        QVERIFY2(message.contains(told), qPrintable(message));
    fakeLoggedIn(m_comm);
}

void TstScadaObject::serverSilenceIsTold()
{
    WriteRefusalNotice notice(m_comm);
    // With no time allowed, a write is overdue as soon as it is sent, so each expire() below
    // counts as a missed answer without any waiting.
    m_comm->pendingWrites()->setTimeout(0);
    setTag(40, 0);
    f->data.tagID_eventTarget = 40;
    f->make()->scadaobj_update();
    f->press();
    QCOMPARE(writes().size(), 1);
    // Sending alone is no reason for a notice; that comes only after the silence.
    QVERIFY(!notice.shownDialog());
    // No acknowledgement came, and no poll answered the tag meanwhile.
    for (int i = 0; i <= PendingWrites::UnheardTimeouts; ++i)
        m_comm->pendingWrites()->expire();
    QVERIFY(notice.shownDialog());
    QVERIFY(notice.shownDialog()->isVisible());
    QVERIFY(notice.shownDialog()
                ->findChild<QLabel *>(QStringLiteral("label_info"))
                ->text()
                .contains(QStringLiteral("(40)")));
    delete notice.shownDialog();
    // The pending writes belong to the shared Comm, so a timeout left at 0 would reach the tests
    // that follow.
    m_comm->pendingWrites()->setTimeout(PendingWrites::DefaultTimeoutMs);
}

void TstScadaObject::valueDialogWritesFloat()
{
    setTag(40, 2);
    f->data.tagID_eventTarget = 40;
    f->data.tagID_label = 40;
    f->data.labelText = QStringLiteral("%.2f");
    f->data.eventAction = 3;
    // The limits -10 to 10 include the 5 entered below, so the dialog accepts it unchanged.
    f->data.limitsActive = true;
    f->data.lowLimit = -10;
    f->data.highLimit = 10;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    std::unique_ptr<QMenu> menu(o->createPopupMenu());
    QCOMPARE(menu->actions().size(), 1);
    QAction *setValue = menu->actions().first();

    // Cancel writes nothing.
    answerNextDialog(5, false);
    setValue->trigger();
    QVERIFY(m_sent.isEmpty());

    answerNextDialog(5, true);
    setValue->trigger();
    const auto w = writes();
    QCOMPARE(w.size(), 1);
    // The request carries the entered 5 itself, with no macro and no label format applied to it.
    QCOMPARE(w.first(), std::make_pair(40, 5.0));
    // Until the next refresh the label shows the number as it was entered, "5", and not in the
    // label's format, which would give "5.00".
    QVERIFY(o->labelDocument()->toPlainText().contains(QStringLiteral("5")));
    QVERIFY(!o->labelDocument()->toPlainText().contains(QStringLiteral("5.00")));
    // Shown as its document holds it, until the next refresh brings the
    // tag's own text back, shown as its document holds that.
    QCOMPARE(paintedObject(o, Painted::Object), paintedObject(o, Painted::PictureAndDocument));
    o->scadaobj_update();
    // Nobody answered the write, so the table still holds 2 and the refresh goes back to it.
    QCOMPARE(o->labelText(), QStringLiteral("2.00"));
    QCOMPARE(paintedObject(o, Painted::Object), paintedObject(o, Painted::PictureAndDocument));
    QVERIFY(o->labelDocument()->toPlainText().contains(QStringLiteral("2.00")));
}

void TstScadaObject::tagOfNoProjectShowsNoNumber()
{
    // Tag 4711 is one the loaded project does not define: the server never
    // answers it, so neither the label nor the value dialog may offer a 0.
    f->data.tagID_eventTarget = 4711;
    f->data.tagID_label = 4711;
    f->data.labelText = QStringLiteral("%.1f bar");
    f->data.eventAction = 3;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QCOMPARE(o->labelText(), QStringLiteral("Loading.."));
    std::unique_ptr<QMenu> menu(o->createPopupMenu());
    // Both start with the value that fails the checks below, so a timer that never reached the
    // dialog cannot pass for an empty field and a disabled button.
    QString shown = QStringLiteral("unset");
    bool okEnabled = true;
    QTimer::singleShot(0, this, [&shown, &okEnabled] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->findChild<QDoubleSpinBox *>()->cleanText();
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == QStringLiteral("OK"))
                okEnabled = b->isEnabled();
        }
        dialog->reject();
    });
    menu->actions().first()->trigger();
    QCOMPARE(shown, QString());
    QVERIFY(!okEnabled);
    QVERIFY(m_sent.isEmpty());
}

void TstScadaObject::labelOutsideTheBoxIsPainted_data()
{
    QTest::addColumn<int>("lofx");
    QTest::addColumn<int>("lofy");
    QTest::newRow("right") << 80 << 10;
    QTest::newRow("below") << 0 << 40;
    QTest::newRow("left") << -90 << 0;
    QTest::newRow("above") << 0 << -50;
    QTest::newRow("above left") << -90 << -50;
}

void TstScadaObject::labelOutsideTheBoxIsPainted()
{
    QFETCH(int, lofx);
    QFETCH(int, lofy);
    // A small object whose label the page places past its box, on any side.
    setTag(42, 12.5);
    f->root.W = 40;
    f->root.H = 20;
    f->data.tagID_label = 42;
    f->data.labelText = QStringLiteral("%.1f");
    f->data.labelStyleSheet = QStringLiteral("font: 20px \"Arial\"; color: #000000;");
    f->data.lofx = lofx;
    f->data.lofy = lofy;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // Leaves room on every side within the 300 x 180 view: the label at -90, -50 begins near (30,
    // 20).
    o->setPos(120, 70);
    QCOMPARE(o->shape().boundingRect(), o->objectRect()); // clicks stay on the object

    // Where the text lies, as the label's own layout places it.
    QTextDocument *label = o->labelDocument();
    QVERIFY(label);
    QRectF text;
    // The layout gives a block's place in document coordinates. They are item coordinates as well,
    // because the document is drawn from the object's origin.
    for (QTextBlock block = label->begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QStringLiteral("12.5")))
            text = label->documentLayout()->blockBoundingRect(block);
    }
    QVERIFY(!text.isEmpty());
    // Makes sure of the case under test: if the text touched the box, the checks below would hold
    // even with bounds as small as the object.
    QVERIFY(!text.intersects(o->objectRect()));
    QVERIFY(o->boundingRect().contains(o->objectRect()));
    QVERIFY(o->boundingRect().contains(text));

    // Painted through a view, as on screen (the item cache is used there).
    f->scene.setSceneRect(0, 0, 300, 180);
    f->scene.setBackgroundBrush(Qt::white);
    QGraphicsView view(&f->scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(300, 180);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.grab().toImage();
    const QRect area = o->mapRectToScene(text).toAlignedRect() & shot.rect();
    QVERIFY(area.isValid());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    }
    // Black text on white gives many pixels below grey 100. Clipped at the object's box, the area
    // would stay white.
    QVERIFY2(dark > 20, qPrintable(QString::number(dark))); // the text "12.5" is there
}

// Alarm badge.

void TstScadaObject::alarmBadge()
{
    ScadaObject *o = f->make();
    QVERIFY(!o->badge());
    AlarmLog log;
    log.logId = 3;
    log.alarmId = 8;
    log.state = AlarmTriggered;
    o->drawOverlayAlarmed(log);
    QVERIFY(o->badge());
    QVERIFY(o->badge()->isVisible());
    // The badge sits flush in the corner: its x is the picture's width less its own size, 50 - 25
    // = 25.
    QCOMPARE(o->badgeSize(), 25);
    // Top-right corner of the 50 x 50 load-error picture (no component here).
    QCOMPARE(o->badge()->pos(), QPointF(50 - 25, 0));
    const bool odd = QDateTime::currentSecsSinceEpoch() % 2 != 0;
    if (!odd) // shown in even seconds, blank in odd ones
        QCOMPARE(o->badge()->pixmap().size(), QSize(25, 25));

    // An empty record means no alarm and takes the badge away instead of hiding it.
    o->drawOverlayAlarmed(AlarmLog());
    QVERIFY(!o->badge());
}

void TstScadaObject::unchangedBadgeIconIsNotSetAgain()
{
    // Every pass asks for the badge's icon of the second: an icon already
    // shown is neither loaded, scaled nor repainted again.
    ScadaObject *o = f->make();
    AlarmLog log;
    log.logId = 3;
    log.alarmId = 8;
    log.state = AlarmTriggered;
    o->drawOverlayAlarmed(log);
    QVERIFY(o->badge());
    // Set by hand, so that the test does not depend on whether the badge was drawn in a shown or a
    // blank second.
    o->badge()->setNoticeIcon(QStringLiteral(":/images/alarm2.png"));
    QCoreApplication::processEvents();
    const qint64 shown = o->badge()->pixmap().cacheKey();
    QSignalSpy changed(&f->scene, &QGraphicsScene::changed);
    for (int i = 0; i < 3; ++i) {
        o->badge()->setNoticeIcon(QStringLiteral(":/images/alarm2.png"));
        QCoreApplication::processEvents();
    }
    QCOMPARE(changed.count(), 0);
    // An equal key shows that the pixmap was not made again, which the missing scene change alone
    // would not prove.
    QCOMPARE(o->badge()->pixmap().cacheKey(), shown);
    // The blink's blank second and the icon again.
    o->badge()->setNoticeIcon(QString());
    QVERIFY(o->badge()->pixmap().isNull());
    // After the blank the same name has to load again, so clearing the icon must also forget which
    // one was shown.
    o->badge()->setNoticeIcon(QStringLiteral(":/images/alarm2.png"));
    QCOMPARE(o->badge()->pixmap().size(), QSize(25, 25));
}

void TstScadaObject::tagAlarmFromHub_data()
{
    QTest::addColumn<bool>("showChildAlarms");
    QTest::newRow("shown") << true;
    QTest::newRow("object shows no alarms") << false;
}

namespace {

AlarmTestDb &alarmDb()
{
    static AlarmTestDb db; // the hub keeps pointers to it for the rest of the run
    return db;
}

} // namespace

// Brings the hub to exactly the given list. The first call also wires up the hub, which then keeps
// its model and definitions for the run; each call drops the alarms of the test before.
void TstScadaObject::deliverAlarms(const QList<AlarmLog> &alarms)
{
    AlarmTestDb &db = alarmDb();
    AlarmPlayer::setOutputEnabled(false);
    AlarmHandler *hub = AlarmHandler::instance();
    if (!hub->modelManager()) {
        hub->setModel(&db.model);
        hub->init(m_comm);
        hub->setAlarmDefinitions(&db.alarms);
    }
    hub->startModelProcess(true);
    // The list is applied from the event loop after the frame is handed over. The spy is set up
    // first, and wait() runs the loop until the signal comes.
    QSignalSpy applied(hub->modelManager(), &ActiveAlarmModelManager::activeAlarmListApplied);
    hub->setActiveAlarmFrame(vorn::ruvo::user::AlarmLogFrame::fromList(alarms));
    QVERIFY(applied.wait(TestWait::Ms));
}

void TstScadaObject::tagAlarmFromHub()
{
    QFETCH(bool, showChildAlarms);
    deliverAlarms({alarmLog(102, AlarmTriggered)});
    AlarmHandler *hub = AlarmHandler::instance();

    setTag(11, 1);
    setTag(20, 1);
    f->data.tagID_image = 11; // not in alarm
    f->data.tagID_label = 20; // in alarm
    f->data.showChildAlarms = showChildAlarms;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    // Alarm 102 belongs to tag 20, the label's tag, and the object finds it although its picture's
    // tag has none. An id of -1 means that no alarm is held.
    QCOMPARE(o->alarmRecord().alarmId, showChildAlarms ? 102 : -1);
    QCOMPARE(o->badge() != nullptr, showChildAlarms);
    if (showChildAlarms)
        QVERIFY(o->badge()->toolTip().contains(QStringLiteral("TankFull")));

    hub->startModelProcess(true); // the alarm is gone
    o->scadaobj_update();
    QVERIFY(!o->badge());
}

// An alarm that comes before its definitions are read is told without them; once they are
// in, the badge's tip tells the alarm's text, for the same record.
void TstScadaObject::badgeTipFollowsTheDefinitions()
{
    deliverAlarms({alarmLog(102, AlarmTriggered)});
    AlarmHandler *hub = AlarmHandler::instance();
    const QList<pAlarmItem_t> none;
    // Set after deliverAlarms(), which gives the hub its usual definitions on the first call and
    // would otherwise replace this empty list.
    hub->setAlarmDefinitions(&none);
    setTag(20, 1);
    f->data.tagID_label = 20;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QVERIFY(o->badge());
    QVERIFY(!o->badge()->toolTip().contains(QStringLiteral("TankFull")));
    hub->setAlarmDefinitions(&alarmDb().alarms);
    // The alarm record is the same as before, so a tip renewed only for a new record would keep
    // its old text.
    o->scadaobj_update();
    QVERIFY(o->badge()->toolTip().contains(QStringLiteral("TankFull")));
    // The hub is shared, so the alarm is dropped here and does not show up in later tests.
    hub->startModelProcess(true);
}

void TstScadaObject::badgeMenuAcknowledges_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("menu");
    QTest::newRow("triggered: menu") << int(AlarmTriggered) << true;
    QTest::newRow("acknowledged: no menu") << int(AlarmAcknowledged) << false;
}

void TstScadaObject::badgeMenuAcknowledges()
{
    QFETCH(int, state);
    QFETCH(bool, menu);
    deliverAlarms({alarmLog(102, state)});
    QList<int> acknowledged;
    // Replaces the tap for write requests for this row; the next init() sets the usual one again.
    m_comm->setMessageTap([&acknowledged](const msg::Message &m) {
        if (m.getMsgId() != user::AcknowledgeAlarmMessage::MessageId)
            return;
        msg::Message copy(m);
        msg::Message in;
        in.setBuffer(copy.getBuffer(), copy.getBufferSize());
        acknowledged.append(user::AcknowledgeAlarmMessage(in).getAlarmID());
    });
    setTag(20, 1);
    f->data.tagID_label = 20;
    ScadaObject *o = f->make();
    o->scadaobj_update();
    QVERIFY(o->badge());

    QStringList menuTexts;
    // An open menu holds its caller in a loop of its own, so the timer is queued before the press.
    // For the acknowledged alarm no popup is found and menuTexts stays empty.
    QTimer::singleShot(0, this, [&menuTexts] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction *action : popup->actions())
            menuTexts << action->text();
        // The acknowledge dialog: a message, then OK.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("seen"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // Triggering the entry opens the modal acknowledge dialog, which returns only when the
        // inner timer queued just above has answered it. Closing the popup then lets the press
        // come to its end.
        popup->actions().first()->trigger();
        popup->close();
    });
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::RightButton);
    press.setButtons(Qt::RightButton);
    // Sent to the badge and not to the object, whose own right click brings no alarm menu.
    f->scene.sendEvent(o->badge(), &press);
    // In the row without a menu nothing has run the event loop yet; the timer has to fire here,
    // while the list it writes to still exists.
    QCoreApplication::processEvents();

    QCOMPARE(menuTexts, menu ? QStringList{QStringLiteral("Acknowledge the alarm")} : QStringList{});
    QCOMPARE(acknowledged, menu ? QList<int>{102} : QList<int>{});
}

void TstScadaObject::alarmTooltip()
{
    pEtiketDef_t tag;
    tag.Id = 7;
    tag.Name = QStringLiteral("T1");
    // The tooltip looks up the tag's name by its id, so the tag must be in the project's model
    // before the text is made.
    m_core->getTagChannelItemModel()->addTag(tag);
    pAlarmItem_t alarm;
    alarm.alarm_name = QStringLiteral("High");
    alarm.alarm_class = QStringLiteral("Process");
    alarm.alarm_desc = QStringLiteral("Tank too full");
    alarm.tagID = 7;
    alarm.comp_type = 3;
    alarm.checkVal1 = 10;
    alarm.checkVal2 = 20;
    AlarmLog log;
    log.logId = 1;
    log.time2 = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toMSecsSinceEpoch();
    const QString text = ScadaObject::alarmTooltip(&alarm, log);
    // Comparison type 3 uses both check values, as in "between 10 and 20". The match is exact,
    // down to the double spaces around the comparison.
    QVERIFY(text.contains(QStringLiteral("Tag 'T1' with tagID ' 7 ' is  between  10 and 20")));
    QVERIFY(text.contains(QStringLiteral("Alarm Process / High has occured.")));
    QVERIFY(text.contains(QStringLiteral("06.05.2024 07:08:09")));
    QVERIFY(text.contains(QStringLiteral("Tank too full")));
    // No definition in the project: a plain text, no crash.
    QVERIFY(!ScadaObject::alarmTooltip(nullptr, log).isEmpty());
}

int main(int argc, char **argv)
{
    // Grouping tests expect "," and "." as the system's separators.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    // Created only after the environment is set, since the system locale is read from it. The test
    // object comes after the application and so is destroyed before it, together with its
    // environment.
    QApplication app(argc, argv);
    TstScadaObject test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scadaobject.moc"
