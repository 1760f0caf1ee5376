// The floor of the warm start: the plainest program that does what the client does
// from its process start to a live first page. It starts a QApplication, shows a plain
// QGraphicsView, connects to the server over TLS with a bare QSslSocket and logs in,
// reads the page file's texts with one stream-reader pass into plain
// QGraphicsSimpleTextItems, asks the server once for the page's tags and shows their
// values in the texts. When the view has painted the values it prints the moment,
// in the client log's time format, and ends.
//
// The client asks for tag values only at its polling runs: the first comes 1000 ms after
// its protocol client is made, then one every 500 ms. The floor keeps such runs, starting
// its polling timer the moment its application object exists, earlier than any client
// can, and asks at the first run that finds it logged in with the page read. With
// --at-once it asks as soon as it is logged in, as no client keeping the runs may.
//
//   bench_barestart [--at-once] PORT CA_FILE USER PASSWORD PAGE_FILE

#include "bench/core/baretlspoller.h"

#include "QorvexApi/user/tagvaluecodec.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QSslCertificate>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <vector>

namespace {

// One text of the page: its item and its text cut at the placeholders of tag
// values ("${id}" or "${id,format}"): pieces[i] comes before tags[i].
struct PlainText
{
    QGraphicsSimpleTextItem *item;
    QStringList pieces;
    std::vector<qint32> tags;
};

void cutAtPlaceholders(const QString &text, PlainText *plain)
{
    int from = 0;
    for (int open = text.indexOf(QLatin1String("${")); open >= 0;
         open = text.indexOf(QLatin1String("${"), from)) {
        int end = open + 2;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        const int close = text.indexOf(QLatin1Char('}'), end);
        if (end == open + 2 || close < 0) {
            from = open + 2;
            continue;
        }
        plain->pieces.append(text.mid(from, open - from));
        plain->tags.push_back(text.midRef(open + 2, end - open - 2).toInt());
        from = close + 1;
    }
    plain->pieces.append(text.mid(from));
}

// The page's text items, each where the file puts it, in its colour and size.
std::vector<PlainText> readTexts(const QString &path, QGraphicsScene *scene)
{
    std::vector<PlainText> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    bool isText = false;
    QString text, colour;
    int x = 0, y = 0, pixels = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("Item")) {
                isText = false;
                text.clear();
                colour.clear();
                x = y = pixels = 0;
            } else if (name == QLatin1String("ItemType")) {
                isText = xml.readElementText() == QLatin1String("TextItem");
            } else if (isText && name == QLatin1String("ItemText")) {
                text = xml.readElementText();
            } else if (isText && name == QLatin1String("TextColor")) {
                colour = xml.readElementText();
            } else if (isText && name == QLatin1String("TextPixelSize")) {
                pixels = xml.readElementText().toInt();
            } else if (isText && name == QLatin1String("ItemPosX")) {
                x = int(xml.readElementText().toDouble());
            } else if (isText && name == QLatin1String("ItemPosY")) {
                y = int(xml.readElementText().toDouble());
            }
        } else if (token == QXmlStreamReader::EndElement && isText && xml.name() == QLatin1String("Item")) {
            isText = false;
            QFont font;
            if (pixels > 0)
                font.setPixelSize(pixels);
            PlainText plain{scene->addSimpleText(text, font)};
            plain.item->setBrush(QColor(colour));
            plain.item->setPos(x, y);
            cutAtPlaceholders(text, &plain);
            texts.push_back(plain);
        }
    }
    return texts;
}

// Prints the moment the values were first painted, then ends the program.
class MarkingView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;
    bool valuesSet = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QGraphicsView::paintEvent(event);
        if (valuesSet && !m_marked) {
            m_marked = true;
            std::printf(
                "%s First live values shown on a page\n",
                qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_marked = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTimer pollingRun;
    pollingRun.setSingleShot(true);
    pollingRun.start(1000);
    QStringList args = QCoreApplication::arguments();
    const bool atOnce = args.size() > 1 && args[1] == QLatin1String("--at-once");
    if (atOnce)
        args.removeAt(1);
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: bench_barestart [--at-once] PORT CA_FILE USER PASSWORD PAGE_FILE\n");
        return 2;
    }
    QGraphicsScene scene;
    MarkingView view(&scene);
    view.resize(1280, 800);
    view.show();

    tvbench::BareTlsPoller poller(64000);
    poller.connectAndLogin(quint16(args[1].toInt()), QSslCertificate::fromPath(args[2]), args[3], args[4]);
    const std::vector<PlainText> texts = readTexts(args[5], &scene);
    std::vector<qint32> ids;
    for (const PlainText &text : texts)
        ids.insert(ids.end(), text.tags.begin(), text.tags.end());
    if (ids.empty()) {
        std::fprintf(stderr, "no tag values on the page\n");
        return 1;
    }
    bool asked = false;
    const auto askOnce = [&] {
        if (!asked && poller.loggedIn()) {
            asked = true;
            poller.startCycle(ids, 256);
        }
    };
    QObject::connect(&pollingRun, &QTimer::timeout, [&] {
        askOnce();
        if (!asked)
            pollingRun.start(500);
    });
    poller.setOnRead([&] {
        if (poller.failed()) {
            std::fprintf(stderr, "the login failed\n");
            app.exit(1);
        } else if (poller.loggedIn() && !asked) {
            if (atOnce)
                askOnce();
        } else if (asked && poller.cycleDone() && !view.valuesSet) {
            const std::vector<tvbench::PlainTagState> &table = poller.table();
            for (const PlainText &text : texts) {
                if (text.tags.empty())
                    continue;
                QString shown = text.pieces.first();
                for (size_t i = 0; i < text.tags.size(); ++i) {
                    const qint32 tag = text.tags[i];
                    if (tag >= 0 && size_t(tag) < table.size()) {
                        const tvbench::PlainTagState &state = table[size_t(tag)];
                        shown += QString::number(TagValueCodec::decodeNumber(
                            QByteArray::fromRawData(reinterpret_cast<const char *>(state.raw),
                                                    sizeof state.raw),
                            int(state.typeCode)));
                    }
                    shown += text.pieces[int(i) + 1];
                }
                text.item->setText(shown);
            }
            view.valuesSet = true;
        }
    });
    return QApplication::exec();
}
